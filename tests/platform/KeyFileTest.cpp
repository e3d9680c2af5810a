/*
 * Exercises parsing, bounded reading and in-place editing of desktop-entry style key files.
 * Parsing checks share one in-memory sample, while the editing checks feed bytes through
 * withKeyValue or run setKeyInFile on real files in a temporary folder and compare the result byte
 * for byte. Two tables drive the locale lookup and the textual edits, so a new case there is one
 * more row. Some tests change state of the whole process, namely standard error, the file-size
 * limit and a signal handler, and put it back before they finish.
 */
#include "platform/KeyFile.h"
#include "platform/KeyFileEditor.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace keyfiletest {
namespace {

const QString entry = QStringLiteral("Desktop Entry");

// Reads in binary so that line ends and NUL bytes survive for exact comparison. A file that cannot
// be opened gives an empty array, not an error.
QByteArray bytesOf(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

const char* const sample =
    "# written by hand\n"
    "[Desktop Entry]\n"
    "Name=Plain\n"
    "Name[fr]=Fran\xc3\xa7" "ais\n"
    "Name[pt_BR]=Brasil\n"
    "Name[sr@latin]=Latinica\n"
    "Comment=tab\\there\\nnext\\s\\\\\n"
    "Exec=sh -c 'rm -rf ~; echo $(id)' | tee /tmp/x\n"
    "Categories=Utility;Text\\;Tools;\n"
    "Terminal=true\n"
    "NoDisplay=maybe\n"
    "Repeated=first\n"
    "Repeated=last\n"
    "\n"
    "[Other Group]\n"
    "Name=Elsewhere\n";

struct LocaleCase {
    const char* name;
    const char* locale;
    const char* expected;
};

class KeyFileLocale : public ::testing::TestWithParam<LocaleCase> {};

// Takes the requested locale apart step by step. For sr_RS@latin the sample has neither the full
// name nor sr_RS, so dropping the country while keeping the modifier finds Name[sr@latin]. The
// search never widens the request: pt does not match Name[pt_BR] and gets the plain Name.
TEST_P(KeyFileLocale, PicksTheClosestTranslation)
{
    const auto file = platform::KeyFile::parse(sample);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->localizedString(entry, "Name", GetParam().locale), QString::fromUtf8(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(KeyFile, KeyFileLocale, ::testing::Values(
    LocaleCase{"LanguageOnly",            "fr",          "Fran\xc3\xa7" "ais"},
    LocaleCase{"CountryAndEncodingDropped", "fr_CA.UTF-8", "Fran\xc3\xa7" "ais"},
    LocaleCase{"CountryMatch",            "pt_BR",       "Brasil"},
    LocaleCase{"CountryNotFallenBackTo",  "pt",          "Plain"},
    LocaleCase{"Modifier",                "sr_RS@latin", "Latinica"},
    LocaleCase{"Untranslated",            "de_DE",       "Plain"},
    LocaleCase{"Empty",                   "",            "Plain"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KeyFile, ReadsValuesAsTheDesktopEntryRulesSay)
{
    const auto file = platform::KeyFile::parse(sample);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->groups(), QStringList({"Desktop Entry", "Other Group"}));
    EXPECT_EQ(file->string(entry, "Comment"), QStringLiteral("tab\there\nnext \\"));
    EXPECT_EQ(file->rawValue(entry, "Comment"), QStringLiteral("tab\\there\\nnext\\s\\\\"));
    // The escaped semicolon stays inside its item, and the closing semicolon ends the last item
    // without adding an empty third one.
    EXPECT_EQ(file->stringList(entry, "Categories"), QStringList({"Utility", "Text;Tools"}));
    // Hostile text is only text.
    EXPECT_EQ(file->string(entry, "Exec"), QStringLiteral("sh -c 'rm -rf ~; echo $(id)' | tee /tmp/x"));
    EXPECT_EQ(file->boolean(entry, "Terminal"), true);
    // A value that is neither true nor false gives the same empty answer as a key that is absent,
    // so a caller cannot tell the two apart here.
    EXPECT_EQ(file->boolean(entry, "NoDisplay"), std::nullopt);
    EXPECT_EQ(file->boolean(entry, "Missing"), std::nullopt);
    EXPECT_EQ(file->string(entry, "Repeated"), QStringLiteral("last"));
    // The later line wins for the value, and the key is still listed once although the group holds
    // it twice.
    EXPECT_EQ(file->keys(entry).count(QStringLiteral("Repeated")), 1);
    EXPECT_TRUE(file->keys(entry).contains(QStringLiteral("Name[fr]")));
    EXPECT_EQ(file->string(QStringLiteral("Other Group"), "Name"), QStringLiteral("Elsewhere"));
    EXPECT_FALSE(file->hasGroup(QStringLiteral("Missing")));
}

// Everything written to standard error while it lives, for checking that nothing was.
class StderrCapture {
public:
    // Redirects descriptor 2 itself, so output that bypasses the C++ streams is caught as well.
    // m_dir is already built when this body runs, which gives the capture file a folder to live
    // in.
    StderrCapture()
    {
        // Text buffered earlier has to leave through the old descriptor, or it would be counted as
        // captured.
        std::fflush(stderr);
        m_saved = ::dup(2);
        const int fd = ::open((m_dir / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(fd, 2);
        ::close(fd);
    }
    // Runs before m_dir is destroyed, so descriptor 2 no longer points at the capture file by
    // then.
    ~StderrCapture() { restore(); }
    // Ends the capture as well as returning it: whatever is written to standard error afterwards
    // goes to the real one.
    std::string text()
    {
        restore();
        return bytesOf(m_dir / "stderr").toStdString();
    }

private:
    void restore()
    {
        // A negative m_saved means the descriptor is already back. The destructor gets here a
        // second time after text(), and must not close a descriptor number that is no longer its
        // own.
        if (m_saved < 0)
            return;
        // Pushes what is still buffered into the capture file while descriptor 2 points there.
        // Without it the text would appear on the real standard error and be missed by text().
        std::fflush(stderr);
        ::dup2(m_saved, 2);
        ::close(m_saved);
        m_saved = -1;
    }
    TempDir m_dir;
    int m_saved = -1;
};

TEST(KeyFile, AValueWithABadEscapeReadsAsInvalidWithoutAWord)
{
    // An unknown escape followed by a lone backslash at the end makes GLib's own reader set one
    // error over another: a warning on every read and a leak.
    const auto file = platform::KeyFile::parse("[Desktop Entry]\n"
                                               "Type=Application\\q\\\n"
                                               "Name=Plain\n"
                                               "Name[fr]=Bad\\q\\\n"
                                               "Name[de]=Gut\\sda\n"
                                               "Keywords=one;two\\q\\\n"
                                               "Lone=end\\\n"
                                               "Separator=a\\;b\n");
    // Parsing accepts the file although several values hold bad escapes. The fault shows up only
    // when such a value is decoded, so the other entries stay readable.
    ASSERT_TRUE(file);
    StderrCapture captured;
    EXPECT_EQ(file->string(entry, "Type"), std::nullopt);
    // The raw text needs no decoding and is therefore available even where string() gives nothing.
    EXPECT_EQ(file->rawValue(entry, "Type"), QStringLiteral("Application\\q\\"));
    EXPECT_EQ(file->localizedString(entry, "Name", "fr_FR.UTF-8"), QStringLiteral("Plain"));   // the bad one is skipped
    EXPECT_EQ(file->localizedString(entry, "Name", "de"), QStringLiteral("Gut da"));
    // One bad item makes the whole list unreadable; the intact "one" is not returned alone.
    EXPECT_EQ(file->stringList(entry, "Keywords"), std::nullopt);
    EXPECT_EQ(file->localizedStringList(entry, "Keywords", "fr"), std::nullopt);
    EXPECT_EQ(file->string(entry, "Lone"), std::nullopt);
    EXPECT_EQ(file->string(entry, "Separator"), std::nullopt);   // "\\;" belongs to lists only
    EXPECT_EQ(file->stringList(entry, "Separator"), QStringList({"a;b"}));
    // Comes last because text() stops the capture, and the reads above have to happen inside it.
    EXPECT_EQ(captured.text(), "");
}

TEST(KeyFile, RefusesWhatIsNotAKeyFile)
{
    // The ELF bytes need an explicit length, since the one-argument constructor would stop at the
    // first NUL.
    for (const QByteArray& bytes : {QByteArray("Name=before any group\n[Desktop Entry]\n"),
                                    QByteArray("[Desktop Entry]\njust words\n"),
                                    QByteArray("\x7f" "ELF\x02\x01\x01\0\0\0\0", 12)})
        EXPECT_FALSE(platform::KeyFile::parse(bytes)) << bytes.toHex().constData();
}

TEST(KeyFile, ReadsOnlySmallRegularFiles)
{
    using Error = platform::KeyFile::ReadError;
    TempDir dir;
    dir.writeText("ok.desktop", "[Desktop Entry]\nName=Ok\n");
    // The limit is exclusive: the file made with kMaxBytes is already reported as TooLarge below.
    dir.writeFile("edge.desktop", platform::KeyFile::kMaxBytes);
    dir.writeText("binary.desktop", std::string("\0\1\2garbage\n", 11));
    dir.makeDir("folder.desktop");
    // Opening a pipe for reading normally waits for a writer, and none ever comes here. A reader
    // that opened it in the plain way would hang the test instead of failing it.
    ASSERT_EQ(::mkfifo((dir / "pipe.desktop").c_str(), 0600), 0);
    fs::create_symlink(dir / "ok.desktop", dir / "link.desktop");

    EXPECT_EQ(platform::KeyFile::read(dir / "ok.desktop").error, Error::None);
    EXPECT_EQ(platform::KeyFile::read(dir / "link.desktop").file->string(entry, "Name"), QStringLiteral("Ok"));
    EXPECT_EQ(platform::KeyFile::read(dir / "edge.desktop").error, Error::TooLarge);
    EXPECT_EQ(platform::KeyFile::read(dir / "binary.desktop").error, Error::Malformed);
    EXPECT_EQ(platform::KeyFile::read(dir / "folder.desktop").error, Error::NotRegularFile);
    EXPECT_EQ(platform::KeyFile::read(dir / "pipe.desktop").error, Error::NotRegularFile);   // and did not block
    EXPECT_EQ(platform::KeyFile::read(dir / "absent.desktop").error, Error::Missing);
    // With false as the second argument the link itself is judged and refused, whereas
    // KeyFile::read above follows the same link to ok.desktop.
    EXPECT_EQ(platform::readKeyFileBytes(dir / "link.desktop", false).error, Error::NotRegularFile);
}

TEST(KeyFile, NamesTheDesktopLocaleOfALanguage)
{
    EXPECT_EQ(platform::desktopLocaleFor("fr"), QStringLiteral("fr"));
    EXPECT_EQ(platform::desktopLocaleFor("pt-BR"), QStringLiteral("pt_BR"));
    // Chinese tags carry a script where desktop files use a country, so swapping the hyphen for an
    // underscore, as with pt-BR, is not enough.
    EXPECT_EQ(platform::desktopLocaleFor("zh-Hans"), QStringLiteral("zh_CN"));
    EXPECT_EQ(platform::desktopLocaleFor("zh-Hant"), QStringLiteral("zh_TW"));
}

struct EditCase {
    const char* name;
    const char* before;
    const char* key;
    const char* value;   // nullptr removes
    const char* after;
};

class KeyFileEditTable : public ::testing::TestWithParam<EditCase> {};

TEST_P(KeyFileEditTable, ChangesOnlyTheKey)
{
    const EditCase& c = GetParam();
    // A null value has to become nullopt, which asks for removal; building a string_view from a
    // null pointer is undefined.
    const auto edited = platform::withKeyValue(c.before, "Desktop Entry", c.key,
                                               c.value ? std::optional<std::string_view>(c.value) : std::nullopt);
    ASSERT_TRUE(edited);
    EXPECT_EQ(edited->toStdString(), std::string(c.after));
}

// A new entry goes straight after the group's last entry, ahead of the blank line and comment that
// lead to the next group. Its line end follows that neighbour: \r\n after "Name=A\r\n", but a
// plain \n when the last line had no end, even if the header uses \r\n. Replacing keeps the
// spacing before the value and drops the spaces after it.
INSTANTIATE_TEST_SUITE_P(KeyFile, KeyFileEditTable, ::testing::Values(
    EditCase{"AddsAfterTheGroupsLastEntry",
             "#c\n[Desktop Entry]\nName=A\nName[fr]=B\n\n# tail\n[Other]\nHidden=false\n", "Hidden", "true",
             "#c\n[Desktop Entry]\nName=A\nName[fr]=B\nHidden=true\n\n# tail\n[Other]\nHidden=false\n"},
    EditCase{"KeepsTheSpellingAroundTheEquals",
             "[Desktop Entry]\n  Hidden =  false  \nName=A\n", "Hidden", "true",
             "[Desktop Entry]\n  Hidden =  true\nName=A\n"},
    EditCase{"LeavesTranslationsAlone",
             "[Desktop Entry]\nHidden[fr]=false\nHidden=false\n", "Hidden", nullptr,
             "[Desktop Entry]\nHidden[fr]=false\n"},
    EditCase{"ChangesEveryLineOfARepeatedKey",
             "[Desktop Entry]\nHidden=false\nName=A\nHidden=false\n", "Hidden", "true",
             "[Desktop Entry]\nHidden=true\nName=A\nHidden=true\n"},
    EditCase{"EndsAnUnterminatedLastLine",
             "[Desktop Entry]\r\nName=A", "Hidden", "true",
             "[Desktop Entry]\r\nName=A\nHidden=true\n"},
    EditCase{"KeepsWindowsLineEnds",
             "[Desktop Entry]\r\nName=A\r\n", "Hidden", "true",
             "[Desktop Entry]\r\nName=A\r\nHidden=true\r\n"},
    EditCase{"RemovingAMissingKeyChangesNothing",
             "[Desktop Entry]\nName=A\n", "Hidden", nullptr,
             "[Desktop Entry]\nName=A\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KeyFileEditor, RefusesEditsItCannotMakeSafely)
{
    // A missing group is refused, not created.
    EXPECT_FALSE(platform::withKeyValue("[Other]\nName=A\n", "Desktop Entry", "Hidden", "true"));
    EXPECT_FALSE(platform::withKeyValue("not a key file", "Desktop Entry", "Hidden", "true"));
    // The newline would let the value open a group of its own, so the edit is turned down as a
    // whole.
    EXPECT_FALSE(platform::withKeyValue("[Desktop Entry]\n", "Desktop Entry", "Hidden", "true\n[Evil]"));
}

TEST(KeyFileEditor, SwitchingOffAndOnTwiceRestoresEveryByte)
{
    TempDir dir;
    // The blank line and second group matter: the added line lands between Exec and the blank
    // line, and removal has to take out exactly that line.
    const std::string original = "# mine\n[Desktop Entry]\nType=Application\nName=Tool\nName[de]=Werkzeug\n"
                                 "Exec=tool --flag\n\n[Desktop Action new]\nName=New\n";
    const fs::path file = dir.writeText("tool.desktop", original);
    ::chmod(file.c_str(), 0640);
    using Outcome = platform::KeyFileEdit::Outcome;
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(platform::setKeyInFile(file, "Desktop Entry", "Hidden", "true").outcome, Outcome::Written);
        EXPECT_EQ(platform::KeyFile::read(file).file->boolean(entry, "Hidden"), true);
        EXPECT_EQ(platform::setKeyInFile(file, "Desktop Entry", "Hidden", std::nullopt).outcome, Outcome::Written);
        EXPECT_EQ(bytesOf(file).toStdString(), original);
    }
    // The key is already gone, so this asks for no change and is reported as Unchanged, not
    // Written.
    EXPECT_EQ(platform::setKeyInFile(file, "Desktop Entry", "Hidden", std::nullopt).outcome, Outcome::Unchanged);
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    // The mask drops the file type bits and keeps the permissions, which must still be the 0640
    // set before the edits.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);   // no temporary left
}

TEST(KeyFileEditor, NeverWritesThroughALinkOrOverABrokenFile)
{
    TempDir dir;
    const fs::path target = dir.writeText("elsewhere/real.desktop", "[Desktop Entry]\nName=A\n");
    fs::create_directories(dir / "autostart");
    fs::create_symlink(target, dir / "autostart/link.desktop");
    const fs::path binary = dir.writeText("autostart/bad.desktop", std::string("\0\1\2", 3));
    using Outcome = platform::KeyFileEdit::Outcome;
    EXPECT_EQ(platform::setKeyInFile(dir / "autostart/link.desktop", "Desktop Entry", "Hidden", "true").outcome,
              Outcome::NotRegularFile);
    EXPECT_EQ(platform::setKeyInFile(binary, "Desktop Entry", "Hidden", "true").outcome, Outcome::Malformed);
    EXPECT_EQ(bytesOf(target).toStdString(), "[Desktop Entry]\nName=A\n");
    // Replacing the link by a regular file would leave the target intact too, so the link is
    // checked on its own.
    EXPECT_TRUE(fs::is_symlink(dir / "autostart/link.desktop"));
}

TEST(KeyFileEditor, AFailedWriteLeavesTheOldFile)
{
    TempDir dir;
    // The file takes 222 bytes, far above the limit of 64 set below, so the edited contents cannot
    // fit either.
    const std::string original = "[Desktop Entry]\nName=" + std::string(200, 'n') + "\n";
    const fs::path file = dir.writeText("tool.desktop", original);
    // A file-size limit below the new contents makes the write itself fail, even for root.
    rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Exceeding the limit raises SIGXFSZ, which ends the process by default. With the signal
    // ignored, the write returns EFBIG instead.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit tight = saved;
    // Only the soft limit is lowered. The hard limit stays, so the old value can be restored
    // without privileges.
    tight.rlim_cur = 64;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tight), 0);
    // The limit holds for the whole process, so nothing but the edit runs under it; the
    // expectations wait until it is lifted.
    const platform::KeyFileEdit edit = platform::setKeyInFile(file, "Desktop Entry", "Hidden", "true");
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_EQ(edit.outcome, platform::KeyFileEdit::Outcome::WriteFailed);
    EXPECT_EQ(edit.errnoValue, EFBIG);
    EXPECT_EQ(bytesOf(file).toStdString(), original);
    // The single entry shows that the failed attempt left no partial file beside the original.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

} // namespace
} // namespace keyfiletest
