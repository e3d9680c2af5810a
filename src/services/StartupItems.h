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
//   userAgent    the user's own autostart entries (<config home>/autostart, less the files that
//                stand in for a system entry of the same name) and the user's systemd units:
//                enabled by links in <config home>/systemd/user, or known to "systemctl --user"
//   globalAgent  the system's autostart entries (/etc/xdg/autostart), each read as the desktop
//                reads it: through the user's file of the same name when there is one
//   globalDaemon the enabled system services: the links "systemctl enable" leaves in
//                /etc/systemd/system/*.wants and *.requires, with the states systemctl reports
// Template instances ("getty@tty1.service") count as units. Entries are only read: nothing in
// them is run.
namespace StartupItems {

struct Sources {
    std::filesystem::path userAutostart;
    std::filesystem::path systemAutostart = "/etc/xdg/autostart";
    // The system's configuration folders ($XDG_CONFIG_DIRS), most important first: KDE reads the
    // file of a start condition through them, the user's own file over theirs.
    std::vector<std::filesystem::path> systemConfigFolders{"/etc/xdg"};
    // The user's unit folders: <config home>/systemd/user (links and the user's own units) and
    // <data home>/systemd/user. Without the first, no user unit is listed and no
    // "systemctl --user" runs.
    std::filesystem::path userUnits;
    std::filesystem::path userDataUnits;
    std::filesystem::path systemRoot = "/";   // unit folders and /proc are read below it
    std::filesystem::path toolRoot = "/";     // systemctl runs from below it, never through PATH
    QStringList currentDesktops;              // $XDG_CURRENT_DESKTOP, split at ':'
    QString locale;                           // for names; empty: the program's current language
    // Where a program named without a folder (Exec=tray, TryExec=tray) is looked for: fixed
    // folders, never the user's PATH. Empty: such a name is never marked missing.
    std::vector<std::filesystem::path> programFolders;
    // The folder the session starts its entries in, the home folder: a script a shell runs by a
    // relative name ("sh start.sh") is looked up from there. Empty: such a script is never
    // marked missing.
    std::filesystem::path workingFolder;
    uid_t user = 0;
    double toolTimeout = 5.0;
    // Runs systemctl; empty: CommandRunner::run, both lists at once.
    CommandRunner::Tool runTool;
    // Off for a reader that only counts: sorting by name takes the language's collation rules,
    // a megabyte and more of memory for the rest of the run.
    bool sortedByName = true;

    // The folder the screen shows with a scope.
    std::filesystem::path directory(StartupItem::Scope scope) const;

    static Sources forThisMachine();
    // The system's program folders, and the user's own ~/.local/bin and ~/bin that the session
    // adds.
    static std::vector<std::filesystem::path> standardProgramFolders(const std::filesystem::path& home);
};

// Entry files at or above this size are never read.
constexpr qint64 kMaxEntryBytes = 1'000'000;

// ---- pure steps ----

// "systemctl [--user] list-unit-files --type=service --no-legend": unit name to state
// ("enabled", …).
QHash<QString, QString> parseUnitFileStates(const QString& output);

struct UnitFile {
    QString description;
    std::optional<QString> execStart;
};
// The Description of [Unit] and the first ExecStart of [Service] of a unit file, with its
// comments ("#", ";") and continued lines; the last Description wins as systemd reads it.
UnitFile parseUnitFile(std::string_view text);

// The program of a unit's ExecStart: the first word without the "-@:+!" prefixes. What a line
// starts, seen through wrappers and shells, is ProgramLine's to read.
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
// Whether any of an item's programs (ProgramLine::programs) runs; nothing without a program or a
// process list. A shell running something else does not count, and neither do helpers
// (ProgramLine::isHelper): another program of the session runs those all the time.
std::optional<bool> isAnyProgramRunning(const QStringList& programs, const std::optional<QSet<QString>>& running);
// Whether `program` is not there: an absolute path that does not exist (a link to nothing
// counts as not there), or a plain name that none of `programFolders` holds. A relative path,
// and anything a folder that cannot be read leaves open, counts as there. `mustBeExecutable`
// (a TryExec program): a file that is there but that the user may not execute counts as not
// there too.
bool isProgramAbsent(const QString& program, const std::vector<std::filesystem::path>& programFolders,
                     bool mustBeExecutable = false);
// Whether a script a shell runs is not there: an absolute path that does not exist, or a
// relative one that exists neither below `workingFolder` nor, for a plain name, in any of
// `programFolders` (where a shell also looks). Never for an empty `workingFolder`.
bool isScriptAbsent(const QString& script, const std::filesystem::path& workingFolder,
                    const std::vector<std::filesystem::path>& programFolders);
// Whether the first of `programs` that is not a helper is absent (isProgramAbsent).
bool isProgramMissing(const QStringList& programs, const std::vector<std::filesystem::path>& programFolders);

// GNOME's start condition of an autostart entry (AutostartCondition), as its session (and
// Cinnamon's) reads it:
//   if-exists <file>, unless-exists <file>   a file below the config home, whatever its form
//   GSettings <schema> <key>                  a boolean setting
//   GNOME3 if-session <name>, unless-session  the session's name
// MATE's session reads kinds of its own: "MATE <schema> <key>" is a boolean setting as GSettings
// is, and GNOME3 is a kind it does not know. The words of the kinds are compared without regard
// to case; anything else is unknown.
struct AutostartCondition {
    enum class Kind { ifExists, unlessExists, setting, ifSession, unlessSession, unknown };
    // Whose session reads the condition.
    enum class Reader { gnome, mate };
    Kind kind = Kind::unknown;
    QString subject;   // the file, the schema or the session's name
    QString key;       // the setting's key
};
AutostartCondition parseAutostartCondition(const QString& text,
                                           AutostartCondition::Reader reader = AutostartCondition::Reader::gnome);
// Whether a condition holds on GNOME: the existence of `configHome` joined with the file (an
// absolute path too, as the session joins it); a setting through
// "gsettings get" (the settings reader of the security checks) run by `tool` from below
// `toolRoot`, where a schema or key that is not there, or that is no boolean, counts as false.
// Nothing when it cannot be told: the setting not read, the session's name (which only the
// session knows). An unknown condition is false: the session never starts such an entry.
std::optional<bool> autostartConditionHolds(const AutostartCondition& condition, const std::filesystem::path& configHome,
                                            const CommandRunner::Tool& tool, const std::filesystem::path& toolRoot,
                                            double timeout);

// Whether KDE's start condition of an autostart entry (X-KDE-autostart-condition) holds:
// "file:group:key:default" starts the entry only when that key of that group of the
// configuration file is true (any value but false, no, off and 0), else, when no file has the
// key, when `default` is "true"; an empty group is the keys above the first group. A relative
// file is read as KDE reads it: below `configHome`, over the same file in each of
// `systemConfigFolders` in turn; an absolute one alone. A condition of another form puts none.
// Nothing when a relative file cannot be placed (no `configHome`).
std::optional<bool> kdeAutostartConditionHolds(const QString& condition, const std::filesystem::path& configHome,
                                               const std::vector<std::filesystem::path>& systemConfigFolders);

// ---- reading the folders ----

// An autostart entry's bytes read as the desktop reads them when it decides what to start.
struct AutostartEntry {
    bool isApplication = false;    // Type=Application; an entry without Type starts nothing
    bool hasType = false;
    bool forThisDesktop = true;    // OnlyShowIn and NotShowIn allow the current desktop
    bool isSwitchedOff = false;    // Hidden=true, or X-GNOME-Autostart-enabled=false
    // Exec runs something: a program, or a shell given only its own built-ins (no program).
    bool hasCommand = false;
    QStringList programs;          // ProgramLine::programs of Exec; empty without a program
    std::optional<QString> script;    // the script a shell of Exec runs (ProgramLine::script)
    std::optional<QString> tryExec;   // the program that must be installed for the entry to start
    // Whether the desktop's own start condition holds (AutostartCondition on GNOME, Cinnamon and
    // MATE, X-KDE-autostart-condition on KDE); nothing without one, elsewhere, or when it cannot
    // be told.
    std::optional<bool> conditionHolds;
    std::optional<QString> name;   // Name in the wanted language, when not blank

    // An application with a command to run: it starts when switched on.
    bool canStart() const { return isApplication && hasCommand; }
    // What the desktop does with it: start it here, now.
    bool startsHere() const { return canStart() && forThisDesktop && !isSwitchedOff; }
};
// Nothing for bytes that are not a key file with a "Desktop Entry" group.
std::optional<AutostartEntry> readAutostartEntry(const QByteArray& bytes, const Sources& sources);

// One of the user's own autostart entries. `file` is what is read (a link's target inside the
// folder), `recorded` the path the item keeps. Nothing for an entry that is unreadable, too big,
// not a key file, of another Type than Application, or that does not start in the current desktop
// (OnlyShowIn, NotShowIn). An entry without Type or without a program is listed broken and off.
std::optional<StartupItem> parseAutostartEntry(const std::filesystem::path& file, const std::filesystem::path& recorded,
                                               const QString& id, StartupItem::Scope scope, const Sources& sources,
                                               const std::optional<QSet<QString>>& running);
// The entries of one autostart folder, sorted; file names in `shadowed` are left out.
std::vector<StartupItem> scanAutostartFolder(const std::filesystem::path& folder, StartupItem::Scope scope,
                                             const QSet<QString>& shadowed, const Sources& sources,
                                             const std::optional<QSet<QString>>& running);
// The system's autostart entries, sorted, each read through the user's file of the same name
// when there is one; `claimed` receives the file names of the system entries that are
// application entries, which the user's files of those names stand in for.
std::vector<StartupItem> scanSystemAutostart(const Sources& sources, const std::optional<QSet<QString>>& running,
                                             QSet<QString>& claimed);
// The ids of every "*.desktop" name in a folder, readable or not: each hides the system's entry.
QSet<QString> autostartIds(const std::filesystem::path& folder);
// The enabled system services, sorted, with the states of `systemctlStates`.
std::vector<StartupItem> scanSystemServices(const Sources& sources, const QHash<QString, QString>& systemctlStates);
// The user's service units, in the userAgent scope: those enabled by links in the user's folder,
// and those "systemctl --user" reports enabled or disabled (templates left out). One reported
// enabled without a link of the user's is enabled for every user.
std::vector<StartupItem> scanUserUnits(const Sources& sources, const QHash<QString, QString>& systemctlStates,
                                       const std::optional<QSet<QString>>& running);

// All three scopes in order, the user's entries and units sorted together. Runs systemctl for
// the system and for the user at once (their output is used even after a time-out) and reads
// the folders; never fails.
std::vector<StartupItem> scan(const Sources& sources);

} // namespace StartupItems
