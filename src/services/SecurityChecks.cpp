/*
 * Works out how well a Linux machine is protected and builds the report of checks, from disk
 * encryption and the firewall to the screen lock and malware signatures. collect() drives it all:
 * it starts the command-line tools as futures, reads configuration and kernel files under the
 * roots given in Sources, then hands the raw answers to the parse functions. Small state functions
 * merge those partial answers into on, off or unknown. Between them an empty optional means that a
 * source said nothing, which must stay distinct from false or off. The functions share no mutable
 * state.
 */
#include "services/SecurityChecks.h"

#include "common/Localized.h"
#include "platform/DesktopLocations.h"
#include "platform/FileSystemPaths.h"
#include "platform/HomeFolder.h"
#include "platform/KeyFile.h"
#include "platform/SmallFile.h"
#include "platform/TextScan.h"

#include <QFuture>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using platform::text::trimmed;

namespace SecurityChecks {

namespace {

// Settings files and kernel attributes are a few bytes; anything near this is not one of them.
constexpr std::size_t kMaxSettingsBytes = 256 * 1024;
// Device-mapper stacks are a few levels deep; a loop in a damaged tree must not recurse forever.
constexpr int kMaxDeviceDepth = 16;

// Joins an absolute path below a root. The leading slashes have to go first, because the path
// operator / drops its left side when the right side is absolute: "/tmp/root" /
// "/etc/ufw/ufw.conf" would give "/etc/ufw/ufw.conf" and escape the root.
fs::path under(const fs::path& root, std::string_view absolute)
{
    while (!absolute.empty() && absolute.front() == '/')
        absolute.remove_prefix(1);
    return root / fs::path(std::string(absolute));
}

// Drops the reason for a failed read and gives no value. Code that must tell a missing file from
// an unreadable one, as secureBootState does, calls readSmallFile directly.
std::optional<std::string> readUnder(const fs::path& root, std::string_view absolute)
{
    platform::SmallFileRead read = platform::readSmallFile(under(root, absolute), kMaxSettingsBytes);
    if (!read)
        return std::nullopt;
    return std::move(read.bytes);
}

// True when the tool ran and finished in time. The exit status is left out on purpose of scope:
// parsers that depend on it test it themselves, and it may only be read after this returns true.
bool answered(const ToolResult& result) { return result && !result->timedOut; }

// Dereferences the result unchecked, so call it only after answered().
QString lowerOutput(const ToolResult& result) { return result->output.toLower(); }

// Walks down a stack of block devices through sysfs. A device is encrypted when it is a crypt
// mapping itself, or when every device below it is. Example: a logical volume whose single slave
// is a crypt mapping gives true; an array over one crypt mapping and one plain disk gives false
// or, if a member can't be examined, possibly no answer, depending on which is met first.
std::optional<bool> encryptedAt(const fs::path& device, int depth)
{
    std::error_code error;
    // Levels 0 to 16 are examined; level 17 gives no answer rather than false, so a stack that is
    // too deep is not reported as unencrypted.
    if (depth > kMaxDeviceDepth || !fs::is_directory(device, error))
        return std::nullopt;
    // Device-mapper devices carry a uuid whose prefix names the subsystem that made them, and
    // cryptsetup uses "CRYPT-". Other mappings, and disks without a dm folder, go on to their
    // slaves.
    if (platform::SmallFileRead uuid = platform::readSmallFile(device / "dm" / "uuid", 4096)) {
        if (trimmed(*uuid).starts_with("CRYPT-"))
            return true;
    }
    bool anySlave = false;
    // With the error_code overload a folder that can't be opened gives the end iterator instead of
    // throwing. A partition has no slaves folder, so the loop is skipped and the device counts as
    // plain.
    for (const auto& slave : fs::directory_iterator(device / "slaves", error)) {
        anySlave = true;
        const std::optional<bool> below = encryptedAt(slave.path(), depth + 1);
        if (below != true)
            return below;   // one plain (or unreadable) device under it is enough
    }
    // Reached only if no slave ended the loop, so true means that each one was encrypted and false
    // that there was none.
    return anySlave;
}

// Reads at most the first `bytes` bytes of a regular file, for files whose header is all that
// matters. A shorter file gives what it has. The descriptor is closed on every path after a
// successful open.
std::optional<std::string> readHead(const fs::path& file, std::size_t bytes)
{
    // O_NONBLOCK keeps the open from hanging if the path is a FIFO without a writer, and O_NOCTTY
    // keeps a terminal from becoming the controlling one. Neither changes how a regular file is
    // read.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return std::nullopt;
    struct stat info {};
    std::optional<std::string> head;
    // The type is asked of the open descriptor, not of the path, so the answer holds for the very
    // file that is read.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        std::string buffer(bytes, '\0');
        std::size_t filled = 0;
        for (;;) {
            // read() may return less than asked, so the loop goes on until the buffer is full or
            // the file ends. An interrupted call is repeated; another error ends the loop and
            // keeps the bytes read so far.
            const ssize_t n = ::read(fd, buffer.data() + filled, bytes - filled);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            filled += std::size_t(n);
            if (filled == bytes)
                break;
        }
        buffer.resize(filled);
        head = std::move(buffer);
    }
    ::close(fd);
    return head;
}

// ASCII digits only: the empty string, a sign or a space makes it false, so "-1" is not decimal.
// It sets no limit on length; a caller that converts the text must think of overflow itself.
bool isDecimal(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

// Fills in only what depends on the user's session; the other members keep the defaults of
// Sources.
Sources Sources::forThisMachine()
{
    Sources sources;
    const platform::DesktopLocations locations = platform::DesktopLocations::current();
    sources.home = locations.home();
    sources.configHome = locations.configHome();
    // The variable is a colon-separated list: "ubuntu:GNOME" becomes "ubuntu" and "GNOME". When it
    // is unset the list stays empty, and currentDesktop() then answers unknown.
    if (const char* desktops = std::getenv("XDG_CURRENT_DESKTOP"))
        sources.currentDesktops = QString::fromUtf8(desktops).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    return sources;
}

// ---- disk encryption ----

std::optional<bool> blockDeviceEncrypted(const fs::path& systemRoot, unsigned major, unsigned minor)
{
    // sysfs names block devices by number here: major 253 and minor 0 give sys/dev/block/253:0. A
    // number with no such folder gives no answer.
    return encryptedAt(under(systemRoot, "sys/dev/block") / (std::to_string(major) + ":" + std::to_string(minor)), 0);
}

// Finds the block device behind a mount, by number where there is one and otherwise by name, and
// lets encryptedAt() judge it.
std::optional<bool> mountEncrypted(const fs::path& systemRoot, const platform::MountEntry& mount)
{
    // eCryptfs encrypts in the file system layer, so no crypt mapping would show up in the device
    // stack below it.
    if (mount.fileSystemType == "ecryptfs")
        return true;
    const auto device = static_cast<dev_t>(mount.device);
    if (major(device) != 0)
        return blockDeviceEncrypted(systemRoot, major(device), minor(device));
    // btrfs and friends report an anonymous device: follow the source's name instead.
    if (!mount.source.starts_with("/dev/"))
        return std::nullopt;
    std::error_code error;
    // Names under /dev are often links: /dev/mapper/root usually points to ../dm-0, and
    // sys/class/block knows the device as dm-0. Resolving the link first gives the name that sysfs
    // uses.
    const fs::path resolved = fs::weakly_canonical(under(systemRoot, mount.source), error);
    if (error || resolved.filename().empty())
        return std::nullopt;
    return encryptedAt(under(systemRoot, "sys/class/block") / resolved.filename(), 0);
}

// Picks the mount with the deepest mount point that contains the path. For /home/user with mounts
// at / and /home, both contain it and /home wins. An empty table, or one where nothing contains
// the path, gives no value.
std::optional<platform::MountEntry> mountHolding(std::span<const platform::MountEntry> table, const fs::path& path)
{
    const fs::path wanted = platform::standardized(path);
    std::optional<platform::MountEntry> best;
    std::size_t bestDepth = 0;
    for (const platform::MountEntry& entry : table) {
        const fs::path point = platform::standardized(entry.mountPoint);
        if (!platform::isSameOrInside(wanted, point))
            continue;
        const std::size_t depth = platform::componentCount(point);
        // The equal case matters: of two mounts on the same point the later entry covers the
        // earlier one, so it must replace it.
        if (!best || depth >= bestDepth) {
            best = entry;
            bestDepth = depth;
        }
    }
    return best;
}

// One place known to be unencrypted is enough for off, even if the other is unknown; on needs
// both. An empty optional equals neither true nor false, so root true with home unknown falls
// through to unknown.
State diskEncryptionState(std::optional<bool> rootEncrypted, std::optional<bool> homeEncrypted)
{
    if (rootEncrypted == false || homeEncrypted == false)
        return State::off;
    if (rootEncrypted == true && homeEncrypted == true)
        return State::on;
    return State::unknown;
}

// ---- firewall ----

std::optional<State> parseUfwConfig(std::string_view text)
{
    // Later lines overwrite earlier ones, as in a shell file with repeated assignments. A value
    // other than yes or no leaves the previous answer alone, and with no usable line the result
    // stays empty.
    std::optional<State> state;
    while (!text.empty()) {
        std::string_view line = trimmed(platform::text::nextLine(text));
        if (!line.starts_with("ENABLED="))
            continue;
        line.remove_prefix(8);
        // Strips one pair of matching quotes, so ENABLED="yes" reads as yes. The length test keeps
        // a lone quote, which is both first and last character, from being taken as a pair.
        if (line.size() >= 2 && (line.front() == '"' || line.front() == '\'') && line.back() == line.front())
            line = line.substr(1, line.size() - 2);
        const QString value = QString::fromUtf8(line.data(), qsizetype(line.size())).toLower();
        if (value == QLatin1String("yes"))
            state = State::on;
        else if (value == QLatin1String("no"))
            state = State::off;
    }
    return state;
}

// Goes by the printed words and ignores the exit status.
std::optional<State> parseFirewalldState(const ToolResult& result)
{
    if (!answered(result))
        return std::nullopt;
    const QString output = lowerOutput(result);
    // Must be tested before the next one, because "not running" contains "running" too.
    if (output.contains(QLatin1String("not running")))
        return State::off;
    if (output.contains(QLatin1String("running")))
        return State::on;
    return std::nullopt;
}

// An empty ruleset that was read successfully is a real answer, off. Output with text but without
// a line starting with "table " is not understood and says nothing.
std::optional<State> parseNftRuleset(const ToolResult& result)
{
    if (!answered(result) || result->status != 0)
        return std::nullopt;   // without the right to read the rules the tool refuses
    const QString output = result->output.trimmed();
    if (output.isEmpty())
        return State::off;
    for (const QString& line : output.split(QLatin1Char('\n'))) {
        if (line.trimmed().startsWith(QLatin1String("table ")))
            return State::on;
    }
    return std::nullopt;
}

// Looks in an nftables configuration for a chain that hooks input and has a policy other than
// accept. It splits the text into tokens and then scans each chain block; included files are not
// followed.
bool nftablesConfigFiltersInput(std::string_view text)
{
    // Words and the punctuation that structures them, comments left out.
    std::vector<std::string> tokens;
    // Braces, semicolons and line ends become tokens of their own even without spaces around them,
    // so "policy drop;" gives "policy", "drop" and ";" and the value compares cleanly.
    std::string word;
    const auto endWord = [&] {
        if (!word.empty())
            tokens.push_back(std::move(word));
        // A moved-from string has an unspecified value, so it is cleared before the next word is
        // collected.
        word.clear();
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '#') {
            endWord();
            while (i < text.size() && text[i] != '\n')
                ++i;
        } else if (c == '{' || c == '}' || c == ';' || c == '\n') {
            endWord();
            tokens.emplace_back(1, c);
        } else if (c == ' ' || c == '\t' || c == '\r') {
            endWord();
        } else {
            word += c;
        }
    }
    endWord();

    // A chain definition is the three tokens "chain", a name and "{". A jump or another mention of
    // the word lacks the brace and is passed over. The bound i + 2 keeps the lookahead inside the
    // vector.
    for (std::size_t i = 0; i + 2 < tokens.size(); ++i) {
        if (tokens[i] != "chain" || tokens[i + 2] != "{")
            continue;
        bool hooksInput = false;
        std::optional<std::string> policy;
        int depth = 0;
        // Starts at the opening brace itself, which raises the depth to 1. Only words at depth 1
        // belong to the chain; those in nested braces, such as a set of ports, are ignored. For
        // "chain input { type filter hook input priority 0; policy drop; }" it finds the hook
        // input and the policy drop, and the function returns true.
        for (std::size_t j = i + 2; j < tokens.size(); ++j) {
            if (tokens[j] == "{")
                ++depth;
            else if (tokens[j] == "}" && --depth == 0)
                break;
            else if (depth == 1 && tokens[j] == "hook" && j + 1 < tokens.size())
                hooksInput = hooksInput || tokens[j + 1] == "input";
            else if (depth == 1 && tokens[j] == "policy" && j + 1 < tokens.size())
                policy = tokens[j + 1];
        }
        // A chain without a policy accepts what no rule drops.
        if (hooksInput && policy && *policy != "accept")
            return true;
    }
    return false;
}

// systemd enables a unit by linking it into a folder such as multi-user.target.wants, so such a
// link is the evidence looked for. A missing folder means not enabled.
bool nftablesServiceEnabled(const fs::path& systemRoot)
{
    std::error_code error;
    for (const auto& folder : fs::directory_iterator(under(systemRoot, "etc/systemd/system"), error)) {
        if (!folder.path().filename().string().ends_with(".wants"))
            continue;
        std::error_code linkError;
        // symlink_status looks at the link and not at its target. The target is usually an
        // absolute path, which under another system root would lead outside it.
        if (fs::is_symlink(fs::symlink_status(folder.path() / "nftables.service", linkError)))
            return true;
    }
    return false;
}

// One active firewall is enough for on, whatever the others say. The stored nftables configuration
// can only speak for on, since lacking a filter there does not show that another firewall is off.
State firewallState(std::optional<State> ufw, std::optional<State> firewalld, std::optional<State> nftables,
                    std::optional<State> nftablesConfig)
{
    if (ufw == State::on || firewalld == State::on || nftables == State::on || nftablesConfig == State::on)
        return State::on;
    if (ufw == State::off || firewalld == State::off || nftables == State::off)
        return State::off;
    return State::unknown;
}

// ---- mandatory access control ----

std::optional<bool> parseAppArmorEnabled(std::string_view text)
{
    const std::string_view value = trimmed(text);
    if (value == "Y")
        return true;
    if (value == "N")
        return false;
    return std::nullopt;
}

// 1 means enforcing and 0 permissive. Permissive only logs violations, so it counts as false here.
std::optional<bool> parseSelinuxEnforce(std::string_view text)
{
    const std::string_view value = trimmed(text);
    if (value == "1")
        return true;
    if (value == "0")
        return false;
    return std::nullopt;
}

// Either system is enough. With AppArmor on and SELinux permissive the result is on; with only a
// negative answer it is off; with neither present it stays unknown.
State accessControlState(std::optional<bool> appArmorEnabled, std::optional<bool> selinuxEnforcing)
{
    if (appArmorEnabled == true || selinuxEnforcing == true)
        return State::on;
    if (appArmorEnabled || selinuxEnforcing)
        return State::off;
    return State::unknown;
}

// ---- Secure Boot ----

State parseSecureBootVariable(std::string_view bytes)
{
    if (bytes.size() != 5)
        return State::unknown;
    switch (bytes[4]) {
    case 0:
        return State::off;
    case 1:
        return State::on;
    default:
        return State::unknown;
    }
}

// Reads the firmware variable and, only when it doesn't exist, reasons from what else the firmware
// folders show.
State secureBootState(const fs::path& systemRoot)
{
    const fs::path efivars = under(systemRoot, "sys/firmware/efi/efivars");
    const platform::SmallFileRead variable =
        platform::readSmallFile(efivars / "SecureBoot-8be4df61-93ca-11d0-9aec-00a0c90f608c", 64);
    if (variable)
        return parseSecureBootVariable(*variable);
    // Only a file that is truly absent allows the conclusions below. A refused or failed read says
    // nothing about the firmware and must not end as off.
    if (variable.failure.reason != platform::SmallFileError::CannotOpen || variable.failure.errorNumber != ENOENT)
        return State::unknown;
    // An empty efivars folder, as when efivarfs is not mounted, proves nothing: the first test
    // fails for lack of entries, the second because the efi folder exists, and the result is
    // unknown.
    std::error_code error;
    // Variables are listed but this one is not: the firmware has no Secure Boot.
    if (fs::is_directory(efivars, error) && fs::directory_iterator(efivars, error) != fs::directory_iterator())
        return State::off;
    // Firmware information without EFI: the machine started the old way, with nothing checked.
    if (fs::is_directory(under(systemRoot, "sys/firmware"), error) && !fs::exists(under(systemRoot, "sys/firmware/efi"), error))
        return State::off;
    return State::unknown;
}

// ---- automatic updates ----

std::optional<bool> parseAptUnattendedUpgrade(const ToolResult& result)
{
    if (!answered(result) || result->status != 0)
        return std::nullopt;
    std::optional<bool> answer;
    for (const QString& line : result->output.split(QLatin1Char('\n'))) {
        const QString entry = line.trimmed();
        if (!entry.startsWith(QLatin1String("APT::Periodic::Unattended-Upgrade ")))
            continue;
        const qsizetype open = entry.indexOf(QLatin1Char('"'));
        const qsizetype close = entry.lastIndexOf(QLatin1Char('"'));
        if (open < 0 || close <= open)
            continue;
        const QString value = entry.mid(open + 1, close - open - 1).trimmed().toLower();
        const std::string digits = value.toStdString();
        if (isDecimal(digits))
            answer = value.toLongLong() != 0;   // an interval in days; 0 switches it off
        else
            answer = value == QLatin1String("always") || value == QLatin1String("true") || value == QLatin1String("yes");
    }
    return answer;
}

// The exit status is not consulted, because one call asks about two timers and prints a line for
// each. The line must be exactly "enabled", which keeps "disabled" and "enabled-runtime" from
// matching.
bool parseTimersEnabled(const ToolResult& result)
{
    if (!answered(result))
        return false;
    for (const QString& line : result->output.split(QLatin1Char('\n'))) {
        if (line.trimmed() == QLatin1String("enabled"))
            return true;
    }
    return false;
}

// Each line is schema, key and value, for example "org.gnome.software download-updates true".
// simplified() collapses runs of spaces so that the split gives exactly three fields; keys whose
// values contain spaces fall out here.
std::optional<bool> parseGnomeSoftwareUpdates(const ToolResult& result)
{
    if (!answered(result) || result->status != 0)
        return std::nullopt;
    // -1 unknown, 0 false, 1 true.
    int download = -1;
    int allow = -1;
    for (const QString& line : result->output.split(QLatin1Char('\n'))) {
        const QStringList fields = line.simplified().split(QLatin1Char(' '));
        if (fields.size() != 3 || fields[0] != QLatin1String("org.gnome.software"))
            continue;
        const int value = fields[2] == QLatin1String("true") ? 1 : fields[2] == QLatin1String("false") ? 0 : -1;
        if (fields[1] == QLatin1String("download-updates"))
            download = value;
        else if (fields[1] == QLatin1String("allow-updates"))
            allow = value;
    }
    // download-updates decides and must be known. allow-updates only vetoes: download 1 with allow
    // unknown gives true, download 1 with allow 0 gives false.
    if (download < 0)
        return std::nullopt;
    return download == 1 && allow != 0;
}

std::optional<bool> parseDiscoverUpdates(std::string_view text)
{
    const auto file = platform::KeyFile::parse(QByteArray(text.data(), qsizetype(text.size())));
    if (!file)
        return std::nullopt;
    return file->boolean(QStringLiteral("Global"), QStringLiteral("UseUnattendedUpdates"));
}

// One active mechanism is enough for on. A timer that is not enabled is no evidence for off, since
// the machine may not have it at all, so only the three optionals can lead there.
State updatesState(std::optional<bool> aptUnattended, bool automaticTimerEnabled, std::optional<bool> gnomeSoftware,
                   std::optional<bool> discover)
{
    if (aptUnattended == true || automaticTimerEnabled || gnomeSoftware == true || discover == true)
        return State::on;
    if (aptUnattended || gnomeSoftware || discover)
        return State::off;
    return State::unknown;
}

// ---- screen lock ----

Desktop currentDesktop(const QStringList& currentDesktops)
{
    for (const QString& name : currentDesktops) {
        const QString desktop = name.trimmed().toLower();
        if (desktop == QLatin1String("gnome") || desktop == QLatin1String("gnome-classic")
            || desktop == QLatin1String("gnome-flashback") || desktop == QLatin1String("unity")
            || desktop == QLatin1String("budgie"))
            return Desktop::gnome;
        if (desktop == QLatin1String("x-cinnamon") || desktop == QLatin1String("cinnamon"))
            return Desktop::cinnamon;
        if (desktop == QLatin1String("mate"))
            return Desktop::mate;
        if (desktop == QLatin1String("xfce"))
            return Desktop::xfce;
        if (desktop == QLatin1String("kde"))
            return Desktop::kde;
    }
    return Desktop::unknown;
}

// An empty string means that the desktop's lock is not read through gsettings. collect() tests for
// that to choose its branch.
QString lockSchema(Desktop desktop)
{
    switch (desktop) {
    case Desktop::gnome:
        return QStringLiteral("org.gnome.desktop.screensaver");
    case Desktop::cinnamon:
        return QStringLiteral("org.cinnamon.desktop.screensaver");
    case Desktop::mate:
        return QStringLiteral("org.mate.screensaver");
    case Desktop::xfce:
    case Desktop::kde:
    case Desktop::unknown:
        return {};
    }
    return {};
}

// Has to name a schema for the same desktops as lockSchema(), because collect() asks for both once
// the lock schema is not empty.
QString idleDelaySchema(Desktop desktop)
{
    switch (desktop) {
    case Desktop::gnome:
        return QStringLiteral("org.gnome.desktop.session");
    case Desktop::cinnamon:
        return QStringLiteral("org.cinnamon.desktop.session");
    case Desktop::mate:
        return QStringLiteral("org.mate.session");
    case Desktop::xfce:
    case Desktop::kde:
    case Desktop::unknown:
        return {};
    }
    return {};
}

namespace {

// "true" or "false" as the settings tools print them; anything else says nothing.
std::optional<bool> booleanText(const QString& text)
{
    const QString value = text.trimmed().toLower();
    if (value == QLatin1String("true"))
        return true;
    if (value == QLatin1String("false"))
        return false;
    return std::nullopt;
}

// Keeps a missing setting apart from false: no value in, no value out.
std::optional<bool> xfconfBool(const std::optional<QString>& value)
{
    return value ? booleanText(*value) : std::nullopt;
}

// A delay in minutes or seconds: whether it ends at all (more than 0).
std::optional<bool> finiteDelay(const std::optional<QString>& value)
{
    if (!value)
        return std::nullopt;
    bool ok = false;
    // "5" gives true, "0" gives false because the delay then never ends, and text that is not a
    // number gives no answer.
    const qint64 number = value->toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return number > 0;
}

// Known to hold when both are, known not to when either is not; else unknown.
std::optional<bool> both(std::optional<bool> a, std::optional<bool> b)
{
    if (a == false || b == false)
        return false;
    if (a && b)
        return true;
    return std::nullopt;
}

// Leaves an empty optional empty rather than turning it into State::unknown. collect() omits the
// screen lock row for an empty result but shows one for unknown.
std::optional<State> stateOf(std::optional<bool> on)
{
    if (!on)
        return std::nullopt;
    return *on ? State::on : State::off;
}

} // namespace

std::optional<bool> parseGsettingsBoolean(const ToolResult& result)
{
    if (!answered(result) || result->status != 0)
        return std::nullopt;
    return booleanText(result->output);
}

std::optional<State> parseGsettingsLockEnabled(const ToolResult& result)
{
    return stateOf(parseGsettingsBoolean(result));
}

// Takes gsettings output such as "uint32 300" and returns 300. A value beyond the range of qint64
// fails to convert and gives no answer.
std::optional<qint64> parseGsettingsNumber(const ToolResult& result)
{
    if (!answered(result) || result->status != 0)
        return std::nullopt;
    QString value = result->output.trimmed();
    // GVariant text of the unsigned types carries its type ahead of the value.
    for (const char* type : {"uint32 ", "uint64 ", "int64 ", "uint16 ", "int16 ", "byte "})
        if (value.startsWith(QLatin1String(type)))
            value.remove(0, static_cast<qsizetype>(std::strlen(type)));
    bool ok = false;
    const qint64 number = value.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return number;
}

// An idle session ends up locked only if the screen blanks by itself and blanking locks it. One
// false gives off; one unknown without a false gives no answer.
std::optional<State> idleLockState(std::optional<bool> locksWhenBlanked, std::optional<bool> blanksWhenIdle)
{
    return stateOf(both(locksWhenBlanked, blanksWhenIdle));
}

// Combines up to three gsettings answers. Example: lock-enabled true with idle-delay "uint32 300"
// gives on; "uint32 0" means that the screen never blanks and gives off.
std::optional<State> gsettingsLockState(const ToolResult& lockEnabled, const ToolResult& idleDelay,
                                        const ToolResult& idleActivation)
{
    std::optional<bool> blanks;
    if (const std::optional<qint64> delay = parseGsettingsNumber(idleDelay))
        blanks = *delay > 0;
    // Switched off, the screen saver never starts by itself, whatever the delay says.
    if (parseGsettingsBoolean(idleActivation) == false)
        blanks = false;
    return idleLockState(parseGsettingsBoolean(lockEnabled), blanks);
}

// xfconf-query fails for a property that was never written, and the program then uses its built-in
// default, passed here as `fallback`. Other failures must not be taken for the default, so they
// give no answer.
std::optional<QString> parseXfconfValue(const ToolResult& result, const QString& fallback)
{
    if (!answered(result))
        return std::nullopt;
    if (result->status == 0)
        return result->output.trimmed();
    if (result->output.contains(QLatin1String("does not exist")))
        return fallback;
    return std::nullopt;
}

// The saver must be enabled, start when idle and have a delay above 0; locking must be enabled and
// tied to the saver. One known false among the five gives off even if others are unknown.
std::optional<State> xfceScreensaverLockState(const XfceScreensaverSettings& settings)
{
    const std::optional<bool> blanks =
        both(both(xfconfBool(settings.saverEnabled), xfconfBool(settings.idleActivationEnabled)),
             finiteDelay(settings.idleActivationDelay));
    const std::optional<bool> locks = both(xfconfBool(settings.lockEnabled), xfconfBool(settings.lockWithSaver));
    return idleLockState(locks, blanks);
}

// Tells whether light-locker answers with a number at all, which shows that its settings are
// installed. The number itself is not judged: 0 gives on as well.
std::optional<State> parseLightLocker(const ToolResult& result)
{
    if (!answered(result) || result->status != 0)
        return std::nullopt;
    QString value = result->output.trimmed();
    if (value.startsWith(QLatin1String("uint32 ")))
        value.remove(0, 7);
    if (!isDecimal(value.toStdString()))
        return std::nullopt;
    return State::on;
}

// Without light-locker there is no answer. With it, blanking is taken to lock the screen, so only
// the blank delay is left to decide: "10" gives on, "0" gives off.
std::optional<State> lightLockerLockState(const ToolResult& lightLocker, const std::optional<QString>& blankOnAc)
{
    if (!parseLightLocker(lightLocker))
        return std::nullopt;
    return idleLockState(true, finiteDelay(blankOnAc));
}

// No bytes means that the user has no such file, so KDE's defaults apply and the screen locks.
// Bytes that can't be parsed give no answer instead.
std::optional<State> parseKdeScreenLocker(const std::optional<std::string>& fileBytes)
{
    if (!fileBytes)
        return State::on;
    const auto file = platform::KeyFile::parse(QByteArray(fileBytes->data(), qsizetype(fileBytes->size())));
    if (!file)
        return std::nullopt;
    const QString daemon = QStringLiteral("Daemon");
    // An unset Autolock counts as true. With Timeout=0 the delay never ends and the result is off,
    // even though Autolock is on.
    const bool afterIdle = file->boolean(daemon, QStringLiteral("Autolock")).value_or(true);
    std::optional<bool> finite = true;   // five minutes when unset
    if (const std::optional<QString> timeout = file->string(daemon, QStringLiteral("Timeout")))
        finite = finiteDelay(timeout->trimmed());
    return idleLockState(afterIdle, finite);
}

// ---- malware signatures ----

std::optional<QString> parseClamDatabaseHeader(std::string_view header)
{
    if (!header.starts_with("ClamAV-VDB:"))
        return std::nullopt;
    header.remove_prefix(11);
    const std::size_t dateEnd = header.find(':');
    if (dateEnd == std::string_view::npos)
        return std::nullopt;
    header.remove_prefix(dateEnd + 1);
    const std::string_view version = header.substr(0, header.find(':'));
    if (!isDecimal(version) || version.size() > 12)
        return std::nullopt;
    return QString::fromLatin1(version.data(), qsizetype(version.size()));
}

// Looks at both forms in which the daily database may be stored and returns the higher version.
// They are compared as numbers, since as text "9999" would sort after "10000". Without a readable
// header there is no version.
std::optional<QString> clamDatabaseVersion(const fs::path& systemRoot)
{
    std::optional<QString> newest;
    for (const char* name : {"daily.cld", "daily.cvd"}) {
        // The database can be far larger than the settings limit, so only its first 512 bytes are
        // read instead of going through readSmallFile.
        const std::optional<std::string> head = readHead(under(systemRoot, "var/lib/clamav") / name, 512);
        if (!head)
            continue;
        const std::optional<QString> version = parseClamDatabaseHeader(*head);
        if (version && (!newest || version->toLongLong() > newest->toLongLong()))
            newest = version;
    }
    return newest;
}

// ---- settings pages ----

std::optional<SettingsPage> settingsPage(const QString& checkId, Desktop desktop, const fs::path& toolRoot)
{
    const auto executable = [&](std::string_view absolute) -> std::optional<QString> {
        const fs::path program = under(toolRoot, absolute);
        std::error_code error;
        // access() also succeeds with X_OK on a folder that may be entered, so folders are ruled
        // out separately.
        if (::access(program.c_str(), X_OK) != 0 || fs::is_directory(program, error))
            return std::nullopt;
        return QString::fromStdString(program.string());
    };
    // A page is there when its launcher entry is: each panel and module installs one.
    const auto pageInstalled = [&](const std::string& entry) {
        std::error_code error;
        return fs::is_regular_file(under(toolRoot, "/usr/share/applications") / entry, error);
    };

    switch (desktop) {
    case Desktop::gnome: {
        if (checkId != QLatin1String("screenlock"))
            return std::nullopt;
        const std::optional<QString> program = executable("/usr/bin/gnome-control-center");
        if (!program)
            return std::nullopt;
        for (const char* panel : {"screen", "privacy"})
            if (pageInstalled("gnome-" + std::string(panel) + "-panel.desktop"))
                return SettingsPage{*program, {QString::fromLatin1(panel)}};
        return std::nullopt;
    }
    case Desktop::kde: {
        const char* module = checkId == QLatin1String("screenlock") ? "kcm_screenlocker"
                             : checkId == QLatin1String("firewall") ? "kcm_firewall"
                             : checkId == QLatin1String("updates")  ? "kcm_updates"
                                                                    : nullptr;
        // The null test must come first: building a std::string from a null pointer is undefined.
        if (!module || !pageInstalled(std::string(module) + ".desktop"))
            return std::nullopt;
        // The plain program name is preferred, and the one with the 5 is tried only when that is
        // absent.
        std::optional<QString> program = executable("/usr/bin/systemsettings");
        if (!program)
            program = executable("/usr/bin/systemsettings5");
        if (!program)
            return std::nullopt;
        return SettingsPage{*program, {QString::fromLatin1(module)}};
    }
    case Desktop::xfce: {
        if (checkId != QLatin1String("screenlock"))
            return std::nullopt;
        const std::optional<QString> program = executable("/usr/bin/xfce4-screensaver-preferences");
        if (!program)
            return std::nullopt;
        return SettingsPage{*program, {}};
    }
    case Desktop::cinnamon:
    case Desktop::mate:
    case Desktop::unknown:
        return std::nullopt;
    }
    return std::nullopt;
}

// ---- the report ----

QString detailText(const QString& baseKey, State state)
{
    switch (state) {
    case State::on:
        return localized(baseKey + QStringLiteral(".on"));
    case State::off:
        return localized(baseKey + QStringLiteral(".off"));
    case State::unknown:
        return localized(QStringLiteral("protect.check.unknown"));
    }
    return {};
}

// Derives both texts from the id, so a new id needs the matching ".title", ".on" and ".off"
// entries. The title is stored as a key, while the detail is already localized.
ProtectionCheck check(const QString& id, int weight, State state)
{
    const QString base = QStringLiteral("protect.check.") + id;
    // The settings page depends on the desktop; collect() adds it.
    return ProtectionCheck{id, base + QStringLiteral(".title"), detailText(base, state), state, weight, std::nullopt};
}

// Built apart from check() because its detail carries the version. A missing database gives
// unknown and never off, and the weight is 0.
ProtectionCheck malwareSignatureCheck(const std::optional<QString>& version)
{
    ProtectionCheck result;
    result.id = QStringLiteral("xprotect");
    result.titleKey = QStringLiteral("protect.check.xprotect.title");
    result.state = version ? State::on : State::unknown;
    result.detail = version ? localizedFormat(QStringLiteral("protect.check.xprotect.version"), {*version})
                            : localized(QStringLiteral("protect.check.unknown"));
    result.weight = 0;
    return result;
}

// Runs in three steps: start the tools, read the files, then wait for each tool as its check is
// built. It blocks on the futures, so it belongs on a thread that may wait. The checks are
// appended in a fixed order, with the screen lock row left out when nothing is known about it.
ProtectionReport collect(const Sources& sources)
{
    // Tools are named by absolute path under toolRoot, so PATH plays no part. A runner set in
    // Sources takes the place of CommandRunner.
    const auto tool = [&](std::string_view path, const QStringList& arguments) {
        const QString program = QString::fromStdString(under(sources.toolRoot, path).string());
        return sources.runTool ? sources.runTool(program, arguments, sources.toolTimeout)
                               : CommandRunner::run(program, arguments, sources.toolTimeout);
    };
    // All tools are started before the first result() call. Waiting for each in turn would add up
    // their running times.
    QFuture<ToolResult> firewalld = tool("/usr/bin/firewall-cmd", {QStringLiteral("--state")});
    QFuture<ToolResult> nftables = tool("/usr/sbin/nft", {QStringLiteral("list"), QStringLiteral("ruleset")});
    QFuture<ToolResult> apt = tool("/usr/bin/apt-config", {QStringLiteral("dump")});
    QFuture<ToolResult> timers = tool("/usr/bin/systemctl", {QStringLiteral("is-enabled"),
                                                             QStringLiteral("dnf-automatic.timer"),
                                                             QStringLiteral("dnf-automatic-install.timer")});
    QFuture<ToolResult> gnomeSoftware = tool("/usr/bin/gsettings", {QStringLiteral("list-recursively"),
                                                                    QStringLiteral("org.gnome.software")});
    // Only the current desktop's own lock tools run.
    const Desktop desktop = currentDesktop(sources.currentDesktops);
    const auto gsettingsGet = [&](const QString& schema, const char* key) {
        return tool("/usr/bin/gsettings", {QStringLiteral("get"), schema, QString::fromLatin1(key)});
    };
    const auto xfconfGet = [&](const char* channel, const char* property) {
        return tool("/usr/bin/xfconf-query", {QStringLiteral("-c"), QString::fromLatin1(channel), QStringLiteral("-p"),
                                              QString::fromLatin1(property)});
    };
    // The Xfce session locks through xfce4-screensaver where it is installed, which writes none
    // of its settings until they are changed, so an untouched one is known by its program.
    const bool xfceScreensaver =
        desktop == Desktop::xfce && ::access(under(sources.toolRoot, "/usr/bin/xfce4-screensaver").c_str(), X_OK) == 0;
    // The order of the entries is a contract with the switch further down, which picks the answers
    // by index. Adding or moving a query here means changing the indexes there.
    std::vector<QFuture<ToolResult>> lockTools;
    if (!lockSchema(desktop).isEmpty()) {
        lockTools.push_back(gsettingsGet(lockSchema(desktop), "lock-enabled"));
        lockTools.push_back(gsettingsGet(idleDelaySchema(desktop), "idle-delay"));
        // GNOME therefore has two answers and Cinnamon and MATE three, and the switch reads index
        // 2 only for the latter.
        if (desktop != Desktop::gnome)
            lockTools.push_back(gsettingsGet(lockSchema(desktop), "idle-activation-enabled"));
    } else if (xfceScreensaver) {
        for (const char* property : {"/saver/enabled", "/saver/idle-activation/enabled", "/saver/idle-activation/delay",
                                     "/lock/enabled", "/lock/saver-activation/enabled"})
            lockTools.push_back(xfconfGet("xfce4-screensaver", property));
    } else if (desktop == Desktop::xfce) {
        lockTools.push_back(gsettingsGet(QStringLiteral("apps.light-locker"), "lock-after-screensaver"));
        lockTools.push_back(xfconfGet("xfce4-power-manager", "/xfce4-power-manager/blank-on-ac"));
    }

    ProtectionReport report;

    // Read once and used for both / and the home folder, so both are judged by the same table.
    const std::vector<platform::MountEntry> mounts = platform::readMountTable(sources.systemRoot);
    const auto encrypted = [&](const fs::path& path) -> std::optional<bool> {
        const std::optional<platform::MountEntry> mount = mountHolding(mounts, path);
        return mount ? mountEncrypted(sources.systemRoot, *mount) : std::nullopt;
    };
    report.checks.push_back(check(QStringLiteral("filevault"), 25,
                                  diskEncryptionState(encrypted("/"), encrypted(sources.home))));

    const std::optional<std::string> ufwConfig = readUnder(sources.systemRoot, "/etc/ufw/ufw.conf");
    // Stays empty unless the service is enabled and its file filters input. A configuration that
    // is not loaded at startup protects nothing and is not even read.
    std::optional<State> nftablesConfig;
    if (nftablesServiceEnabled(sources.systemRoot)) {
        const std::optional<std::string> config = readUnder(sources.systemRoot, "/etc/nftables.conf");
        if (config && nftablesConfigFiltersInput(*config))
            nftablesConfig = State::on;
    }
    report.checks.push_back(check(QStringLiteral("firewall"), 20,
                                  firewallState(ufwConfig ? parseUfwConfig(*ufwConfig) : std::nullopt,
                                                parseFirewalldState(firewalld.result()),
                                                parseNftRuleset(nftables.result()), nftablesConfig)));

    const auto appArmor = readUnder(sources.systemRoot, "/sys/module/apparmor/parameters/enabled");
    const auto selinux = readUnder(sources.systemRoot, "/sys/fs/selinux/enforce");
    report.checks.push_back(check(QStringLiteral("gatekeeper"), 20,
                                  accessControlState(appArmor ? parseAppArmorEnabled(*appArmor) : std::nullopt,
                                                     selinux ? parseSelinuxEnforce(*selinux) : std::nullopt)));

    report.checks.push_back(check(QStringLiteral("sip"), 20, secureBootState(sources.systemRoot)));

    // Discover's own file, else the system's default for it.
    std::optional<std::string> discoverConfig =
        sources.configHome.empty() ? std::nullopt : readUnder(sources.configHome, "PlasmaDiscoverUpdates");
    // The system file is also consulted when the user's own file exists but gives no answer, not
    // only when it is missing.
    std::optional<bool> discover = discoverConfig ? parseDiscoverUpdates(*discoverConfig) : std::nullopt;
    if (!discover) {
        discoverConfig = readUnder(sources.systemRoot, "/etc/xdg/PlasmaDiscoverUpdates");
        discover = discoverConfig ? parseDiscoverUpdates(*discoverConfig) : std::nullopt;
    }
    report.checks.push_back(check(QStringLiteral("updates"), 15,
                                  updatesState(parseAptUnattendedUpgrade(apt.result()), parseTimersEnabled(timers.result()),
                                               parseGnomeSoftwareUpdates(gnomeSoftware.result()), discover)));

    // Every tool has been waited for before the report is returned, whichever answer is used.
    std::vector<ToolResult> lockAnswers;
    // result() blocks until that tool is done. The answers keep the order in which the queries
    // were started.
    for (QFuture<ToolResult>& run : lockTools)
        lockAnswers.push_back(run.result());
    std::optional<State> screenLock;
    switch (desktop) {
    case Desktop::gnome:
        screenLock = gsettingsLockState(lockAnswers[0], lockAnswers[1]);
        break;
    case Desktop::cinnamon:
    case Desktop::mate:
        screenLock = gsettingsLockState(lockAnswers[0], lockAnswers[1], lockAnswers[2]);
        break;
    case Desktop::xfce:
        if (xfceScreensaver) {
            // Defaults of xfce4-screensaver for what was never set.
            screenLock = xfceScreensaverLockState({parseXfconfValue(lockAnswers[0], QStringLiteral("true")),
                                                   parseXfconfValue(lockAnswers[1], QStringLiteral("true")),
                                                   parseXfconfValue(lockAnswers[2], QStringLiteral("5")),
                                                   parseXfconfValue(lockAnswers[3], QStringLiteral("true")),
                                                   parseXfconfValue(lockAnswers[4], QStringLiteral("true"))});
        } else {
            // The power manager blanks after ten minutes unless told otherwise.
            screenLock = lightLockerLockState(lockAnswers[0], parseXfconfValue(lockAnswers[1], QStringLiteral("10")));
        }
        break;
    case Desktop::kde: {
        // Only a missing file stands for KDE's defaults. Any other failure leaves screenLock
        // empty, and the row is left out rather than guessed.
        platform::SmallFileRead file = platform::readSmallFile(sources.configHome / "kscreenlockerrc", kMaxSettingsBytes);
        if (file)
            screenLock = parseKdeScreenLocker(std::move(file.bytes));
        else if (file.failure.reason == platform::SmallFileError::CannotOpen && file.failure.errorNumber == ENOENT)
            screenLock = parseKdeScreenLocker(std::nullopt);
        break;
    }
    case Desktop::unknown:
        // No desktop that Fernsby knows the lock of: nothing says the screen locks.
        screenLock = State::unknown;
        break;
    }
    // An unknown desktop still gets a row, because its case sets State::unknown; an empty value
    // means that the tools or files gave no usable answer.
    if (screenLock)
        report.checks.push_back(check(QStringLiteral("screenlock"), 10, *screenLock));

    report.checks.push_back(malwareSignatureCheck(clamDatabaseVersion(sources.systemRoot)));

    // Done once all rows exist, so that each gets its page in one place. Ids that settingsPage()
    // doesn't know for this desktop get none.
    for (ProtectionCheck& entry : report.checks)
        entry.settingsPage = settingsPage(entry.id, desktop, sources.toolRoot);

    // Must follow the last push_back, since the score is worked out from the list as it stands.
    report.score = protectionScore(report.checks);
    report.checkedAt = QDateTime::currentDateTime();
    return report;
}

} // namespace SecurityChecks
