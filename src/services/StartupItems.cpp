#include "services/StartupItems.h"

#include "common/LanguageState.h"
#include "common/Localized.h"
#include "platform/DesktopEntry.h"
#include "platform/DesktopLocations.h"
#include "platform/FileSystemPaths.h"
#include "platform/KeyFile.h"
#include "platform/SmallFile.h"
#include "platform/TextScan.h"

#include <QCollator>
#include <QFuture>

#include <algorithm>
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

QString fromPath(const fs::path& path) { return QString::fromStdString(path.string()); }

QString fileName(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? path : path.mid(slash + 1);
}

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
    return QString::fromStdString(name.extension().string()).toLower() == QLatin1String(".desktop");
}

QString idOf(const fs::path& name) { return QString::fromStdString(name.stem().string()); }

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

void addName(QSet<QString>& names, const QString& value)
{
    if (value.isEmpty())
        return;
    names.insert(value);
    names.insert(fileName(value));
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

Sources Sources::forThisMachine()
{
    Sources sources;
    const platform::DesktopLocations locations = platform::DesktopLocations::current();
    sources.userAutostart = locations.userAutostart();
    sources.systemAutostart = platform::DesktopLocations::systemAutostart();
    if (const char* desktops = std::getenv("XDG_CURRENT_DESKTOP"))
        sources.currentDesktops = QString::fromUtf8(desktops).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    sources.user = ::getuid();
    return sources;
}

// ---- pure steps ----

QHash<QString, QString> parseUnitFileStates(const QString& output)
{
    QHash<QString, QString> states;
    for (const QString& line : output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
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
    const auto take = [&](std::string line) {
        const auto first = line.find_first_not_of(" \t");
        if (first == std::string::npos)
            return;
        line.erase(0, first);
        if (line.front() == '#' || line.front() == ';')
            return;
        if (line.front() == '[') {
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
        if (section == "Unit" && key == "Description")
            unit.description = value;
        else if (section == "Service" && key == "ExecStart" && !unit.execStart && !value.isEmpty())
            unit.execStart = value;
    };
    while (!text.empty()) {
        std::string line(platform::text::nextLine(text));
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const bool comment = pending.empty() && line.find_first_not_of(" \t") != std::string::npos
            && (line[line.find_first_not_of(" \t")] == '#' || line[line.find_first_not_of(" \t")] == ';');
        if (!comment && !line.empty() && line.back() == '\\') {
            line.back() = ' ';
            pending += line;
            continue;
        }
        take(pending + line);
        pending.clear();
    }
    if (!pending.empty())
        take(pending);
    return unit;
}

std::optional<QString> programOfExecStart(const QString& execStart)
{
    QString command = execStart.trimmed();
    while (!command.isEmpty() && QStringLiteral("-@:+!").contains(command.front()))
        command.remove(0, 1);
    const QString program = command.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
    if (program.isEmpty())
        return std::nullopt;
    return program;
}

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
    std::stable_sort(items.begin(), items.end(), [&](const StartupItem& a, const StartupItem& b) {
        return collator.compare(a.displayName, b.displayName) < 0;
    });
}

std::optional<QSet<QString>> runningPrograms(const fs::path& procFolder, uid_t user)
{
    std::error_code error;
    fs::directory_iterator processes(procFolder, error);
    if (error)
        return std::nullopt;
    QSet<QString> names;
    for (const auto& entry : processes) {
        const std::string pid = entry.path().filename().string();
        if (pid.empty() || !std::all_of(pid.begin(), pid.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        struct stat info {};
        if (::stat(entry.path().c_str(), &info) != 0 || info.st_uid != user)
            continue;
        std::error_code linkError;
        const fs::path exe = fs::read_symlink(entry.path() / "exe", linkError);
        if (!linkError)
            addName(names, fromPath(exe));
        if (const platform::SmallFileRead cmdline = platform::readSmallFile(entry.path() / "cmdline", 64 * 1024)) {
            // NUL-separated arguments; the first two name the program or its interpreter's script.
            const std::string& args = *cmdline;
            const std::size_t firstEnd = args.find('\0');
            addName(names, QString::fromUtf8(args.substr(0, firstEnd)));
            if (firstEnd != std::string::npos && firstEnd + 1 < args.size())
                addName(names, QString::fromUtf8(args.substr(firstEnd + 1, args.find('\0', firstEnd + 1) - firstEnd - 1)));
        }
    }
    return names;
}

std::optional<bool> isProgramRunning(const std::optional<QString>& program, const std::optional<QSet<QString>>& running)
{
    if (!program || !running)
        return std::nullopt;
    return running->contains(fileName(*program));
}

// ---- reading the folders ----

std::optional<StartupItem> parseAutostartEntry(const fs::path& file, const fs::path& recorded, const QString& id,
                                               StartupItem::Scope scope, const Sources& sources,
                                               const std::optional<QSet<QString>>& running)
{
    const platform::KeyFile::Read read = platform::KeyFile::read(file);
    if (!read.file || !read.file->hasGroup(kEntryGroup))
        return std::nullopt;
    const platform::KeyFile& entry = *read.file;
    if (const auto type = entry.string(kEntryGroup, QStringLiteral("Type")); type && *type != QLatin1String("Application"))
        return std::nullopt;
    if (!startsInDesktop(entry, sources.currentDesktops))
        return std::nullopt;

    StartupItem item;
    item.label = id;
    item.plistURL = recorded;
    item.scope = scope;
    if (const auto exec = entry.string(kEntryGroup, QStringLiteral("Exec")))
        item.programPath = platform::execProgram(*exec);
    // Hidden=true is the autostart rules' way of deleting an entry; GNOME's own switch also counts.
    item.isEnabled = entry.boolean(kEntryGroup, QStringLiteral("Hidden")) != true
        && entry.boolean(kEntryGroup, QStringLiteral("X-GNOME-Autostart-enabled")) != false;
    const auto name = entry.localizedString(kEntryGroup, QStringLiteral("Name"), currentLocale(sources));
    item.displayName = name && !name->trimmed().isEmpty() ? *name : appName(id, item.programPath);
    item.vendor = vendorName(id, item.programPath);
    item.isRunning = isProgramRunning(item.programPath, running);
    return item;
}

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

std::vector<StartupItem> scanAutostartFolder(const fs::path& folder, StartupItem::Scope scope,
                                             const QSet<QString>& shadowed, const Sources& sources,
                                             const std::optional<QSet<QString>>& running)
{
    std::vector<StartupItem> items;
    std::error_code error;
    fs::directory_iterator entries(folder, error);
    if (error)
        return items;
    const std::optional<fs::path> realFolder = platform::resolvedPath(folder);
    if (!realFolder)
        return items;
    for (const auto& entry : entries) {
        const fs::path name = entry.path().filename();
        if (name.string().starts_with('.') || !hasDesktopExtension(name))
            continue;
        const QString id = idOf(name);
        if (shadowed.contains(id) || !isValidStartupLabel(id))
            continue;
        std::error_code statError;
        const fs::file_status status = entry.symlink_status(statError);
        if (statError)
            continue;
        if (fs::is_symlink(status)) {
            const std::optional<fs::path> target = platform::resolvedPath(entry.path());
            if (target && platform::liesInside(*target, *realFolder)) {
                if (auto item = parseAutostartEntry(*target, entry.path(), id, scope, sources, running))
                    items.push_back(std::move(*item));
                continue;
            }
            // Leads out of the folder: listed by its name, never read.
            StartupItem item;
            item.label = id;
            item.displayName = id;
            item.plistURL = entry.path();
            item.scope = scope;
            item.vendor = vendorName(id, std::nullopt);
            item.isLinkedOutside = true;
            items.push_back(std::move(item));
            continue;
        }
        if (!fs::is_regular_file(status))
            continue;
        if (auto item = parseAutostartEntry(entry.path(), entry.path(), id, scope, sources, running))
            items.push_back(std::move(*item));
    }
    sortByDisplayName(items);
    return items;
}

std::vector<StartupItem> scanSystemServices(const Sources& sources, const QHash<QString, QString>& systemctlStates)
{
    // Enabled services are the links "systemctl enable" made in the administrator's folder.
    QStringList units;
    std::error_code error;
    for (const auto& folder : fs::directory_iterator(sources.systemRoot / kUnitFolders[0], error)) {
        const std::string folderName = folder.path().filename().string();
        if (!folderName.ends_with(".wants") && !folderName.ends_with(".requires"))
            continue;
        std::error_code listError;
        for (const auto& link : fs::directory_iterator(folder.path(), listError)) {
            const QString unit = QString::fromStdString(link.path().filename().string());
            if (unit.endsWith(QLatin1String(".service")) && !units.contains(unit))
                units.append(unit);
        }
    }
    QStringList reported = systemctlStates.keys();
    reported.sort();
    for (const QString& unit : reported) {
        if (systemctlStates.value(unit).startsWith(QLatin1String("enabled")) && !units.contains(unit))
            units.append(unit);
    }

    std::vector<StartupItem> items;
    for (const QString& unit : units) {
        if (!isValidStartupLabel(unit))
            continue;   // templates and their instances ("getty@tty1.service") among them
        StartupItem item;
        item.label = unit;
        item.scope = StartupItem::Scope::globalDaemon;
        const QString state = systemctlStates.value(unit);
        item.isEnabled = state != QLatin1String("disabled") && !state.startsWith(QLatin1String("masked"));
        const fs::path unitName = unit.toStdString();
        item.plistURL = sources.systemRoot / kUnitFolders[0] / unitName;
        for (const char* folder : kUnitFolders) {
            std::error_code statError;
            if (fs::exists(fs::symlink_status(sources.systemRoot / folder / unitName, statError))) {
                item.plistURL = sources.systemRoot / folder / unitName;
                break;
            }
        }
        UnitFile contents;
        if (const platform::SmallFileRead read = platform::readSmallFile(item.plistURL, std::size_t(kMaxEntryBytes - 1)))
            contents = parseUnitFile(*read);
        if (contents.execStart)
            item.programPath = programOfExecStart(*contents.execStart);
        item.displayName = contents.description.isEmpty() ? appName(unit, item.programPath) : contents.description;
        item.vendor = vendorName(unit.chopped(8), item.programPath);   // without ".service"
        items.push_back(std::move(item));
    }
    sortByDisplayName(items);
    return items;
}

std::vector<StartupItem> scan(const Sources& sources)
{
    QFuture<std::optional<CommandRunner::Result>> systemctl = CommandRunner::run(
        QString::fromStdString((sources.toolRoot / "usr/bin/systemctl").string()),
        {QStringLiteral("list-unit-files"), QStringLiteral("--type=service"), QStringLiteral("--no-legend"),
         QStringLiteral("--no-pager")},
        sources.toolTimeout);

    const std::optional<QSet<QString>> running = runningPrograms(sources.systemRoot / "proc", sources.user);
    std::vector<StartupItem> items = scanAutostartFolder(sources.userAutostart, StartupItem::Scope::userAgent, {},
                                                         sources, running);
    std::vector<StartupItem> system = scanAutostartFolder(sources.systemAutostart, StartupItem::Scope::globalAgent,
                                                          autostartIds(sources.userAutostart), sources, running);
    items.insert(items.end(), std::make_move_iterator(system.begin()), std::make_move_iterator(system.end()));

    const std::optional<CommandRunner::Result> answer = systemctl.result();
    std::vector<StartupItem> services = scanSystemServices(sources, parseUnitFileStates(answer ? answer->output : QString()));
    items.insert(items.end(), std::make_move_iterator(services.begin()), std::make_move_iterator(services.end()));
    return items;
}

} // namespace StartupItems
