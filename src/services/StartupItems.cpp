/*
 * Lists what starts with the session or the machine: autostart entries of the user and the system,
 * and systemd service units of both. `scan` starts the systemctl queries, collects the names of
 * running programs, reads the folders, and joins the unit files with the states systemctl
 * reported. Below it lie small steps that take their folders, tool and desktop from `Sources`, so
 * they work under any root. The system's autostart folder is read before the user's, because it
 * claims the file names whose user copies must not be listed twice. Questions that may have no
 * answer return an empty optional, which callers keep apart from a plain no.
 */
#include "services/StartupItems.h"

#include "common/LanguageState.h"
#include "common/Localized.h"
#include "platform/DesktopEntry.h"
#include "platform/DesktopLocations.h"
#include "platform/FileSystemPaths.h"
#include "platform/HomeFolder.h"
#include "platform/KeyFile.h"
#include "platform/ProgramLine.h"
#include "platform/SmallFile.h"
#include "platform/TextScan.h"
#include "platform/UserProcessWalk.h"
#include "services/SecurityChecks.h"

#include <QCollator>
#include <QFuture>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace StartupItems {

namespace {

const QString kEntryGroup = QStringLiteral("Desktop Entry");

// Where systemd looks for unit files, most important first.
constexpr const char* kUnitFolders[] = {"etc/systemd/system", "run/systemd/system", "usr/local/lib/systemd/system",
                                        "usr/lib/systemd/system", "lib/systemd/system"};
// The system's folders of user units, most important first; the user's own come before them.
constexpr const char* kSystemUserUnitFolders[] = {"etc/systemd/user", "usr/local/lib/systemd/user",
                                                  "usr/lib/systemd/user", "lib/systemd/user"};

// A path without a slash is returned whole; one that ends in a slash gives an empty name.
QString fileName(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? path : path.mid(slash + 1);
}

// Built once: words that name a kind of domain rather than a company.
const QSet<QString>& vendorTLDs()
{
    static const QSet<QString> words{
        QStringLiteral("com"), QStringLiteral("org"), QStringLiteral("net"), QStringLiteral("io"),
        QStringLiteral("dev"), QStringLiteral("sh"), QStringLiteral("co"), QStringLiteral("app"),
        QStringLiteral("me"), QStringLiteral("de"), QStringLiteral("kr"), QStringLiteral("jp"),
        QStringLiteral("uk"), QStringLiteral("fr"), QStringLiteral("us"), QStringLiteral("info"),
        QStringLiteral("biz"), QStringLiteral("application")};
    return words;
}

// The first path part ending in ".app", without that ending: "/opt/Foo.app/bin/foo" gives "Foo".
std::optional<QString> appPart(const std::optional<QString>& program)
{
    if (!program)
        return std::nullopt;
    for (const QString& part : program->split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part.endsWith(QLatin1String(".app")))
            return part.left(part.size() - 4);
    }
    return std::nullopt;
}

bool hasDesktopExtension(const fs::path& name)
{
    // The case of the extension does not matter. A file named just ".desktop" has no extension by
    // the rules of std::filesystem, and so does not pass.
    return QString::fromStdString(name.extension().string()).toLower() == QLatin1String(".desktop");
}

QString idOf(const fs::path& name) { return QString::fromStdString(name.stem().string()); }

// With no current desktop known, an entry with OnlyShowIn never matches and NotShowIn rules
// nothing out. Names are compared exactly, and one common name is enough: for "ubuntu" and
// "GNOME", OnlyShowIn=GNOME matches.
bool startsInDesktop(const platform::KeyFile& entry, const QStringList& currentDesktops)
{
    const auto intersects = [&](const QStringList& listed) {
        return std::any_of(currentDesktops.begin(), currentDesktops.end(),
                           [&](const QString& desktop) { return listed.contains(desktop); });
    };
    if (const auto only = entry.stringList(kEntryGroup, QStringLiteral("OnlyShowIn")); only && !intersects(*only))
        return false;
    if (const auto not_ = entry.stringList(kEntryGroup, QStringLiteral("NotShowIn")); not_ && intersects(*not_))
        return false;
    return true;
}

QString currentLocale(const Sources& sources)
{
    return sources.locale.isEmpty() ? platform::desktopLocaleFor(rawValue(LanguageState::shared().value()))
                                    : sources.locale;
}

// Keeps the whole value and its last part. The lookups in isProgramRunning and isAnyProgramRunning
// go by the last part, so "/usr/bin/foo" in an entry matches a process started as plain "foo".
void addName(QSet<QString>& names, const QString& value)
{
    if (value.isEmpty())
        return;
    names.insert(value);
    names.insert(fileName(value));
}

// %i and %I of a template's text, for one instance; %% is a plain "%".
QString withInstance(const QString& text, const QString& instance)
{
    QString unescaped = instance;
    // Dashes are turned into slashes before the escapes are decoded; the other way round, a dash
    // written as \x2d would become a slash as well. "dev-disk\x2dby" first becomes
    // "dev/disk\x2dby" and then "dev/disk-by".
    unescaped.replace(QLatin1Char('-'), QLatin1Char('/'));
    // The bound makes sure two digits follow "\x". The search goes on one place further each time,
    // so a backslash that was itself decoded does not begin another escape, and an invalid escape
    // is left standing without looping.
    for (qsizetype at = unescaped.indexOf(QLatin1String("\\x")); at >= 0 && at + 3 < unescaped.size();
         at = unescaped.indexOf(QLatin1String("\\x"), at + 1)) {
        bool ok = false;
        const int code = unescaped.mid(at + 2, 2).toInt(&ok, 16);
        if (ok && code > 0)
            unescaped.replace(at, 4, QChar(code));
    }
    QString result;
    // A specifier other than the three handled here stays as written, "%h" as "%h", and a lone "%"
    // at the end is copied.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('%') && i + 1 < text.size()) {
            const QChar code = text[++i];
            if (code == QLatin1Char('i'))
                result += instance;
            else if (code == QLatin1Char('I'))
                result += unescaped;
            else if (code == QLatin1Char('%'))
                result += code;
            else
                result += QLatin1Char('%') + code;
            continue;
        }
        result += text[i];
    }
    return result;
}

// A service unit found in the unit folders: the instance's own file, else its template's.
struct UnitLocation {
    fs::path recorded;   // unique per unit: an instance without its own file is named in its template's folder
    fs::path file;       // what is read
    bool found = false;
};

UnitLocation locateUnit(const QString& unit, const std::vector<fs::path>& folders)
{
    const fs::path unitName = unit.toStdString();
    const qsizetype at = unit.indexOf(QLatin1Char('@'));
    const std::optional<fs::path> templateName =
        at > 0 ? std::optional<fs::path>((unit.left(at + 1) + QStringLiteral(".service")).toStdString()) : std::nullopt;
    for (const std::optional<fs::path>& name : {std::optional<fs::path>(unitName), templateName}) {
        if (!name)
            continue;
        for (const fs::path& folder : folders) {
            // The link itself is examined, not its target, so a dangling link ends the search too
            // and hides files of the same name in the folders after it.
            std::error_code statError;
            if (folder.empty() || !fs::exists(fs::symlink_status(folder / *name, statError)))
                continue;
            return UnitLocation{folder / unitName, folder / *name, true};
        }
    }
    return UnitLocation{folders.empty() ? unitName : folders.front() / unitName, {}, false};
}

// A unit's item without its states: name, program and vendor from its file.
StartupItem unitItem(const QString& unit, StartupItem::Scope scope, const std::vector<fs::path>& folders)
{
    StartupItem item;
    item.label = unit;
    item.scope = scope;
    item.kind = StartupItem::Kind::systemdUnit;
    const UnitLocation location = locateUnit(unit, folders);
    item.plistURL = location.recorded;
    UnitFile contents;
    // A file that is absent or cannot be read leaves `contents` empty. The item is still listed,
    // under the unit's own name.
    if (location.found) {
        if (const platform::SmallFileRead read = platform::readSmallFile(location.file, std::size_t(kMaxEntryBytes - 1)))
            contents = parseUnitFile(*read);
    }
    QStringList programs;
    if (contents.execStart) {
        if (const std::optional<platform::ProgramLine> line = platform::ProgramLine::fromExecStart(*contents.execStart))
            programs = line->programs().value_or(QStringList());
    }
    // The first program of the ExecStart line stands for the whole unit, in its name, its vendor
    // and the running check.
    if (!programs.isEmpty())
        item.programPath = programs.front();
    // The 8 characters are there to cut: linkedUnits and parseUnitFileStates keep only names that
    // end in ".service".
    const QString stem = unit.chopped(8);   // without ".service"
    const qsizetype at = stem.indexOf(QLatin1Char('@'));
    const QString description = at > 0 ? withInstance(contents.description, stem.mid(at + 1)) : contents.description;
    item.displayName = description.isEmpty() ? appName(unit, item.programPath) : description;
    item.vendor = vendorName(stem, item.programPath);
    return item;
}

// The service units linked into the *.wants and *.requires folders of a unit folder.
QStringList linkedUnits(const fs::path& folder)
{
    QStringList units;
    std::error_code error;
    for (const auto& wants : fs::directory_iterator(folder, error)) {
        const std::string folderName = wants.path().filename().string();
        if (!folderName.ends_with(".wants") && !folderName.ends_with(".requires"))
            continue;
        std::error_code listError;
        for (const auto& link : fs::directory_iterator(wants.path(), listError)) {
            const QString unit = QString::fromStdString(link.path().filename().string());
            if (unit.endsWith(QLatin1String(".service")) && !units.contains(unit))
                units.append(unit);
        }
    }
    return units;
}

} // namespace

fs::path Sources::directory(StartupItem::Scope scope) const
{
    switch (scope) {
    case StartupItem::Scope::userAgent:
        return userAutostart;
    case StartupItem::Scope::globalAgent:
        return systemAutostart;
    case StartupItem::Scope::globalDaemon:
        return systemRoot / kUnitFolders[0];
    }
    return {};
}

// Fields not set here, among them the tool runner and the root folders, keep their defaults.
// Without XDG_CURRENT_DESKTOP the desktop list stays empty; "ubuntu:GNOME" gives two names.
Sources Sources::forThisMachine()
{
    Sources sources;
    const platform::DesktopLocations locations = platform::DesktopLocations::current();
    sources.userAutostart = locations.userAutostart();
    sources.systemAutostart = platform::DesktopLocations::systemAutostart();
    sources.systemConfigFolders = locations.systemConfigFolders();
    sources.userUnits = locations.userUnits();
    sources.userDataUnits = locations.userDataUnits();
    if (const char* desktops = std::getenv("XDG_CURRENT_DESKTOP"))
        sources.currentDesktops = QString::fromUtf8(desktops).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    sources.user = ::getuid();
    sources.programFolders = standardProgramFolders(platform::homeDirectory());
    sources.workingFolder = platform::homeDirectory();
    return sources;
}

// An empty or relative home adds no folders of its own. isProgramAbsent calls a plain name absent
// only if every folder here lacks it, so leaving out a folder in use would report installed
// programs as missing.
std::vector<fs::path> Sources::standardProgramFolders(const fs::path& home)
{
    std::vector<fs::path> folders{"/usr/local/sbin", "/usr/local/bin", "/usr/sbin", "/usr/bin", "/sbin", "/bin",
                                  "/usr/local/games", "/usr/games", "/snap/bin", "/var/lib/flatpak/exports/bin"};
    // Debian's profile puts both on the session's path when they exist.
    if (home.is_absolute()) {
        folders.push_back(platform::standardized(home / ".local/bin"));
        folders.push_back(platform::standardized(home / "bin"));
    }
    return folders;
}

// ---- pure steps ----

QHash<QString, QString> parseUnitFileStates(const QString& output)
{
    QHash<QString, QString> states;
    for (const QString& line : output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // Columns are padded with spaces, which simplified() folds into one. "ssh.service enabled
        // enabled" stores "enabled" under "ssh.service"; columns after the second are ignored, as
        // are lines about anything but services.
        const QStringList fields = line.simplified().split(QLatin1Char(' '));
        if (fields.size() < 2 || !fields[0].endsWith(QLatin1String(".service")))
            continue;
        states.insert(fields[0], fields[1].toLower());
    }
    return states;
}

UnitFile parseUnitFile(std::string_view text)
{
    UnitFile unit;
    std::string section;
    std::string pending;   // a line continued with a trailing backslash
    // Handles one logical line, with its continuations already joined. The section it last saw
    // stays in force for the keys that follow, so a Description outside [Unit] is not taken.
    const auto take = [&](std::string line) {
        const auto first = line.find_first_not_of(" \t");
        if (first == std::string::npos)
            return;
        line.erase(0, first);
        if (line.front() == '#' || line.front() == ';')
            return;
        if (line.front() == '[') {
            // For "[Unit]" the bracket is found at 5, so 4 characters from position 1 are kept.
            // Without a closing bracket the rest of the line is the name.
            section = line.substr(1, line.find(']') == std::string::npos ? std::string::npos : line.find(']') - 1);
            return;
        }
        const auto equals = line.find('=');
        if (equals == std::string::npos)
            return;
        std::string key = line.substr(0, equals);
        while (!key.empty() && (key.back() == ' ' || key.back() == '\t'))
            key.pop_back();
        const QString value = QString::fromUtf8(line.data() + equals + 1, qsizetype(line.size() - equals - 1)).trimmed();
        // The last Description wins, even an empty one, while the first ExecStart with a value
        // wins: a service may name several commands, and an empty "ExecStart=" neither sets nor
        // clears anything here.
        if (section == "Unit" && key == "Description")
            unit.description = value;
        else if (section == "Service" && key == "ExecStart" && !unit.execStart && !value.isEmpty())
            unit.execStart = value;
    };
    while (!text.empty()) {
        std::string line(platform::text::nextLine(text));
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // A comment that ends in a backslash must not swallow the next line, so it is kept out of
        // the joining. This is asked only at the start of a logical line, when nothing is pending.
        const bool comment = pending.empty() && line.find_first_not_of(" \t") != std::string::npos
            && (line[line.find_first_not_of(" \t")] == '#' || line[line.find_first_not_of(" \t")] == ';');
        if (!comment && !line.empty() && line.back() == '\\') {
            // The backslash becomes a space, so the words on both sides stay apart:
            // "ExecStart=/bin/a \" followed by "--b" is read as one command with one argument.
            line.back() = ' ';
            pending += line;
            continue;
        }
        take(pending + line);
        pending.clear();
    }
    // Text that ends in the middle of a continued line still has its last key read.
    if (!pending.empty())
        take(pending);
    return unit;
}

std::optional<QString> programOfExecStart(const QString& execStart)
{
    QString command = execStart.trimmed();
    // These characters are systemd's prefixes to a command and no part of its path. "-/usr/bin/foo
    // --bar" gives "/usr/bin/foo"; a line of prefixes alone gives nothing.
    while (!command.isEmpty() && QStringLiteral("-@:+!").contains(command.front()))
        command.remove(0, 1);
    const QString program = command.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
    if (program.isEmpty())
        return std::nullopt;
    return program;
}

// Tries the ".app" part of the path, then the program's file name, then the label:
// "/usr/bin/nm-applet" gives "nm-applet" whatever the label is.
QString appName(const QString& label, const std::optional<QString>& program)
{
    if (const auto app = appPart(program))
        return *app;
    if (program) {
        const QStringList parts = program->split(QLatin1Char('/'), Qt::SkipEmptyParts);
        if (!parts.isEmpty())
            return parts.last();
    }
    return label;
}

std::optional<QString> vendorName(const QString& label, const std::optional<QString>& program,
                                  const QStringList& associatedIdentifiers)
{
    if (const auto app = appPart(program))
        return *app;
    const QString identifier = associatedIdentifiers.isEmpty() ? label : associatedIdentifiers.first();
    const QStringList parts = identifier.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    // Only a reverse-domain identifier names its maker; "nm-applet" names a program.
    if (parts.size() < 2)
        return std::nullopt;
    // The first part that is not a domain word is taken and its first letter capitalized:
    // "org.gnome.Shell" skips "org" and gives "Gnome". An identifier made of domain words alone,
    // such as "com.app", has no vendor.
    for (const QString& part : parts) {
        if (vendorTLDs().contains(part.toLower()))
            continue;
        return part.left(1).toUpper() + part.mid(1);
    }
    return std::nullopt;
}

void sortByDisplayName(std::vector<StartupItem>& items)
{
    const QCollator collator = localizedCollator();
    // The sort is stable, so items with equal names keep the order in which they were found.
    std::stable_sort(items.begin(), items.end(), [&](const StartupItem& a, const StartupItem& b) {
        return collator.compare(a.displayName, b.displayName) < 0;
    });
}

namespace {

void sortIfAsked(std::vector<StartupItem>& items, const Sources& sources)
{
    if (sources.sortedByName)
        sortByDisplayName(items);
}

} // namespace

// Returns nothing when the process folder cannot be walked, so that callers can tell "not known"
// from "nothing runs". A process whose command line cannot be read still counts by its executable.
std::optional<QSet<QString>> runningPrograms(const fs::path& procFolder, uid_t user)
{
    QSet<QString> names;
    const bool read = platform::UserProcessWalk(procFolder, user).forEach([&](const platform::UserProcessWalk::Process& process) {
        addName(names, QString::fromStdString(process.executable));
        if (const platform::SmallFileRead cmdline = platform::readSmallFile(process.folder / "cmdline", 64 * 1024)) {
            // NUL-separated arguments; the first two name the program or its interpreter's script.
            const std::string& args = *cmdline;
            const std::size_t firstEnd = args.find('\0');
            addName(names, QString::fromUtf8(args.substr(0, firstEnd)));
            // Without a second NUL the computed length is far too long, and substr cuts it at the
            // end of the text. For "python3", "/opt/a.py" and "-v" the names added are "python3",
            // "/opt/a.py" and "a.py"; the "-v" is not looked at.
            if (firstEnd != std::string::npos && firstEnd + 1 < args.size())
                addName(names, QString::fromUtf8(args.substr(firstEnd + 1, args.find('\0', firstEnd + 1) - firstEnd - 1)));
        }
    });
    if (!read)
        return std::nullopt;
    return names;
}

// Nothing when there is no program to ask about or the processes could not be read; a plain false
// means that they were read and it was not among them.
std::optional<bool> isProgramRunning(const std::optional<QString>& program, const std::optional<QSet<QString>>& running)
{
    if (!program || !running)
        return std::nullopt;
    return running->contains(fileName(*program));
}

std::optional<bool> isAnyProgramRunning(const QStringList& programs, const std::optional<QSet<QString>>& running)
{
    if (programs.isEmpty() || !running)
        return std::nullopt;
    return std::any_of(programs.begin(), programs.end(), [&](const QString& program) {
        // A helper that runs proves nothing about this entry, since other things may have started
        // it. A list holding only helpers therefore gives false, while an empty list gives
        // nothing.
        return !platform::ProgramLine::isHelper(program) && running->contains(fileName(program));
    });
}

namespace {

enum class Presence { there, notThere, unknown };

// Only a clear "not there" counts; a folder that cannot be read says nothing. A folder is no
// program; `mustBeExecutable`: neither is a file the user may not execute.
Presence presenceOf(const fs::path& path, bool mustBeExecutable, bool folderCounts)
{
    struct stat info {};
    // stat follows links, so a link whose target is gone counts as not there. Other failures, such
    // as a folder on the way that may not be searched, are unknown, and unknown must not lead to a
    // warning.
    if (::stat(path.c_str(), &info) != 0)
        return errno == ENOENT || errno == ENOTDIR ? Presence::notThere : Presence::unknown;
    if (S_ISDIR(info.st_mode))
        return folderCounts && !mustBeExecutable ? Presence::there : Presence::notThere;
    // Only a refused permission says that the user cannot run the file; any other error leaves the
    // question open.
    if (mustBeExecutable && ::access(path.c_str(), X_OK) != 0)
        return errno == EACCES ? Presence::notThere : Presence::unknown;
    return Presence::there;
}

} // namespace

// True only when the absence is certain. An absolute path is looked up as it stands, a plain name
// in every program folder; an empty name, a relative path with a slash, or an empty folder list
// gives false.
bool isProgramAbsent(const QString& program, const std::vector<fs::path>& programFolders, bool mustBeExecutable)
{
    if (program.isEmpty())
        return false;
    if (program.startsWith(QLatin1Char('/')))
        return presenceOf(platform::standardized(program.toStdString()), mustBeExecutable, true) == Presence::notThere;
    // A relative path depends on where the session starts it.
    if (program.contains(QLatin1Char('/')) || programFolders.empty())
        return false;
    const std::string name = program.toStdString();
    // One folder that has the program, or that cannot be read, is enough to keep it from being
    // called absent.
    return std::all_of(programFolders.begin(), programFolders.end(), [&](const fs::path& folder) {
        return presenceOf(folder / name, mustBeExecutable, false) == Presence::notThere;
    });
}

bool isScriptAbsent(const QString& script, const fs::path& workingFolder, const std::vector<fs::path>& programFolders)
{
    if (script.isEmpty())
        return false;
    const std::string path = script.toStdString();
    if (script.startsWith(QLatin1Char('/')))
        return presenceOf(path, false, true) == Presence::notThere;
    // A script that is there, or may be there, ends the question here, as does an unknown working
    // folder. Only a certain "not there" goes on to the search below.
    if (workingFolder.empty() || presenceOf(workingFolder / path, false, true) != Presence::notThere)
        return false;
    // A plain name the working folder lacks is looked for where programs lie, as bash does.
    return script.contains(QLatin1Char('/')) || isProgramAbsent(script, programFolders);
}

// Only the first program that is not a helper is judged. With no such program, or an empty list,
// nothing is called missing.
bool isProgramMissing(const QStringList& programs, const std::vector<fs::path>& programFolders)
{
    const auto own = std::find_if(programs.begin(), programs.end(), [](const QString& p) { return !platform::ProgramLine::isHelper(p); });
    return own != programs.end() && isProgramAbsent(*own, programFolders);
}

// Splits "GSettings org.foo.bar enabled" into the kind, the schema "org.foo.bar" and the key
// "enabled". The kind is matched without regard to case. Text that fits no form gives a default
// condition, as does a form that belongs to the other reader: "MATE" is read for MATE alone and
// "GNOME3" for the others alone.
AutostartCondition parseAutostartCondition(const QString& text, AutostartCondition::Reader reader)
{
    // The first word names the kind; the rest, past the spaces after it, is what it asks about.
    const auto firstWord = [](const QString& line) {
        const qsizetype space = line.indexOf(QLatin1Char(' '));
        // Without a space the whole text is the first word and the rest is empty, so a bare
        // "GSettings" ends up with no schema and no key, which autostartConditionHolds answers
        // with false.
        return space < 0 ? std::pair{line, QString()} : std::pair{line.left(space), line.mid(space + 1).trimmed()};
    };
    const auto is = [](const QString& word, const char* kind) { return word.compare(QLatin1String(kind), Qt::CaseInsensitive) == 0; };
    using Kind = AutostartCondition::Kind;
    const auto [kind, rest] = firstWord(text.trimmed());
    if (is(kind, "if-exists"))
        return {Kind::ifExists, rest, {}};
    if (is(kind, "unless-exists"))
        return {Kind::unlessExists, rest, {}};
    const bool mate = reader == AutostartCondition::Reader::mate;
    if (is(kind, "GSettings") || (mate && is(kind, "MATE"))) {
        const auto [schema, key] = firstWord(rest);
        return {Kind::setting, schema, key};
    }
    if (!mate && is(kind, "GNOME3")) {
        const auto [test, name] = firstWord(rest);
        if (is(test, "if-session"))
            return {Kind::ifSession, name, {}};
        if (is(test, "unless-session"))
            return {Kind::unlessSession, name, {}};
    }
    return {};
}

// True or false is a decided condition; nothing means it could not be decided, and the entry is
// then not marked as unmet. A condition of unknown kind counts as not holding, which is different
// from undecided.
std::optional<bool> autostartConditionHolds(const AutostartCondition& condition, const fs::path& configHome,
                                            const CommandRunner::Tool& tool, const fs::path& toolRoot, double timeout)
{
    using Kind = AutostartCondition::Kind;
    switch (condition.kind) {
    case Kind::ifExists:
    case Kind::unlessExists: {
        if (configHome.empty())
            return std::nullopt;
        // Joined to the config home whatever its form, as the session joins it: an absolute
        // path names a file below the config home too.
        const fs::path file = configHome.native() + '/' + condition.subject.toStdString();
        std::error_code error;
        const bool exists = fs::exists(file, error);
        // One comparison serves both kinds. When the file exists, ifExists gives true == true and
        // unlessExists gives true == false.
        return exists == (condition.kind == Kind::ifExists);
    }
    case Kind::setting: {
        if (condition.subject.isEmpty() || condition.key.isEmpty())
            return false;
        const QString gsettings = QString::fromStdString((toolRoot / "usr/bin/gsettings").string());
        const QStringList arguments{QStringLiteral("get"), condition.subject, condition.key};
        // Waits here for the tool to finish, for each entry with such a condition, so a listing
        // must not run on the main thread. Without a tool in the sources the real command runner
        // is used.
        const SecurityChecks::ToolResult answer =
            (tool ? tool : CommandRunner::Tool(&CommandRunner::run))(gsettings, arguments, timeout).result();
        // No answer and a timeout tell nothing about the setting, so the condition stays
        // undecided. An answer that is not a boolean is treated as false further down.
        if (!answer || answer->timedOut)
            return std::nullopt;
        // A schema or key that is not there (the tool refuses), or a value that is no boolean.
        return SecurityChecks::parseGsettingsBoolean(answer).value_or(false);
    }
    case Kind::ifSession:
    // Which session is running is not looked up here, so these conditions stay undecided.
    case Kind::unlessSession:
        return std::nullopt;
    case Kind::unknown:
        return false;
    }
    return std::nullopt;
}

namespace {

// A value of a KDE configuration file read as a boolean, as KDE reads it: anything but false,
// no, off and 0 is true.
bool kdeBoolean(const QString& value)
{
    // An empty value is none of these words and so counts as true.
    const QString word = value.trimmed().toLower();
    return word != QLatin1String("false") && word != QLatin1String("no") && word != QLatin1String("off")
        && word != QLatin1String("0");
}

// The last value of `key` in `group` of a KDE configuration file's text; an empty group is the
// keys above the first group. A key's flags ("key[$i]") are not part of its name; a localized
// key ("key[de]") is another key.
std::optional<QString> kdeConfigValue(const QString& text, const QString& group, const QString& key)
{
    std::optional<QString> found;
    QString current;
    for (const QString& raw : text.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            // A header without its closing bracket is skipped, and the keys after it still belong
            // to the group before.
            if (line.endsWith(QLatin1Char(']')))
                current = line.mid(1, line.size() - 2);
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // Lines without "=" or with nothing before it hold no key. The file is read to its end
        // even after a match, because a later line overrides an earlier one.
        if (equals <= 0 || current != group)
            continue;
        QString name = line.left(equals).trimmed();
        if (name.endsWith(QLatin1Char(']'))) {
            // "Autostart[$i]" has the marker "[$" and is cut to "Autostart"; "Name[de]" has
            // brackets but no marker and is passed over.
            const qsizetype open = name.indexOf(QLatin1String("[$"));
            if (open < 0)
                continue;   // localized
            name = name.left(open).trimmed();
        }
        if (name == key)
            found = line.mid(equals + 1).trimmed();
    }
    return found;
}

} // namespace

// Example: "foorc:General:Autostart:true" asks for Autostart in group General of foorc and takes
// true when no file sets it. The group may be empty. Nothing is returned only when a relative file
// name has no config home to be looked up in.
std::optional<bool> kdeAutostartConditionHolds(const QString& condition, const fs::path& configHome,
                                               const std::vector<fs::path>& systemConfigFolders)
{
    const QStringList parts = condition.trimmed().split(QLatin1Char(':'));
    // Anything but "file:group:key:default" with a file and a key puts no condition.
    if (parts.size() < 4 || parts[0].isEmpty() || parts[2].isEmpty())
        return true;
    // Any default other than "true", in whatever case, is false.
    const bool fallback = parts[3].trimmed().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    const fs::path named = parts[0].toStdString();
    if (!named.is_absolute() && configHome.empty())
        return std::nullopt;
    // Most important first: an absolute file alone, else the user's over each system folder's.
    std::vector<fs::path> files{named.is_absolute() ? named : configHome / named};
    if (!named.is_absolute())
        for (const fs::path& folder : systemConfigFolders)
            files.push_back(folder / named);
    // The first file that sets the key decides. One that cannot be read, or that lacks the key,
    // leaves the question to the next, and the default is used only after the last.
    for (const fs::path& file : files) {
        const platform::SmallFileRead read = platform::readSmallFile(file, std::size_t(kMaxEntryBytes - 1));
        if (!read)
            continue;
        const QString text = QString::fromUtf8(read->data(), qsizetype(read->size()));
        if (const std::optional<QString> value = kdeConfigValue(text, parts[1], parts[2]))
            return kdeBoolean(*value);
    }
    return fallback;
}

// ---- reading the folders ----

std::optional<AutostartEntry> readAutostartEntry(const QByteArray& bytes, const Sources& sources)
{
    const std::optional<platform::KeyFile> parsed = platform::KeyFile::parse(bytes);
    if (!parsed || !parsed->hasGroup(kEntryGroup))
        return std::nullopt;
    const platform::KeyFile& entry = *parsed;
    AutostartEntry read;
    // The presence of Type and its value are kept apart, because callers treat a missing Type as a
    // broken entry to be shown and another Type as no entry at all.
    read.hasType = entry.hasKey(kEntryGroup, QStringLiteral("Type"));
    read.isApplication = entry.string(kEntryGroup, QStringLiteral("Type")) == QLatin1String("Application");
    read.forThisDesktop = startsInDesktop(entry, sources.currentDesktops);
    // Hidden=true is the autostart rules' way of deleting an entry; GNOME's own switch also counts.
    read.isSwitchedOff = entry.boolean(kEntryGroup, QStringLiteral("Hidden")) == true
        || entry.boolean(kEntryGroup, QStringLiteral("X-GNOME-Autostart-enabled")) == false;
    // A blank TryExec is left unset, so it puts no demand on the entry.
    if (const auto tryExec = entry.string(kEntryGroup, QStringLiteral("TryExec")); tryExec && !tryExec->trimmed().isEmpty())
        read.tryExec = tryExec->trimmed();
    if (const auto exec = entry.string(kEntryGroup, QStringLiteral("Exec"))) {
        // An Exec value that cannot be split into arguments leaves the command fields at their
        // defaults, the same as an entry without Exec.
        if (const std::optional<QStringList> arguments = platform::execArguments(*exec)) {
            const platform::ProgramLine line(*arguments);
            read.hasCommand = line.programs().has_value();
            read.programs = line.programs().value_or(QStringList());
            read.script = line.script();
        }
    }
    // Each session reads its own start condition alone; other desktops start the entry regardless.
    const fs::path configHome = sources.userAutostart.parent_path();
    const SecurityChecks::Desktop desktop = SecurityChecks::currentDesktop(sources.currentDesktops);
    switch (desktop) {
    case SecurityChecks::Desktop::gnome:
    case SecurityChecks::Desktop::cinnamon:
    case SecurityChecks::Desktop::mate:
        if (const auto condition = entry.string(kEntryGroup, QStringLiteral("AutostartCondition"))) {
            // GNOME and Cinnamon share one reading of the condition, and MATE has its own. An
            // entry without the key keeps conditionHolds at its default.
            const auto reader = desktop == SecurityChecks::Desktop::mate ? AutostartCondition::Reader::mate
                                                                         : AutostartCondition::Reader::gnome;
            read.conditionHolds = autostartConditionHolds(parseAutostartCondition(*condition, reader), configHome,
                                                          sources.runTool, sources.toolRoot, sources.toolTimeout);
        }
        break;
    case SecurityChecks::Desktop::kde:
        if (const auto condition = entry.string(kEntryGroup, QStringLiteral("X-KDE-autostart-condition")))
            read.conditionHolds = kdeAutostartConditionHolds(*condition, configHome, sources.systemConfigFolders);
        break;
    case SecurityChecks::Desktop::xfce:
    case SecurityChecks::Desktop::unknown:
        break;
    }
    // A blank name is not taken, so that callers fall back to a name made from the program or the
    // id.
    if (const auto name = entry.localizedString(kEntryGroup, QStringLiteral("Name"), currentLocale(sources));
        name && !name->trimmed().isEmpty())
        read.name = *name;
    return read;
}

namespace {

// The session skips an entry whose TryExec program is not installed, and one whose program is
// gone fails to start.
bool entryProgramMissing(const AutostartEntry& entry, const Sources& sources)
{
    // With a script the script is judged instead of the program list, because the interpreter that
    // runs it can be installed while the script is gone.
    const bool programMissing = entry.script
        ? isScriptAbsent(*entry.script, sources.workingFolder, sources.programFolders)
        : isProgramMissing(entry.programs, sources.programFolders);
    return programMissing || (entry.tryExec && isProgramAbsent(*entry.tryExec, sources.programFolders, true));
}

// What the row says of an entry's program and condition. A program seen running is there,
// whatever the folders say.
void markWhatStopsIt(StartupItem& item, const AutostartEntry& entry, const Sources& sources)
{
    // "Not running" and "not known" both lead to the look in the folders; only a definite sighting
    // skips it.
    item.isProgramMissing = item.isRunning != true && entryProgramMissing(entry, sources);
    // Only a condition that is known not to hold is reported; an absent or undecided one is not.
    item.isConditionUnmet = entry.conditionHolds == false;
}

} // namespace

// `file` is what gets read and `recorded` is what the item remembers. They differ for a link
// inside the folder, where the item keeps the link's own path. Nothing is returned for a file that
// cannot be read, is no application entry, or is not meant for this desktop.
std::optional<StartupItem> parseAutostartEntry(const fs::path& file, const fs::path& recorded, const QString& id,
                                               StartupItem::Scope scope, const Sources& sources,
                                               const std::optional<QSet<QString>>& running)
{
    const platform::KeyFileBytes bytes = platform::readKeyFileBytes(file, true);
    if (bytes.error != platform::KeyFile::ReadError::None)
        return std::nullopt;
    const std::optional<AutostartEntry> entry = readAutostartEntry(bytes.bytes, sources);
    // Another Type (a link, a folder) is not something that starts; no Type at all is a broken
    // application entry, listed so that it does not pass unseen.
    if (!entry || (entry->hasType && !entry->isApplication) || !entry->forThisDesktop)
        return std::nullopt;

    StartupItem item;
    item.label = id;
    item.plistURL = recorded;
    item.scope = scope;
    if (!entry->programs.isEmpty())
        item.programPath = entry->programs.front();
    item.isBroken = !entry->canStart();
    item.isEnabled = entry->startsHere();
    // The entry's own name comes first, then the program's, then the id.
    item.displayName = entry->name.value_or(appName(id, item.programPath));
    item.vendor = vendorName(id, item.programPath);
    item.isRunning = isAnyProgramRunning(entry->programs, running);
    markWhatStopsIt(item, *entry, sources);
    return item;
}

// Goes by file names alone: nothing is opened, and entries that the listing would leave out are
// included.
QSet<QString> autostartIds(const fs::path& folder)
{
    QSet<QString> ids;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        if (hasDesktopExtension(entry.path().filename()))
            ids.insert(idOf(entry.path().filename()));
    }
    return ids;
}

namespace {

// The entry files of an autostart folder, as the listing reads them.
struct FolderEntry {
    fs::path path;                 // as it lies in the folder
    fs::path name;
    QString id;
    // Set for each entry that is not linkedOutside, so scanAutostartFolder and scanSystemAutostart
    // may dereference it once they have dealt with that case.
    std::optional<fs::path> read;  // what to read: the file, or a link's target inside the folder
    bool linkedOutside = false;
};

std::vector<FolderEntry> entriesOf(const fs::path& folder)
{
    std::vector<FolderEntry> entries;
    std::error_code error;
    fs::directory_iterator listing(folder, error);
    if (error)
        return entries;
    // Link targets come back fully resolved, so the folder must be resolved as well. Were it
    // reached through a link itself, its inner links would otherwise all seem to lead outside.
    const std::optional<fs::path> realFolder = platform::resolvedPath(folder);
    if (!realFolder)
        return entries;
    for (const auto& file : listing) {
        FolderEntry entry;
        entry.path = file.path();
        entry.name = entry.path.filename();
        if (entry.name.string().starts_with('.') || !hasDesktopExtension(entry.name))
            continue;
        entry.id = idOf(entry.name);
        // The same rule as in validateStartupToggle, so an entry listed from here is not refused
        // later for its label.
        if (!isValidStartupLabel(entry.id))
            continue;
        std::error_code statError;
        const fs::file_status status = file.symlink_status(statError);
        if (statError)
            continue;
        if (fs::is_symlink(status)) {
            const std::optional<fs::path> target = platform::resolvedPath(entry.path);
            // A link whose target cannot be resolved is treated as leading outside, and so is
            // still listed by name. Folders and other special files are dropped below.
            if (target && platform::liesInside(*target, *realFolder))
                entry.read = *target;
            else
                entry.linkedOutside = true;   // never read
        } else if (fs::is_regular_file(status)) {
            entry.read = entry.path;
        } else {
            continue;
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

// An entry that links out of its folder: listed by its name, never read.
StartupItem linkedOutsideItem(const FolderEntry& entry, StartupItem::Scope scope)
{
    // Vendor and name can come only from the id, as the content is not looked at. The remaining
    // fields keep their defaults.
    StartupItem item;
    item.label = entry.id;
    item.displayName = entry.id;
    item.plistURL = entry.path;
    item.scope = scope;
    item.vendor = vendorName(entry.id, std::nullopt);
    item.isLinkedOutside = true;
    return item;
}

std::optional<AutostartEntry> readEntryFile(const fs::path& file, const Sources& sources)
{
    const platform::KeyFileBytes bytes = platform::readKeyFileBytes(file, true);
    if (bytes.error != platform::KeyFile::ReadError::None)
        return std::nullopt;
    return readAutostartEntry(bytes.bytes, sources);
}

} // namespace

std::vector<StartupItem> scanAutostartFolder(const fs::path& folder, StartupItem::Scope scope,
                                             const QSet<QString>& shadowed, const Sources& sources,
                                             const std::optional<QSet<QString>>& running)
{
    std::vector<StartupItem> items;
    for (const FolderEntry& entry : entriesOf(folder)) {
        // `shadowed` holds file names with their extension, as scanSystemAutostart records them,
        // not ids.
        if (shadowed.contains(QString::fromStdString(entry.name.string())))
            continue;
        if (entry.linkedOutside) {
            items.push_back(linkedOutsideItem(entry, scope));
            continue;
        }
        if (auto item = parseAutostartEntry(*entry.read, entry.path, entry.id, scope, sources, running))
            items.push_back(std::move(*item));
    }
    sortIfAsked(items, sources);
    return items;
}

// Lists the system's entries with the user's overrides applied and adds to `claimed` the file
// names it has dealt with. scanAutostartFolder takes that set, so a user copy appears as the state
// of the system's row and not as a second row.
std::vector<StartupItem> scanSystemAutostart(const Sources& sources, const std::optional<QSet<QString>>& running,
                                             QSet<QString>& claimed)
{
    constexpr auto scope = StartupItem::Scope::globalAgent;
    const std::optional<fs::path> realUserFolder = platform::resolvedPath(sources.userAutostart);
    std::vector<StartupItem> items;
    for (const FolderEntry& entry : entriesOf(sources.systemAutostart)) {
        const QString name = QString::fromStdString(entry.name.string());
        // The user's file of the same name stands in for the system's entry, whatever it holds.
        const fs::path userFile = sources.userAutostart / entry.name;
        std::error_code statError;
        // The link itself is examined, so even a dangling one in the user's folder counts as the
        // user's file.
        const fs::file_status userStatus = fs::symlink_status(userFile, statError);
        const bool hasUserFile = !sources.userAutostart.empty() && !statError && fs::exists(userStatus);
        bool userLinkedOutside = false;
        std::optional<AutostartEntry> user;
        if (hasUserFile) {
            const std::optional<fs::path> target = platform::resolvedPath(userFile);
            // Only a link can lead outside. When it does, or its target is gone, `user` stays
            // empty, and the row below is shown as switched off.
            if (fs::is_symlink(userStatus) && (!target || !realUserFolder || !platform::liesInside(*target, *realUserFolder)))
                userLinkedOutside = true;
            else if (target)
                user = readEntryFile(*target, sources);
        }

        if (entry.linkedOutside) {
            // Claimed here too, so the user's copy is carried on this row by its path alone.
            claimed.insert(name);
            StartupItem item = linkedOutsideItem(entry, scope);
            if (hasUserFile)
                item.userCopy = userFile;
            items.push_back(std::move(item));
            continue;
        }
        const std::optional<AutostartEntry> system = readEntryFile(*entry.read, sources);
        if (!system || (system->hasType && !system->isApplication))
            continue;   // not an entry that starts anything: the user's file is the user's own
        // Claimed before the desktop check that follows: when the entry is skipped there, the
        // user's copy of it is not listed by the other scan either.
        claimed.insert(name);
        // Listed where it could start here: the system's entry, or a whole entry of the user's.
        const bool userStartsHere = user && user->canStart() && user->forThisDesktop;
        if (!system->forThisDesktop && !userStartsHere)
            continue;

        StartupItem item;
        item.label = entry.id;
        item.plistURL = entry.path;
        item.scope = scope;
        // The desktop reads the user's file alone: one that is unreadable, hides, names no
        // program or has no Type starts nothing.
        const AutostartEntry& shown = user && user->canStart() ? *user : *system;
        if (hasUserFile) {
            item.userCopy = userFile;
            // An empty `user` gives false here, which covers a copy that could not be read and one
            // that was not allowed to be.
            item.isEnabled = user && user->startsHere();
            item.isLinkedOutside = userLinkedOutside;
        } else {
            item.isEnabled = system->startsHere();
        }
        // Broken means that neither file can start anything. A user's copy with a working command
        // repairs a broken system entry.
        item.isBroken = !system->canStart() && !(user && user->canStart());
        if (!shown.programs.isEmpty())
            item.programPath = shown.programs.front();
        // A user's copy without a name borrows the system entry's before the program's name or the
        // id is used.
        item.displayName = shown.name.value_or(system->name.value_or(appName(entry.id, item.programPath)));
        item.vendor = vendorName(entry.id, item.programPath);
        item.isRunning = isAnyProgramRunning(shown.programs, running);
        // A broken entry has no working command to look for, so it gets no second complaint about
        // a missing program.
        if (!item.isBroken)
            markWhatStopsIt(item, shown, sources);
        items.push_back(std::move(item));
    }
    sortIfAsked(items, sources);
    return items;
}

std::vector<StartupItem> scanSystemServices(const Sources& sources, const QHash<QString, QString>& systemctlStates)
{
    // Enabled services are the links "systemctl enable" made in the administrator's folder.
    QStringList units = linkedUnits(sources.systemRoot / kUnitFolders[0]);
    QStringList reported = systemctlStates.keys();
    // The keys of a hash come in no fixed order; sorting them keeps the list the same from one
    // scan to the next.
    reported.sort();
    for (const QString& unit : reported) {
        // The prefix also takes in "enabled-runtime". Units that are already known from their
        // links are not added twice.
        if (systemctlStates.value(unit).startsWith(QLatin1String("enabled")) && !units.contains(unit))
            units.append(unit);
    }

    std::vector<fs::path> folders;
    for (const char* folder : kUnitFolders)
        folders.push_back(sources.systemRoot / folder);
    std::vector<StartupItem> items;
    for (const QString& unit : units) {
        if (!isValidServiceUnitName(unit))
            continue;   // templates ("getty@.service") among them; their instances are listed
        StartupItem item = unitItem(unit, StartupItem::Scope::globalDaemon, folders);
        const QString state = systemctlStates.value(unit);
        // A unit that systemctl did not mention has an empty state and counts as enabled, since it
        // is here because of its link. Without any answer from systemctl the links alone thus
        // decide.
        item.isEnabled = state != QLatin1String("disabled") && !state.startsWith(QLatin1String("masked"));
        items.push_back(std::move(item));
    }
    sortIfAsked(items, sources);
    return items;
}

// Unlike scanSystemServices, this also lists units reported as disabled, so they remain visible
// after being switched off. Other states, such as "static", bring in no unit that is not linked in
// the user's folder.
std::vector<StartupItem> scanUserUnits(const Sources& sources, const QHash<QString, QString>& systemctlStates,
                                       const std::optional<QSet<QString>>& running)
{
    if (sources.userUnits.empty())
        return {};
    // The user's own enabling: links "systemctl --user enable" made in the user's folder.
    const QStringList linked = linkedUnits(sources.userUnits);
    QStringList units = linked;
    QStringList reported = systemctlStates.keys();
    reported.sort();
    for (const QString& unit : reported) {
        const QString state = systemctlStates.value(unit);
        if ((state.startsWith(QLatin1String("enabled")) || state == QLatin1String("disabled")) && !units.contains(unit))
            units.append(unit);
    }

    std::vector<fs::path> folders{sources.userUnits};
    // The order decides which file describes a unit: the user's own folder, then the
    // administrator's, then the user's data folder, then the rest of the system's. That is why the
    // first system folder is added apart from the loop.
    folders.push_back(sources.systemRoot / kSystemUserUnitFolders[0]);
    if (!sources.userDataUnits.empty())
        folders.push_back(sources.userDataUnits);
    for (std::size_t i = 1; i < std::size(kSystemUserUnitFolders); ++i)
        folders.push_back(sources.systemRoot / kSystemUserUnitFolders[i]);

    std::vector<StartupItem> items;
    for (const QString& unit : units) {
        if (!isValidServiceUnitName(unit))
            continue;
        StartupItem item = unitItem(unit, StartupItem::Scope::userAgent, folders);
        const QString state = systemctlStates.value(unit);
        item.isEnabled = state != QLatin1String("disabled") && !state.startsWith(QLatin1String("masked"));
        // Enabled, but not by a link of the user's: "systemctl --user disable" would leave it so.
        item.isEnabledForAllUsers = item.isEnabled && !linked.contains(unit);
        QStringList programs;
        if (item.programPath)
            programs.append(*item.programPath);
        // Only the first program of the unit is asked about. A unit without one gives an empty
        // list, and its running state stays unknown.
        item.isRunning = isAnyProgramRunning(programs, running);
        items.push_back(std::move(item));
    }
    sortIfAsked(items, sources);
    return items;
}

// The result is in three blocks: the user's entries and units together, the system's autostart
// entries, and the system's services. Sorting happens within a block only, so the blocks keep
// their order. It waits for outside commands and reads many files, so it belongs on a background
// thread.
std::vector<StartupItem> scan(const Sources& sources)
{
    const QString systemctl = QString::fromStdString((sources.toolRoot / "usr/bin/systemctl").string());
    const QStringList listUnits{QStringLiteral("list-unit-files"), QStringLiteral("--type=service"),
                                QStringLiteral("--no-legend"), QStringLiteral("--no-pager")};
    const CommandRunner::Tool tool = sources.runTool ? sources.runTool : CommandRunner::Tool(&CommandRunner::run);
    // Both queries are started before any folder is read, and their results are asked for only
    // when they are needed, so the tool can work while the files are being read.
    QFuture<std::optional<CommandRunner::Result>> systemUnits = tool(systemctl, listUnits, sources.toolTimeout);
    std::optional<QFuture<std::optional<CommandRunner::Result>>> userUnits;
    // Without a folder for user units there is nothing to ask about, and the whole step is left
    // out further down.
    if (!sources.userUnits.empty())
        userUnits = tool(systemctl, QStringList{QStringLiteral("--user")} + listUnits, sources.toolTimeout);

    const std::optional<QSet<QString>> running = runningPrograms(sources.systemRoot / "proc", sources.user);
    QSet<QString> claimed;
    // Has to come before the scan of the user's folder, which skips the names collected in
    // `claimed`.
    std::vector<StartupItem> system = scanSystemAutostart(sources, running, claimed);
    std::vector<StartupItem> items = scanAutostartFolder(sources.userAutostart, StartupItem::Scope::userAgent, claimed,
                                                         sources, running);
    const auto outputOf = [](QFuture<std::optional<CommandRunner::Result>>& run) {
        const std::optional<CommandRunner::Result> answer = run.result();
        // A command that gave no answer counts as empty output. The states are then empty, and the
        // units are found from their links alone.
        return answer ? answer->output : QString();
    };
    if (userUnits) {
        std::vector<StartupItem> units = scanUserUnits(sources, parseUnitFileStates(outputOf(*userUnits)), running);
        items.insert(items.end(), std::make_move_iterator(units.begin()), std::make_move_iterator(units.end()));
        // The autostart entries were sorted on their own before the units joined them, so the
        // joined list is sorted again. This must happen before the system's entries are added, or
        // they would be mixed in.
        sortIfAsked(items, sources);
    }
    items.insert(items.end(), std::make_move_iterator(system.begin()), std::make_move_iterator(system.end()));

    std::vector<StartupItem> services = scanSystemServices(sources, parseUnitFileStates(outputOf(systemUnits)));
    items.insert(items.end(), std::make_move_iterator(services.begin()), std::make_move_iterator(services.end()));
    return items;
}

} // namespace StartupItems
