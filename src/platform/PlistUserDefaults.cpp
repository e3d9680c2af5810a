/*
 * Translates between QVariant maps and libplist node trees and keeps the result as an XML property
 * list on disk. The constructor reads the file under a size cap, checks its nesting, parses it and
 * fills m_stored through dictToMap(), which recurses with toVariant() and arrayToVariant(). In the
 * other direction persistLocked() has mapToPlist() build a tree, serializes it and hands the bytes
 * to writeAtomically(), leaving the outcome in m_lastWriteError. A value without a counterpart on
 * the other side is dropped by itself and does not fail the load or the save.
 */
#include "platform/PlistUserDefaults.h"

#include "platform/AtomicFile.h"
#include "platform/DesktopLocations.h"
#include "platform/PropertyListDepth.h"
#include "platform/SmallFile.h"

#include <QByteArray>
#include <QDateTime>
#include <QStringList>
#include <QTimeZone>

#include <plist/plist.h>

#include <cerrno>
#include <cstdlib>

namespace platform {

namespace {

// Property-list dates count seconds from 2001-01-01 00:00:00 UTC.
constexpr qint64 kPlistEpochOffset = 978307200;

// A settings file this large is not ours; reading it would only waste memory.
constexpr std::size_t kMaxFileSize = 16 * 1024 * 1024;

// Frees a whole tree from its root. Nodes got from an array or a dictionary are borrowed from that
// tree and must not be put in a PlistPtr, or they would be freed twice.
struct PlistDeleter {
    void operator()(plist_t node) const { plist_free(node); }
};
using PlistPtr = std::unique_ptr<void, PlistDeleter>;

// Takes over a string the library allocated: copies it, then frees it. Null gives an empty
// QString, and free() accepts null.
QString takeString(char* text)
{
    QString result = QString::fromUtf8(text ? text : "");
    std::free(text);
    return result;
}

QVariant toVariant(plist_t node, int depth);

QVariant arrayToVariant(plist_t node, int depth)
{
    const uint32_t count = plist_array_get_size(node);
    QVariantList items;
    items.reserve(static_cast<qsizetype>(count));
    // An empty array leaves this true and so reads back as an empty QStringList. Items that are
    // skipped do not clear it either: a string beside a UID becomes a list of one string.
    bool allStrings = true;
    for (uint32_t i = 0; i < count; ++i) {
        const QVariant item = toVariant(plist_array_get_item(node, i), depth);
        if (!item.isValid())
            continue;
        allStrings = allStrings && item.typeId() == QMetaType::QString;
        items.append(item);
    }
    return allStrings ? QVariant(QVariant(items).toStringList()) : QVariant(items);
}

// Converts each entry with the depth it was given. An entry whose value has no QVariant form loses
// its key too, and when a key occurs twice the later value replaces the earlier one.
QVariantMap dictToMap(plist_t node, int depth)
{
    QVariantMap map;
    plist_dict_iter iter = nullptr;
    plist_dict_new_iter(node, &iter);
    if (!iter)
        return map;
    for (;;) {
        char* key = nullptr;
        plist_t value = nullptr;
        // The key comes back as a copy for the caller to free, the value as a node still owned by
        // the dictionary. A null key marks the end.
        plist_dict_next_item(node, iter, &key, &value);
        if (!key)
            break;
        const QString name = takeString(key);
        if (const QVariant converted = toVariant(value, depth); converted.isValid())
            map.insert(name, converted);
        if (!value)
            break;
    }
    std::free(iter);
    return map;
}

// `depth` counts the containers around `node`; deeper values are left out, which keeps the
// recursion bounded whatever the parser let through.
QVariant toVariant(plist_t node, int depth)
{
    if (!node)
        return {};
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t value = 0;
        plist_get_bool_val(node, &value);
        return QVariant(value != 0);
    }
    case PLIST_UINT: {
        // The list format's integers are signed; this library hands them over as their bit pattern.
        uint64_t value = 0;
        plist_get_uint_val(node, &value);
        // A stored -1 arrives with all 64 bits set, and the cast turns it back into -1.
        return QVariant(static_cast<qint64>(value));
    }
    case PLIST_REAL: {
        double value = 0;
        plist_get_real_val(node, &value);
        return QVariant(value);
    }
    case PLIST_STRING: {
        char* text = nullptr;
        plist_get_string_val(node, &text);
        return QVariant(takeString(text));
    }
    case PLIST_DATA: {
        char* bytes = nullptr;
        uint64_t length = 0;
        plist_get_data_val(node, &bytes, &length);
        // QByteArray copies the bytes, so the library's buffer can be freed right after.
        QByteArray data(bytes, static_cast<qsizetype>(length));
        std::free(bytes);
        return QVariant(data);
    }
    case PLIST_DATE: {
        int32_t seconds = 0;
        int32_t micros = 0;
        plist_get_date_val(node, &seconds, &micros);
        // The sum is done in qint64, as milliseconds since 1970 do not fit in 32 bits. One second
        // and 500000 µs give (978307200 + 1) * 1000 + 500 = 978307201500; fractions of a
        // millisecond are dropped.
        const qint64 msecs = (kPlistEpochOffset + qint64(seconds)) * 1000 + micros / 1000;
        return QVariant(QDateTime::fromMSecsSinceEpoch(msecs, QTimeZone::utc()));
    }
    // The limit applies to containers alone: a scalar inside the deepest accepted container is
    // still kept, while an array or dictionary there is left out.
    case PLIST_ARRAY:
        if (depth >= kMaxPropertyListNesting)
            return {};
        return arrayToVariant(node, depth + 1);
    case PLIST_DICT:
        if (depth >= kMaxPropertyListNesting)
            return {};
        return QVariant(dictToMap(node, depth + 1));
    case PLIST_KEY:
    case PLIST_UID:
    case PLIST_NONE:
        return {};
    }
    return {};
}

plist_t toPlist(const QVariant& value);

plist_t listToPlist(const QVariantList& items)
{
    plist_t array = plist_new_array();
    // The array takes ownership of each appended node, so none is freed here. A refused item
    // leaves no gap: three items with an unsupported one in the middle are stored as two, and the
    // last one moves up.
    for (const QVariant& item : items)
        if (plist_t node = toPlist(item))
            plist_array_append_item(array, node);
    return array;
}

plist_t mapToPlist(const QVariantMap& map)
{
    plist_t dict = plist_new_dict();
    // The dictionary takes over the node but copies the key, so the temporary UTF-8 text may die
    // with the statement.
    for (auto it = map.constBegin(); it != map.constEnd(); ++it)
        if (plist_t node = toPlist(it.value()))
            plist_dict_set_item(dict, it.key().toUtf8().constData(), node);
    return dict;
}

// Values of a kind the list format cannot hold are left out rather than stored as something else.
plist_t toPlist(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return plist_new_bool(value.toBool() ? 1 : 0);
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return plist_new_uint(static_cast<uint64_t>(value.toLongLong()));
    case QMetaType::Double:
    case QMetaType::Float:
        return plist_new_real(value.toDouble());
    case QMetaType::QString:
        return plist_new_string(value.toString().toUtf8().constData());
    case QMetaType::QByteArray: {
        const QByteArray data = value.toByteArray();
        return plist_new_data(data.constData(), static_cast<uint64_t>(data.size()));
    }
    case QMetaType::QDateTime: {
        const QDateTime date = value.toDateTime();
        if (!date.isValid())
            return nullptr;
        const qint64 msecs = date.toMSecsSinceEpoch() - kPlistEpochOffset * 1000;
        qint64 seconds = msecs / 1000;
        qint64 millis = msecs % 1000;
        // Division truncates toward zero, so a moment before 2001 can leave a negative remainder.
        // -1500 ms splits into -1 s and -500 ms, which becomes -2 s and +500 ms: the same instant
        // with a fraction from 0 to 999.
        if (millis < 0) {
            millis += 1000;
            --seconds;
        }
        // The date node takes 32-bit seconds, about 68 years on either side of 2001. A date beyond
        // that is left out rather than wrapped to a wrong one.
        if (seconds < INT32_MIN || seconds > INT32_MAX)
            return nullptr;
        return plist_new_date(static_cast<int32_t>(seconds), static_cast<int32_t>(millis * 1000));
    }
    case QMetaType::QStringList:
    case QMetaType::QVariantList:
        return listToPlist(value.toList());
    case QMetaType::QVariantMap:
        return mapToPlist(value.toMap());
    case QMetaType::QVariantHash: {
        // Going through a map puts the keys in sorted order, whereas the iteration order of a hash
        // can differ from run to run.
        QVariantMap map;
        const QVariantHash hash = value.toHash();
        for (auto it = hash.constBegin(); it != hash.constEnd(); ++it)
            map.insert(it.key(), it.value());
        return mapToPlist(map);
    }
    default:
        return nullptr;
    }
}

// Makes the folder and any missing parents, then writes the file atomically, readable by the
// user alone. Returns 0 or an errno.
int writeAtomically(const std::filesystem::path& file, const QByteArray& contents)
{
    // With an error_code the call reports failure instead of throwing, and a folder that already
    // exists is no failure.
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    if (error)
        return error.value();
    return writeFileAtomically(file, std::string_view(contents.constData(), static_cast<std::size_t>(contents.size())),
                               0600);
}

} // namespace

PlistUserDefaults::PlistUserDefaults(std::filesystem::path file)
    : m_file(std::move(file))
{
    // Whatever cannot be read starts out empty, but nothing is written here: a file we failed to
    // parse keeps its contents until the next change replaces it.
    const SmallFileRead data = readSmallFile(m_file, kMaxFileSize);
    // The nesting is checked on the raw bytes before the parser sees them; the depth limit in
    // toVariant() only acts on a tree that is already built.
    if (!data || data->empty() || !propertyListNestingWithin(*data))
        return;
    plist_t root = nullptr;
    plist_from_memory(data->data(), static_cast<uint32_t>(data->size()), &root);
    // Ownership is taken before the type test, so a tree whose root is not a dictionary is freed
    // as well.
    const PlistPtr owner(root);
    // Depth starts at 1 because the root dictionary already surrounds its values.
    if (root && plist_get_node_type(root) == PLIST_DICT)
        m_stored = dictToMap(root, 1);
}

int PlistUserDefaults::lastWriteError() const
{
    std::lock_guard lock(m_mutex);
    return m_lastWriteError;
}

// Takes no lock itself and relies on the caller holding m_mutex, which guards m_lastWriteError.
void PlistUserDefaults::persistLocked(const QVariantMap& stored)
{
    const PlistPtr root(mapToPlist(stored));
    char* xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(root.get(), &xml, &length);
    // Returning before any write leaves the existing file as it was.
    if (!xml) {
        m_lastWriteError = ENOMEM;
        return;
    }
    const QByteArray contents(xml, static_cast<qsizetype>(length));
    plist_to_xml_free(xml);
    // Assigned on success too, so a 0 clears the error of an earlier attempt.
    m_lastWriteError = writeAtomically(m_file, contents);
}

std::filesystem::path PlistUserDefaults::standardFile()
{
    return DesktopLocations::current().configHome() / "fernsby" / "settings.plist";
}

} // namespace platform
