#pragma once

#include "models/ProtectionReport.h"
#include "platform/MountTable.h"
#include "services/CommandRunner.h"

#include <QStringList>

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// The seven security checks of the protection screen, read from a Linux desktop without root:
//   filevault  disk encryption: the root and home file systems on dm-crypt (mount table, /sys)
//   firewall   ufw's configuration, firewalld's state, the nftables ruleset (root only), or an
//              enabled nftables.service whose /etc/nftables.conf filters incoming traffic
//   gatekeeper mandatory access control: AppArmor enabled or SELinux enforcing (/sys)
//   sip        Secure Boot (the EFI variable)
//   updates    unattended upgrades (APT's periodic settings), the dnf-automatic timers, GNOME
//              Software's automatic downloads, or Discover's unattended offline updates
//   screenlock the lock and idle settings of the desktop $XDG_CURRENT_DESKTOP names (GNOME and
//              its derivatives, Cinnamon, MATE through gsettings; Xfce through xfconf-query, else
//              light-locker; KDE's screen-locker file); unknown on any other desktop
//   xprotect   the ClamAV signature database version, for information only
// Each parser below is a pure function of a tool's answer or a file's bytes.
namespace SecurityChecks {

using State = ProtectionCheck::State;
using ToolResult = std::optional<CommandRunner::Result>;

// Where the checks read. Tests point both roots at fixture trees and scripts.
struct Sources {
    std::filesystem::path systemRoot = "/";   // /proc, /sys, /etc and /var/lib are read below it
    std::filesystem::path toolRoot = "/";     // the tools run from below it, never through PATH
    std::filesystem::path home;               // whose file system the encryption check follows
    std::filesystem::path configHome;         // the desktop's own settings files
    QStringList currentDesktops;              // $XDG_CURRENT_DESKTOP, split at ':'
    double toolTimeout = 5.0;
    // Runs the tools; empty: CommandRunner::run, all of them at once.
    CommandRunner::Tool runTool;

    // The running machine and the current user.
    static Sources forThisMachine();
};

// ---- disk encryption ----
// Whether the block device MAJ:MIN (as in /sys/dev/block) sits on dm-crypt: a device-mapper
// node whose uuid begins with "CRYPT-", or one whose every underlying device does (LVM on LUKS).
// Nothing when the device is not in the tree.
std::optional<bool> blockDeviceEncrypted(const std::filesystem::path& systemRoot, unsigned major, unsigned minor);
// Whether the file system mounted there is encrypted: its device as above, or a device named by
// its source ("/dev/mapper/…") for file systems with anonymous devices (btrfs); an ecryptfs
// mount counts as encrypted. Nothing for what cannot be traced to a device (overlay, tmpfs, …).
std::optional<bool> mountEncrypted(const std::filesystem::path& systemRoot, const platform::MountEntry& mount);
// The mount holding `path`: the last of those with the longest mount point that holds it.
std::optional<platform::MountEntry> mountHolding(std::span<const platform::MountEntry> table,
                                                 const std::filesystem::path& path);
// on when both are encrypted, off when either is known not to be, else unknown.
State diskEncryptionState(std::optional<bool> rootEncrypted, std::optional<bool> homeEncrypted);

// ---- firewall ----
// /etc/ufw/ufw.conf: ENABLED=yes on, ENABLED=no off, else nothing.
std::optional<State> parseUfwConfig(std::string_view text);
// "firewall-cmd --state": "running" on, "not running" off.
std::optional<State> parseFirewalldState(const ToolResult& result);
// "nft list ruleset": a table on, an empty ruleset off; refused (no root) nothing.
std::optional<State> parseNftRuleset(const ToolResult& result);
// An nftables configuration (/etc/nftables.conf): whether one of its chains hooks incoming
// traffic ("hook input") with a policy other than accept. Comments are skipped.
bool nftablesConfigFiltersInput(std::string_view text);
// Whether nftables.service is enabled: a link to it in a *.wants folder of /etc/systemd/system.
bool nftablesServiceEnabled(const std::filesystem::path& systemRoot);
// on when any source is on, off when some source answered and none is on, else unknown.
// `nftablesConfig` is on when the service is enabled and its configuration filters input, and
// nothing otherwise: a configuration says what loads at start, never that nothing does.
State firewallState(std::optional<State> ufw, std::optional<State> firewalld, std::optional<State> nftables,
                    std::optional<State> nftablesConfig = std::nullopt);

// ---- mandatory access control ----
// /sys/module/apparmor/parameters/enabled: "Y" true, "N" false.
std::optional<bool> parseAppArmorEnabled(std::string_view text);
// /sys/fs/selinux/enforce: "1" true (enforcing), "0" false (permissive).
std::optional<bool> parseSelinuxEnforce(std::string_view text);
State accessControlState(std::optional<bool> appArmorEnabled, std::optional<bool> selinuxEnforcing);

// ---- Secure Boot ----
// The SecureBoot EFI variable: four attribute bytes, then 1 (on) or 0 (off).
State parseSecureBootVariable(std::string_view bytes);
// The variable from the tree; a machine started without EFI, or firmware without the variable,
// has no Secure Boot (off); nothing readable at all is unknown.
State secureBootState(const std::filesystem::path& systemRoot);

// ---- automatic updates ----
// "apt-config dump": the value of APT::Periodic::Unattended-Upgrade as an answer: a number
// gives whether it is not 0, "always" true, a text true when it is 1, true or yes (any case).
std::optional<bool> parseAptUnattendedUpgrade(const ToolResult& result);
// "systemctl is-enabled <timers>": true when any line reads "enabled".
bool parseTimersEnabled(const ToolResult& result);
// "gsettings list-recursively org.gnome.software": true when GNOME Software downloads updates
// by itself (download-updates) and manages them at all (allow-updates not false), false when it
// does not; nothing without the schema.
std::optional<bool> parseGnomeSoftwareUpdates(const ToolResult& result);
// Discover's PlasmaDiscoverUpdates file: UseUnattendedUpdates of [Global], the switch that has
// PackageKit's offline updates installed without asking.
std::optional<bool> parseDiscoverUpdates(std::string_view text);
// on when any source installs updates by itself (unattended upgrades, a dnf-automatic timer,
// GNOME Software, Discover), off when some source answered and none does, else unknown.
State updatesState(std::optional<bool> aptUnattended, bool automaticTimerEnabled,
                   std::optional<bool> gnomeSoftware = std::nullopt, std::optional<bool> discover = std::nullopt);

// ---- screen lock ----
// The desktop whose lock setting counts: the first name of $XDG_CURRENT_DESKTOP that is known.
// GNOME's derivatives (Unity, Budgie, GNOME Classic and Flashback) keep GNOME's setting.
enum class Desktop { unknown, gnome, cinnamon, mate, xfce, kde };
Desktop currentDesktop(const QStringList& currentDesktops);
// The lock counts as on only when the session both blanks the screen after a finite idle time
// and locks it when it does: a lock that is switched on but never set off by idleness leaves the
// machine open. Each desktop's settings:
//   GNOME     org.gnome.desktop.screensaver lock-enabled, org.gnome.desktop.session idle-delay
//             (seconds, 0 never)
//   Cinnamon  org.cinnamon.desktop.screensaver lock-enabled and idle-activation-enabled,
//             org.cinnamon.desktop.session idle-delay (seconds, 0 never)
//   MATE      org.mate.screensaver lock-enabled and idle-activation-enabled, org.mate.session
//             idle-delay (minutes, 0 never)
//   Xfce      xfce4-screensaver's channel where that locker is installed; else light-locker with
//             the power manager's blanking
//   KDE       kscreenlockerrc
// The settings schema holding a desktop's "lock-enabled" and "idle-activation-enabled"
// (GNOME, Cinnamon, MATE); empty for others.
QString lockSchema(Desktop desktop);
// The schema holding the desktop's "idle-delay", after which the session counts as idle and the
// screen saver starts (GNOME, Cinnamon, MATE); empty for others.
QString idleDelaySchema(Desktop desktop);
// "gsettings get <schema> <key>" of a boolean: true or false; anything else, a failed run or a
// time-out gives nothing.
std::optional<bool> parseGsettingsBoolean(const ToolResult& result);
// The same as a check's state: "true" on, "false" off.
std::optional<State> parseGsettingsLockEnabled(const ToolResult& result);
// "gsettings get <schema> <key>" of a number ("uint32 300", "5"); nothing otherwise.
std::optional<qint64> parseGsettingsNumber(const ToolResult& result);
// The lock from what a desktop says: whether the screen saver locks when it starts, and
// whether it starts after a finite idle time. on when both hold, off when either is known not
// to, else nothing (the check is left out).
std::optional<State> idleLockState(std::optional<bool> locksWhenBlanked, std::optional<bool> blanksWhenIdle);
// GNOME, Cinnamon and MATE: lock-enabled, idle-delay, and idle-activation-enabled (not asked on
// GNOME, whose shell does not read it: pass nothing). An idle-activation-enabled that cannot be
// read stops nothing; an idle delay of 0 means never.
std::optional<State> gsettingsLockState(const ToolResult& lockEnabled, const ToolResult& idleDelay,
                                        const ToolResult& idleActivation = std::nullopt);
// "xfconf-query -c <channel> -p <property>": the value printed; `fallback`, the program's own
// default, when the property was never set (the tool says it does not exist); nothing when the
// tool did not answer.
std::optional<QString> parseXfconfValue(const ToolResult& result, const QString& fallback);
// xfce4-screensaver's properties, each as parseXfconfValue gives it: /saver/enabled,
// /saver/idle-activation/enabled, /saver/idle-activation/delay (minutes), /lock/enabled,
// /lock/saver-activation/enabled.
struct XfceScreensaverSettings {
    std::optional<QString> saverEnabled;
    std::optional<QString> idleActivationEnabled;
    std::optional<QString> idleActivationDelay;
    std::optional<QString> lockEnabled;
    std::optional<QString> lockWithSaver;
};
std::optional<State> xfceScreensaverLockState(const XfceScreensaverSettings& settings);
// "gsettings get apps.light-locker lock-after-screensaver": a number of seconds means
// light-locker is set up, and it locks every time the screen saver starts (on); nothing without
// its schema.
std::optional<State> parseLightLocker(const ToolResult& result);
// light-locker locks when the screen blanks, which the power manager sets
// (/xfce4-power-manager/blank-on-ac of the xfce4-power-manager channel, in minutes, 0 never;
// as parseXfconfValue gives it).
std::optional<State> lightLockerLockState(const ToolResult& lightLocker, const std::optional<QString>& blankOnAc);
// KDE's kscreenlockerrc: [Daemon] Autolock (true when absent) with Timeout (minutes, 5 when
// absent, 0 never); locking on resume alone does not lock an idle machine. No file means the
// defaults (on); a file that is not a key file leaves the check out.
std::optional<State> parseKdeScreenLocker(const std::optional<std::string>& fileBytes);

// ---- settings pages ----
// The desktop's own page for a check, when the desktop has one and it is installed under
// `toolRoot` (its program in /usr/bin, the page's entry in /usr/share/applications):
//   GNOME and its derivatives  screenlock: gnome-control-center's screen-lock panel ("screen",
//                              or "privacy" where later releases moved it)
//   KDE                        screenlock, firewall, updates: systemsettings with the module
//                              (kcm_screenlocker, kcm_firewall, kcm_updates)
//   Xfce                       screenlock: xfce4-screensaver-preferences
// Nothing for any other check or desktop.
std::optional<SettingsPage> settingsPage(const QString& checkId, Desktop desktop,
                                         const std::filesystem::path& toolRoot);

// ---- malware signatures ----
// The header of a ClamAV database ("ClamAV-VDB:date:version:…"): the version.
std::optional<QString> parseClamDatabaseHeader(std::string_view header);
// The newest version among daily.cld and daily.cvd under <root>/var/lib/clamav.
std::optional<QString> clamDatabaseVersion(const std::filesystem::path& systemRoot);

// ---- the report ----
// localized(base + ".on" / ".off"), or the text of "protect.check.unknown".
QString detailText(const QString& baseKey, State state);
ProtectionCheck check(const QString& id, int weight, State state);
ProtectionCheck malwareSignatureCheck(const std::optional<QString>& version);

// Runs the tools at once (firewall-cmd, nft, apt-config, systemctl, gsettings for GNOME
// Software, and the current desktop's lock tools), each with the time-out of `sources`, reads
// the files, and builds the report. The screen-lock check is unknown on a desktop it does not
// know and left out when the desktop's setting cannot be read. Blocks its thread for at most the
// time-out plus three seconds; never fails.
ProtectionReport collect(const Sources& sources);

} // namespace SecurityChecks
