#pragma once

#include "models/StartupItem.h"
#include "services/CommandRunner.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include <sys/types.h>

// Lists what starts with the session or the machine, in three scopes:
//   userAgent    the user's autostart entries (<config home>/autostart)
//   globalAgent  the system's autostart entries (/etc/xdg/autostart), less those the user's
//                folder shadows with an entry of the same id, as the autostart rules say
//   globalDaemon the enabled system services: the links "systemctl enable" leaves in
//                /etc/systemd/system/*.wants and *.requires, with the states systemctl reports
// Entries are only read: nothing in them is run.
namespace StartupItems {

struct Sources {
    std::filesystem::path userAutostart;
    std::filesystem::path systemAutostart = "/etc/xdg/autostart";
    std::filesystem::path systemRoot = "/";   // unit folders and /proc are read below it
    std::filesystem::path toolRoot = "/";     // systemctl runs from below it, never through PATH
    QStringList currentDesktops;              // $XDG_CURRENT_DESKTOP, split at ':'
    QString locale;                           // for names; empty: the program's current language
    uid_t user = 0;
    double toolTimeout = 5.0;

    // The folder the screen shows with a scope.
    std::filesystem::path directory(StartupItem::Scope scope) const;

    static Sources forThisMachine();
};

// Entry files at or above this size are never read.
constexpr qint64 kMaxEntryBytes = 1'000'000;

// ---- pure steps ----

// "systemctl list-unit-files --type=service --no-legend": unit name to state ("enabled", …).
QHash<QString, QString> parseUnitFileStates(const QString& output);

struct UnitFile {
    QString description;
    std::optional<QString> execStart;
};
// The Description of [Unit] and the first ExecStart of [Service] of a unit file, with its
// comments ("#", ";") and continued lines; the last Description wins as systemd reads it.
UnitFile parseUnitFile(std::string_view text);

// The program of a unit's ExecStart: the first word without the "-@:+!" prefixes.
std::optional<QString> programOfExecStart(const QString& execStart);

// The display name a program gives an item: the part of its path ending in ".app" without
// that, else its last part; the label with no program.
QString appName(const QString& label, const std::optional<QString>& program);
// The vendor read from an ".app" part of the program, else from the first part of the
// identifier (or the label) that is not a common top-level word ("com", "org", "io", …), its
// first letter upper-cased. A plain name without dots names no vendor.
std::optional<QString> vendorName(const QString& label, const std::optional<QString>& program,
                                  const QStringList& associatedIdentifiers = {});
// By display name, case-insensitively in the current language; equal names keep their order.
void sortByDisplayName(std::vector<StartupItem>& items);

// What the current user runs: the executable path, argv[0] and argv[1] of each of the user's
// processes, whole and as file names. Nothing when the process folder cannot be read.
std::optional<QSet<QString>> runningPrograms(const std::filesystem::path& procFolder, uid_t user);
// Whether a program runs, by file name; nothing without a program or a process list.
std::optional<bool> isProgramRunning(const std::optional<QString>& program, const std::optional<QSet<QString>>& running);

// ---- reading the folders ----

// One autostart entry. `file` is what is read (a link's target inside the folder), `recorded`
// the path the item keeps. Nothing for an entry that is not a readable application entry, that
// is too big, or that does not start in the current desktop (OnlyShowIn, NotShowIn).
std::optional<StartupItem> parseAutostartEntry(const std::filesystem::path& file, const std::filesystem::path& recorded,
                                               const QString& id, StartupItem::Scope scope, const Sources& sources,
                                               const std::optional<QSet<QString>>& running);
// The entries of one autostart folder, sorted; ids in `shadowed` are left out.
std::vector<StartupItem> scanAutostartFolder(const std::filesystem::path& folder, StartupItem::Scope scope,
                                             const QSet<QString>& shadowed, const Sources& sources,
                                             const std::optional<QSet<QString>>& running);
// The ids of every "*.desktop" name in a folder, readable or not: each hides the system's entry.
QSet<QString> autostartIds(const std::filesystem::path& folder);
// The enabled system services, sorted, with the states of `systemctlStates`.
std::vector<StartupItem> scanSystemServices(const Sources& sources, const QHash<QString, QString>& systemctlStates);

// All three scopes in order. Runs systemctl once (its output is used even after a time-out)
// and reads the folders; never fails.
std::vector<StartupItem> scan(const Sources& sources);

} // namespace StartupItems
