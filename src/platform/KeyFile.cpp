#include "platform/KeyFile.h"

#include "platform/SmallFile.h"

#include <glib.h>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

struct GKeyFileDeleter {
    void operator()(GKeyFile* file) const { g_key_file_free(file); }
};

QString takeText(gchar* text)
{
    QString result = QString::fromUtf8(text);
    g_free(text);
    return result;
}

QStringList takeList(gchar** items, gsize count)
{
    QStringList result;
    result.reserve(static_cast<qsizetype>(count));
    for (gsize i = 0; i < count; ++i)
        result.append(QString::fromUtf8(items[i]));
    g_strfreev(items);
    return result;
}

QByteArray utf8(const QString& text) { return text.toUtf8(); }

// Whether every backslash of a raw value starts one of the escapes the desktop-entry rules
// define: \s \n \t \r \\, and \; in lists. Checked before GLib undoes the escapes: its reader
// (2.74) sets one error over another for an unknown escape followed by a lone backslash at the
// end, printing a warning and leaking on every read. Such a value reads as invalid, as GLib
// would have it, without GLib ever seeing it.
bool hasOnlyKnownEscapes(const char* raw, bool list)
{
    for (const char* c = raw; *c; ++c) {
        if (*c != '\\')
            continue;
        ++c;
        switch (*c) {
        case 's':
        case 'n':
        case 't':
        case 'r':
        case '\\':
            break;
        case ';':
            if (!list)
                return false;
            break;
        default:
            return false;   // also the end of the value
        }
    }
    return true;
}

} // namespace

struct KeyFile::Parsed {
    std::unique_ptr<GKeyFile, GKeyFileDeleter> file;
    // GKeyFile's getters take a non-const pointer, but none of the ones used here change it.
    GKeyFile* get() const { return file.get(); }

    // Whether the value of `key` may be handed to GLib's unescaping: present, with known escapes.
    bool unescapable(const QByteArray& group, const QByteArray& key, bool list) const
    {
        gchar* raw = g_key_file_get_value(get(), group.constData(), key.constData(), nullptr);
        if (!raw)
            return false;
        const bool clean = hasOnlyKnownEscapes(raw, list);
        g_free(raw);
        return clean;
    }
    // The key a locale lookup settles on, as GLib's own lookup orders the candidates
    // ("fr_FR.UTF-8", "fr_FR", "fr.UTF-8", "fr", then the untranslated key), skipping
    // translations whose escapes are broken as GLib skips those it cannot read.
    std::optional<QByteArray> localizedKey(const QByteArray& group, const QByteArray& key, const QByteArray& locale,
                                           bool list) const
    {
        gchar** variants = g_get_locale_variants(locale.constData());
        std::optional<QByteArray> found;
        for (gchar** variant = variants; *variant && !found; ++variant) {
            const QByteArray candidate = key + '[' + *variant + ']';
            if (unescapable(group, candidate, list))
                found = candidate;
        }
        g_strfreev(variants);
        if (!found && unescapable(group, key, list))
            found = key;
        return found;
    }
};

KeyFile::KeyFile(std::shared_ptr<const Parsed> parsed) : m_parsed(std::move(parsed)) {}

std::optional<KeyFile> KeyFile::parse(const QByteArray& bytes)
{
    // The parser stops at a NUL byte as if the file ended there; a key file is text.
    if (bytes.contains('\0'))
        return std::nullopt;
    auto parsed = std::make_shared<Parsed>();
    parsed->file.reset(g_key_file_new());
    // Every translation is kept: the language is chosen when a value is read, not at load time.
    GError* error = nullptr;
    const gboolean loaded = g_key_file_load_from_data(parsed->get(), bytes.constData(),
                                                      static_cast<gsize>(bytes.size()),
                                                      G_KEY_FILE_KEEP_TRANSLATIONS, &error);
    if (error)
        g_error_free(error);
    if (!loaded)
        return std::nullopt;
    return KeyFile(std::move(parsed));
}

KeyFileBytes readKeyFileBytes(const std::filesystem::path& file, bool followLinks)
{
    KeyFileBytes result;
    struct stat info {};
    const int statResult = followLinks ? ::stat(file.c_str(), &info) : ::lstat(file.c_str(), &info);
    if (statResult == 0 && S_ISLNK(info.st_mode)) {
        result.error = KeyFile::ReadError::NotRegularFile;
        return result;
    }
    result.mode = statResult == 0 ? unsigned(info.st_mode & 07777) : 0600u;
    const SmallFileRead read = readSmallFile(file, std::size_t(KeyFile::kMaxBytes - 1));
    if (read) {
        result.bytes = QByteArray(read->data(), static_cast<qsizetype>(read->size()));
        return result;
    }
    result.errnoValue = read.failure.errorNumber;
    switch (read.failure.reason) {
    case SmallFileError::CannotOpen:
        result.error = read.failure.errorNumber == ENOENT || read.failure.errorNumber == ENOTDIR
            ? KeyFile::ReadError::Missing : KeyFile::ReadError::Unreadable;
        break;
    case SmallFileError::NotRegular:
        result.error = KeyFile::ReadError::NotRegularFile;
        break;
    case SmallFileError::TooLarge:
        result.error = KeyFile::ReadError::TooLarge;
        break;
    case SmallFileError::ReadFailed:
        result.error = KeyFile::ReadError::Unreadable;
        break;
    }
    return result;
}

KeyFile::Read KeyFile::read(const std::filesystem::path& file)
{
    KeyFileBytes bytes = readKeyFileBytes(file, true);
    if (bytes.error != ReadError::None)
        return Read{std::nullopt, bytes.error, bytes.errnoValue};
    std::optional<KeyFile> parsed = parse(bytes.bytes);
    if (!parsed)
        return Read{std::nullopt, ReadError::Malformed, 0};
    return Read{std::move(parsed), ReadError::None, 0};
}

QStringList KeyFile::groups() const
{
    gsize count = 0;
    gchar** groups = g_key_file_get_groups(m_parsed->get(), &count);
    return takeList(groups, count);
}

bool KeyFile::hasGroup(const QString& group) const
{
    return g_key_file_has_group(m_parsed->get(), utf8(group).constData());
}

QStringList KeyFile::keys(const QString& group) const
{
    gsize count = 0;
    gchar** keys = g_key_file_get_keys(m_parsed->get(), utf8(group).constData(), &count, nullptr);
    if (!keys)
        return {};
    QStringList result = takeList(keys, count);
    result.removeDuplicates();   // a key written twice is listed twice by the parser
    return result;
}

bool KeyFile::hasKey(const QString& group, const QString& key) const
{
    return g_key_file_has_key(m_parsed->get(), utf8(group).constData(), utf8(key).constData(), nullptr);
}

std::optional<QString> KeyFile::rawValue(const QString& group, const QString& key) const
{
    gchar* value = g_key_file_get_value(m_parsed->get(), utf8(group).constData(), utf8(key).constData(), nullptr);
    if (!value)
        return std::nullopt;
    return takeText(value);
}

std::optional<QString> KeyFile::string(const QString& group, const QString& key) const
{
    const QByteArray groupName = utf8(group);
    const QByteArray keyName = utf8(key);
    if (!m_parsed->unescapable(groupName, keyName, false))
        return std::nullopt;
    gchar* value = g_key_file_get_string(m_parsed->get(), groupName.constData(), keyName.constData(), nullptr);
    if (!value)
        return std::nullopt;
    return takeText(value);
}

std::optional<QString> KeyFile::localizedString(const QString& group, const QString& key, const QString& locale) const
{
    // An empty locale would make the parser fall back to the process's own language.
    const QByteArray wanted = utf8(locale.isEmpty() ? QStringLiteral("C") : locale);
    const QByteArray groupName = utf8(group);
    const std::optional<QByteArray> chosen = m_parsed->localizedKey(groupName, utf8(key), wanted, false);
    if (!chosen)
        return std::nullopt;
    gchar* value = g_key_file_get_string(m_parsed->get(), groupName.constData(), chosen->constData(), nullptr);
    if (!value)
        return std::nullopt;
    return takeText(value);
}

std::optional<bool> KeyFile::boolean(const QString& group, const QString& key) const
{
    GError* error = nullptr;
    const gboolean value = g_key_file_get_boolean(m_parsed->get(), utf8(group).constData(), utf8(key).constData(), &error);
    if (error) {
        g_error_free(error);
        return std::nullopt;
    }
    return value != FALSE;
}

std::optional<QStringList> KeyFile::stringList(const QString& group, const QString& key) const
{
    const QByteArray groupName = utf8(group);
    const QByteArray keyName = utf8(key);
    if (!m_parsed->unescapable(groupName, keyName, true))
        return std::nullopt;
    gsize count = 0;
    gchar** items = g_key_file_get_string_list(m_parsed->get(), groupName.constData(), keyName.constData(), &count, nullptr);
    if (!items)
        return std::nullopt;
    return takeList(items, count);
}

std::optional<QStringList> KeyFile::localizedStringList(const QString& group, const QString& key, const QString& locale) const
{
    const QByteArray wanted = utf8(locale.isEmpty() ? QStringLiteral("C") : locale);
    const QByteArray groupName = utf8(group);
    const std::optional<QByteArray> chosen = m_parsed->localizedKey(groupName, utf8(key), wanted, true);
    if (!chosen)
        return std::nullopt;
    gsize count = 0;
    gchar** items = g_key_file_get_string_list(m_parsed->get(), groupName.constData(), chosen->constData(), &count, nullptr);
    if (!items)
        return std::nullopt;
    return takeList(items, count);
}

QString desktopLocaleFor(const QString& languageCode)
{
    if (languageCode.compare(QLatin1String("zh-Hans"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("zh_CN");
    if (languageCode.compare(QLatin1String("zh-Hant"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("zh_TW");
    QString locale = languageCode;
    locale.replace(QLatin1Char('-'), QLatin1Char('_'));
    return locale;
}

} // namespace platform
