/*
 * Edits the raw text of a key file instead of writing it out anew from parsed data: parsing serves
 * to check the text before and after, while the bytes are copied line by line and just the value's
 * span is swapped. withKeyValue does this for one key in two passes, the first to learn whether
 * the key exists and where a new line would go, the second to build the result. setKeysInFile
 * reads the file, chains its changes through withKeyValue and writes once at the end, if the bytes
 * differ.
 */
#include "platform/KeyFileEditor.h"

#include "platform/AtomicFile.h"

#include <vector>

namespace platform {

namespace {

// Offsets into the text, not copies: consecutive lines cover each byte once from begin to end, so
// an untouched line can be copied back exactly.
struct Line {
    qsizetype begin = 0;
    qsizetype contentEnd = 0;   // before "\n" or "\r\n"
    qsizetype end = 0;          // after the terminator, if any
};

std::vector<Line> splitLines(const QByteArray& text)
{
    std::vector<Line> lines;
    qsizetype begin = 0;
    // A text ending in a line break yields no empty line after it, and an empty text yields no
    // lines.
    while (begin < text.size()) {
        const qsizetype newline = text.indexOf('\n', begin);
        Line line;
        line.begin = begin;
        line.end = newline < 0 ? text.size() : newline + 1;
        line.contentEnd = newline < 0 ? text.size() : newline;
        // The first test keeps the look-back inside this line when the line is empty.
        if (line.contentEnd > begin && text[line.contentEnd - 1] == '\r')
            --line.contentEnd;
        lines.push_back(line);
        begin = line.end;
    }
    return lines;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// The parser strips leading white space from every line before it looks at it.
std::string_view contentOf(const QByteArray& text, const Line& line)
{
    std::string_view content(text.constData() + line.begin, static_cast<size_t>(line.contentEnd - line.begin));
    while (!content.empty() && isBlank(content.front()))
        content.remove_prefix(1);
    return content;
}

// The name runs to the last bracket, so "[a]b]" gives "a]b"; text after that bracket is ignored
// here.
std::optional<std::string_view> groupName(std::string_view content)
{
    if (content.empty() || content.front() != '[')
        return std::nullopt;
    const size_t close = content.rfind(']');
    if (close == std::string_view::npos || close == 0)
        return std::nullopt;
    return content.substr(1, close - 1);
}

bool isComment(std::string_view content) { return content.empty() || content.front() == '#'; }

// An empty value and trailing blanks are accepted. Backslashes pass through untouched, since the
// value is written in its raw, already escaped form.
bool valueIsWritable(std::string_view value)
{
    if (!value.empty() && isBlank(value.front()))
        return false;   // the parser would strip it
    for (char c : value) {
        if (c == '\n' || c == '\r' || c == '\0')
            return false;
    }
    return true;
}

} // namespace

std::optional<QByteArray> withKeyValue(const QByteArray& text, std::string_view group, std::string_view key,
                                       std::optional<std::string_view> value)
{
    if (value && !valueIsWritable(*value))
        return std::nullopt;
    const std::optional<KeyFile> before = KeyFile::parse(text);
    const QString groupText = QString::fromUtf8(group.data(), static_cast<qsizetype>(group.size()));
    const QString keyText = QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size()));
    if (!before || !before->hasGroup(groupText))
        return std::nullopt;

    const std::vector<Line> lines = splitLines(text);
    QByteArray result;
    result.reserve(text.size() + static_cast<qsizetype>(key.size() + (value ? value->size() : 0) + 4));

    // Where a missing key goes: after the last entry of the group's last block.
    qsizetype insertAfter = -1;
    bool found = false;
    bool inGroup = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string_view content = contentOf(text, lines[i]);
        if (const auto name = groupName(content)) {
            inGroup = *name == group;
            // The header counts as a place too, so a group without entries gets the key right
            // below it. When the group is opened again further down, the later block wins.
            if (inGroup)
                insertAfter = static_cast<qsizetype>(i);
            continue;
        }
        if (!inGroup || isComment(content))
            continue;
        // Comments and blank lines do not move the place, so a new key lands before the gap that
        // precedes the next group.
        insertAfter = static_cast<qsizetype>(i);
        const size_t equals = content.find('=');
        // The whole name is compared: "Name" matches "Name =" but not "Name[fr]".
        if (equals != std::string_view::npos && trimmed(content.substr(0, equals)) == key)
            found = true;
    }

    inGroup = false;
    // Building waits for this second pass because a match, or a later block of the group, can
    // follow the first candidate place.
    for (size_t i = 0; i < lines.size(); ++i) {
        const Line& line = lines[i];
        const std::string_view content = contentOf(text, line);
        bool replaced = false;
        if (const auto name = groupName(content)) {
            inGroup = *name == group;
        } else if (inGroup && !isComment(content)) {
            const size_t equals = content.find('=');
            if (equals != std::string_view::npos && trimmed(content.substr(0, equals)) == key) {
                // Without a value nothing is appended for this line, which drops it together with
                // its line break.
                replaced = true;
                if (value) {
                    // Keep "key =" and the spaces after it exactly as they were written.
                    size_t valueStart = equals + 1;
                    while (valueStart < content.size() && isBlank(content[valueStart]))
                        ++valueStart;
                    // Counted back from the line's end because content has lost its leading
                    // blanks. For "  Name = Old" at offset 0, contentEnd is 12, content has 10
                    // characters and valueStart is 7, so prefixEnd is 12 - 3 = 9 and "  Name = "
                    // is kept.
                    const qsizetype prefixEnd = line.contentEnd - static_cast<qsizetype>(content.size() - valueStart);
                    result.append(text.constData() + line.begin, prefixEnd - line.begin);
                    result.append(value->data(), static_cast<qsizetype>(value->size()));
                    result.append(text.constData() + line.contentEnd, line.end - line.contentEnd);
                }
            }
        }
        if (!replaced)
            result.append(text.constData() + line.begin, line.end - line.begin);
        if (!found && value && static_cast<qsizetype>(i) == insertAfter) {
            // The added line takes the break style of the line it follows.
            const bool crlf = line.end - line.contentEnd == 2;
            if (line.end == line.contentEnd)
                result.append('\n');   // the file's last line had no line break
            result.append(key.data(), static_cast<qsizetype>(key.size()));
            result.append('=');
            result.append(value->data(), static_cast<qsizetype>(value->size()));
            result.append(crlf ? "\r\n" : "\n");
        }
    }

    // The edit must read back as asked, or it is not written.
    const std::optional<KeyFile> after = KeyFile::parse(result);
    if (!after)
        return std::nullopt;
    // A key that is absent gives an empty optional, which never equals a string, so it fails this
    // check just as a different value does.
    if (value ? after->rawValue(groupText, keyText) != QString::fromUtf8(value->data(), static_cast<qsizetype>(value->size()))
              : after->hasKey(groupText, keyText))
        return std::nullopt;
    return result;
}

KeyFileEdit setKeyInFile(const std::filesystem::path& file, std::string_view group, std::string_view key,
                         std::optional<std::string_view> value)
{
    const KeyChange change{key, value};
    return setKeysInFile(file, group, std::span<const KeyChange>(&change, 1));
}

KeyFileEdit setKeysInFile(const std::filesystem::path& file, std::string_view group,
                          std::span<const KeyChange> changes)
{
    using Outcome = KeyFileEdit::Outcome;
    // Links are refused because renaming a new file over a link would replace the link and leave
    // its target unchanged.
    const KeyFileBytes current = readKeyFileBytes(file, false);
    switch (current.error) {
    case KeyFile::ReadError::None:
        break;
    case KeyFile::ReadError::Missing:
    case KeyFile::ReadError::Unreadable:
        return {Outcome::Unreadable, current.errnoValue};
    case KeyFile::ReadError::NotRegularFile:
        return {Outcome::NotRegularFile, 0};
    case KeyFile::ReadError::TooLarge:
        return {Outcome::TooLarge, 0};
    case KeyFile::ReadError::Malformed:
        return {Outcome::Malformed, 0};
    }
    std::optional<QByteArray> edited = current.bytes;
    // Each change works on the text left by the one before. One failure drops them all before
    // anything is written, and a missing group or an unwritable value also comes out as Malformed.
    for (const KeyChange& change : changes) {
        edited = withKeyValue(*edited, group, change.key, change.value);
        if (!edited)
            return {Outcome::Malformed, 0};
    }
    if (*edited == current.bytes)
        return {Outcome::Unchanged, 0};

    if (const int error = writeFileAtomically(file, std::string_view(edited->constData(), static_cast<size_t>(edited->size())),
                                              static_cast<mode_t>(current.mode)))
        return {Outcome::WriteFailed, error};
    return {Outcome::Written, 0};
}

} // namespace platform
