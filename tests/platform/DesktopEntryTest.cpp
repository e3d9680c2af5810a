/*
 * Tests the readers behind the list of installed applications: desktop entries, their Exec lines
 * and the Debian package status. An entry is read from a file, judged as listed, concealed or
 * ignored, and its Exec line is split into arguments, from which execProgram picks the program
 * behind wrappers such as env or nice. Nothing is executed on the way; the commands remain text.
 * Names taken from entries have to stay within one folder, and malformed input leads to an ignored
 * entry or an empty optional.
 */
#include "platform/DebianPackages.h"
#include "platform/DesktopEntry.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using platform::DesktopEntryRead;
using Status = platform::DesktopEntryRead::Status;

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace desktopentrytest {
namespace {

struct EntryCase {
    const char* name;
    std::string text;
    Status expected;
};

class DesktopEntryStatus : public ::testing::TestWithParam<EntryCase> {};

// Writes the text to a real file and compares only the status, so a row says whether an entry is
// accepted and not what was read from it.
TEST_P(DesktopEntryStatus, ListsValidApplicationsOnly)
{
    TempDir dir;
    const fs::path file = dir.writeText("x.desktop", GetParam().text);
    EXPECT_EQ(platform::readDesktopEntry(file, "x.desktop", "fr").status, GetParam().expected);
}

// Valid except for the missing Exec line, so each row built on it fails or passes because of what
// the row adds.
const std::string kHead = "[Desktop Entry]\nType=Application\nName=Editor\n";

// Concealed and ignored are kept apart: NoDisplay or Hidden marks a valid entry as not shown,
// while ignored means it cannot be used as an application. An Exec of only "%F" counts as empty,
// because the field code disappears and no program is left. The Binary row passes its length, 10,
// since the string would otherwise end at the first zero byte. The Huge row is well formed and is
// refused for its size of over 1,100,000 bytes.
INSTANTIATE_TEST_SUITE_P(
    Entries, DesktopEntryStatus,
    ::testing::Values(
        EntryCase{"Plain", kHead + "Exec=editor %F\n", Status::listed},
        EntryCase{"NoDisplay", kHead + "Exec=editor\nNoDisplay=true\n", Status::concealed},
        EntryCase{"Hidden", kHead + "Exec=editor\nHidden=true\n", Status::concealed},
        EntryCase{"NotAnApplication", "[Desktop Entry]\nType=Link\nName=Site\nURL=https://example.org\n", Status::ignored},
        EntryCase{"MissingExec", kHead, Status::ignored},
        EntryCase{"EmptyExec", kHead + "Exec=%F\n", Status::ignored},
        EntryCase{"BadEscape", "[Desktop Entry]\nType=Application\nName=Bad\\qname\nExec=editor\n", Status::ignored},
        EntryCase{"NotUtf8", "[Desktop Entry]\nType=Application\nName=caf\xe9\nExec=editor\n", Status::ignored},
        EntryCase{"UnbalancedQuote", kHead + "Exec=\"editor\n", Status::ignored},
        EntryCase{"ThroughASplitString", kHead + "Exec=env -S \"LANG=C editor\" %F\n", Status::listed},
        EntryCase{"ASplitStringEnvRefuses", kHead + "Exec=env -S \"editor\\\\q\"\n", Status::ignored},
        EntryCase{"BadBoolean", kHead + "Exec=editor\nNoDisplay=maybe\n", Status::ignored},
        EntryCase{"NoGroup", "Type=Application\nName=Editor\nExec=editor\n", Status::ignored},
        EntryCase{"Binary", std::string("\x7f" "ELF\x02\x01\x01\0\0\0", 10), Status::ignored},
        EntryCase{"Huge", kHead + "Exec=editor\nComment=" + std::string(1'100'000, 'a') + "\n", Status::ignored}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

TEST(DesktopEntry, ReadsTheTranslationAndTheSandboxKeysWithoutRunningAnything)
{
    TempDir dir;
    // The command in the entry would create this file, so its absence at the end shows that
    // reading did not run the command.
    const fs::path sentinel = dir / "ran";
    const fs::path file = dir.writeText(
        "org.example.Editor.desktop",
        "[Desktop Entry]\nType=Application\nName=Editor\nName[fr]=\xc3\x89" "diteur\n"
        "Exec=sh -c 'touch " + sentinel.native() + "; echo $(id)' | tee /tmp/x\n"
        "X-Flatpak=org.example.Editor\nX-SnapInstanceName=../../etc\n");
    // The locale is given as fr_FR.UTF-8 while the entry offers only Name[fr], so the lookup has
    // to fall back from the full locale to the language.
    const DesktopEntryRead read = platform::readDesktopEntry(file, "org.example.Editor.desktop", "fr_FR.UTF-8");
    ASSERT_EQ(read.status, Status::listed);
    EXPECT_EQ(read.entry.name, QString::fromUtf8("\xc3\x89" "diteur"));
    EXPECT_EQ(read.entry.id, "org.example.Editor.desktop");
    EXPECT_EQ(read.entry.flatpakId, QStringLiteral("org.example.Editor"));
    // Only the snap name is dropped for "../../etc"; the entry itself stays listed and keeps its
    // other fields.
    EXPECT_FALSE(read.entry.snapName) << "a name that leads out of its folder is dropped";
    EXPECT_EQ(platform::execProgram(read.entry.exec), QStringLiteral("sh"));
    EXPECT_FALSE(fs::exists(sentinel));
}

TEST(DesktopEntry, ExecLinesSplitAsTheQuotingRulesSay)
{
    // An empty optional means the line cannot be split, as with an open quote. An empty list means
    // it was split and held nothing, as with blanks or a lone %F.
    struct Case {
        const char* exec;
        std::optional<QStringList> arguments;
    };
    // Field codes are removed before the quotes are read. That is why 'echo %U done' keeps two
    // spaces, and why "%f" in quotes leaves an empty argument while a bare %F leaves none. A
    // doubled %% becomes a single percent sign.
    const Case cases[] = {
        {"editor %U", QStringList{"editor"}},
        {"\"/opt/My App/run\" --new-window %u", QStringList{"/opt/My App/run", "--new-window"}},
        {"say \"a \\\"quoted\\\" \\$HOME\" 100%%", QStringList{"say", "a \"quoted\" $HOME", "100%"}},
        {"\"open", std::nullopt},
        {"   ", QStringList{}},
        // Split as the launcher splits: single quotes keep everything, a backslash outside quotes
        // keeps the next character, "#" starts a comment, and field codes go first, even quoted.
        {"sh -c 'sleep 10 && exec /usr/bin/id'", QStringList{"sh", "-c", "sleep 10 && exec /usr/bin/id"}},
        {"echo 'it'\\''s' \"$HOME\"", QStringList{"echo", "it's", "$HOME"}},
        {"/opt/My\\ App/run --x # started at login", QStringList{"/opt/My App/run", "--x"}},
        {"sh -c 'echo %U done' \"%f\"", QStringList{"sh", "-c", "echo  done", ""}},
        {"'open", std::nullopt},
        {"%F", QStringList{}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::execArguments(QString::fromUtf8(c.exec)), c.arguments) << c.exec;

    // Settings of the form NAME=value belong to env and are skipped until the first word without
    // one, here the path of the program.
    EXPECT_EQ(platform::execProgram("env LANG=C GDK_BACKEND=x11 /usr/bin/gimp %f"), QStringLiteral("/usr/bin/gimp"));
    EXPECT_EQ(platform::execProgram("/usr/bin/env A=1 tool"), QStringLiteral("tool"));
    EXPECT_EQ(platform::execProgram("env A=1"), QStringLiteral("env")) << "env alone runs";
    // The quote is never closed, so the line gives no program, not even env.
    EXPECT_FALSE(platform::execProgram("env -S 'A=1 tool"));
    EXPECT_FALSE(platform::execProgram("%f"));
}

// One Exec line and the program expected from it.
struct ExecCase {
    const char* name;
    const char* exec;
    const char* program;   // nullptr: none
};

class ExecPrograms : public ::testing::TestWithParam<ExecCase> {};

TEST_P(ExecPrograms, TakeTheFirstWordAsTheEntryQuotesIt)
{
    const auto program = platform::execProgram(QString::fromUtf8(GetParam().exec));
    // The nullptr of a row becomes an empty optional, so "no program" is compared as such and not
    // as an empty name.
    EXPECT_EQ(program, GetParam().program ? std::optional<QString>(GetParam().program) : std::nullopt);
}

// Options that take a value have to swallow it: after "nice -n 5" and "env -u FOO" the program is
// the next word, not 5 or FOO. Wrappers can also be stacked, and setsid, nohup and ionice are
// peeled off in turn until "tool" remains. A shell is not looked through: for sh -c the program is
// sh, whatever its script says.
INSTANTIATE_TEST_SUITE_P(DesktopEntry, ExecPrograms, ::testing::Values(
    ExecCase{"Plain",          "nm-applet --indicator", "nm-applet"},
    ExecCase{"Absolute",       "/usr/bin/tool %U", "/usr/bin/tool"},
    ExecCase{"Quoted",         "\"/opt/My App/run\" --x", "/opt/My App/run"},
    ExecCase{"EscapedQuote",   "\"/opt/a\\\"b\"", "/opt/a\"b"},
    ExecCase{"Env",            "env -u FOO GDK_BACKEND=x11 /usr/bin/tool", "/usr/bin/tool"},
    // env reads no option after a setting: the word is its program.
    ExecCase{"EnvOptionAfterASetting", "env GDK_BACKEND=x11 -u FOO /usr/bin/tool", "-u"},
    ExecCase{"Hostile",        "sh -c 'rm -rf ~; $(id)'", "sh"},
    ExecCase{"Empty",          "   ", nullptr},
    // Seen through the wrappers as the startup entries are.
    ExecCase{"Nice",           "nice -n 5 /home/u/Applications/Tool.AppImage %U", "/home/u/Applications/Tool.AppImage"},
    ExecCase{"EnvSplitString", "env -S \"LANG=C /home/u/Applications/Tool.AppImage\"", "/home/u/Applications/Tool.AppImage"},
    ExecCase{"SetsidNohupIonice", "setsid -f nohup ionice -c3 tool", "tool"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DesktopEntry, PlainNamesNeverLeaveTheirFolder)
{
    for (const char* good : {"org.gnome.Calculator", "firefox-esr", "libc6", "g++-12", "x1"})
        EXPECT_TRUE(platform::isPlainName(good)) << good;
    // Besides separators and dot names, a leading dash is refused, since a command would read
    // "-rf" as an option, and so are spaces, semicolons and letters outside ASCII.
    for (const char* bad : {"", ".", "..", "../etc", "a/b", ".hidden", "-rf", "a b", "a;b", "caf\xc3\xa9"})
        EXPECT_FALSE(platform::isPlainName(bad)) << bad;
    // The length 3 keeps the zero byte inside the string. Built from a plain literal it would end
    // after "a" and pass as a good name.
    EXPECT_FALSE(platform::isPlainName(std::string("a\0b", 3)));
    EXPECT_FALSE(platform::isPlainName(std::string(256, 'a')));
}

TEST(DebianPackages, StatusKeepsInstalledPackagesWithVersionAndSize)
{
    // Three packages, each with its own trap. The first has an indented continuation line that
    // mentions a version, which must not replace the real one. The second is removed with only its
    // configuration left. The third is on hold but installed, and ends without a newline, so the
    // last block has to be kept at the end of the text too.
    const char* status =
        "Package: firefox-esr\n"
        "Status: install ok installed\n"
        "Installed-Size: 250000\n"
        "Version: 115.5.0esr-1~deb12u1\n"
        "Description: browser\n"
        " continued line: Version: 9\n"
        "\n"
        "Package: gone\n"
        "Status: deinstall ok config-files\n"
        "Version: 1.0\n"
        "\n"
        "Package: held\n"
        "Status: hold ok installed\n"
        "Installed-Size: 12x\n"
        "Version: 2.0";
    const auto packages = platform::DebianPackageDatabase::parseStatus(status);
    ASSERT_EQ(packages.size(), 2u);
    // Installed-Size is in KiB and stored as bytes: 250000 * 1024 = 256,000,000.
    EXPECT_EQ(packages.at("firefox-esr"),
              (platform::DebianPackage{"firefox-esr", QStringLiteral("115.5.0esr-1~deb12u1"), 250000LL * 1024}));
    EXPECT_EQ(packages.at("held").version, QStringLiteral("2.0"));
    // "12x" is rejected as a whole rather than read as 12, and the package is still kept.
    EXPECT_EQ(packages.at("held").installedBytes, 0) << "a size that is not a number counts as unknown";
}
} // namespace desktopentrytest
