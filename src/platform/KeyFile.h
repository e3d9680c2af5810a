#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <memory>
#include <optional>

namespace platform {

// One freedesktop key file (a desktop entry, an autostart entry), parsed into memory as the
// desktop-entry rules read it: groups, "Key[locale]" translations, the \s \n \t \r \\ escapes,
// ";"-separated lists with "\;" inside an item. It is only ever read: nothing in it is run,
// expanded or handed to a shell. Copies share one parsed file; reading does not change it.
class KeyFile {
public:
    // A file this large or larger is not read: no real entry comes anywhere near it.
    static constexpr qint64 kMaxBytes = 1'000'000;

    enum class ReadError { None, Missing, NotRegularFile, TooLarge, Unreadable, Malformed };

    struct Read;

    // Parses the bytes of a key file; nothing when they are not one (a line outside any group,
    // a line that is neither a group, a key nor a comment, …).
    static std::optional<KeyFile> parse(const QByteArray& bytes);

    // Reads and parses the file at `file`, following a symbolic link. Only a regular file below
    // kMaxBytes is read; a pipe or a device is never opened for reading in a way that could block.
    static Read read(const std::filesystem::path& file);

    QStringList groups() const;
    bool hasGroup(const QString& group) const;
    // The keys of a group as written, translations included ("Name", "Name[fr]"), each once.
    QStringList keys(const QString& group) const;
    bool hasKey(const QString& group, const QString& key) const;

    // The value as written, escapes left in. A key given twice reads as its last line.
    std::optional<QString> rawValue(const QString& group, const QString& key) const;
    // The value with its escapes undone; nothing when it is missing or not UTF-8.
    std::optional<QString> string(const QString& group, const QString& key) const;
    // The best translation for a POSIX locale such as "fr_FR.UTF-8", "pt_BR" or "sr@latin":
    // lang_COUNTRY@MODIFIER, lang_COUNTRY, lang@MODIFIER, lang, then the untranslated value.
    std::optional<QString> localizedString(const QString& group, const QString& key, const QString& locale) const;
    // "true" or "false" (also "1" or "0"); nothing for any other value.
    std::optional<bool> boolean(const QString& group, const QString& key) const;
    std::optional<QStringList> stringList(const QString& group, const QString& key) const;
    std::optional<QStringList> localizedStringList(const QString& group, const QString& key, const QString& locale) const;

private:
    struct Parsed;
    explicit KeyFile(std::shared_ptr<const Parsed> parsed);
    std::shared_ptr<const Parsed> m_parsed;
};

struct KeyFile::Read {
    std::optional<KeyFile> file;
    ReadError error = ReadError::None;
    int errnoValue = 0;   // when Unreadable
};

// The bytes of a key file before parsing, through the small-file reader: only a regular file
// below KeyFile::kMaxBytes, opened without blocking (a pipe put in an entry's place cannot hang
// the reader). `mode` receives the file's permission bits. With `followLinks` false a symbolic
// link is refused as NotRegularFile.
struct KeyFileBytes {
    QByteArray bytes;
    KeyFile::ReadError error = KeyFile::ReadError::None;
    int errnoValue = 0;
    unsigned mode = 0;
};
KeyFileBytes readKeyFileBytes(const std::filesystem::path& file, bool followLinks);

// The POSIX locale that desktop entries name translations by, for one of the program's language
// codes: "fr" → "fr", "pt-BR" → "pt_BR", "zh-Hans" → "zh_CN", "zh-Hant" → "zh_TW".
QString desktopLocaleFor(const QString& languageCode);

} // namespace platform
