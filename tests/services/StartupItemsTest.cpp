#include "services/StartupItems.h"
#include "services/StartupToggle.h"

#include "common/LanguageState.h"
#include "common/Localized.h"
#include "platform/FileSystemPaths.h"
#include "platform/RemovalError.h"
#include "services/CleanerService.h"
#include "support/StartupFolders.h"
#include "support/TempDir.h"
#include "support/Unprivileged.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <fstream>
#include <future>
#include <iterator>
#include <mutex>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using Scope = StartupItem::Scope;
using Kind = StartupToggleError::Kind;

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace startupitemstest {
namespace {

// Gives the file's bytes unchanged, so that rewritten entries can be compared byte for byte. A
// file that cannot be opened gives an empty string, not an error, so a missing file shows up as a
// failed comparison.
std::string readAll(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}


// ---- pure steps ----

TEST(StartupItems, ReadsUnitFilesAndTheirStates)
{
    // Columns may be any number of spaces apart, and the second one is the state. The one-word
    // line must not upset the lines after it, and sockets.target is left out because it is no
    // service, although its line is well formed.
    const auto states = StartupItems::parseUnitFileStates(
        "ssh.service                enabled  enabled\n"
        "cups.service   disabled enabled\n"
        "getty@.service enabled enabled\n"
        "garbage\n"
        "sockets.target enabled enabled\n");
    EXPECT_EQ(states.value("ssh.service"), QStringLiteral("enabled"));
    EXPECT_EQ(states.value("cups.service"), QStringLiteral("disabled"));
    EXPECT_FALSE(states.contains("sockets.target"));

    // Covers the traps of the format in one text: both comment signs, spaces around the equals
    // sign, a line carried on by a backslash, a key whose name merely begins like another, and a
    // Description in a later group that must not replace the one from [Unit].
    const StartupItems::UnitFile unit = StartupItems::parseUnitFile(
        "# Description=commented\n[Unit]\nDescription=First\n; Description=also commented\nDescription = Secure \\\n"
        "  shell server\n[Service]\nExecStartPre=/bin/true\nExecStart=-/usr/sbin/sshd -D $OPTS\nExecStart=/second\n"
        "[Install]\nDescription=not the unit's\n");
    // The last Description in [Unit] wins over "First". The four spaces are the one before the
    // backslash, one that takes the place of the backslash and line break, and the two that open
    // the next line.
    EXPECT_EQ(unit.description, QStringLiteral("Secure    shell server"));
    // For ExecStart it is the first line that counts, so "/second" is dropped. The leading "-"
    // stays in the parsed value; taking such prefixes off is left to programOfExecStart, as the
    // next check shows with "-@".
    EXPECT_EQ(unit.execStart, QStringLiteral("-/usr/sbin/sshd -D $OPTS"));
    EXPECT_EQ(StartupItems::programOfExecStart("-@/usr/sbin/sshd -D"), QStringLiteral("/usr/sbin/sshd"));
}

TEST(StartupItems, NamesAndVendors)
{
    using StartupItems::appName;
    using StartupItems::vendorName;
    // The name comes from the .app folder in the path if there is one, else from the program's
    // file name, and from the label only when no program is known.
    EXPECT_EQ(appName("id", QStringLiteral("/opt/Tool.app/Contents/run")), QStringLiteral("Tool"));
    EXPECT_EQ(appName("id", QStringLiteral("/usr/bin/tool")), QStringLiteral("tool"));
    EXPECT_EQ(appName("id", std::nullopt), QStringLiteral("id"));
    // The vendor is sought in the same order: first the .app folder, then the label read as a
    // reversed domain name. "com.acme.helper" gives its second part with a capital, "Acme",
    // whatever the program is called.
    EXPECT_EQ(vendorName("id", QStringLiteral("/opt/Maker.app/run")), QStringLiteral("Maker"));
    EXPECT_EQ(vendorName("com.acme.helper", QStringLiteral("/usr/bin/helper")), QStringLiteral("Acme"));
    EXPECT_EQ(vendorName("org.gnome.SettingsDaemon.Power", std::nullopt), QStringLiteral("Gnome"));
    // Two parts are too few to name a vendor. With three, "dev" is passed over as a part of the
    // domain, so "io.dev.zed" gives "Zed" and not "Dev".
    EXPECT_EQ(vendorName("io.dev", std::nullopt), std::nullopt);
    EXPECT_EQ(vendorName("io.dev.zed", std::nullopt), QStringLiteral("Zed"));
    // The third argument holds further identifiers to try when the label itself tells nothing: "x"
    // has no parts, so "net.example.app" supplies "Example".
    EXPECT_EQ(vendorName("x", std::nullopt, {QStringLiteral("net.example.app")}), QStringLiteral("Example"));
    EXPECT_EQ(vendorName("nm-applet", std::nullopt), std::nullopt);
}

TEST(StartupItems, LabelRule)
{
    // 255 characters is the longest label taken and 256 the first refused. Letters of any script
    // pass, while an empty label, a leading dash, white space, slashes, backslashes, "@" and ";"
    // do not.
    EXPECT_TRUE(isValidStartupLabel(QString(255, QLatin1Char('a'))));
    EXPECT_FALSE(isValidStartupLabel(QString(256, QLatin1Char('a'))));
    EXPECT_TRUE(isValidStartupLabel(QStringLiteral("org.gnome.Évolution-alarm_notify2")));
    EXPECT_TRUE(isValidStartupLabel(QStringLiteral("日本語.アプリ")));
    for (const char* bad : {"", "-x", "a b", "a/b", "getty@tty1.service", "a;b", "..\\x", "tab\tx"})
        EXPECT_FALSE(isValidStartupLabel(QString::fromUtf8(bad))) << bad;

    // Unit names follow a rule of their own: "@", ":" and backslash escapes are allowed here
    // though labels refuse the first and last of them, and the name must end in ".service".
    for (const char* unit : {"ssh.service", "getty@tty1.service", "systemd-fsck@dev-disk-by\\x2duuid-1.service",
                             "org.gnome.Shell@x11.service", "a:b_c.service"})
        EXPECT_TRUE(isValidServiceUnitName(QString::fromUtf8(unit))) << unit;
    // A template without an instance, an instance without a template, a second "@", another unit
    // type and a letter outside ASCII are all refused. The last one would pass as a label, so the
    // two rules cannot be swapped.
    for (const char* bad : {"getty@.service", "@x.service", "a@b@c.service", "-x.service", "ssh.socket", ".service",
                            "a b.service", "a/b.service", "caf\xc3\xa9.service"})
        EXPECT_FALSE(isValidServiceUnitName(QString::fromUtf8(bad))) << bad;
    // 248 letters and the 8 characters of ".service" make 256, one more than a unit name may have.
    EXPECT_FALSE(isValidServiceUnitName(QString(248, QLatin1Char('a')) + QStringLiteral(".service")));
}

TEST(StartupItems, SortsByNameIgnoringCaseAndKeepsEqualNamesInOrder)
{
    // Each label records the item's place before sorting. "same" and "Same" are equal once case is
    // ignored, so only the labels 2 and 3 can show that the sort left them in their first order.
    std::vector<StartupItem> items(4);
    const char* names[] = {"beta", "Alpha", "same", "Same"};
    for (int i = 0; i < 4; ++i) {
        items[i].displayName = names[i];
        items[i].label = QString::number(i);
    }
    StartupItems::sortByDisplayName(items);
    EXPECT_EQ(items[0].displayName, QStringLiteral("Alpha"));
    EXPECT_EQ(items[1].displayName, QStringLiteral("beta"));
    EXPECT_EQ(items[2].label, QStringLiteral("2"));
    EXPECT_EQ(items[3].label, QStringLiteral("3"));
}

// ---- folders ----

// StartupFolders (support/StartupFolders.h) lays out a fixture home, system root and tool root.

TEST_F(StartupFolders, ListsAutostartEntriesAsTheAutostartRulesSay)
{
    // Most files here differ from a plain entry in one point, so the list below tells which rule
    // kept or dropped each. Only the name before ".desktop" becomes the label, and the extension
    // is matched whatever its case, which is why CAPS.DESKTOP is listed.
    user("plain.desktop", entry("Name=Plain\nName[fr]=Simple\nExec=/usr/bin/plain-tool --x\n"));
    user("hidden.desktop", entry("Name=Hidden\nExec=hidden-tool\nHidden=true\n"));
    user("gnome-off.desktop", entry("Name=Off\nExec=off-tool\nX-GNOME-Autostart-enabled=false\n"));
    user("py.desktop", entry("Name=Py\nExec=py-tool\n"));
    user("shell.desktop", entry("Name=Shell\nExec=sh -c \"sleep 3; exec tray-app\"\n"));
    user("notype.desktop", "[Desktop Entry]\nName=NoType\nExec=notype-tool\n");
    // Shown only in KDE, and the next entry is kept out of GNOME: neither belongs to the fixture's
    // desktop, so both must be missing from the list rather than shown as switched off.
    user("kde-only.desktop", entry("Name=K\nExec=k\nOnlyShowIn=KDE;\n"));
    user("not-here.desktop", entry("Name=N\nExec=n\nNotShowIn=XFCE;GNOME;\n"));
    user("link-type.desktop", "[Desktop Entry]\nType=Link\nURL=https://example.org\nName=L\n");
    user("CAPS.DESKTOP", entry("Name=Caps\nExec=caps\n"));
    user("notes.txt", entry("Name=Notes\n"));
    // The comment alone takes up kMaxEntryBytes, so the whole file is certain to lie above the
    // limit and must be left out.
    user("huge.desktop", entry("Name=Huge\nComment=" + std::string(StartupItems::kMaxEntryBytes, 'x') + "\n"));
    // The literal is cut in two because the "E" would otherwise be read as a further digit of the
    // hex escape. The length 7 is given since the text holds zero bytes, at the first of which a
    // plain C string would end.
    user("binary.desktop", std::string("\x7f" "ELF\0\0\1", 7));
    // A space here and a leading dash in the next name break the label rule, so neither file is
    // listed. The folder made after them carries the right extension but is no file.
    user("bad id.desktop", entry("Name=Bad\n"));
    user("-lead.desktop", entry("Name=Lead\n"));
    m_dir.makeDir("home/.config/autostart/folder.desktop");
    // The target is relative and stays within the autostart folder, unlike the link made below to
    // a file elsewhere. The two are treated differently: this one is read, the other is listed by
    // its name alone.
    fs::create_symlink("plain.desktop", m_sources.userAutostart / "alias.desktop");
    m_dir.writeText("elsewhere/target.desktop", entry("Name=Secret\nExec=/secret\n"));
    fs::create_symlink(m_dir / "elsewhere/target.desktop", m_sources.userAutostart / "com.acme.outside.desktop");
    system("plain.desktop", entry("Name=System plain\nExec=sys\n"));
    system("org.gnome.Shared.desktop", entry("Name=Shared\nExec=/usr/libexec/shared\n"));
    // The last argument has the form of /proc's cmdline, where a zero byte ends each argument. Its
    // length has to be counted by hand: "plain-tool" and "--x" with their two zeros make 10 + 1 +
    // 3 + 1 = 15.
    process("100", "/usr/bin/plain-tool", std::string("plain-tool\0--x\0", 15));
    process("200", "/usr/bin/python3.11", std::string("/usr/bin/python3\0/usr/bin/py-tool\0", 34));
    process("300", "/usr/bin/dash", std::string("sh\0-c\0sleep 3; exec tray-app\0", 29));

    // One scan serves all the checks below, and find returns pointers into this vector, so it must
    // stay unchanged as long as they are used.
    const std::vector<StartupItem> items = StartupItems::scan(m_sources);
    std::vector<std::string> listed;
    for (const StartupItem& item : items)
        listed.push_back(rawValue(item.scope).toStdString() + ":" + item.label.toStdString());
    // Sorted by name within each scope. The user's plain.desktop stands in for the system's entry
    // of that name, so it is listed there, once.
    EXPECT_EQ(listed, (std::vector<std::string>{
        "userAgent:CAPS", "userAgent:com.acme.outside", "userAgent:hidden", "userAgent:notype", "userAgent:gnome-off",
        "userAgent:py", "userAgent:shell", "userAgent:alias", "globalAgent:org.gnome.Shared", "globalAgent:plain"}));

    // The item is a mixture: scope and plistURL come from the system's file, while the name and
    // program are read from the user's file, which userCopy points to.
    const StartupItem* plain = find(items, "plain", Scope::globalAgent);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->displayName, QStringLiteral("Simple"));   // the user's file, as the desktop reads it
    EXPECT_EQ(plain->programPath, QStringLiteral("/usr/bin/plain-tool"));
    EXPECT_EQ(plain->plistURL, m_sources.systemAutostart / "plain.desktop");
    EXPECT_EQ(plain->userCopy, m_sources.userAutostart / "plain.desktop");
    EXPECT_TRUE(plain->isEnabled);
    EXPECT_EQ(plain->isRunning, true);
    EXPECT_EQ(plain->vendor, std::nullopt);
    // The id joins scope and path, so entries with the same label in different folders still have
    // different ids.
    EXPECT_EQ(plain->id(), QStringLiteral("globalAgent:") + QString::fromStdString((m_sources.systemAutostart / "plain.desktop").string()));
    EXPECT_EQ(find(items, "py", Scope::userAgent)->isRunning, true);       // a script under its interpreter
    EXPECT_EQ(find(items, "hidden", Scope::userAgent)->isEnabled, false);
    // False and not empty, because the fixture has a process list in which the program was looked
    // for.
    EXPECT_EQ(find(items, "hidden", Scope::userAgent)->isRunning, false);
    EXPECT_EQ(find(items, "gnome-off", Scope::userAgent)->isEnabled, false);

    // A shell running its own command line is not the program that command starts.
    const StartupItem* shell = find(items, "shell", Scope::userAgent);
    // The program is found past "sleep 3;" and "exec". Process 300 has tray-app in its arguments,
    // but what runs there is dash, so the item counts as not running yet.
    EXPECT_EQ(shell->programPath, QStringLiteral("tray-app"));
    EXPECT_EQ(shell->isRunning, false);

    // No Type: the desktop starts nothing, whatever the entry says.
    const StartupItem* notype = find(items, "notype", Scope::userAgent);
    EXPECT_TRUE(notype->isBroken);
    EXPECT_FALSE(notype->isEnabled);

    const StartupItem* alias = find(items, "alias", Scope::userAgent);   // a link inside is read through
    EXPECT_EQ(alias->displayName, QStringLiteral("Simple"));
    EXPECT_EQ(alias->plistURL, m_sources.userAutostart / "alias.desktop");
    EXPECT_FALSE(alias->isLinkedOutside);

    const StartupItem* outside = find(items, "com.acme.outside", Scope::userAgent);   // never read
    // Nothing of the target's content may reach the item: "Secret" and "/secret" would show up in
    // the name or the program if the link were followed. The vendor can still be told, since it
    // comes from the label.
    EXPECT_TRUE(outside->isLinkedOutside);
    EXPECT_EQ(outside->displayName, QStringLiteral("com.acme.outside"));
    EXPECT_EQ(outside->programPath, std::nullopt);
    EXPECT_EQ(outside->vendor, QStringLiteral("Acme"));

    const StartupItem* shared = find(items, "org.gnome.Shared", Scope::globalAgent);
    EXPECT_EQ(shared->vendor, QStringLiteral("Gnome"));
    EXPECT_EQ(shared->userCopy, std::nullopt);
}

// Only the command's own programs tell that an item runs: the helpers its command line waits,
// tests or prints with run all the time for other reasons.
struct RunningCase {
    const char* name;
    // Written after "Exec=" as it stands, so quotes must already be in the form a desktop entry
    // needs.
    const char* exec;
    std::vector<const char*> processes;   // program names the user runs
    // Optional like the item's own field, where no value means that the state is not known.
    std::optional<bool> running;
};

// Joins the folder fixture with the parameter, so that each case starts from a fixture of its own.
class RunningByOwnPrograms : public StartupFolders, public ::testing::WithParamInterface<RunningCase> {};

TEST_P(RunningByOwnPrograms, HelpersNeverCount)
{
    const RunningCase& c = GetParam();
    user("item.desktop", entry(std::string("Name=Item\nExec=") + c.exec + "\n"));
    // The folder must be there for the state to be known at all: a scan without it leaves
    // isRunning empty, and a case with no processes could then not expect false.
    m_dir.makeDir("root/proc");
    int pid = 100;
    for (const char* program : c.processes) {
        const std::string name(program);
        // The zero byte that ends the only argument is added with an explicit length, since "\0"
        // taken as a C string would add nothing.
        process(std::to_string(pid++), "/usr/bin/" + name, name + std::string("\0", 1));
    }
    const std::vector<StartupItem> items = StartupItems::scan(m_sources);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].isRunning, c.running);
}

// In the first two cases sleep is a helper and xset the program: sleep running alone gives false,
// sleep and xset together give true. With helpers only, the answer is false even while they run.
// The function at the end turns each case's name into the test's name, so the names must be unique
// and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(StartupItems, RunningByOwnPrograms, ::testing::Values(
    RunningCase{"SleepRunsXsetDoesNot", "sh -c \"sleep 3 && xset r rate 220 40\"", {"sleep"}, false},
    RunningCase{"XsetRuns", "sh -c \"sleep 3 && xset r rate 220 40\"", {"sleep", "xset"}, true},
    RunningCase{"GuardsAndEchoes", "sh -c \"pgrep -x tray || { echo start; cd /tmp; test -x /x && tray; }\"",
                {"pgrep", "echo", "test", "true"}, false},
    RunningCase{"OnlyHelpers", "sh -c \"sleep 10; true\"", {"sleep", "true"}, false},
    RunningCase{"PlainProgram", "/usr/bin/tray --quiet", {"tray"}, true}),
    [](const auto& info) { return std::string(info.param.name); });

// An entry whose program, or whose TryExec program, is not there is marked wherever the program
// was meant to lie; a plain name is looked for in the fixed program folders alone. The entry
// keeps its switch, and the switch still works.
TEST_F(StartupFolders, AnEntryWhoseProgramIsNotThereIsMarkedAndCanStillBeSwitched)
{
    ::chmod(m_dir.writeText("bin/tray", "x").c_str(), 0755);
    // The first folder does not exist and must simply be passed over. "tray" is then found in the
    // second, whereas "ghost-tray" is in neither and counts as missing.
    m_sources.programFolders = {m_dir / "no-such-folder", m_dir / "bin"};
    const fs::path kept = m_dir.writeText("home/Applications/Kept.AppImage", "x");
    const fs::path gone = m_dir / "home/Applications/KeePassXC-2.7.7-x86_64.AppImage";
    // A link can be made to a target that is not there. The link itself exists, so a check that
    // did not follow it would wrongly find the program.
    fs::create_symlink(m_dir / "home/Applications/nothing", m_dir / "home/Applications/dangling");
    const std::string ghost = "/opt/ghost-updater/bin/ghost-updater";
    // Each row gives the lines after the name and whether the program must be marked. An entry is
    // marked if either Exec or TryExec leads nowhere: "try-exec-gone" has a good Exec, and
    // "wrapped" hides the missing path behind a shell and "sleep 5 &&".
    const struct {
        const char* label;
        std::string lines;
        bool missing;
    } cases[] = {
        {"appimage-gone", "Exec=\"" + gone.native() + "\" --minimized\n", true},
        {"wrapped", "Exec=sh -c \"sleep 5 && " + gone.native() + "\"\n", true},
        {"dangling", "Exec=" + (m_dir / "home/Applications/dangling").native() + "\n", true},
        {"ghost-updater", "Exec=" + ghost + " --daemon\n", true},
        {"bare-gone", "Exec=ghost-tray --quiet\n", true},
        {"try-exec-gone", "TryExec=" + ghost + "\nExec=tray\n", true},
        {"try-exec-bare-gone", "TryExec=ghost-tray\nExec=" + kept.native() + "\n", true},
        {"kept", "Exec=" + kept.native() + "\n", false},
        {"bare-found", "Exec=tray --quiet\n", false},
        {"try-exec-found", "TryExec=tray\nExec=tray --quiet\n", false},
        {"relative", "Exec=./run-me\n", false},   // depends on where the session starts it
    };
    // The label serves as file name and as Name, so find can look up each row's item by the same
    // word.
    for (const auto& c : cases)
        user(std::string(c.label) + ".desktop", entry(std::string("Name=") + c.label + "\n" + c.lines));
    system("ghost-system.desktop", entry("Name=Ghost\nExec=" + ghost + "\n"));

    std::vector<StartupItem> items = StartupItems::scan(m_sources);
    for (const auto& c : cases) {
        const StartupItem* item = find(items, c.label, Scope::userAgent);
        ASSERT_NE(item, nullptr) << c.label;
        EXPECT_EQ(item->isProgramMissing, c.missing) << c.label;
        EXPECT_TRUE(item->isEnabled) << c.label;
        EXPECT_FALSE(item->isBroken) << c.label;   // a broken entry could not be switched
    }
    const StartupItem* system = find(items, "ghost-system", Scope::globalAgent);
    ASSERT_NE(system, nullptr);
    EXPECT_TRUE(system->isProgramMissing);

    // Copied out of the vector because items is filled again by the scan below, which would leave
    // a pointer into the old content dangling.
    const StartupItem updater = *find(items, "ghost-updater", Scope::userAgent);
    // An empty result means that nothing stands against the switch. After it the item is off and
    // still marked, so the mark comes from looking for the program and not from the switch's
    // state.
    EXPECT_EQ(validateStartupToggle(updater, m_sources), std::nullopt);
    EXPECT_EQ(performStartupToggle(false, updater, m_sources), std::nullopt);
    items = StartupItems::scan(m_sources);
    EXPECT_FALSE(find(items, "ghost-updater", Scope::userAgent)->isEnabled);
    EXPECT_TRUE(find(items, "ghost-updater", Scope::userAgent)->isProgramMissing);
}

// Without program folders a plain name is never judged, so nothing is marked on a guess; a
// folder that happens to carry the name is not the program.
TEST(StartupItems, APlainNameIsJudgedOnlyInTheGivenFolders)
{
    TempDir dir;
    // A folder named like the program, which the second check must not take for it. The first
    // check gives no folders at all, so there is nothing to judge by and the name is not called
    // absent.
    dir.makeDir("bin/ghost-tray");
    EXPECT_FALSE(StartupItems::isProgramAbsent(QStringLiteral("ghost-tray"), {}));
    EXPECT_TRUE(StartupItems::isProgramAbsent(QStringLiteral("ghost-tray"), {dir / "bin"}));
    // The search goes on past the folder in bin to the file in sbin. The file is there, and that
    // is enough here; whether it may be executed is tested with TryExec further down.
    dir.writeText("sbin/ghost-tray", "x");
    EXPECT_FALSE(StartupItems::isProgramAbsent(QStringLiteral("ghost-tray"), {dir / "bin", dir / "sbin"}));
}

// Entries read as the session reads them, on a fixture home under GNOME: Exec split by the
// launcher's shell rules, the first real program past the shell's built-ins, a script looked up
// from the home folder, ~/bin among the program folders, a TryExec that must be executable, and
// the session's start condition. "@" in a line stands for the fixture's folder.
struct DesktopReadCase {
    const char* name;
    const char* lines;                  // the entry's lines after Type
    // An absolute path may hold "@" too and is expanded before it is compared. Names are expected
    // as the entry writes them, not as the full path where they were found.
    std::optional<const char*> program; // the item's program; nothing: it names none
    bool missing = false;
    bool conditionUnmet = false;
    // Most cases expect a known "not running". An entry that names no program expects no value
    // instead, because there is nothing to look for in the process list.
    std::optional<bool> running = false;
    bool broken = false;                // the entry starts nothing
    // The session's desktop, which decides whose start condition is read. Because it is the last
    // field, cases for another desktop have to spell out the ones before it.
    const char* desktop = "GNOME";
};

class EntriesReadAsTheSessionReadsThem : public StartupFolders,
                                         public ::testing::WithParamInterface<DesktopReadCase> {
protected:
    EntriesReadAsTheSessionReadsThem()
    {
        // The only files below the fixture that get the execute bit. notes.txt goes without it to
        // test TryExec, and start.sh goes without it because a shell can read a script that is not
        // executable.
        for (const char* program : {"usr/bin/id", "usr/bin/sh", "usr/bin/bash", "home/bin/tray-helper"})
            executable(program);
        m_dir.writeText("home/bin/notes.txt", "not a program");
        m_dir.writeText("home/start.sh", "#!/bin/sh\n");
        m_dir.writeText("home/.config/gnome-initial-setup-done", "yes");
        // Each line serves a KDE case: Top stands above the first group, " ShowAtLogin = On " has
        // spaces to be trimmed, and "[$i]" is a flag that belongs to the key. The "[de]" line is a
        // translation and must not replace the plain value, so ShowAtLogin in Locked stays false.
        m_dir.writeText("home/.config/traydrc", "Top=false\n# Show=true\n[General]\nShowAtLogin=false\nSize=5\n"
                                               "[Other]\n ShowAtLogin = On \n[Locked]\nShowAtLogin[$i]=false\n"
                                               "ShowAtLogin[de]=true\n");
        // The system's configuration folders, the first over the second, both under the user's.
        m_sources.systemConfigFolders = {m_dir / "root/etc/xdg/session", m_dir / "root/etc/xdg"};
        // Together with the next file this fixes the order of reading. For AtLogin the session
        // folder's false beats the true of the wider folder. For ShowAtLogin the user's false
        // beats the system's true. AtStart is only in the wider folder, so its "off" is used.
        m_dir.writeText("root/etc/xdg/session/traydrc", "[General]\nAtLogin=false\n");
        m_dir.writeText("root/etc/xdg/traydrc", "[General]\nShowAtLogin=true\nAtLogin=true\nAtStart=off\n");
        m_dir.writeText("root/etc/xdg/sharedrc", "[General]\nShow=no\n");
        // Stands in for the real gsettings and knows three keys: one true, one false and one
        // number. Any other request fails with status 1, as for a schema that is not installed,
        // and the entry then counts as one whose condition is not met.
        tool("usr/bin/gsettings",
             "case \"$1 $2 $3\" in\n"
             "'get org.gnome.desktop.a11y.applications screen-keyboard-enabled') echo true ;;\n"
             "'get org.example.tray show-at-login') echo false ;;\n"
             "'get org.example.tray size') echo 'uint32 5' ;;\n"
             "*) echo 'No such schema' >&2; exit 1 ;;\n"
             "esac");
        // A program that runs although no such file was made in the fixture's program folders. The
        // case RunningIsThere expects it not to be marked as missing, since its process proves
        // that it is there.
        process("100", "/opt/cargo/bin/cargo-tray", std::string("cargo-tray\0", 11));
        // The system's folders of the fixture, then the home's own as this machine gives them.
        m_sources.programFolders = {m_dir / "usr/bin"};
        // The standard folders also include those of the machine the test runs on. Only the ones
        // inside the fixture are kept, so a program installed on that machine cannot change a
        // result.
        for (const fs::path& folder : StartupItems::Sources::standardProgramFolders(m_dir / "home"))
            if (platform::liesInside(folder, m_dir.path()))
                m_sources.programFolders.push_back(folder);
        // Scripts given by a relative path are looked up from here: "bash start.sh" finds
        // home/start.sh, and "scripts/gone.sh" is missing.
        m_sources.workingFolder = m_dir / "home";
    }
    // Writes a small script below the fixture and sets its execute bit, without which a program
    // would not count for TryExec.
    void executable(const std::string& path) const
    {
        ::chmod(m_dir.writeText(path, "#!/bin/sh\n").c_str(), 0755);
    }
    // Puts the fixture's folder in place of each "@", so that "@/usr/bin/id" becomes a full path
    // inside it. The text is taken by value, which leaves the shared table of cases as it was.
    std::string here(std::string text) const
    {
        for (std::size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at + 1))
            text.replace(at, 1, m_dir.path().native());
        return text;
    }
};

TEST_P(EntriesReadAsTheSessionReadsThem, ProgramMissingAndConditionAsTheSessionSees)
{
    const DesktopReadCase& c = GetParam();
    // Must be set before the scan, which picks the condition to read by this list.
    m_sources.currentDesktops = {QString::fromLatin1(c.desktop)};
    user("item.desktop", entry("Name=Item\n" + here(c.lines)));
    const std::vector<StartupItem> items = StartupItems::scan(m_sources);
    ASSERT_EQ(items.size(), 1u);
    const StartupItem& item = items.front();
    EXPECT_EQ(item.isBroken, c.broken);
    // The path in the table goes through the same replacement as the entry's lines, so both sides
    // name the same fixture folder.
    EXPECT_EQ(item.programPath, c.program ? std::optional(QString::fromStdString(here(*c.program))) : std::nullopt);
    EXPECT_EQ(item.isProgramMissing, c.missing);
    EXPECT_EQ(item.isConditionUnmet, c.conditionUnmet);
    EXPECT_EQ(item.isRunning, c.running);
    // A rule that holds for every row, whatever it expects: an item cannot be both running and
    // missing.
    EXPECT_FALSE(item.isRunning == true && item.isProgramMissing) << "a running program is there";
    EXPECT_EQ(item.isEnabled, !item.isBroken) << "neither a missing program nor a condition changes the switch";
}

// To follow one row: in "env -u X LANG=C nice -n 5 ionice -c 2 -n 7 id --x" the value of -u and
// the setting belong to env, the next numbers to nice and ionice, and id is the first word left,
// so it is the program. Rows that differ in one word, such as a program that is there and one that
// is gone, belong together: the first shows that the command was read, the second that the result
// was then looked up.
INSTANTIATE_TEST_SUITE_P(StartupItems, EntriesReadAsTheSessionReadsThem, ::testing::Values(
    DesktopReadCase{"SingleQuotedCommand", "Exec=sh -c 'sleep 10 && exec @/usr/bin/id'\n", "@/usr/bin/id"},
    DesktopReadCase{"SingleQuotedCommandGone", "Exec=sh -c 'sleep 10 && exec @/usr/bin/gone'\n", "@/usr/bin/gone", true},
    DesktopReadCase{"QuoteInsideQuotes", "Exec=sh -c \"exec '@/usr/bin/id' --name \\\\\"x y\\\\\"\"\n", "@/usr/bin/id"},
    DesktopReadCase{"BrokenQuote", "Exec=sh -c 'exec id\n", std::nullopt, false, false, std::nullopt, true},
    DesktopReadCase{"NoExec", "Comment=nothing to run\n", std::nullopt, false, false, std::nullopt, true},
    DesktopReadCase{"BuiltinsFirst",
                    "Exec=sh -c \"umask 077; ulimit -c 0; trap '' HUP; alias ll=ls; eval true; "
                    "exec >/dev/null 2>&1; exec id\"\n", "id"},
    // The shell's own commands alone: no program, so never running and never missing.
    DesktopReadCase{"BuiltinsOnly", "Exec=sh -c 'umask 022'\n", std::nullopt, false, false, std::nullopt},
    // GLib takes the first word for the program: a setting there is a program that is nowhere.
    DesktopReadCase{"SettingFirst", "Exec=FOO=1 id\n", "FOO=1", true},
    DesktopReadCase{"SettingThroughEnv", "Exec=env FOO=1 id\n", "id"},
    DesktopReadCase{"IoniceOverAGoneProgram", "Exec=ionice -c3 @/opt/gone/app --tray\n", "@/opt/gone/app", true},
    DesktopReadCase{"NiceOverAGoneProgram", "Exec=nice -n 19 ghost-tray\n", "ghost-tray", true},
    DesktopReadCase{"EnvNiceIoniceOverAProgram", "Exec=env -u X LANG=C nice -n 5 ionice -c 2 -n 7 id --x\n", "id"},
    DesktopReadCase{"ProgramInHomeBin", "Exec=tray-helper --quiet\n", "tray-helper"},
    DesktopReadCase{"ProgramNowhere", "Exec=ghost-tray\n", "ghost-tray", true},
    DesktopReadCase{"ScriptFromTheHome", "Exec=bash start.sh\n", "start.sh"},
    DesktopReadCase{"ScriptOfTheShell", "Exec=sh -e start.sh --now\n", "start.sh"},
    DesktopReadCase{"ScriptGone", "Exec=bash scripts/gone.sh\n", "scripts/gone.sh", true},
    DesktopReadCase{"ScriptPastALoneDash", "Exec=bash - start.sh\n", "start.sh"},
    // A shell option's value is neither the command nor a script.
    DesktopReadCase{"ShellOptionValue", "Exec=bash -o pipefail -c 'id'\n", "id"},
    DesktopReadCase{"ShellOptionValueOverAGoneProgram", "Exec=sh -o errexit -c 'exec @/usr/bin/gone'\n", "@/usr/bin/gone",
                    true},
    DesktopReadCase{"ShoptValue", "Exec=bash -O extglob -c id\n", "id"},
    DesktopReadCase{"RcfileValue", "Exec=bash --rcfile @/home/start.sh -c id\n", "id"},
    // env's split string read by env's rules: options, settings, then the program.
    DesktopReadCase{"EnvSplitStringSettings", "Exec=env -S \"LANG=C id\"\n", "id"},
    DesktopReadCase{"EnvSplitStringJoinedOption", "Exec=env -S\"-i id\"\n", "id"},
    DesktopReadCase{"EnvLongSplitStringOverAGoneProgram", "Exec=env --split-string='-u HOME LANG=C ghost-tray'\n",
                    "ghost-tray", true},
    DesktopReadCase{"EnvRefusesItsString", "Exec=env -S 'id $HOME'\n", std::nullopt, false, false, std::nullopt},
    DesktopReadCase{"TryExecExecutable", "TryExec=tray-helper\nExec=id\n", "id"},
    DesktopReadCase{"TryExecNotExecutable", "TryExec=@/home/bin/notes.txt\nExec=id\n", "id", true},
    DesktopReadCase{"TryExecPlainNotExecutable", "TryExec=notes.txt\nExec=id\n", "id", true},
    DesktopReadCase{"RunningIsThere", "Exec=cargo-tray --daemon\n", "cargo-tray", false, false, true},
    DesktopReadCase{"SettingOn",
                    "Exec=id\nAutostartCondition=GSettings org.gnome.desktop.a11y.applications screen-keyboard-enabled\n",
                    "id"},
    DesktopReadCase{"SettingOff", "Exec=id\nAutostartCondition=GSettings org.example.tray show-at-login\n", "id", false, true},
    DesktopReadCase{"SettingNotBoolean", "Exec=id\nAutostartCondition=GSettings org.example.tray size\n", "id", false, true},
    DesktopReadCase{"SettingWithoutSchema", "Exec=id\nAutostartCondition=GSettings org.example.gone key\n", "id", false, true},
    DesktopReadCase{"UnlessFileExists", "Exec=id\nAutostartCondition=unless-exists gnome-initial-setup-done\n", "id", false, true},
    DesktopReadCase{"IfFileExists", "Exec=id\nAutostartCondition=if-exists gnome-initial-setup-done\n", "id"},
    DesktopReadCase{"IfFileGone", "Exec=id\nAutostartCondition=if-exists @/home/.config/gone\n", "id", false, true},
    // The session joins the file to the config home whatever its form.
    DesktopReadCase{"UnlessAbsoluteBelowTheConfigHome", "Exec=id\nAutostartCondition=unless-exists /gnome-initial-setup-done\n",
                    "id", false, true},
    DesktopReadCase{"IfAbsoluteOutsideTheConfigHome", "Exec=id\nAutostartCondition=if-exists @/home/start.sh\n", "id", false,
                    true},
    DesktopReadCase{"IfBelowAFolderOfTheConfigHome", "Exec=id\nAutostartCondition=if-exists autostart/item.desktop\n", "id"},
    DesktopReadCase{"CinnamonReadsTheCondition", "Exec=id\nAutostartCondition=unless-exists gnome-initial-setup-done\n",
                    "id", false, true, false, false, "X-Cinnamon"},
    DesktopReadCase{"MateReadsTheCondition", "Exec=id\nAutostartCondition=unless-exists gnome-initial-setup-done\n",
                    "id", false, true, false, false, "MATE"},
    // MATE's own kind is a setting; GNOME's session kinds are unknown to it, so it never starts
    // such an entry, and GNOME knows no MATE kind.
    DesktopReadCase{"MateSettingOn",
                    "Exec=id\nAutostartCondition=MATE org.gnome.desktop.a11y.applications screen-keyboard-enabled\n",
                    "id", false, false, false, false, "MATE"},
    DesktopReadCase{"MateSettingOff", "Exec=id\nAutostartCondition=MATE org.example.tray show-at-login\n", "id", false,
                    true, false, false, "MATE"},
    DesktopReadCase{"MateKnowsNoGnome3Kind", "Exec=id\nAutostartCondition=GNOME3 unless-session gnome\n", "id", false,
                    true, false, false, "MATE"},
    DesktopReadCase{"GnomeKnowsNoMateKind",
                    "Exec=id\nAutostartCondition=MATE org.gnome.desktop.a11y.applications screen-keyboard-enabled\n",
                    "id", false, true},
    DesktopReadCase{"KdeIgnoresTheGnomeCondition", "Exec=id\nAutostartCondition=unless-exists gnome-initial-setup-done\n",
                    "id", false, false, false, false, "KDE"},
    DesktopReadCase{"GnomeIgnoresTheKdeCondition", "Exec=id\nX-KDE-autostart-condition=traydrc:General:ShowAtLogin:true\n",
                    "id"},
    // KDE: the key of that group of that file of the config home over the same file in each
    // system configuration folder, else the default; any value but false, no, off or 0 is true.
    DesktopReadCase{"KdeKeyFalse", "Exec=id\nX-KDE-autostart-condition=traydrc:General:ShowAtLogin:true\n", "id", false,
                    true, false, false, "KDE"},
    DesktopReadCase{"KdeKeyTrue", "Exec=id\nX-KDE-autostart-condition=traydrc:Other:ShowAtLogin:false\n", "id", false,
                    false, false, false, "KDE"},
    DesktopReadCase{"KdeKeyWithFlags", "Exec=id\nX-KDE-autostart-condition=traydrc:Locked:ShowAtLogin:true\n", "id",
                    false, true, false, false, "KDE"},
    DesktopReadCase{"KdeKeyAboveTheGroups", "Exec=id\nX-KDE-autostart-condition=traydrc::Top:true\n", "id", false, true,
                    false, false, "KDE"},
    DesktopReadCase{"KdeAnyOtherValueIsTrue", "Exec=id\nX-KDE-autostart-condition=traydrc:General:Size:false\n",
                    "id", false, false, false, false, "KDE"},
    DesktopReadCase{"KdeSystemValueTheUsersFileLacks", "Exec=id\nX-KDE-autostart-condition=traydrc:General:AtStart:true\n",
                    "id", false, true, false, false, "KDE"},
    DesktopReadCase{"KdeFirstSystemFolderFirst", "Exec=id\nX-KDE-autostart-condition=traydrc:General:AtLogin:true\n",
                    "id", false, true, false, false, "KDE"},
    DesktopReadCase{"KdeSystemFileAlone", "Exec=id\nX-KDE-autostart-condition=sharedrc:General:Show:true\n", "id",
                    false, true, false, false, "KDE"},
    DesktopReadCase{"KdeKeyAbsentDefaultFalse", "Exec=id\nX-KDE-autostart-condition=traydrc:General:Gone:false\n", "id",
                    false, true, false, false, "KDE"},
    DesktopReadCase{"KdeFileAbsentDefaultTrue", "Exec=id\nX-KDE-autostart-condition=gonerc:General:Show:true\n", "id",
                    false, false, false, false, "KDE"},
    DesktopReadCase{"KdeMalformedPutsNone", "Exec=id\nX-KDE-autostart-condition=traydrc:General\n", "id", false, false,
                    false, false, "KDE"},
    DesktopReadCase{"SessionNameUntold", "Exec=id\nAutostartCondition=GNOME3 if-session gnome\n", "id"},
    DesktopReadCase{"UnknownCondition", "Exec=id\nAutostartCondition=GNOME3 if-session-setting x\n", "id", false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The condition is GNOME's, Cinnamon's and MATE's: other desktops start the entry whatever it
// says, and run no tool for it.
TEST_F(StartupFolders, OnlyGnomeCinnamonAndMateReadTheStartCondition)
{
    // Leaves a file named after itself when it runs, so the test can tell that the tool was not
    // even called, and not merely that its answer was ignored. The answer is false, so a desktop
    // that reads the condition must report it as unmet.
    tool("usr/bin/gsettings", "touch \"$0.ran\"; echo false");
    user("item.desktop", entry("Name=Item\nExec=id\nAutostartCondition=GSettings org.example.tray show-at-login\n"));
    for (const char* desktop : {"KDE", "XFCE", "ubuntu:GNOME", "X-Cinnamon", "MATE"}) {
        // Clears the mark of the previous round; otherwise one call would count for all the
        // desktops after it. Removing a file that is not there is no error.
        fs::remove(m_dir / "tools/usr/bin/gsettings.ran");
        // A desktop list can name several, parted by colons: "ubuntu:GNOME" becomes two names, and
        // the second is enough for the condition to be read.
        m_sources.currentDesktops = QString::fromLatin1(desktop).split(QLatin1Char(':'));
        const std::vector<StartupItem> items = StartupItems::scan(m_sources);
        ASSERT_EQ(items.size(), 1u);
        const QString name = QString::fromLatin1(desktop);
        const bool reads = name.contains(QLatin1String("GNOME")) || name.contains(QLatin1String("Cinnamon"))
            || name == QLatin1String("MATE");
        // Both results follow the same flag: where the condition is read, the tool has run and its
        // "false" leaves the condition unmet; elsewhere neither happens.
        EXPECT_EQ(items.front().isConditionUnmet, reads) << desktop;
        EXPECT_EQ(fs::exists(m_dir / "tools/usr/bin/gsettings.ran"), reads) << desktop;
    }
}

TEST_F(StartupFolders, RunningStateIsUnknownWithoutAProcessList)
{
    user("plain.desktop", entry("Name=Plain\nExec=/usr/bin/plain-tool\n"));
    const std::vector<StartupItem> items = StartupItems::scan(m_sources);   // no root/proc at all
    ASSERT_EQ(items.size(), 1u);
    // No value stands for "not known". Showing false here would claim that the program is not
    // running when nothing could be looked up.
    EXPECT_EQ(items[0].isRunning, std::nullopt);
}

TEST_F(StartupFolders, ListsEnabledSystemServicesWithTheirStates)
{
    // The units are written below the fixture's root, while links between them use the paths of a
    // real system, such as /lib/systemd/system. The scan has to read such a target below
    // systemRoot.
    const fs::path etc = m_sources.systemRoot / "etc/systemd/system";
    m_dir.writeText("root/lib/systemd/system/ssh.service",
                    "[Unit]\nDescription=OpenBSD Secure Shell server\n[Service]\nExecStart=/usr/sbin/sshd -D\n");
    // Linked below as if enabled, yet the tool calls it disabled. The two sources disagree on
    // purpose: the tool's word counts while it is there, the link's when it is not.
    m_dir.writeText("root/lib/systemd/system/stale.service", "[Unit]\nDescription=Stale\n");
    // Has no link and no Description. It is listed only because the tool calls it enabled, and it
    // goes by its program's file name, cupsd.
    m_dir.writeText("root/lib/systemd/system/cups.service", "[Service]\nExecStart=/usr/sbin/cupsd -l\n");
    m_dir.writeText("root/etc/systemd/system/org.example.agent.service", "[Unit]\nDescription=Agent\n");
    fs::create_directories(etc / "multi-user.target.wants");
    fs::create_directories(etc / "getty.target.wants");
    fs::create_symlink("/lib/systemd/system/ssh.service", etc / "multi-user.target.wants/ssh.service");
    fs::create_symlink("/lib/systemd/system/stale.service", etc / "multi-user.target.wants/stale.service");
    // The link carries the instance's name but leads to the template, so "tty1" can only be
    // learned from the link.
    fs::create_symlink("/lib/systemd/system/getty@.service", etc / "getty.target.wants/getty@tty1.service");
    m_dir.writeText("root/lib/systemd/system/getty@.service",
                    "[Unit]\nDescription=Getty on %I\n[Service]\nExecStart=-/sbin/agetty -o '-p -- \\\\u' %I $TERM\n");
    // A relative target, to be read from the folder that holds the link. The unit is not in the
    // tool's answer either, so the link alone puts it on the list as enabled.
    fs::create_symlink("../org.example.agent.service", etc / "multi-user.target.wants/org.example.agent.service");
    // Answers only the request for the list of unit files and ends with status 9 on anything else,
    // so a call of another kind brings no usable answer.
    tool("usr/bin/systemctl", "[ \"$1\" = list-unit-files ] || exit 9\n"
                              "printf 'ssh.service enabled enabled\\nstale.service disabled enabled\\n"
                              "cups.service enabled enabled\\ngetty@.service enabled enabled\\n'");

    const std::vector<StartupItem> items = StartupItems::scan(m_sources);
    std::vector<std::string> listed;
    for (const StartupItem& item : items)
        listed.push_back(item.displayName.toStdString() + (item.isEnabled ? "" : " (off)"));
    // A template's instance is listed under its own name, read from the template.
    EXPECT_EQ(listed, (std::vector<std::string>{"Agent", "cupsd", "Getty on tty1", "OpenBSD Secure Shell server", "Stale (off)"}));
    const StartupItem* getty = find(items, "getty@tty1.service", Scope::globalDaemon);
    EXPECT_EQ(getty->programPath, QStringLiteral("/sbin/agetty"));
    // The path names the instance in the template's folder, although the file written there is
    // getty@.service.
    EXPECT_EQ(getty->plistURL, m_sources.systemRoot / "lib/systemd/system/getty@tty1.service");
    const StartupItem* ssh = find(items, "ssh.service", Scope::globalDaemon);
    EXPECT_EQ(ssh->plistURL, m_sources.systemRoot / "lib/systemd/system/ssh.service");
    EXPECT_EQ(ssh->programPath, QStringLiteral("/usr/sbin/sshd"));
    // This fixture has no process list, so the state stays unknown. "ssh.service" has too few
    // parts to name a vendor, whereas "org.example.agent.service" gives "Example".
    EXPECT_EQ(ssh->isRunning, std::nullopt);
    EXPECT_EQ(ssh->vendor, std::nullopt);
    EXPECT_EQ(find(items, "org.example.agent.service", Scope::globalDaemon)->vendor, QStringLiteral("Example"));

    // Without systemctl the links alone say what is enabled.
    fs::remove(m_dir / "tools/usr/bin/systemctl");
    listed.clear();
    for (const StartupItem& item : StartupItems::scan(m_sources))
        listed.push_back(item.label.toStdString() + (item.isEnabled ? "" : " (off)"));
    // cups.service has no link and drops out, and stale.service now counts as enabled because the
    // tool no longer says otherwise. The labels still follow the order of the shown names: Agent,
    // Getty, OpenBSD, Stale.
    EXPECT_EQ(listed, (std::vector<std::string>{"org.example.agent.service", "getty@tty1.service", "ssh.service", "stale.service"}));
}

TEST_F(StartupFolders, ListsTheUsersUnitsAndSwitchesThemWithSystemctl)
{
    // Two folders of the user's own: one for configuration, which also holds the links that enable
    // units, and one for data. The fixture's system root supplies the packaged units.
    m_sources.userUnits = m_dir / "home/.config/systemd/user";
    m_sources.userDataUnits = m_dir / "home/.local/share/systemd/user";
    const fs::path wants = m_sources.userUnits / "default.target.wants";
    fs::create_directories(wants);
    // Enabled by the user: a packaged unit, an instance of a template, and the user's own unit.
    m_dir.writeText("root/usr/lib/systemd/user/syncthing.service",
                    "[Unit]\nDescription=Syncthing\n[Service]\nExecStart=/bin/sh -c \"sleep 2; exec /usr/bin/syncthing serve\"\n");
    fs::create_symlink("/usr/lib/systemd/user/syncthing.service", wants / "syncthing.service");
    m_dir.writeText("root/usr/lib/systemd/user/mirror@.service", "[Unit]\nDescription=Mirror of %I\n");
    // In an instance name systemd writes "/" as "-", and "%I" undoes this: "home-ann" is shown as
    // "home/ann" in the name.
    fs::create_symlink("/usr/lib/systemd/user/mirror@.service", wants / "mirror@home-ann.service");
    m_dir.writeText("home/.config/systemd/user/backup.service", "[Unit]\nDescription=Backup\n[Service]\nExecStart=/usr/bin/restic\n");
    m_dir.writeText("home/.local/share/systemd/user/notes.service", "[Unit]\nDescription=Notes\n");
    // Called enabled by the tool but without a link among the user's own, so it is enabled for
    // every user. That is why the item can be listed but not switched.
    m_dir.writeText("root/usr/lib/systemd/user/pipewire.service", "[Unit]\nDescription=PipeWire\n");
    // Writes the arguments of each call to a log and then plays the answer. The list also has a
    // template without an instance, a static unit and a masked one, none of which may be listed.
    // Enabling notes.service prints a reason and fails; other enable and disable calls succeed
    // without doing anything.
    tool("usr/bin/systemctl",
         "echo \"$*\" >> \"" + (m_dir / "calls").string() + "\"\n"
         "case \"$1 $2\" in\n"
         "  '--user list-unit-files')\n"
         "    printf 'syncthing.service enabled enabled\\nbackup.service disabled enabled\\n"
         "pipewire.service enabled enabled\\nnotes.service disabled enabled\\nmirror@.service indirect enabled\\n"
         "tmpl@.service enabled enabled\\ndbus.service static -\\nmasked.service masked enabled\\n' ;;\n"
         "  '--user enable') if [ \"$3\" = notes.service ]; then echo 'Failed to enable unit: Access denied'; exit 1; fi ;;\n"
         "  '--user disable') ;;\n"
         "  *) exit 9 ;;\n"
         "esac");
    process("400", "/usr/bin/dash", std::string("/bin/sh\0-c\0sleep 2; exec /usr/bin/syncthing serve\0", 50));

    std::vector<StartupItem> items = StartupItems::scan(m_sources);
    std::vector<std::string> listed;
    // One word per item sums up scope, name and switch. "(locked)" is added when
    // validateStartupToggle returns a refusal, so the list also shows which switches would work.
    for (const StartupItem& item : items)
        listed.push_back(rawValue(item.scope).toStdString() + ":" + item.displayName.toStdString()
                         + (item.isEnabled ? "" : " (off)") + (validateStartupToggle(item, m_sources) ? " (locked)" : ""));
    EXPECT_EQ(listed, (std::vector<std::string>{"userAgent:Backup (off)", "userAgent:Mirror of home/ann",
                                                "userAgent:Notes (off)", "userAgent:PipeWire (locked)",
                                                "userAgent:Syncthing"}));
    const StartupItem* syncthing = find(items, "syncthing.service", Scope::userAgent);
    EXPECT_EQ(syncthing->kind, StartupItem::Kind::systemdUnit);
    EXPECT_EQ(syncthing->plistURL, m_sources.systemRoot / "usr/lib/systemd/user/syncthing.service");
    EXPECT_EQ(syncthing->programPath, QStringLiteral("/usr/bin/syncthing"));
    EXPECT_EQ(syncthing->isRunning, false);   // only the shell that will start it runs
    EXPECT_EQ(find(items, "backup.service", Scope::userAgent)->plistURL, m_sources.userUnits / "backup.service");
    EXPECT_TRUE(find(items, "pipewire.service", Scope::userAgent)->isEnabledForAllUsers);

    // Drops what the scan itself logged, so that only the switches below are compared.
    fs::remove(m_dir / "calls");
    EXPECT_EQ(performStartupToggle(false, *syncthing, m_sources), std::nullopt);
    EXPECT_EQ(performStartupToggle(true, *find(items, "backup.service", Scope::userAgent), m_sources), std::nullopt);
    // The tool fails with a text of its own. That text must come through unchanged, as it tells
    // the user more than a general message could.
    const auto failure = performStartupToggle(true, *find(items, "notes.service", Scope::userAgent), m_sources);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->kind, Kind::commandFailed);
    EXPECT_EQ(failure->text, QStringLiteral("Failed to enable unit: Access denied"));
    // Refused before systemctl is started, which the log below confirms: it has no line for
    // pipewire.service.
    EXPECT_EQ(performStartupToggle(false, *find(items, "pipewire.service", Scope::userAgent), m_sources)->kind,
              Kind::notUserScope);
    EXPECT_EQ(readAll(m_dir / "calls"),
              "--user disable syncthing.service\n--user enable backup.service\n--user enable notes.service\n");

    // Without systemctl, the user's own links still say what starts.
    fs::remove(m_dir / "tools/usr/bin/systemctl");
    listed.clear();
    for (const StartupItem& item : StartupItems::scan(m_sources))
        listed.push_back(item.label.toStdString());
    // Only what the user's own links enable is left. The two disabled units and pipewire.service
    // were known from the tool's list alone.
    EXPECT_EQ(listed, (std::vector<std::string>{"mirror@home-ann.service", "syncthing.service"}));
}

// ---- switching ----

TEST_F(StartupFolders, RefusesInOrderBeforeTouchingAnything)
{
    // An item that passes each check. The cases below copy it and spoil it, most of them in more
    // than one way, so that the error returned tells which check comes first.
    StartupItem item;
    item.label = QStringLiteral("tool");
    item.plistURL = m_sources.userAutostart / "tool.desktop";
    item.scope = Scope::userAgent;
    // Turns the result into a number that can be compared directly, with -1 for "allowed".
    const auto refusal = [&](const StartupItem& i) {
        const auto error = validateStartupToggle(i, m_sources.userAutostart);
        return error ? int(error->kind) : -1;
    };
    EXPECT_EQ(refusal(item), -1);
    StartupItem viaDots = item;
    // Leads back into the same folder, so the path has to be resolved before it is compared with
    // the folder; comparing the text would refuse it.
    viaDots.plistURL = m_sources.userAutostart / "../autostart/./tool.desktop";
    EXPECT_EQ(refusal(viaDots), -1);

    // Wrong in three ways: scope, link and label. The scope is reported first. The next item
    // corrects the scope and keeps the other two, which brings up the link, and the one after that
    // leaves a bad label and a foreign folder, of which the label is named first.
    StartupItem service = item;
    service.scope = Scope::globalDaemon;
    service.kind = StartupItem::Kind::systemdUnit;
    service.isLinkedOutside = true;
    service.label = QStringLiteral("bad label");
    EXPECT_EQ(refusal(service), int(Kind::notUserScope));
    StartupItem linked = service;
    linked.scope = Scope::userAgent;
    linked.kind = StartupItem::Kind::autostartEntry;
    EXPECT_EQ(refusal(linked), int(Kind::linkedOutside));
    StartupItem badLabel = linked;
    badLabel.isLinkedOutside = false;
    badLabel.plistURL = "/etc/xdg/autostart/tool.desktop";
    EXPECT_EQ(refusal(badLabel), int(Kind::invalidLabel));
    StartupItem elsewhere = item;
    elsewhere.plistURL = m_dir / "elsewhere/tool.desktop";
    EXPECT_EQ(refusal(elsewhere), int(Kind::notUserScope));
    StartupItem broken = item;
    broken.isBroken = true;
    EXPECT_EQ(refusal(broken), int(Kind::brokenEntry));

    // A system entry is switched for this user, from the system's folder only.
    const auto systemRefusal = [&](const StartupItem& i) {
        const auto error = validateStartupToggle(i, m_sources);
        return error ? int(error->kind) : -1;
    };
    StartupItem systemEntry = item;
    systemEntry.scope = Scope::globalAgent;
    systemEntry.plistURL = m_sources.systemAutostart / "tool.desktop";
    EXPECT_EQ(systemRefusal(systemEntry), -1);
    // The scope says system but the path lies in the user's folder. The two must agree, or the
    // switch would work on the wrong file.
    systemEntry.plistURL = m_sources.userAutostart / "tool.desktop";
    EXPECT_EQ(systemRefusal(systemEntry), int(Kind::notUserScope));

    // A user unit by the unit-name rule; one enabled for every user takes an administrator.
    StartupItem unit;
    unit.label = QStringLiteral("foo@bar.service");
    unit.kind = StartupItem::Kind::systemdUnit;
    // A packaged unit outside the user's folders is allowed, since it is switched by name through
    // systemctl and its file is not rewritten.
    unit.plistURL = "/usr/lib/systemd/user/foo@bar.service";
    EXPECT_EQ(systemRefusal(unit), -1);
    unit.label = QStringLiteral("foo@.service");
    EXPECT_EQ(systemRefusal(unit), int(Kind::invalidLabel));
    unit.label = QStringLiteral("pipewire.service");
    unit.isEnabledForAllUsers = true;
    EXPECT_EQ(systemRefusal(unit), int(Kind::notUserScope));
}

TEST_F(StartupFolders, SwitchingRewritesOnlyTheUsersCopy)
{
    // Holds what a careless rewrite would lose: a comment at the top, a translated name and a
    // second group after the main one. Off and on again must give back exactly these bytes.
    const std::string original = "# mine\n" + entry("Name=Tool\nName[de]=Werkzeug\nExec=tool\n") + "\n[Desktop Action x]\nName=X\n";
    const fs::path file = user("tool.desktop", original);
    const fs::path systemCopy = system("other.desktop", entry("Name=Other\nExec=other\n"));
    StartupItem item;
    item.label = QStringLiteral("tool");
    item.plistURL = file;
    // The second round shows that switching leaves nothing behind that would add up, such as an
    // extra line or blank.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(performStartupToggle(false, item, m_sources.userAutostart), std::nullopt);
        // The first item of the list is the user's tool, as entries of the user come before those
        // of the system.
        EXPECT_FALSE(StartupItems::scan(m_sources).front().isEnabled);
        EXPECT_EQ(performStartupToggle(true, item, m_sources.userAutostart), std::nullopt);
        EXPECT_EQ(readAll(file), original);
    }

    // GNOME's own switch is turned back on too; a link inside is written through and stays a link.
    const fs::path gnomeOff = user("g.desktop", entry("Exec=g\nX-GNOME-Autostart-enabled=false\n"));
    fs::create_symlink("g.desktop", m_sources.userAutostart / "galias.desktop");
    item.label = QStringLiteral("galias");
    item.plistURL = m_sources.userAutostart / "galias.desktop";
    EXPECT_EQ(performStartupToggle(true, item, m_sources.userAutostart), std::nullopt);
    // Only the value changes from false to true. The text is read from the link's target, so the
    // write went through the link; the next check makes sure that the link was not replaced by a
    // file.
    EXPECT_EQ(readAll(gnomeOff), entry("Exec=g\nX-GNOME-Autostart-enabled=true\n"));
    EXPECT_TRUE(fs::is_symlink(item.plistURL));

    // A system service is refused before anything is written.
    StartupItem systemItem = item;
    systemItem.label = QStringLiteral("other");
    systemItem.plistURL = systemCopy;
    // A scope that no switch accepts, here with a real file behind it, so a write before the check
    // would show in the file's bytes.
    systemItem.scope = Scope::globalDaemon;
    EXPECT_EQ(performStartupToggle(false, systemItem, m_sources.userAutostart)->kind, Kind::notUserScope);
    EXPECT_EQ(readAll(systemCopy), entry("Name=Other\nExec=other\n"));
}

// What the system's entry of each name is, what the user's file of that name holds (nothing:
// no such file), and what the list shows.
struct OverrideCase {
    const char* name;
    const char* systemEntry;
    // A null pointer means that no such file is made, which is not the same as an empty file.
    const char* userFile;
    bool listed;
    bool enabled;
    bool broken;
    // Not looked at when the entry is not listed, so such a case leaves it empty.
    const char* displayName;
};

// Pairs the fixture with one row of the table, so each row begins without files of an earlier one.
class SystemEntryOverrides : public StartupFolders, public ::testing::WithParamInterface<OverrideCase> {};

TEST_P(SystemEntryOverrides, AreReadAsTheDesktopReadsThem)
{
    const OverrideCase& c = GetParam();
    system("tool.desktop", c.systemEntry);
    if (c.userFile)
        user("tool.desktop", c.userFile);
    const std::vector<StartupItem> items = StartupItems::scan(m_sources);
    const StartupItem* item = find(items, "tool", Scope::globalAgent);
    // Stops here if the item is there when it should not be, or the other way round, because the
    // checks below read through the pointer.
    ASSERT_EQ(item != nullptr, c.listed);
    EXPECT_EQ(find(items, "tool", Scope::userAgent), nullptr);   // never twice
    if (!item)
        return;
    EXPECT_EQ(item->isEnabled, c.enabled);
    EXPECT_EQ(item->isBroken, c.broken);
    EXPECT_EQ(item->displayName.toStdString(), c.displayName);
    // The item must know of the user's file even when that file is damaged or only hides the
    // entry, since switching on has to deal with it.
    EXPECT_EQ(item->userCopy.has_value(), c.userFile != nullptr);
}

// Ends with a line break and has a single group, so tests can build a changed version by adding a
// line at the end, as in "Hidden=true".
const char* const kTool = "[Desktop Entry]\nType=Application\nName=Tool\nExec=/usr/bin/tool\n";

// The user's file stands in for the system's as a whole. If it starts nothing, for want of a type
// or a program, because it hides itself or because it is for another desktop, the item is off and
// keeps the system's name: "Mine" without Exec is shown as "Tool". If it does start something, its
// own name is shown, and it can even bring in an entry whose system file is for another desktop
// only.
INSTANTIATE_TEST_SUITE_P(StartupItems, SystemEntryOverrides, ::testing::Values(
    OverrideCase{"NoUserFile", kTool, nullptr, true, true, false, "Tool"},
    OverrideCase{"HideOnly", kTool, "[Desktop Entry]\nHidden=true\n", true, false, false, "Tool"},
    OverrideCase{"LeftoverWithoutType", kTool, "[Desktop Entry]\n", true, false, false, "Tool"},
    OverrideCase{"WholeCopyHidden", kTool, "[Desktop Entry]\nType=Application\nName=Tool\nExec=/usr/bin/tool\nHidden=true\n",
                 true, false, false, "Tool"},
    OverrideCase{"GnomeSwitchOff", kTool, "[Desktop Entry]\nType=Application\nExec=/usr/bin/tool\nX-GNOME-Autostart-enabled=false\n",
                 true, false, false, "Tool"},
    OverrideCase{"OwnVersion", kTool, "[Desktop Entry]\nType=Application\nName=My tool\nExec=/opt/tool --quiet\n",
                 true, true, false, "My tool"},
    OverrideCase{"ProgramMissing", kTool, "[Desktop Entry]\nType=Application\nName=Mine\n", true, false, false, "Tool"},
    OverrideCase{"NotAKeyFile", kTool, "\x01\x02 not a key file", true, false, false, "Tool"},
    OverrideCase{"NotForThisDesktop", kTool,
                 "[Desktop Entry]\nType=Application\nName=Tool\nExec=/usr/bin/tool\nOnlyShowIn=KDE;\n", true, false, false, "Tool"},
    OverrideCase{"SystemHidesItself", "[Desktop Entry]\nType=Application\nName=Tool\nExec=/usr/bin/tool\nHidden=true\n",
                 nullptr, true, false, false, "Tool"},
    OverrideCase{"SystemWithoutType", "[Desktop Entry]\nName=Tool\nExec=/usr/bin/tool\n", nullptr, true, false, true, "Tool"},
    OverrideCase{"SystemForOtherDesktop", "[Desktop Entry]\nType=Application\nName=Tool\nExec=t\nOnlyShowIn=KDE;\n",
                 "[Desktop Entry]\nHidden=true\n", false, false, false, ""},
    OverrideCase{"UserCopyForThisDesktop", "[Desktop Entry]\nType=Application\nName=Tool\nExec=t\nOnlyShowIn=KDE;\n",
                 "[Desktop Entry]\nType=Application\nName=Tool here\nExec=t\n", true, true, false, "Tool here"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StartupFolders, SwitchingASystemEntryLeavesAUserCopyThatDoesWhatTheListSays)
{
    const std::string tool = kTool;
    const fs::path systemFile = system("tool.desktop", tool);
    const fs::path userFile = m_sources.userAutostart / "tool.desktop";
    // The user's folder is taken away so that the first switch has to make it before it can write
    // the copy.
    fs::remove_all(m_sources.userAutostart);   // made on the first switch
    // Scans anew each time, so every switch works on the state the last one left. The item is
    // returned by value because the list it is in ends with the call; if it is not listed, an
    // empty item is returned.
    const auto current = [&] {
        const std::vector<StartupItem> items = StartupItems::scan(m_sources);
        const StartupItem* item = find(items, "tool", Scope::globalAgent);
        return item ? *item : StartupItem{};
    };
    const auto toggle = [&](bool on) { return performStartupToggle(on, current(), m_sources); };

    // Off: a copy of the system's entry that hides it. On: the copy was only there to hide, so it goes.
    ASSERT_TRUE(current().isEnabled);
    EXPECT_EQ(toggle(false), std::nullopt);
    // The copy is the system's whole text with one line more, not a file with Hidden alone.
    // Without that line it would equal the system's entry, so switching on can delete it.
    EXPECT_EQ(readAll(userFile), tool + "Hidden=true\n");
    EXPECT_FALSE(current().isEnabled);
    EXPECT_EQ(toggle(true), std::nullopt);
    EXPECT_FALSE(fs::exists(userFile));
    EXPECT_TRUE(current().isEnabled);
    EXPECT_EQ(readAll(systemFile), tool);

    // A file that only hides, and the bare group an older switch left behind: on removes them.
    for (const char* leftover : {"[Desktop Entry]\nHidden=true\n", "[Desktop Entry]\n"}) {
        // Neither text has anything of the user's worth keeping, so switching on removes the file
        // and the system's entry applies again.
        user("tool.desktop", leftover);
        EXPECT_FALSE(current().isEnabled) << leftover;
        EXPECT_EQ(toggle(true), std::nullopt);
        EXPECT_FALSE(fs::exists(userFile)) << leftover;
        EXPECT_TRUE(current().isEnabled) << leftover;
    }

    // The user's own version of the entry keeps everything but Hidden.
    const std::string mine = "[Desktop Entry]\nType=Application\nName=Tool\nExec=/usr/bin/tool --quiet\n";
    user("tool.desktop", mine + "Hidden=true\n");
    EXPECT_EQ(toggle(true), std::nullopt);
    EXPECT_EQ(readAll(userFile), mine);
    EXPECT_TRUE(current().isEnabled);
    EXPECT_EQ(toggle(false), std::nullopt);
    EXPECT_EQ(readAll(userFile), mine + "Hidden=true\n");
    // Clears the user's version, so that the next part starts with no copy in place.
    fs::remove(userFile);

    // A system entry switched off in itself: on leaves a whole copy of it that starts.
    const std::string off = tool + "X-GNOME-Autostart-enabled=false\n";
    system("tool.desktop", off);
    EXPECT_FALSE(current().isEnabled);
    EXPECT_EQ(toggle(true), std::nullopt);
    EXPECT_EQ(readAll(userFile), tool + "X-GNOME-Autostart-enabled=true\n");
    EXPECT_TRUE(current().isEnabled);
    EXPECT_EQ(readAll(systemFile), off);
}

TEST_F(StartupFolders, ASystemEntrySwitchThatCannotWriteSaysSo)
{
    system("tool.desktop", kTool);
    fs::remove_all(m_sources.userAutostart);
    // A plain file takes the folder's name, so the folder cannot be made. This fails whoever runs
    // the test, which a missing permission would not do for the superuser.
    m_dir.writeText("home/.config/autostart", "a file where the folder belongs");
    StartupItem item;
    for (const StartupItem& listed : StartupItems::scan(m_sources))
        if (listed.label == QLatin1String("tool"))
            item = listed;
    const auto error = performStartupToggle(false, item, m_sources);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind, Kind::commandFailed);
    // The file in the way is still there with its content: a failed switch does not clear its path
    // by deleting.
    EXPECT_EQ(readAll(m_sources.userAutostart), "a file where the folder belongs");
}

TEST_F(StartupFolders, AFailedSwitchKeepsTheFileAndSaysWhy)
{
    // The 200 letters make the file longer than the 64 bytes allowed below, so writing the new
    // version is bound to break off midway.
    const std::string original = entry("Name=" + std::string(200, 'n') + "\n");
    const fs::path file = user("tool.desktop", original);
    StartupItem item;
    item.label = QStringLiteral("tool");
    item.plistURL = file;

    rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default this signal ends the process when a file grows past the limit. With the signal
    // ignored, the write fails with EFBIG instead, and that is the error under test.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit tight = saved;
    // Only the soft limit is lowered. The hard one stays, so the old value can be set again
    // without special rights.
    tight.rlim_cur = 64;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tight), 0);
    // The limit holds for the whole process, the test's own output included. It is therefore
    // lifted before the first check, which could also leave the function early.
    const auto error = performStartupToggle(false, item, m_sources.userAutostart);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind, Kind::commandFailed);
    // A rarer error than the engine's common causes, in the system's own words.
    EXPECT_EQ(error->message(), platform::RemovalError{EFBIG}.description());
    // The old content is whole although the write broke off, so a half-written version never took
    // its place.
    EXPECT_EQ(readAll(file), original);

    // Two bytes that are no key file. No system call failed and no tool spoke, so there is neither
    // a code nor a text to show, and the general message is used.
    user("broken.desktop", std::string("\0\1", 2));
    item.label = QStringLiteral("broken");
    item.plistURL = m_sources.userAutostart / "broken.desktop";
    const auto broken = performStartupToggle(false, item, m_sources.userAutostart);
    EXPECT_EQ(broken->message(), localized("speed.error.command"));
}

// A switch the system refuses says why in the interface language, for the causes the removal
// engine names too: an autostart folder that may not be written, an entry gone since the list was
// read, a folder whose name is longer than the file system takes.
TEST_F(StartupFolders, AFailedSwitchSaysWhyInTheInterfaceLanguage)
{
    LanguageState::shared().setValue(Lang::ar);
    // The language is shared by the whole process. The guard sets English again on each way out,
    // also when an ASSERT returns early, so later tests are not affected.
    const auto english = qScopeGuard([] { LanguageState::shared().setValue(Lang::en); });
    // Looks for ASCII letters only. Digits, spaces and punctuation may appear in an Arabic text,
    // but a letter would betray a system message passed on untranslated.
    const auto inArabicOnly = [](const QString& text) {
        return std::none_of(text.begin(), text.end(), [](QChar c) { return c.isLetter() && c.unicode() < 0x80; });
    };
    // Builds an item from a name without making a file, as if the list had been read before the
    // file went away.
    const auto userItem = [&](const char* label) {
        StartupItem item;
        item.label = QString::fromLatin1(label);
        item.plistURL = m_sources.userAutostart / (std::string(label) + ".desktop");
        return item;
    };

    const auto gone = performStartupToggle(false, userItem("gone"), m_sources.userAutostart);
    ASSERT_TRUE(gone);
    EXPECT_EQ(gone->message().toStdString(), "تعذّر العثور على ملف هذا العنصر، فربما نُقل أو أُزيل.");

    system("tool.desktop", kTool);
    StartupItem systemItem;
    for (const StartupItem& listed : StartupItems::scan(m_sources))
        if (listed.label == QLatin1String("tool"))
            systemItem = listed;
    // A copy of the sources with only the user's folder moved, so the item still counts as a
    // system entry. Its name of 300 letters is over the 255 bytes that common file systems take,
    // so making the folder fails.
    StartupItems::Sources farAway = m_sources;
    farAway.userAutostart = m_dir / std::string(300, 'n') / "autostart";
    const auto tooLong = performStartupToggle(false, systemItem, farAway);
    ASSERT_TRUE(tooLong);
    EXPECT_EQ(tooLong->message().toStdString(), localized("speed.reason.nameTooLong").toStdString());
    EXPECT_TRUE(inArabicOnly(tooLong->message())) << tooLong->message().toStdString();

    const fs::path file = user("locked.desktop", kTool);
    // Permission bits do not hold back the superuser, so the refusal has to be brought about
    // inside runUnprivileged.
    runUnprivileged({m_dir.path()}, [&] {
        // The folder can still be read and entered but not written to, so the entry is found and
        // it is the writing that fails.
        ASSERT_EQ(::chmod(m_sources.userAutostart.c_str(), 0555), 0);
        const auto refused = performStartupToggle(false, userItem("locked"), m_sources.userAutostart);
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->message().toStdString(), localized("speed.reason.permission").toStdString());
        EXPECT_TRUE(inArabicOnly(refused->message())) << refused->message().toStdString();
        EXPECT_EQ(readAll(file), kTool);
    });
}

// The switch and the removal engine agree on which errors are common causes, told in the
// interface language, and which keep the system's words.
TEST(StartupToggleErrors, NameTheCommonCausesTheRemovalEngineNames)
{
    // Mixes errors that have a text of their own with ones that do not. The test does not fix
    // which is which; it only asks that both sides draw the line in the same place.
    for (const int code : {EPERM, EACCES, EBUSY, ETXTBSY, EROFS, ENOENT, ENOSPC, EDQUOT, ENOTEMPTY, ENAMETOOLONG,
                           EFBIG, ENOTDIR, EIO, EISDIR}) {
        const platform::RemovalError error{code};
        // The engine counts as naming a cause when its reason differs from the system's
        // description. The switch's message must then differ too, and must equal the description
        // when the engine has no reason of its own.
        const bool common = CleanerService::failureReason(error) != error.description();
        const QString message = StartupToggleError{Kind::commandFailed, {}, code}.message();
        EXPECT_EQ(message != error.description(), common) << code;
        EXPECT_FALSE(message.isEmpty()) << code;
    }
    // The extra brackets keep the commas within the braces from being read as further arguments of
    // the macro.
    EXPECT_EQ((StartupToggleError{Kind::commandFailed, {}, EROFS}.message()), localized("speed.reason.readOnly"));
    // With a text from the tool and the code 0, the message is that text as it stands.
    EXPECT_EQ((StartupToggleError{Kind::commandFailed, QStringLiteral("Unit not found."), 0}.message()),
              QStringLiteral("Unit not found."));
}

// ---- the view model ----

} // namespace
} // namespace startupitemstest
