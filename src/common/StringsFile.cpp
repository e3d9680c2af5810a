/*
 * Turns the bytes of a string table into a hash of key to text. The entry function at the end
 * picks the reader: a binary property list goes straight to libplist, while other input is decoded
 * first and then goes either to libplist as XML or to a recursive-descent parser for the classic
 * syntax. Both libplist routes share one step that copies the node tree into a table. Failure is
 * an empty optional throughout, which is distinct from a valid table with no entries.
 */
#include "common/StringsFile.h"

#include "platform/PropertyListDepth.h"

#include <QStringDecoder>

#include <plist/plist.h>

#include <cstdlib>
#include <memory>

namespace {

using Table = QHash<QString, QString>;

// ---- property lists (XML and binary) through libplist ----

struct PlistDeleter {
    void operator()(void* node) const { plist_free(static_cast<plist_t>(node)); }
};
using PlistPtr = std::unique_ptr<void, PlistDeleter>;

// Copies a dictionary node into a table and leaves the tree to its owner. A null root, another
// node type or a single value that is not a string gives nothing, never a partial table.
std::optional<Table> tableFromPlist(plist_t root)
{
    if (!root || plist_get_node_type(root) != PLIST_DICT)
        return std::nullopt;
    Table table;
    plist_dict_iter iter = nullptr;
    plist_dict_new_iter(root, &iter);
    if (!iter)
        return std::nullopt;
    bool allTexts = true;
    for (;;) {
        // libplist hands out the key as a heap copy that must be freed here; the value still
        // belongs to the tree and must not be freed. A null key marks the end.
        char* key = nullptr;
        plist_t value = nullptr;
        plist_dict_next_item(root, iter, &key, &value);
        if (!key)
            break;
        const QString keyText = QString::fromUtf8(key);
        std::free(key);
        // Leaves the loop instead of returning, so that the iterator below is still freed.
        if (!value || plist_get_node_type(value) != PLIST_STRING) {
            allTexts = false;
            break;
        }
        char* text = nullptr;
        plist_get_string_val(value, &text);
        table.insert(keyText, text ? QString::fromUtf8(text) : QString());
        std::free(text);
    }
    std::free(iter);
    if (!allTexts)
        return std::nullopt;
    return table;
}

// The nesting check has to come before libplist builds its tree. The length fits the 32-bit
// parameter because parseStringsFile has already refused anything longer.
std::optional<Table> parseBinaryPlist(const QByteArray& data)
{
    if (!platform::propertyListNestingWithin(std::string_view(data.constData(), std::size_t(data.size()))))
        return std::nullopt;
    // Starts out null, so a failed parse needs no check of its own: tableFromPlist turns a null
    // root into no result, and the owner frees nothing.
    plist_t root = nullptr;
    plist_from_bin(data.constData(), static_cast<uint32_t>(data.size()), &root);
    const PlistPtr owner(root);
    return tableFromPlist(root);
}

// Expects UTF-8 whatever encoding the file had, since the caller decodes and encodes it again. The
// nesting check therefore sees the same bytes that libplist will parse.
std::optional<Table> parseXmlPlist(const QByteArray& utf8)
{
    if (!platform::propertyListNestingWithin(std::string_view(utf8.constData(), std::size_t(utf8.size()))))
        return std::nullopt;
    plist_t root = nullptr;
    plist_from_xml(utf8.constData(), static_cast<uint32_t>(utf8.size()), &root);
    const PlistPtr owner(root);
    return tableFromPlist(root);
}

// ---- text decoding ----

QString decodeText(const QByteArray& data)
{
    const auto byte = [&data](qsizetype i) { return static_cast<unsigned char>(data[i]); };
    if (data.size() >= 2 && byte(0) == 0xFF && byte(1) == 0xFE)
        return QStringDecoder(QStringDecoder::Utf16LE)(data.mid(2));
    if (data.size() >= 2 && byte(0) == 0xFE && byte(1) == 0xFF)
        return QStringDecoder(QStringDecoder::Utf16BE)(data.mid(2));
    if (data.size() >= 3 && byte(0) == 0xEF && byte(1) == 0xBB && byte(2) == 0xBF)
        return QString::fromUtf8(data.mid(3));
    // UTF-16 without a mark: the first character of a table is ASCII, so one of its two bytes
    // is zero.
    if (data.size() >= 2 && data.size() % 2 == 0) {
        // A table starting with a quote shows the order: 00 22 is big-endian, 22 00 is
        // little-endian. Two zero bytes match neither test and fall through to UTF-8.
        if (byte(0) == 0 && byte(1) != 0)
            return QStringDecoder(QStringDecoder::Utf16BE)(data);
        if (byte(0) != 0 && byte(1) == 0)
            return QStringDecoder(QStringDecoder::Utf16LE)(data);
    }
    return QString::fromUtf8(data);
}

// ---- the classic (old-style) syntax ----

// Values nested in a table make the file unusable, but they still have to be read past to
// tell a parse error from a wrongly shaped file. The depth limit keeps hostile nesting from
// exhausting the stack.
constexpr int kMaxDepth = 64;

// Recursive-descent parser with one cursor over the decoded text. Methods that read a token start
// exactly on it, so callers skip space first, and they leave the cursor just behind what they
// read. After a failure the cursor stays where it stopped; nothing backtracks, so an object serves
// for one parse.
class ClassicParser {
public:
    explicit ClassicParser(const QString& text) : m_text(text) {}

    // Accepts a dictionary in braces or bare entries up to the end of the text. Blank or
    // comment-only text is an empty table. After a closing brace only white space and comments may
    // follow, so "{a=b;} c" is refused.
    std::optional<Table> parseFile()
    {
        if (!skipSpace())
            return std::nullopt;
        if (atEnd())
            return Table{};
        const QChar first = peek();
        if (first == QLatin1Char('{')) {
            ++m_pos;
            std::optional<Table> table = parseDictBody(QLatin1Char('}'), 1);
            if (!table || !skipSpace() || !atEnd())
                return std::nullopt;
            return table;
        }
        if (first == QLatin1Char('(') || first == QLatin1Char('<'))
            return std::nullopt;   // a list or data: parses, but is no table
        // A null close character tells parseDictBody that the end of the text, not a brace, ends
        // the entries.
        std::optional<Table> table = parseDictBody(QChar(), 1);
        if (!table || !atEnd())
            return std::nullopt;
        return table;
    }

private:
    // A value that was read successfully. With isText false it was a list, a nested dictionary or
    // data, whose content is dropped; a syntax error is an empty optional around this type
    // instead.
    struct Value {
        bool isText = false;
        QString text;
    };

    bool atEnd() const { return m_pos >= m_text.size(); }
    // Does no bounds check: call it only after atEnd() has returned false.
    QChar peek() const { return m_text[m_pos]; }

    // Skips white space and comments; false on an unterminated block comment.
    bool skipSpace()
    {
        while (!atEnd()) {
            const QChar c = peek();
            if (c.isSpace()) {
                ++m_pos;
            } else if (c == QLatin1Char('/') && m_pos + 1 < m_text.size() &&
                       m_text[m_pos + 1] == QLatin1Char('*')) {
                const qsizetype end = m_text.indexOf(QLatin1String("*/"), m_pos + 2);
                if (end < 0)
                    return false;
                m_pos = end + 2;
            } else if (c == QLatin1Char('/') && m_pos + 1 < m_text.size() &&
                       m_text[m_pos + 1] == QLatin1Char('/')) {
                // The line break itself is left for the next round, which skips it as white space.
                while (!atEnd() && peek() != QLatin1Char('\n') && peek() != QLatin1Char('\r'))
                    ++m_pos;
            } else {
                return true;
            }
        }
        return true;
    }

    // The slash belongs to this set, so paths need no quotes. Comments are recognised only between
    // tokens: in "a//b" the slashes are part of the word.
    static bool isUnquotedChar(QChar c)
    {
        const char16_t u = c.unicode();
        return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ||
               u == '_' || u == '$' || u == '+' || u == '/' || u == ':' || u == '.' || u == '-';
    }

    static int hexValue(QChar c)
    {
        const char16_t u = c.unicode();
        if (u >= '0' && u <= '9')
            return u - '0';
        if (u >= 'a' && u <= 'f')
            return u - 'a' + 10;
        if (u >= 'A' && u <= 'F')
            return u - 'A' + 10;
        return -1;
    }

    // Needs the cursor on the opening quote and remembers which kind it was, so the other kind may
    // appear inside unescaped. Line breaks are kept as they are. Text that ends before the closing
    // quote, or right after a backslash, is an error.
    std::optional<QString> parseQuoted()
    {
        const QChar quote = peek();
        ++m_pos;
        QString out;
        while (!atEnd()) {
            const QChar c = peek();
            ++m_pos;
            if (c == quote)
                return out;
            if (c != QLatin1Char('\\')) {
                out += c;
                continue;
            }
            if (atEnd())
                return std::nullopt;
            const QChar e = peek();
            ++m_pos;
            switch (e.unicode()) {
            case 'n': out += QLatin1Char('\n'); break;
            case 't': out += QLatin1Char('\t'); break;
            case 'r': out += QLatin1Char('\r'); break;
            case 'a': out += QChar(0x07); break;
            case 'b': out += QChar(0x08); break;
            case 'f': out += QChar(0x0C); break;
            case 'v': out += QChar(0x0B); break;
            case 'U':
            case 'u': {
                // Up to four hex digits give one UTF-16 unit; pairs of escaped surrogates
                // therefore combine into one character.
                int value = 0;
                int digits = 0;
                while (digits < 4 && !atEnd() && hexValue(peek()) >= 0) {
                    value = value * 16 + hexValue(peek());
                    ++m_pos;
                    ++digits;
                }
                out += digits > 0 ? QChar(static_cast<char16_t>(value)) : e;
                break;
            }
            default:
                if (e.unicode() >= '0' && e.unicode() <= '7') {
                    // One to three octal digits, the first already read: "\101" gives 1, then 8,
                    // then 65, the letter A. Three digits reach at most 511, so the cast cannot
                    // overflow.
                    int value = e.unicode() - '0';
                    for (int digits = 1; digits < 3 && !atEnd() && peek().unicode() >= '0' &&
                                         peek().unicode() <= '7';
                         ++digits, ++m_pos)
                        value = value * 8 + (peek().unicode() - '0');
                    out += QChar(static_cast<char16_t>(value));
                } else {
                    out += e;   // \" \\ \' and any other character stand for themselves
                }
            }
        }
        return std::nullopt;   // unterminated
    }

    std::optional<QString> parseString()
    {
        if (atEnd())
            return std::nullopt;
        const QChar c = peek();
        if (c == QLatin1Char('"') || c == QLatin1Char('\''))
            return parseQuoted();
        const qsizetype start = m_pos;
        while (!atEnd() && isUnquotedChar(peek()))
            ++m_pos;
        // No character was taken, so punctuation such as '=' or '}' stands where a text should be.
        // An empty text has to be written with quotes.
        if (m_pos == start)
            return std::nullopt;
        return m_text.mid(start, m_pos - start);
    }

    // Reads past any kind of value but keeps the content only of a text. The depth grows by one
    // for each list or dictionary entered, and this check ends the recursion.
    std::optional<Value> parseValue(int depth)
    {
        if (depth > kMaxDepth || atEnd())
            return std::nullopt;
        const QChar c = peek();
        if (c == QLatin1Char('{')) {
            ++m_pos;
            if (!parseDictBody(QLatin1Char('}'), depth + 1))
                return std::nullopt;
            return Value{};
        }
        if (c == QLatin1Char('(')) {
            ++m_pos;
            if (!parseArrayBody(depth + 1))
                return std::nullopt;
            return Value{};
        }
        if (c == QLatin1Char('<')) {
            ++m_pos;
            // Data is checked only for hex digits and white space; the digits are neither paired
            // nor decoded.
            while (!atEnd() && (hexValue(peek()) >= 0 || peek().isSpace()))
                ++m_pos;
            if (atEnd() || peek() != QLatin1Char('>'))
                return std::nullopt;
            ++m_pos;
            return Value{};
        }
        std::optional<QString> text = parseString();
        if (!text)
            return std::nullopt;
        return Value{true, *text};
    }

    // Starts behind the opening parenthesis. "()" and "(a, b,)" are accepted, but "(,)" is not,
    // because a value must come before each comma.
    bool parseArrayBody(int depth)
    {
        if (!skipSpace())
            return false;
        if (!atEnd() && peek() == QLatin1Char(')')) {
            ++m_pos;
            return true;
        }
        for (;;) {
            if (!parseValue(depth) || !skipSpace() || atEnd())
                return false;
            if (peek() == QLatin1Char(')')) {
                ++m_pos;
                return true;
            }
            if (peek() != QLatin1Char(','))
                return false;
            ++m_pos;
            if (!skipSpace() || atEnd())
                return false;
            if (peek() == QLatin1Char(')')) {   // trailing comma
                ++m_pos;
                return true;
            }
        }
    }

    // Entries up to `close` (or the end of the text when `close` is null). The result is
    // empty-optional on a parse error; a nested value that is not a text marks the table
    // unusable but parsing goes on to the end.
    std::optional<Table> parseDictBody(QChar close, int depth)
    {
        // The file's own entries are depth 1, so a dictionary at depth 64 is still read and one at
        // depth 65 is refused.
        if (depth > kMaxDepth)
            return std::nullopt;
        Table table;
        bool allTexts = true;
        for (;;) {
            if (!skipSpace())
                return std::nullopt;
            if (atEnd()) {
                if (!close.isNull())
                    return std::nullopt;
                break;
            }
            if (!close.isNull() && peek() == close) {
                ++m_pos;
                break;
            }
            const std::optional<QString> key = parseString();
            if (!key || !skipSpace() || atEnd())
                return std::nullopt;
            if (peek() == QLatin1Char(';')) {   // "key"; is shorthand for "key" = "key";
                ++m_pos;
                // For a repeated key, insert replaces the earlier text, here and below, so the
                // last entry wins.
                table.insert(*key, *key);
                continue;
            }
            if (peek() != QLatin1Char('='))
                return std::nullopt;
            ++m_pos;
            if (!skipSpace())
                return std::nullopt;
            const std::optional<Value> value = parseValue(depth);
            // The semicolon is required after the last entry too: "{a=b}" fails.
            if (!value || !skipSpace() || atEnd() || peek() != QLatin1Char(';'))
                return std::nullopt;
            ++m_pos;
            if (value->isText)
                table.insert(*key, value->text);
            else
                allTexts = false;
        }
        if (!allTexts)
            return std::nullopt;
        return table;
    }

    // A reference, not a copy: the text must outlive the parser.
    const QString& m_text;
    qsizetype m_pos = 0;
};

// Looks only at the first 256 characters, less the white space around them. No usable classic
// table is lost to this test, since parseFile refuses text that opens with '<'.
bool looksLikeXml(const QString& text)
{
    const QString start = text.left(256).trimmed();
    return start.startsWith(QLatin1String("<?xml")) || start.startsWith(QLatin1String("<!DOCTYPE")) ||
           start.startsWith(QLatin1String("<plist"));
}

} // namespace

std::optional<QHash<QString, QString>> parseStringsFile(const QByteArray& data)
{
    // libplist takes lengths as 32-bit numbers, so a longer input would be cut short by the cast.
    if (data.size() > qsizetype(UINT32_MAX))
        return std::nullopt;
    // Must come before decoding, which would garble binary data.
    if (data.startsWith("bplist"))
        return parseBinaryPlist(data);
    const QString text = decodeText(data);
    if (looksLikeXml(text))
        return parseXmlPlist(text.toUtf8());
    return ClassicParser(text).parseFile();
}
