/*
 * Checks how raw evidence about a Linux machine's protection becomes states, a score and settings
 * pages. The first tests feed literal tool output and file bytes straight to the parsers, then
 * pass parsed answers to the functions that combine them. Later tests build a fake system tree and
 * a folder of shell scripts posing as tools, and run the whole collection over both through one
 * Sources value. Fixture files, links and scripts have to be in place before the call that reads
 * them. Several tests change the fixture between calls, so the order of their steps matters.
 */
#include "services/SecurityChecks.h"

#include "common/Localized.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <functional>
#include <future>
#include <string>

#include <sys/stat.h>

namespace fs = std::filesystem;
using SecurityChecks::State;
using SecurityChecks::ToolResult;

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace securitycheckstest {
namespace {

// The last field says whether the run timed out. Bytes that are not UTF-8 become replacement
// characters here, so a garbage case reaches the parser as odd text and not as raw bytes.
ToolResult ran(qint32 status, const char* output) { return CommandRunner::Result{status, QString::fromUtf8(output), false}; }
// The output is kept although the run timed out, so a case can prove that the parser ignores it:
// "running" from a timed-out run has to give none, not on.
ToolResult timedOut(const char* output) { return CommandRunner::Result{-1, QString::fromUtf8(output), true}; }
// An empty optional is the answer when there is no run to report, which differs from a run that
// ended with an error status.
const ToolResult notStarted = std::nullopt;

// Both overloads flatten an optional answer to text, so that parsers with different result types
// fit one table. An empty optional becomes "none", which stays distinct from a State whose own
// text is "unknown".
QString name(std::optional<State> state) { return state ? rawValue(*state) : QStringLiteral("none"); }
QString name(std::optional<bool> value) { return value ? (*value ? QStringLiteral("true") : QStringLiteral("false")) : QStringLiteral("none"); }

// ---- tool answers ----

struct ToolCase {
    // Becomes the last part of the test's name through the generator at the end of the table.
    // GoogleTest wants it unique within the table and made of letters, digits and underscores.
    const char* name;
    // One of the adapters below, which runs a parser and returns its answer as text.
    std::function<QString(const ToolResult&)> parse;
    ToolResult answer;
    // The adapter's text, with "none" where the parser could not decide.
    const char* expected;
};

const auto firewalld = [](const ToolResult& r) { return name(SecurityChecks::parseFirewalldState(r)); };
const auto nft = [](const ToolResult& r) { return name(SecurityChecks::parseNftRuleset(r)); };
const auto apt = [](const ToolResult& r) { return name(SecurityChecks::parseAptUnattendedUpgrade(r)); };
// The wrapping in an optional picks the bool overload of name(). The cases expect only true or
// false here: a missing tool counts as no timer enabled, not as no answer.
const auto timers = [](const ToolResult& r) { return name(std::optional<bool>(SecurityChecks::parseTimersEnabled(r))); };
const auto gsettings = [](const ToolResult& r) { return name(SecurityChecks::parseGsettingsLockEnabled(r)); };
// The second argument is the value to use for a property that was never set. The cases need it
// told apart from a failed query, as both exit with status 1: "does not exist on channel" gives
// "default", while a D-Bus failure gives "none".
const auto xfconf = [](const ToolResult& r) {
    return SecurityChecks::parseXfconfValue(r, QStringLiteral("default")).value_or(QStringLiteral("none"));
};
// Accepts a number with or without its type in front: "uint32 300" gives 300 and "5" gives 5. Zero
// has to survive as "0" and not turn into "none", because a zero idle delay means the session
// never goes idle.
const auto number = [](const ToolResult& r) {
    const std::optional<qint64> value = SecurityChecks::parseGsettingsNumber(r);
    return value ? QString::number(*value) : QStringLiteral("none");
};
const auto lightLocker = [](const ToolResult& r) { return name(SecurityChecks::parseLightLocker(r)); };
// Reads two keys from one listing. Downloads count only while updates are allowed, so
// allow-updates false beside download-updates true gives false.
const auto software = [](const ToolResult& r) { return name(SecurityChecks::parseGnomeSoftwareUpdates(r)); };

class ToolAnswers : public ::testing::TestWithParam<ToolCase> {};

TEST_P(ToolAnswers, BecomeStates)
{
    // The left side is a std::string, so the comparison with the char pointer is by content, and a
    // failure prints both texts.
    EXPECT_EQ(GetParam().parse(GetParam().answer).toStdString(), GetParam().expected);
}

// An exit status is not read the same way for each tool: firewalld's 252 with "not running" is a
// clear off, while nft's 1 without root is no answer at all. Keys have to match in full, so
// Unattended-Upgrade-Extra does not pass for Unattended-Upgrade. When apt prints a key twice the
// later line counts: "1" followed by "0" gives false.
INSTANTIATE_TEST_SUITE_P(SecurityChecks, ToolAnswers, ::testing::Values(
    ToolCase{"FirewalldRunning",        firewalld, ran(0, "running\n"), "on"},
    ToolCase{"FirewalldNotRunning",     firewalld, ran(252, "not running\n"), "off"},
    ToolCase{"FirewalldCapitals",       firewalld, ran(0, "RUNNING"), "on"},
    ToolCase{"FirewalldGarbage",        firewalld, ran(0, "\xff\xfe"), "none"},
    ToolCase{"FirewalldTimedOut",       firewalld, timedOut("running"), "none"},
    ToolCase{"FirewalldMissing",        firewalld, notStarted, "none"},
    ToolCase{"NftTables",               nft, ran(0, "table inet filter {\n\tchain input {\n\t}\n}\n"), "on"},
    ToolCase{"NftEmptyRuleset",         nft, ran(0, "\n"), "off"},
    ToolCase{"NftWithoutRoot",          nft, ran(1, "Operation not permitted (you must be root)\n"), "none"},
    ToolCase{"NftGarbage",              nft, ran(0, "something else"), "none"},
    ToolCase{"AptUnattendedOn",         apt, ran(0, "APT::Periodic \"\";\nAPT::Periodic::Unattended-Upgrade \"1\";\n"), "true"},
    ToolCase{"AptUnattendedOff",        apt, ran(0, "APT::Periodic::Unattended-Upgrade \"0\";\n"), "false"},
    ToolCase{"AptIntervalInDays",       apt, ran(0, "APT::Periodic::Unattended-Upgrade \"7\";\n"), "true"},
    ToolCase{"AptAlways",               apt, ran(0, "APT::Periodic::Unattended-Upgrade \"always\";\n"), "true"},
    ToolCase{"AptYesInCapitals",        apt, ran(0, "APT::Periodic::Unattended-Upgrade \"YES\";\n"), "true"},
    ToolCase{"AptOtherText",            apt, ran(0, "APT::Periodic::Unattended-Upgrade \"never\";\n"), "false"},
    ToolCase{"AptLastLineWins",         apt, ran(0, "APT::Periodic::Unattended-Upgrade \"1\";\nAPT::Periodic::Unattended-Upgrade \"0\";\n"), "false"},
    ToolCase{"AptOnlyListsUpdated",     apt, ran(0, "APT::Periodic::Update-Package-Lists \"1\";\n"), "none"},
    ToolCase{"AptSimilarKey",           apt, ran(0, "APT::Periodic::Unattended-Upgrade-Extra \"1\";\n"), "none"},
    ToolCase{"AptEmpty",                apt, ran(0, ""), "none"},
    ToolCase{"AptTimedOut",             apt, timedOut("APT::Periodic::Unattended-Upgrade \"1\";\n"), "none"},
    ToolCase{"TimerEnabled",            timers, ran(0, "disabled\nenabled\n"), "true"},
    ToolCase{"TimersUnknown",           timers, ran(1, "Failed to get unit file state for dnf-automatic.timer: No such file\n"), "false"},
    ToolCase{"TimersMissingTool",       timers, notStarted, "false"},
    ToolCase{"LockEnabled",             gsettings, ran(0, "true\n"), "on"},
    ToolCase{"LockDisabled",            gsettings, ran(0, "false\n"), "off"},
    ToolCase{"NoSuchSchema",            gsettings, ran(1, "No such schema \xe2\x80\x9corg.gnome.desktop.screensaver\xe2\x80\x9d\n"), "none"},
    ToolCase{"LockGarbage",             gsettings, ran(0, "@mb nothing\n"), "none"},
    ToolCase{"LockTimedOut",            gsettings, timedOut("true"), "none"},
    ToolCase{"LockMissingTool",         gsettings, notStarted, "none"},
    ToolCase{"IdleDelaySeconds",        number, ran(0, "uint32 300\n"), "300"},
    ToolCase{"IdleDelayNever",          number, ran(0, "uint32 0\n"), "0"},
    ToolCase{"IdleDelayMinutes",        number, ran(0, "5\n"), "5"},
    ToolCase{"IdleDelayNoSuchKey",      number, ran(1, "No such key \u201cidle-delay\u201d\n"), "none"},
    ToolCase{"IdleDelayNotANumber",     number, ran(0, "true\n"), "none"},
    ToolCase{"XfconfValue",             xfconf, ran(0, "false\n"), "false"},
    ToolCase{"XfconfPropertyNeverSet",  xfconf, ran(1, "Property \"/lock/enabled\" does not exist on channel \"xfce4-screensaver\".\n"), "default"},
    ToolCase{"XfconfNoDaemon",          xfconf, ran(1, "Failed to init libxfconf: Cannot autolaunch D-Bus\n"), "none"},
    ToolCase{"XfconfMissingTool",       xfconf, notStarted, "none"},
    ToolCase{"LightLockerSetUp",        lightLocker, ran(0, "uint32 5\n"), "on"},
    ToolCase{"LightLockerNoSchema",     lightLocker, ran(1, "No such schema \u201capps.light-locker\u201d\n"), "none"},
    ToolCase{"SoftwareDownloads",       software, ran(0, "org.gnome.software allow-updates true\norg.gnome.software download-updates true\n"), "true"},
    ToolCase{"SoftwareManual",          software, ran(0, "org.gnome.software download-updates false\n"), "false"},
    ToolCase{"SoftwareUpdatesNotManaged", software, ran(0, "org.gnome.software allow-updates false\norg.gnome.software download-updates true\n"), "false"},
    ToolCase{"SoftwareSimilarKey",      software, ran(0, "org.gnome.software download-updates-notify true\n"), "none"},
    ToolCase{"SoftwareNotInstalled",    software, ran(1, "No such schema \u201corg.gnome.software\u201d\n"), "none"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- file contents ----

struct FileCase {
    const char* name;
    // Takes a view into the case's own bytes, which outlive the call because the parameter lives
    // as long as the test.
    std::function<QString(std::string_view)> parse;
    // A std::string and not a char pointer, because some contents hold zero bytes. Those cases
    // pass an explicit length, as a plain literal would end at its first zero.
    std::string bytes;
    const char* expected;
};

const auto ufw = [](std::string_view t) { return name(SecurityChecks::parseUfwConfig(t)); };
const auto apparmor = [](std::string_view t) { return name(SecurityChecks::parseAppArmorEnabled(t)); };
const auto selinux = [](std::string_view t) { return name(SecurityChecks::parseSelinuxEnforce(t)); };
// This parser returns a plain State, so its undecided cases expect "unknown" where the other
// adapters give "none".
const auto secureBoot = [](std::string_view t) { return rawValue(SecurityChecks::parseSecureBootVariable(t)); };
const auto clam = [](std::string_view t) { return SecurityChecks::parseClamDatabaseHeader(t).value_or(QStringLiteral("none")); };
// The parser takes optional text, with an empty optional standing for a file that does not exist.
// The view is copied into a string, so even empty contents would count as a file that is there.
const auto kde = [](std::string_view t) { return name(SecurityChecks::parseKdeScreenLocker(std::string(t))); };
// Answers yes or no only. A configuration that does not filter input gives false, whether it
// accepts, hooks another direction or leaves the policy out.
const auto nftConf = [](std::string_view t) { return name(std::optional<bool>(SecurityChecks::nftablesConfigFiltersInput(t))); };
const auto discover = [](std::string_view t) { return name(SecurityChecks::parseDiscoverUpdates(t)); };

class FileAnswers : public ::testing::TestWithParam<FileCase> {};

TEST_P(FileAnswers, BecomeStates)
{
    EXPECT_EQ(GetParam().parse(GetParam().bytes).toStdString(), GetParam().expected);
}

// The Secure Boot bytes are four bytes of attributes followed by one value byte, so four bytes
// alone are too short, and a value other than 0 or 1 is unknown. For nftables the drop policy has
// to belong to the chain that hooks input: in NftDebianDefault the only drop sits in the forward
// chain, which gives false. A policy behind a comment sign does not count either. For KDE a
// missing setting means its default, so a file without a Daemon group is on.
INSTANTIATE_TEST_SUITE_P(SecurityChecks, FileAnswers, ::testing::Values(
    FileCase{"UfwEnabled",            ufw, "# comment\nENABLED=yes\nLOGLEVEL=low\n", "on"},
    FileCase{"UfwDisabled",           ufw, "ENABLED=no\n", "off"},
    FileCase{"UfwQuoted",             ufw, "ENABLED=\"YES\"\n", "on"},
    FileCase{"UfwCommentedOut",       ufw, "#ENABLED=yes\n", "none"},
    FileCase{"UfwEmpty",              ufw, "", "none"},
    FileCase{"AppArmorYes",           apparmor, "Y\n", "true"},
    FileCase{"AppArmorNo",            apparmor, "N\n", "false"},
    FileCase{"AppArmorGarbage",       apparmor, "maybe", "none"},
    FileCase{"SelinuxEnforcing",      selinux, "1", "true"},
    FileCase{"SelinuxPermissive",     selinux, "0", "false"},
    FileCase{"SecureBootOn",          secureBoot, std::string("\x06\0\0\0\x01", 5), "on"},
    FileCase{"SecureBootOff",         secureBoot, std::string("\x06\0\0\0\0", 5), "off"},
    FileCase{"SecureBootShort",       secureBoot, std::string("\x06\0\0\0", 4), "unknown"},
    FileCase{"SecureBootOddValue",    secureBoot, std::string("\x06\0\0\0\x07", 5), "unknown"},
    FileCase{"ClamHeader",            clam, "ClamAV-VDB:15 Dec 2026 07-13 +0000:27125:2071000:90:X:X:raynman:1765782815", "27125"},
    FileCase{"ClamNotAHeader",        clam, "PK\x03\x04 something", "none"},
    FileCase{"ClamVersionNotNumber",  clam, "ClamAV-VDB:date:abc:1", "none"},
    FileCase{"KdeDefaults",           kde, "[Greeter]\nTheme=x\n", "on"},
    FileCase{"KdeNeverLocks",         kde, "[Daemon]\nAutolock=false\nLockOnResume=false\n", "off"},
    FileCase{"KdeLocksOnResumeOnly",  kde, "[Daemon]\nAutolock=false\n", "off"},
    FileCase{"KdeLocksAfterTimeout",  kde, "[Daemon]\nAutolock=true\nTimeout=10\n", "on"},
    FileCase{"KdeTimeoutNever",       kde, "[Daemon]\nAutolock=true\nTimeout=0\n", "off"},
    FileCase{"KdeBrokenFile",         kde, std::string("\0\1", 2), "none"},
    FileCase{"NftDropsInput",         nftConf, "#!/usr/sbin/nft -f\nflush ruleset\ntable inet filter {\n\tchain input {\n"
                                               "\t\ttype filter hook input priority filter; policy drop;\n"
                                               "\t\tct state established,related accept\n\t}\n}\n", "true"},
    FileCase{"NftDebianDefault",      nftConf, "table inet filter {\n\tchain input {\n\t\ttype filter hook input priority filter;\n\t}\n"
                                               "\tchain forward {\n\t\ttype filter hook forward priority filter; policy drop;\n\t}\n}\n", "false"},
    FileCase{"NftAcceptsInput",       nftConf, "table ip t { chain c { type filter hook input priority 0; policy accept; } }", "false"},
    FileCase{"NftCommentedPolicy",    nftConf, "table ip t { chain c { type filter hook input priority 0; # policy drop;\n } }", "false"},
    FileCase{"NftOneLine",            nftConf, "table ip t { chain in { type filter hook input priority 0 ; policy drop ; } }", "true"},
    FileCase{"NftOutputOnly",         nftConf, "table ip t { chain out { type filter hook output priority 0; policy drop; } }", "false"},
    FileCase{"DiscoverUnattended",    discover, "[Global]\nUseUnattendedUpdates=true\n", "true"},
    FileCase{"DiscoverAsks",          discover, "[Global]\nUseUnattendedUpdates=false\nRequiredNotificationInterval=86400\n", "false"},
    FileCase{"DiscoverUnset",         discover, "[Global]\nRequiredNotificationInterval=86400\n", "none"}),
    [](const auto& info) { return std::string(info.param.name); });

// Each pair of lines fixes which source outweighs which, and when missing answers leave the result
// unknown instead of off.
TEST(SecurityChecks, CombinesSourcesAsEachCheckSays)
{
    // One source that says on beats another that says off, since a single working firewall is
    // enough.
    EXPECT_EQ(SecurityChecks::firewallState(State::off, std::nullopt, State::on), State::on);
    EXPECT_EQ(SecurityChecks::firewallState(State::off, std::nullopt, std::nullopt), State::off);
    // With no answer from any source the state is unknown, because off would count against the
    // score.
    EXPECT_EQ(SecurityChecks::firewallState(std::nullopt, std::nullopt, std::nullopt), State::unknown);
    EXPECT_EQ(SecurityChecks::accessControlState(false, true), State::on);
    // A source without an answer is skipped, so the other one's false decides.
    EXPECT_EQ(SecurityChecks::accessControlState(std::nullopt, false), State::off);
    EXPECT_EQ(SecurityChecks::accessControlState(std::nullopt, std::nullopt), State::unknown);
    // Any source that installs updates by itself turns the check on; a timer can only turn it on.
    EXPECT_EQ(SecurityChecks::updatesState(false, true), State::on);
    EXPECT_EQ(SecurityChecks::updatesState(std::nullopt, true), State::on);
    // Without an answer from apt, a timer that is not enabled proves nothing, so the state is
    // unknown and not off.
    EXPECT_EQ(SecurityChecks::updatesState(std::nullopt, false), State::unknown);
    EXPECT_EQ(SecurityChecks::updatesState(false, false, true), State::on);
    // The third source can also turn the check off, which the timer cannot: the same call without
    // it gives unknown.
    EXPECT_EQ(SecurityChecks::updatesState(std::nullopt, false, false), State::off);
    EXPECT_EQ(SecurityChecks::updatesState(std::nullopt, false, std::nullopt, true), State::on);
    // A configuration that loads a filter is on; one that does not says nothing.
    EXPECT_EQ(SecurityChecks::firewallState(std::nullopt, std::nullopt, std::nullopt, State::on), State::on);
    // Disk encryption works the other way round from the firewall. One encrypted file system does
    // not make the check on while the other is undecided, but one plain file system is enough for
    // off.
    EXPECT_EQ(SecurityChecks::diskEncryptionState(true, std::nullopt), State::unknown);
    EXPECT_EQ(SecurityChecks::diskEncryptionState(std::nullopt, false), State::off);
    EXPECT_EQ(SecurityChecks::parseKdeScreenLocker(std::nullopt), State::on);   // no file: the defaults
}

// ---- /sys trees ----

class SystemTree : public ::testing::Test {
protected:
    fs::path root() const { return m_dir.path(); }
    // The path is relative to the fixture's root, so the helpers below write below m_dir and not
    // into the machine's real /sys or /proc.
    void text(const std::string& relative, const std::string& content) const { m_dir.writeText(relative, content); }
    // A block device folder as /sys/class/block shows it, reachable as /sys/dev/block/MAJ:MIN.
    void device(const std::string& name, const std::string& number, const std::string& uuid,
                std::initializer_list<const char*> slaves = {}) const
    {
        const fs::path folder = m_dir.makeDir("sys/class/block/" + name);
        // Only device-mapper devices have this file. A plain partition is made by passing an empty
        // uuid, which leaves the dm folder out altogether.
        if (!uuid.empty())
            text("sys/class/block/" + name + "/dm/uuid", uuid + "\n");
        for (const char* slave : slaves) {
            fs::create_directories(folder / "slaves");
            // The target is relative to the slaves folder: two steps up from dm-1/slaves is the
            // block folder, so the link reaches dm-0 beside dm-1. An absolute target would leave
            // the fixture for the real /sys.
            fs::create_directory_symlink("../../" + std::string(slave), folder / "slaves" / slave);
        }
        fs::create_directories(root() / "sys/dev/block");
        // Two steps up from sys/dev/block is sys, so 254:1 leads to sys/class/block/dm-1. This is
        // the way from the device number in a mount line to the device's folder.
        fs::create_directory_symlink("../../class/block/" + name, root() / "sys/dev/block" / number);
    }
    // Replaces the mount table on each call, so one test can try many tables against the same
    // devices.
    void mounts(const std::string& lines) const { text("proc/self/mountinfo", lines); }

    // GoogleTest makes a new fixture object for each test, so no test sees the files of another.
    TempDir m_dir;
};

// The device stack is built once and then read through a series of mount tables. dm-0 is the
// encrypted layer. dm-1 lies on it alone, while dm-2 spans dm-0 and the plain partition sda2.
TEST_F(SystemTree, FollowsTheRootAndHomeFileSystemsDownToDmCrypt)
{
    device("sda2", "8:2", "");
    device("dm-0", "254:0", "CRYPT-LUKS2-0123-cryptroot");
    device("dm-1", "254:1", "LVM-abc", {"dm-0"});
    device("dm-2", "254:2", "LVM-def", {"dm-0", "sda2"});
    // Writing the file creates the dev/mapper folder. The file itself has to go again, because
    // create_symlink fails when its path already exists.
    text("dev/mapper/luks-home", "");   // replaced by a link below
    fs::remove(root() / "dev/mapper/luks-home");
    fs::create_symlink("../dm-0", root() / "dev/mapper/luks-home");
    // Gives the link a target inside the fixture, so that following luks-home ends at the name
    // dm-0.
    text("dev/dm-0", "");

    // Runs the whole path from a mount table to an answer: write the lines, read the table, pick
    // the mount that holds the path, ask about its device. An empty result can mean that no mount
    // holds the path or that its device tells nothing.
    const auto encrypted = [&](const std::string& line, const fs::path& path) {
        mounts(line);
        const auto table = platform::readMountTable(root());
        const auto mount = SecurityChecks::mountHolding(table, path);
        return mount ? SecurityChecks::mountEncrypted(root(), *mount) : std::nullopt;
    };
    // 254:1 leads to dm-1, whose own uuid is only LVM. Its one slave is dm-0, whose uuid starts
    // with CRYPT, so the data is encrypted one layer down.
    EXPECT_EQ(encrypted("20 1 254:1 / / rw - ext4 /dev/mapper/vg-root rw\n", "/home/ann"), true);   // LVM on LUKS
    // dm-2 has an encrypted and a plain slave. Data may lie on either, so every member has to be
    // encrypted for a true answer.
    EXPECT_EQ(encrypted("20 1 254:2 / / rw - ext4 /dev/mapper/vg-root rw\n", "/"), false);   // one plain member
    EXPECT_EQ(encrypted("20 1 8:2 / / rw - ext4 /dev/sda2 rw\n", "/"), false);
    // Btrfs reports a device number of its own, 0:31, which has no entry under sys/dev/block. The
    // answer has to come from the mount's source instead, through the luks-home link to dm-0.
    EXPECT_EQ(encrypted("20 1 0:31 / / rw - btrfs /dev/mapper/luks-home rw\n", "/"), true);   // anonymous device
    // An overlay has neither a listed device number nor a device path as its source, so there is
    // no answer. False would claim the disk is plain.
    EXPECT_EQ(encrypted("20 1 0:40 / / rw - overlay overlay rw\n", "/"), std::nullopt);
    EXPECT_EQ(encrypted("20 1 254:9 / / rw - ext4 /dev/dm-9 rw\n", "/"), std::nullopt);   // not in the tree
    // The home folder's own mount wins over the root's.
    EXPECT_EQ(encrypted("20 1 254:1 / / rw - ext4 /dev/mapper/vg-root rw\n"
                        "21 20 8:2 / /home rw - ext4 /dev/sda2 rw\n"
                        "22 20 8:2 / /homework rw - ext4 /dev/sda2 rw\n", "/home/ann"), false);
    // The home mount itself is an ecryptfs, so its type decides, although the root below it is
    // plain. The path asked about is a folder inside the mount, not the mount point.
    EXPECT_EQ(encrypted("20 1 8:2 / / rw - ext4 /dev/sda2 rw\n"
                        "21 20 0:50 /home/.ecryptfs/ann/.Private /home/ann rw - ecryptfs /home/ann/.Private rw\n",
                        "/home/ann/Documents"), true);
}

// The tree grows from step to step and each expectation depends on what was written before it.
// Evidence that the firmware was readable turns unknown into off, and only the variable itself
// turns it on.
TEST_F(SystemTree, ReadsSecureBootFromTheEfiVariable)
{
    EXPECT_EQ(SecurityChecks::secureBootState(root()), State::unknown);   // nothing to read
    m_dir.makeDir("sys/firmware/acpi");
    EXPECT_EQ(SecurityChecks::secureBootState(root()), State::off);       // started without EFI
    // Another variable shows that the machine started through EFI and that its variables can be
    // read, so the absence of SecureBoot is an answer and not a gap.
    text("sys/firmware/efi/efivars/BootOrder-8be4df61-93ca-11d0-9aec-00a0c90f608c", std::string("\x07\0\0\0\1\0", 6));
    EXPECT_EQ(SecurityChecks::secureBootState(root()), State::off);       // no such variable
    // Five bytes: four of attributes, then the value 1. The explicit length keeps the zero bytes
    // in the string.
    text("sys/firmware/efi/efivars/SecureBoot-8be4df61-93ca-11d0-9aec-00a0c90f608c", std::string("\x06\0\0\0\x01", 5));
    EXPECT_EQ(SecurityChecks::secureBootState(root()), State::on);
}

// ClamAV may leave both daily.cvd and daily.cld behind. The test puts the newer one, 27125 against
// 27100, in the second file, and the long tail of filler shows that a header is found with other
// data after it.
TEST_F(SystemTree, TakesTheNewestClamDatabase)
{
    EXPECT_EQ(SecurityChecks::clamDatabaseVersion(root()), std::nullopt);
    text("var/lib/clamav/daily.cvd", "ClamAV-VDB:01 Dec 2026:27100:1:90:x:x:x:1" + std::string(2000, 'z'));
    text("var/lib/clamav/daily.cld", "ClamAV-VDB:15 Dec 2026:27125:1:90:x:x:x:1" + std::string(2000, 'z'));
    EXPECT_EQ(SecurityChecks::clamDatabaseVersion(root()), QStringLiteral("27125"));
}

// ---- the score ----

ProtectionCheck scored(const char* id, int weight, State state) { return SecurityChecks::check(id, weight, state); }

// The score is the weight of the checks that are on, as a percentage of the weight of those that
// are on or off. Unknown checks leave both sums, so a machine is not marked down for what could
// not be read.
TEST(ProtectionScore, WeighsOnlyKnownScoredChecks)
{
    // Builds a report in which firewall, gatekeeper and sip are always on, worth 60 points
    // together. An empty lock leaves that check out of the report, which is a different case from
    // a check that is present but unknown.
    const auto report = [](State disk, State updates, std::optional<State> lock, State signatures) {
        ProtectionReport r;
        r.checks = {scored("filevault", 25, disk), scored("firewall", 20, State::on), scored("gatekeeper", 20, State::on),
                    scored("sip", 20, State::on), scored("updates", 15, updates)};
        if (lock)
            r.checks.push_back(scored("screenlock", 10, *lock));
        // Added like the other checks but without a weight. It therefore changes neither the score
        // nor the counts below.
        r.checks.push_back(SecurityChecks::malwareSignatureCheck(signatures == State::on ? std::optional<QString>("1") : std::nullopt));
        r.score = protectionScore(r.checks);
        return r;
    };
    // All six weighted checks are on, 110 of 110. The weights need not add up to 100.
    EXPECT_EQ(report(State::on, State::on, State::on, State::on).score, 100);
    EXPECT_EQ(report(State::off, State::on, State::on, State::on).score, 77);          // 85 of 110
    EXPECT_EQ(report(State::off, State::unknown, std::nullopt, State::on).score, 71);  // 60 of 85
    // Same score as the line above, although the signature state differs, because that check is
    // not scored.
    EXPECT_EQ(report(State::off, State::unknown, std::nullopt, State::unknown).score, 71);
    const ProtectionReport r = report(State::off, State::unknown, State::off, State::on);
    // On are firewall, gatekeeper and sip. The signature check is on as well but is not counted.
    EXPECT_EQ(r.passedCount(), 3);
    EXPECT_EQ(r.failedCount(), 2);
    // The three that are on plus disk and lock, which are off. Updates is unknown and so not
    // counted.
    EXPECT_EQ(r.knownCount(), 5);
    // Six and not five: a check with a weight belongs to the scored ones even while its state is
    // unknown. Only the signature check is missing here.
    EXPECT_EQ(r.scoredChecks().size(), 6u);

    std::vector<ProtectionCheck> allOff, allUnknown;
    for (const char* id : {"filevault", "firewall", "gatekeeper", "sip", "updates", "screenlock"}) {
        allOff.push_back(scored(id, 10, State::off));
        allUnknown.push_back(scored(id, 10, State::unknown));
    }
    EXPECT_EQ(protectionScore(allOff), 0);
    // With nothing known the total weight is zero, so this case must not reach a division. The
    // result is 0, the same as for all off, and only knownCount() tells the two apart.
    EXPECT_EQ(protectionScore(allUnknown), 0);
    // Halves round away from zero: 1 of 8 is 12.5.
    EXPECT_EQ(protectionScore({scored("a", 1, State::on), scored("b", 7, State::off)}), 13);
}

// The detail is finished text, fixed when the check is built, while the title stays a key to be
// looked up later.
TEST(ProtectionScore, DetailsAreLocalizedWhenBuilt)
{
    EXPECT_EQ(scored("filevault", 25, State::off).detail, localized("protect.check.filevault.off"));
    // All unknown checks share one text, whatever their id, unlike the off text, whose key
    // contains the id.
    EXPECT_EQ(scored("firewall", 20, State::unknown).detail, localized("protect.check.unknown"));
    EXPECT_EQ(scored("sip", 20, State::on).titleKey, QStringLiteral("protect.check.sip.title"));
    EXPECT_EQ(SecurityChecks::malwareSignatureCheck(QStringLiteral("27125")).detail,
              localizedFormat("protect.check.xprotect.version", {QStringLiteral("27125")}));
}

// ---- one whole collection over fixtures ----

class Collection : public SystemTree {
protected:
    void tool(const std::string& path, const std::string& body) const
    {
        // The leading slash is dropped so that the script lands below m_tools at the path the tool
        // would have on a real system.
        const fs::path file = m_tools.writeText(path.substr(1), "#!/bin/sh\n" + body + "\n");
        ::chmod(file.c_str(), 0755);
    }
    // Reads m_toolTimeout at the time of the call, so a test that wants another limit has to set
    // it first. The home is only a path to look up in the mount table and need not exist.
    SecurityChecks::Sources sources(QStringList desktops = {}) const
    {
        SecurityChecks::Sources s;
        s.systemRoot = root();
        // The tools have a root of their own, so scripts never mix with the /sys and /etc files of
        // the system tree.
        s.toolRoot = m_tools.path();
        s.home = "/home/ann";
        s.configHome = m_dir.path() / "config";
        s.currentDesktops = std::move(desktops);
        s.toolTimeout = m_toolTimeout;
        return s;
    }
    TempDir m_tools;
    // Generous, so a loaded machine never times out a fixture tool by accident; the test of a
    // tool that hangs makes it short.
    double m_toolTimeout = 10;
};

// Keeps the report's order, so a comparison with the result also catches a check that moved or was
// left out, not just a wrong state.
std::vector<std::string> idsAndStates(const ProtectionReport& report)
{
    std::vector<std::string> result;
    for (const ProtectionCheck& c : report.checks)
        result.push_back(c.id.toStdString() + "=" + rawValue(c.state).toStdString());
    return result;
}

// One run over a mixed machine, with states that are on, off and unknown. The missing firewall-cmd
// and the failing nft must not hide the firewall that ufw's file reports.
TEST_F(Collection, RunsTheToolsAndReadsTheTrees)
{
    device("sda2", "8:2", "");
    // The only mount is a plain partition that holds both / and the home folder, hence
    // filevault=off.
    mounts("20 1 8:2 / / rw - ext4 /dev/sda2 rw\n");
    text("etc/ufw/ufw.conf", "ENABLED=yes\n");
    text("sys/module/apparmor/parameters/enabled", "Y\n");
    text("var/lib/clamav/daily.cvd", "ClamAV-VDB:01 Dec 2026:27100:1:90:x:x:x:1");
    tool("/usr/sbin/nft", "echo 'Operation not permitted' >&2; exit 1");
    tool("/usr/bin/apt-config", "printf 'APT::Periodic::Unattended-Upgrade \"1\";\\n'");
    tool("/usr/bin/systemctl", "exit 1");
    // Prints false whatever is asked, so the lock is read as disabled and the screen lock check
    // stays in the report as off.
    tool("/usr/bin/gsettings", "echo false");
    // firewall-cmd is not installed.

    const ProtectionReport report = SecurityChecks::collect(sources({"GNOME"}));
    EXPECT_EQ(idsAndStates(report), (std::vector<std::string>{
        "filevault=off", "firewall=on", "gatekeeper=on", "sip=unknown", "updates=on", "screenlock=off", "xprotect=on"}));
    // On are firewall 20, gatekeeper 20 and updates 15. Off are filevault 25 and screenlock 10.
    // The 20 of sip is unknown and left out, and 55 of 90 is 61.1.
    EXPECT_EQ(report.score, 61);   // 55 of 90 known
    EXPECT_TRUE(report.checkedAt.isValid());
}

TEST_F(Collection, LeavesTheScreenLockOutAndWaitsOutATimedOutTool)
{
    // Has to come before sources(), which copies the value. The script below sleeps ten times as
    // long.
    m_toolTimeout = 0.5;
    // With exec the sleep takes the shell's place, so there is a single process to stop and no
    // child that outlives its shell.
    tool("/usr/bin/apt-config", "exec sleep 5");
    tool("/usr/bin/gsettings", "echo 'No such schema' >&2; exit 1");
    const ProtectionReport report = SecurityChecks::collect(sources({"GNOME"}));
    // Six entries and not seven: a desktop that is known but whose lock settings cannot be read
    // gets no screen lock check at all.
    EXPECT_EQ(idsAndStates(report), (std::vector<std::string>{
        "filevault=unknown", "firewall=unknown", "gatekeeper=unknown", "sip=unknown", "updates=unknown", "xprotect=unknown"}));
    EXPECT_EQ(report.score, 0);
    EXPECT_EQ(report.knownCount(), 0);

    // KDE reads its own file instead of asking GNOME's settings.
    text("config/kscreenlockerrc", "[Daemon]\nAutolock=false\nLockOnResume=false\n");
    // Index 5 lies behind updates, the place of the screen lock when it is present. In the report
    // above the same index held xprotect.
    EXPECT_EQ(idsAndStates(SecurityChecks::collect(sources({"KDE"})))[5], "screenlock=off");
}

// Returns a text of its own for a check that is not in the report, so that the cases can tell
// "left out" from a check that is there with the state unknown.
std::string stateOf(const ProtectionReport& report, const char* id)
{
    for (const ProtectionCheck& c : report.checks)
        if (c.id == QLatin1String(id))
            return rawValue(c.state).toStdString();
    return "left out";
}

// The desktops' settings as their tools print them, one "<schema or channel> <key> <value>" a
// line; a key not listed answers as the tool does for a key never set.
struct LockCase {
    const char* name;
    const char* desktops;   // $XDG_CURRENT_DESKTOP
    const char* settings;
    bool xfceScreensaver;   // xfce4-screensaver installed
    const char* kscreenlockerrc;   // nullptr: no file
    // A state's text, or "left out" when the report should have no screen lock check.
    const char* expected;
};

// Collection already derives from ::testing::Test, and so does TestWithParam. WithParamInterface
// adds the parameter without a second Test base.
class ScreenLockByDesktop : public Collection, public ::testing::WithParamInterface<LockCase> {};

// Turns each case into scripts that look settings up in a text file, then runs a full collection
// and looks at the one check.
TEST_P(ScreenLockByDesktop, LocksOnlyWhenTheSessionBlanksAfterAFiniteIdleTimeAndLocksThen)
{
    const LockCase& c = GetParam();
    const fs::path settings = m_dir.writeText("settings.txt", c.settings);
    // The first part of both fake tools: find the line for $KEY. The space after the key keeps a
    // key from matching a longer one that starts the same, and -F keeps the dots in schema names
    // from acting as wildcards.
    const std::string look = "line=$(grep -F -- \"$KEY \" '" + settings.native() + "' | head -n 1)\n";
    // Called as "get schema key", so $2 and $3 form the key. The last line strips the key from the
    // match: "org.gnome.desktop.session idle-delay uint32 300" prints "uint32 300". A key without
    // a line exits with 1, as an unknown key does.
    tool("/usr/bin/gsettings", "KEY=\"$2 $3\"\n" + look
                               + "[ -n \"$line\" ] || { echo \"No such key \\\"$3\\\"\" >&2; exit 1; }\n"
                                 "printf '%s\\n' \"${line#\"$KEY \"}\"");
    // Here the channel is $2 and the property $4, as $1 and $3 are option flags. The wording "does
    // not exist on channel" matters, because the parser takes it for a property that was never set
    // and uses the default.
    tool("/usr/bin/xfconf-query", "KEY=\"$2 $4\"\n" + look
                                  + "[ -n \"$line\" ] || { echo \"Property \\\"$4\\\" does not exist on channel \\\"$2\\\".\"; exit 1; }\n"
                                    "printf '%s\\n' \"${line#\"$KEY \"}\"");
    // The script does nothing when run. Its presence is what selects the Xfce screensaver's
    // settings over those of Light Locker.
    if (c.xfceScreensaver)
        tool("/usr/bin/xfce4-screensaver", "exit 0");
    if (c.kscreenlockerrc)
        text("config/kscreenlockerrc", c.kscreenlockerrc);
    // The variable is a list: "ubuntu:GNOME" gives two names. Skipping empty parts turns "" into
    // an empty list instead of a list with one empty name.
    const QStringList desktops = QString::fromUtf8(c.desktops).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    EXPECT_EQ(stateOf(SecurityChecks::collect(sources(desktops)), "screenlock"), c.expected);
}

// GNOME's own settings say the screen locks, so a desktop that read them instead of its own shows.
#define GNOME_LOCKS "org.gnome.desktop.screensaver lock-enabled true\norg.gnome.desktop.session idle-delay uint32 300\n"

// A lock counts only if idling leads to it, so a zero delay or idle activation switched off gives
// off even with the lock enabled. Cases that add GNOME_LOCKS to another desktop fail if GNOME's
// settings are read by mistake: CinnamonNeverIdle expects off although GNOME's keys alone would
// give on. Missing settings differ by desktop: Xfce's screensaver falls back to defaults that
// lock, while GNOME without an idle delay is left out. Without a supported desktop the check is
// present but unknown.
INSTANTIATE_TEST_SUITE_P(SecurityChecks, ScreenLockByDesktop, ::testing::Values(
    LockCase{"Gnome",                     "GNOME", GNOME_LOCKS, false, nullptr, "on"},
    LockCase{"GnomeNeverIdle",            "GNOME", "org.gnome.desktop.screensaver lock-enabled true\n"
                                                   "org.gnome.desktop.session idle-delay uint32 0\n", false, nullptr, "off"},
    LockCase{"GnomeLockOff",              "GNOME", "org.gnome.desktop.screensaver lock-enabled false\n"
                                                   "org.gnome.desktop.session idle-delay uint32 300\n", false, nullptr, "off"},
    LockCase{"GnomeIdleDelayUnreadable",  "GNOME", "org.gnome.desktop.screensaver lock-enabled true\n", false, nullptr, "left out"},
    LockCase{"UbuntuNeverIdle",           "ubuntu:GNOME", "org.gnome.desktop.screensaver lock-enabled true\n"
                                                          "org.gnome.desktop.session idle-delay uint32 0\n", false, nullptr, "off"},
    LockCase{"Budgie",                    "Budgie:GNOME", GNOME_LOCKS, false, nullptr, "on"},
    LockCase{"Cinnamon",                  "X-Cinnamon", "org.cinnamon.desktop.screensaver lock-enabled true\n"
                                                        "org.cinnamon.desktop.session idle-delay uint32 900\n", false, nullptr, "on"},
    LockCase{"CinnamonNeverIdle",         "X-Cinnamon", GNOME_LOCKS "org.cinnamon.desktop.screensaver lock-enabled true\n"
                                                        "org.cinnamon.desktop.session idle-delay uint32 0\n", false, nullptr, "off"},
    LockCase{"CinnamonNoIdleActivation",  "X-Cinnamon", "org.cinnamon.desktop.screensaver lock-enabled true\n"
                                                        "org.cinnamon.desktop.screensaver idle-activation-enabled false\n"
                                                        "org.cinnamon.desktop.session idle-delay uint32 900\n", false, nullptr, "off"},
    LockCase{"Mate",                      "MATE", "org.mate.screensaver lock-enabled true\n"
                                                  "org.mate.screensaver idle-activation-enabled true\n"
                                                  "org.mate.session idle-delay 5\n", false, nullptr, "on"},
    LockCase{"MateNeverIdle",             "MATE", GNOME_LOCKS "org.mate.screensaver lock-enabled true\n"
                                                  "org.mate.session idle-delay 0\n", false, nullptr, "off"},
    LockCase{"MateNoIdleActivation",      "MATE", "org.mate.screensaver lock-enabled true\n"
                                                  "org.mate.screensaver idle-activation-enabled false\n"
                                                  "org.mate.session idle-delay 5\n", false, nullptr, "off"},
    LockCase{"XfceScreensaverUntouched",  "XFCE", "", true, nullptr, "on"},
    LockCase{"XfceScreensaverLockOff",    "XFCE", "xfce4-screensaver /lock/enabled false\n", true, nullptr, "off"},
    LockCase{"XfceScreensaverNeverIdle",  "XFCE", "xfce4-screensaver /saver/idle-activation/enabled false\n", true, nullptr, "off"},
    LockCase{"XfceScreensaverNoDelay",    "XFCE", "xfce4-screensaver /saver/idle-activation/delay 0\n", true, nullptr, "off"},
    LockCase{"XfceSaverLocksNot",         "XFCE", "xfce4-screensaver /lock/saver-activation/enabled false\n", true, nullptr, "off"},
    LockCase{"XfceLightLocker",           "XFCE", "apps.light-locker lock-after-screensaver uint32 5\n", false, nullptr, "on"},
    LockCase{"XfceLightLockerNeverBlank", "XFCE", "apps.light-locker lock-after-screensaver uint32 5\n"
                                                  "xfce4-power-manager /xfce4-power-manager/blank-on-ac 0\n", false, nullptr, "off"},
    LockCase{"XfceNothingToRead",         "XFCE", "", false, nullptr, "left out"},
    LockCase{"KdeDefaults",               "KDE", GNOME_LOCKS, false, nullptr, "on"},
    LockCase{"KdeNeverTimesOut",          "KDE", GNOME_LOCKS, false, "[Daemon]\nAutolock=true\nTimeout=0\n", "off"},
    LockCase{"KdeOnlyOnResume",           "KDE", GNOME_LOCKS, false, "[Daemon]\nAutolock=false\nLockOnResume=true\n", "off"},
    LockCase{"NoDesktop",                 "", GNOME_LOCKS, false, nullptr, "unknown"},
    LockCase{"OtherDesktop",              "sway", GNOME_LOCKS, false, nullptr, "unknown"}),
    [](const auto& info) { return std::string(info.param.name); });

#undef GNOME_LOCKS

// Moves one fixture through three collections, taking sources away and adding others, so that each
// expected state can be traced to a single cause.
TEST_F(Collection, CountsDesktopUpdatesAndAFirewallLoadedAtStart)
{
    // Says off throughout the test. Whenever updates is on below, another source has overruled it.
    tool("/usr/bin/apt-config", "printf 'APT::Periodic::Unattended-Upgrade \"0\";\\n'");
    // Answers only for the GNOME Software schema and fails for any other, so the same script does
    // not also supply screen lock settings.
    tool("/usr/bin/gsettings", "[ \"$2\" = org.gnome.software ] || exit 1\n"
                               "printf 'org.gnome.software allow-updates true\\norg.gnome.software download-updates true\\n'");
    text("etc/nftables.conf", "table inet filter {\n chain input {\n  type filter hook input priority 0; policy drop;\n }\n}\n");
    ProtectionReport report = SecurityChecks::collect(sources());
    EXPECT_EQ(stateOf(report, "updates"), "on");      // unattended upgrades off, GNOME Software on
    EXPECT_EQ(stateOf(report, "firewall"), "unknown");   // the configuration alone loads nothing

    // Systemd marks a unit as started at boot by a link in a target's wants folder. Together with
    // the configuration written above this turns the firewall on.
    m_dir.makeDir("etc/systemd/system/sysinit.target.wants");
    // The target is an absolute path outside the fixture and may not exist on the test machine, so
    // the link itself has to be enough.
    fs::create_symlink("/lib/systemd/system/nftables.service", root() / "etc/systemd/system/sysinit.target.wants/nftables.service");
    // Replaces the script from above, so that GNOME Software no longer answers and Discover's file
    // is the only source left that can turn updates on.
    tool("/usr/bin/gsettings", "exit 1");
    text("config/PlasmaDiscoverUpdates", "[Global]\nUseUnattendedUpdates=true\n");
    report = SecurityChecks::collect(sources());
    EXPECT_EQ(stateOf(report, "firewall"), "on");
    EXPECT_EQ(stateOf(report, "updates"), "on");      // Discover installs PackageKit's offline updates

    // With Discover's file gone only apt's "0" remains, and the check falls back to off.
    fs::remove(root() / "config/PlasmaDiscoverUpdates");
    EXPECT_EQ(stateOf(SecurityChecks::collect(sources()), "updates"), "off");
}

// ---- the desktop's settings pages ----

using SecurityChecks::Desktop;

struct PageCase {
    const char* name;
    Desktop desktop;
    std::vector<const char*> installed;   // programs in usr/bin (executable), entries in usr/share/applications
    const char* check;
    // The bare program name. The test expects the full path below the tool root in its place.
    const char* program;                  // nullptr: no page
    // Has a default, so the cases without a page can leave it out.
    QStringList arguments = {};
};

class SettingsPageByDesktop : public ::testing::TestWithParam<PageCase> {};

// Builds a folder that holds just the case's programs and desktop entries, then asks for the page
// directly, without a collection.
TEST_P(SettingsPageByDesktop, OpensTheDesktopsOwnPageOnlyWhenItIsInstalled)
{
    const PageCase& c = GetParam();
    TempDir tools;
    for (const std::string file : c.installed) {
        // The ending decides where a name goes: desktop entries below usr/share/applications,
        // anything else as a script in usr/bin.
        if (file.ends_with(".desktop")) {
            tools.writeText("usr/share/applications/" + file, "[Desktop Entry]\nType=Application\n");
        } else {
            const fs::path program = tools.writeText("usr/bin/" + file, "#!/bin/sh\n");
            ::chmod(program.c_str(), file == "not-executable" ? 0644 : 0755);
        }
    }
    const std::optional<SettingsPage> page = SecurityChecks::settingsPage(QString::fromLatin1(c.check), c.desktop, tools.path());
    // Has to return here, because the comparison below builds a path from c.program, which is null
    // in these cases. The message reads page only when the expectation fails, which is when a page
    // exists.
    if (!c.program) {
        EXPECT_FALSE(page.has_value()) << page->program.toStdString();
        return;
    }
    // ASSERT and not EXPECT, so that the test ends before an empty page is dereferenced.
    ASSERT_TRUE(page.has_value());
    EXPECT_EQ(page->program, QString::fromStdString((tools / "usr/bin" / c.program).string()));
    EXPECT_EQ(page->arguments, c.arguments);
}

// A page needs both the settings program and the entry of the panel or module it should open, and
// one without the other gives none. The argument is the entry's short name for GNOME, so
// gnome-screen-panel gives "screen", and the full module name for KDE. Programs of another desktop
// do not help: Cinnamon gets no page even with GNOME's and KDE's installed.
INSTANTIATE_TEST_SUITE_P(SecurityChecks, SettingsPageByDesktop, ::testing::Values(
    PageCase{"GnomeScreenLockPanel", Desktop::gnome, {"gnome-control-center", "gnome-screen-panel.desktop"},
             "screenlock", "gnome-control-center", {QStringLiteral("screen")}},
    PageCase{"GnomePrivacyPanelOfLaterReleases", Desktop::gnome, {"gnome-control-center", "gnome-privacy-panel.desktop"},
             "screenlock", "gnome-control-center", {QStringLiteral("privacy")}},
    PageCase{"GnomeWithoutTheControlCenter", Desktop::gnome, {"gnome-screen-panel.desktop"}, "screenlock", nullptr},
    PageCase{"GnomeWithoutTheLockPanel", Desktop::gnome, {"gnome-control-center", "gnome-power-panel.desktop"},
             "screenlock", nullptr},
    PageCase{"GnomeHasNoFirewallPage", Desktop::gnome, {"gnome-control-center", "gnome-screen-panel.desktop"},
             "firewall", nullptr},
    PageCase{"GnomeHasNoUpdatesPage", Desktop::gnome, {"gnome-control-center", "gnome-screen-panel.desktop"},
             "updates", nullptr},
    PageCase{"KdeScreenLocking", Desktop::kde, {"systemsettings", "kcm_screenlocker.desktop"}, "screenlock",
             "systemsettings", {QStringLiteral("kcm_screenlocker")}},
    PageCase{"KdeFirewall", Desktop::kde, {"systemsettings", "kcm_firewall.desktop"}, "firewall", "systemsettings",
             {QStringLiteral("kcm_firewall")}},
    PageCase{"KdeUpdatesThroughTheOlderName", Desktop::kde, {"systemsettings5", "kcm_updates.desktop"}, "updates",
             "systemsettings5", {QStringLiteral("kcm_updates")}},
    PageCase{"KdeModuleNotInstalled", Desktop::kde, {"systemsettings", "kcm_screenlocker.desktop"}, "firewall", nullptr},
    PageCase{"KdeHasNoEncryptionPage", Desktop::kde, {"systemsettings", "kcm_screenlocker.desktop"}, "filevault",
             nullptr},
    PageCase{"XfceScreensaverPreferences", Desktop::xfce, {"xfce4-screensaver-preferences"}, "screenlock",
             "xfce4-screensaver-preferences", {}},
    PageCase{"XfceWithoutTheScreensaver", Desktop::xfce, {"gnome-control-center", "gnome-screen-panel.desktop"},
             "screenlock", nullptr},
    PageCase{"CinnamonHasNone", Desktop::cinnamon,
             {"gnome-control-center", "gnome-screen-panel.desktop", "systemsettings", "kcm_screenlocker.desktop"},
             "screenlock", nullptr},
    PageCase{"UnknownDesktopHasNone", Desktop::unknown,
             {"gnome-control-center", "gnome-screen-panel.desktop", "xfce4-screensaver-preferences"}, "screenlock",
             nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// Follows a page from the list of desktops through a full collection into the check that carries
// it.
TEST_F(Collection, ChecksCarryTheCurrentDesktopsSettingsPage)
{
    // Answers by key: an idle delay of 300 seconds, and true for anything else. Both are needed,
    // as the screen lock check would be left out without a readable delay and would then carry no
    // page.
    tool("/usr/bin/gsettings", "[ \"$3\" = idle-delay ] && echo 'uint32 300' || echo true");
    tool("/usr/bin/gnome-control-center", "exit 0");
    // The entry that makes "screen" the panel to open. Without it the control center alone gives
    // no page.
    m_tools.writeText("usr/share/applications/gnome-screen-panel.desktop", "[Desktop Entry]\n");
    const ProtectionReport report = SecurityChecks::collect(sources({"ubuntu", "GNOME"}));
    for (const ProtectionCheck& c : report.checks) {
        if (c.id == QLatin1String("screenlock")) {
            ASSERT_TRUE(c.settingsPage.has_value());
            EXPECT_EQ(c.settingsPage->arguments, QStringList{QStringLiteral("screen")});
        } else {
            // GNOME offers a page for the screen lock only, so the other checks have to stay
            // without one, even those whose state is off or unknown.
            EXPECT_FALSE(c.settingsPage.has_value()) << c.id.toStdString();
        }
    }
    EXPECT_EQ(stateOf(report, "screenlock"), "on");
    // The tools and the panel entry are still installed, so only the change of desktop can take
    // the page away.
    for (const ProtectionCheck& c : SecurityChecks::collect(sources({"sway"})).checks)
        EXPECT_FALSE(c.settingsPage.has_value()) << c.id.toStdString();
}

} // namespace
} // namespace securitycheckstest
