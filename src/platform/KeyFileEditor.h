#pragma once

#include "platform/KeyFile.h"

#include <QByteArray>

#include <filesystem>
#include <optional>
#include <span>
#include <string_view>

// Changes one key of a key file the user owns (an autostart entry) and nothing else: every other
// byte, comments, translations and odd spacing included, stays as it was.
namespace platform {

// `text` with `key` of `group` set to `value`, or removed when `value` is nothing. Each line of
// that key in the group (a key written twice has both lines changed, so whichever a reader takes
// agrees) gets the new value after its own "key =" spelling; a missing key is added as
// "key=value" after the group's last entry. Translations such as "key[fr]" are left alone.
// Nothing when `text` is not a key file, the group is missing, or the value would break a line.
std::optional<QByteArray> withKeyValue(const QByteArray& text, std::string_view group, std::string_view key,
                                       std::optional<std::string_view> value);

struct KeyFileEdit {
    enum class Outcome { Written, Unchanged, NotRegularFile, TooLarge, Unreadable, Malformed, WriteFailed };
    Outcome outcome = Outcome::WriteFailed;
    int errnoValue = 0;   // when Unreadable or WriteFailed
};

struct KeyChange {
    std::string_view key;
    std::optional<std::string_view> value;   // nothing removes the key
};

// Reads `file` (a symbolic link is refused, never followed), makes the changes in order as
// withKeyValue does and replaces the file atomically: a temporary file in the same folder with the old permission
// bits, flushed, then renamed over the old one, so a failure at any step leaves the old file
// whole. A file that already holds the value is not rewritten (Unchanged).
KeyFileEdit setKeysInFile(const std::filesystem::path& file, std::string_view group,
                          std::span<const KeyChange> changes);
KeyFileEdit setKeyInFile(const std::filesystem::path& file, std::string_view group, std::string_view key,
                         std::optional<std::string_view> value);

} // namespace platform
