#include "services/AppInventoryService.h"

#include "common/FileScanner.h"
#include "common/LanguageState.h"
#include "common/Localized.h"
#include "common/WorkPools.h"
#include "platform/DebianPackages.h"
#include "platform/DesktopEntry.h"
#include "platform/DesktopLocations.h"
#include "platform/DirectoryWalker.h"
#include "platform/FileMetadata.h"
#include "platform/FileSystemPaths.h"
#include "platform/FreedMemory.h"
#include "platform/FlatpakInstallation.h"
#include "platform/HomeFolder.h"
#include "platform/KeyFile.h"
#include "platform/ProgramLine.h"
#include "platform/SnapInstallation.h"

#include <QRegularExpression>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const QString kUnknownVersion = QStringLiteral("—");
constexpr std::string_view kEntrySuffix = ".desktop";

// Programs that start something else: their names say nothing about the application, and
// matching files by them would offer another program's data ("flatpak" is every Flatpak's).
bool isLauncher(const QString& name)
{
    static const QStringList launchers{
        QStringLiteral("env"),        QStringLiteral("sh"),         QStringLiteral("bash"),
        QStringLiteral("dash"),       QStringLiteral("zsh"),        QStringLiteral("python"),
        QStringLiteral("python3"),    QStringLiteral("perl"),       QStringLiteral("ruby"),
        QStringLiteral("java"),       QStringLiteral("node"),       QStringLiteral("wine"),
        QStringLiteral("flatpak"),    QStringLiteral("snap"),       QStringLiteral("xdg-open"),
        QStringLiteral("gtk-launch"), QStringLiteral("gio"),        QStringLiteral("kioclient5"),
        QStringLiteral("sudo"),       QStringLiteral("pkexec"),     QStringLiteral("gapplication"),
        QStringLiteral("electron"),   QStringLiteral("dbus-send"),  QStringLiteral("exo-open")};
    return launchers.contains(name.toLower());
}

QString nameText(const std::string& name)
{
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

bool endsWith(const std::string& text, std::string_view suffix)
{
    return text.size() > suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string stemOf(const std::string& id)
{
    return endsWith(id, kEntrySuffix) ? id.substr(0, id.size() - kEntrySuffix.size()) : id;
}

bool sameFolder(const fs::path& a, const fs::path& b)
{
    return platform::standardized(a).native() == platform::standardized(b).native();
}

// `path` lies strictly inside `folder` (whole components, lexically).
std::optional<fs::path> firstComponentBelow(const fs::path& path, const fs::path& folder)
{
    const fs::path relative = platform::standardized(path).lexically_relative(platform::standardized(folder));
    if (relative.empty() || relative.native() == "." || *relative.begin() == "..")
        return std::nullopt;
    return platform::standardized(folder) / *relative.begin();
}

// The program an entry starts, as a file: an absolute path as written, or a bare name found in
// one of the system's program folders. A relative path names nothing.
std::optional<fs::path> locateProgram(const QString& program, const std::vector<fs::path>& folders)
{
    const std::string text = program.toStdString();
    if (text.empty() || text.find('\0') != std::string::npos)
        return std::nullopt;
    if (text.front() == '/')
        return platform::readMetadata(text) ? std::optional<fs::path>(platform::standardized(text)) : std::nullopt;
    if (text.find('/') != std::string::npos || !platform::isPlainName(text))
        return std::nullopt;
    for (const fs::path& folder : folders)
        if (platform::readMetadata(folder / text))
            return folder / text;
    return std::nullopt;
}

// When a program was last started, as far as the file system says: the access time of the
// file a link leads to, when it is later than the file's last change. An access time no later
// than that is the one the installation left (or a file system that does not record reads),
// so it tells nothing.
std::optional<QDateTime> lastUsed(const std::optional<fs::path>& program)
{
    if (!program)
        return std::nullopt;
    std::error_code error;
    const fs::path target = fs::canonical(*program, error);
    if (error)
        return std::nullopt;
    const std::optional<platform::FileMetadata> values = platform::readMetadata(target);
    if (!values || !values->accessed || !values->changed || *values->accessed <= *values->changed)
        return std::nullopt;
    return values->accessed->toDateTime();
}

std::optional<QDateTime> installDateOf(const fs::path& path)
{
    return AppInventoryService::installDateFrom(platform::readMetadata(path));
}

// A folder as a person knows it: "~/.config", "~/.local/share", or its whole path outside the
// home folder.
QString placeName(const fs::path& folder, const fs::path& home)
{
    const fs::path place = platform::standardized(folder);
    if (!platform::liesInside(place, home))
        return nameText(place.native());
    return QStringLiteral("~/") + nameText(place.lexically_relative(home).native());
}

bool ownedByUser(const fs::path& path)
{
    const std::optional<platform::FileMetadata> values = platform::readMetadata(path);
    return values && values->owner == ::geteuid();
}

// The programs a desktop entry starts (every own program of its Exec, a shell's command
// included) and its TryExec, as absolute paths; relative names say nothing about a file.
std::vector<fs::path> entryPrograms(const fs::path& file)
{
    std::vector<fs::path> programs;
    const platform::KeyFileBytes bytes = platform::readKeyFileBytes(file, true);
    if (bytes.error != platform::KeyFile::ReadError::None)
        return programs;
    const std::optional<platform::KeyFile> keys = platform::KeyFile::parse(bytes.bytes);
    if (!keys)
        return programs;
    const QString group = QStringLiteral("Desktop Entry");
    QStringList named;
    if (const std::optional<QString> exec = keys->string(group, QStringLiteral("Exec")))
        if (const std::optional<QStringList> arguments = platform::execArguments(*exec))
            named = platform::ProgramLine(*arguments).programs().value_or(QStringList());
    if (const std::optional<QString> tryExec = keys->string(group, QStringLiteral("TryExec")))
        named.append(tryExec->trimmed());
    for (const QString& program : named)
        if (program.startsWith(QLatin1Char('/')) && !program.contains(QChar(0)))
            programs.push_back(platform::standardized(program.toStdString()));
    return programs;
}

// The files of an icon the user's folders hold, each with the folder it lies in: a theme name in
// <icons>/hicolor/<size>/apps and in the pixmaps folder, with any of the image suffixes; an
// absolute path only when it lies in one of those two folders.
std::vector<std::pair<fs::path, fs::path>> userIconFiles(const QString& icon, const fs::path& icons, const fs::path& pixmaps)
{
    std::vector<std::pair<fs::path, fs::path>> found;
    const std::string text = icon.toStdString();
    if (text.empty())
        return found;
    if (text.front() == '/') {
        const fs::path path = platform::standardized(text);
        for (const fs::path& folder : {icons, pixmaps})
            if (!folder.empty() && platform::liesInside(path, platform::standardized(folder)) && platform::readMetadata(path)) {
                found.emplace_back(path, path.parent_path());
                break;
            }
        return found;
    }
    if (!platform::isPlainName(text))
        return found;
    static const QStringList suffixes{QStringLiteral(".png"), QStringLiteral(".svg"), QStringLiteral(".svgz"),
                                      QStringLiteral(".xpm")};
    // A name written with its suffix ("app.png") is looked for as written too.
    QStringList names;
    for (const QString& suffix : suffixes)
        names.append(icon + suffix);
    if (std::any_of(suffixes.begin(), suffixes.end(), [&](const QString& suffix) { return icon.endsWith(suffix); }))
        names.append(icon);
    std::vector<fs::path> folders;
    if (!icons.empty())
        if (const std::optional<std::vector<platform::DirectoryEntry>> sizes = platform::listDirectory(icons / "hicolor"))
            for (const platform::DirectoryEntry& size : *sizes)
                if (size.metadata && size.metadata->isDirectory())
                    folders.push_back(platform::standardized(size.path / "apps"));
    if (!pixmaps.empty())
        folders.push_back(platform::standardized(pixmaps));
    for (const fs::path& folder : folders)
        for (const QString& name : names) {
            const fs::path path = folder / name.toStdString();
            if (const std::optional<platform::FileMetadata> values = platform::readMetadata(path); values && !values->isDirectory())
                found.emplace_back(path, folder);
        }
    return found;
}

// Subfolders of an applications folder are followed this deep (wine/Programs/Vendor/App is 3).
constexpr int kMaxEntryDepth = 8;

// One entry file of an applications folder with its desktop-entry id.
struct EntryFile {
    std::string id;
    fs::path file;
};

// The entry files of `folder` and its subfolders, hidden ones and links to folders left out, each
// with its id: the path below `folder` with "/" spelled "-".
void collectEntryFiles(const fs::path& folder, const std::string& prefix, int depth, std::vector<EntryFile>& out,
                       const CancellationToken& cancel)
{
    const std::optional<std::vector<platform::DirectoryEntry>> children = platform::listDirectory(folder, true);
    if (!children)
        return;
    for (const platform::DirectoryEntry& child : *children) {
        if (cancel.isCancelled())
            return;
        const std::string name = child.path.filename().native();
        if (child.metadata && child.metadata->isDirectory()) {
            if (depth < kMaxEntryDepth)
                collectEntryFiles(child.path, prefix + name + "-", depth + 1, out, cancel);
            continue;
        }
        if (endsWith(name, kEntrySuffix))
            out.push_back(EntryFile{prefix + name, child.path});
    }
}

// What one listed entry turned out to be, before it is measured.
struct Classified {
    platform::DesktopEntry entry;
    AppOrigin origin = AppOrigin::userFolder;
    fs::path body;
    // What is walked for the size when it is not the body itself (a Snap's current revision).
    std::optional<fs::path> measured;
    QString packageName;
    QString appId;
    std::optional<QString> version;
    std::optional<fs::path> program;
    // The entry file whose Debian package, if any, is the application's: the entry itself, or the
    // system entry a user's copy stands for. Nothing once the application is known otherwise.
    std::optional<fs::path> packageEntry;
    // The program's name may find related files and its use date counts.
    bool programIsTheApps = true;
};

struct Scan {
    const AppInventorySources& sources;
    const SafetyGuard& safety;
    const CancellationToken& cancel;

    std::vector<Classified> listEntries(const QString& locale) const
    {
        std::vector<std::vector<EntryFile>> perFolder;
        for (const fs::path& folder : sources.entryFolders) {
            if (cancel.isCancelled())
                return {};
            perFolder.emplace_back();
            collectEntryFiles(folder, {}, 0, perFolder.back(), cancel);
        }

        std::vector<Classified> found;
        std::unordered_set<std::string> seen;
        for (std::size_t i = 0; i < perFolder.size(); ++i) {
            const fs::path& folder = sources.entryFolders[i];
            const bool usersFolder = !sources.userEntries.empty() && sameFolder(folder, sources.userEntries);
            for (const EntryFile& candidate : perFolder[i]) {
                if (cancel.isCancelled())
                    return found;
                if (seen.count(candidate.id))
                    continue;
                const platform::DesktopEntryRead read = platform::readDesktopEntry(candidate.file, candidate.id, locale);
                switch (read.status) {
                case platform::DesktopEntryRead::Status::ignored:
                    continue;
                case platform::DesktopEntryRead::Status::concealed:
                    seen.insert(candidate.id);
                    continue;
                case platform::DesktopEntryRead::Status::listed:
                    seen.insert(candidate.id);
                    break;
                }
                // The system entry a user's entry of the same id stands for, if there is one.
                std::optional<std::pair<fs::path, fs::path>> systemCopy;
                for (std::size_t j = i + 1; usersFolder && j < perFolder.size() && !systemCopy; ++j)
                    for (const EntryFile& later : perFolder[j])
                        if (later.id == candidate.id) {
                            systemCopy.emplace(later.file, sources.entryFolders[j]);
                            break;
                        }
                found.push_back(classify(read.entry, folder, usersFolder, systemCopy));
            }
        }
        return found;
    }

    // `folder` is where the entry was found; `systemCopy` the file and folder of the system entry
    // a user's entry copies.
    Classified classify(const platform::DesktopEntry& entry, const fs::path& folder, bool usersFolder,
                        const std::optional<std::pair<fs::path, fs::path>>& systemCopy) const
    {
        Classified c;
        c.entry = entry;
        c.appId = nameText(stemOf(entry.id));
        const platform::FlatpakInstallation userFlatpak(sources.flatpakUser);
        const platform::FlatpakInstallation systemFlatpak(sources.flatpakSystem);
        const platform::SnapInstallation snaps(sources.snapRoot, sources.snapEntries);
        // A user's copy of an exported entry belongs where the original came from.
        const fs::path& listedIn = systemCopy ? systemCopy->second : folder;

        // Flatpak: named by the entry, or implied by the export folder it came from.
        std::optional<QString> flatpakId = entry.flatpakId;
        const bool fromUserExport = sameFolder(listedIn, userFlatpak.exportedEntries());
        const bool fromSystemExport = sameFolder(listedIn, systemFlatpak.exportedEntries());
        if (!flatpakId && (fromUserExport || fromSystemExport) && platform::isPlainName(stemOf(entry.id)))
            flatpakId = c.appId;
        if (flatpakId) {
            bool user = fromUserExport;
            if (!fromUserExport && !fromSystemExport) {
                const std::optional<fs::path> mine = userFlatpak.applicationFolder(*flatpakId);
                user = mine && platform::readMetadata(*mine);
            }
            const platform::FlatpakInstallation& installation = user ? userFlatpak : systemFlatpak;
            if (const std::optional<fs::path> folderOfApp = installation.applicationFolder(*flatpakId)) {
                c.origin = user ? AppOrigin::flatpakUser : AppOrigin::flatpakSystem;
                c.body = *folderOfApp;
                c.packageName = *flatpakId;
                c.appId = *flatpakId;
                c.version = installation.version(*flatpakId);
                c.program = installation.executable(*flatpakId);
                return c;
            }
        }

        // Snap: named by the entry, or implied by snapd's export folder.
        std::optional<QString> snapName = entry.snapName;
        if (!snapName && sameFolder(listedIn, snaps.exportedEntries()))
            snapName = platform::SnapInstallation::snapOfEntryId(entry.id);
        if (snapName) {
            if (const std::optional<fs::path> snapFolder = snaps.snapFolder(*snapName)) {
                c.origin = AppOrigin::snap;
                c.body = *snapFolder;
                c.measured = snaps.currentRevision(*snapName);
                c.packageName = *snapName;
                c.version = snaps.version(*snapName);
                return c;
            }
        }

        const std::optional<QString> program = platform::execProgram(entry.exec);
        c.program = program ? locateProgram(*program, sources.programFolders) : std::nullopt;
        // An AppImage or an application folder of its own in ~/Applications.
        if (c.program && !sources.userApplications.empty()) {
            if (const std::optional<fs::path> item = firstComponentBelow(*c.program, sources.userApplications)) {
                c.origin = AppOrigin::userFolder;
                c.body = *item;
                c.version = entry.appImageVersion;
                if (!c.version)
                    c.version = AppInventoryService::appImageVersion(nameText(item->filename().native()));
                return c;
            }
        }
        if (usersFolder && !systemCopy) {
            // The user's own shortcut: the entry is all there is of it. The program it starts
            // belongs to someone else unless it lies in the home folder.
            c.origin = AppOrigin::userFolder;
            c.body = entry.file;
            c.programIsTheApps = c.program && isUsersOwnProgram(*c.program);
            // An AppImage started from elsewhere in the home folder still carries its version.
            if (c.programIsTheApps) {
                c.version = entry.appImageVersion;
                if (!c.version)
                    c.version = AppInventoryService::appImageVersion(nameText(c.program->filename().native()));
            }
            return c;
        }
        c.packageEntry = systemCopy ? systemCopy->first : entry.file;
        c.body = c.program.value_or(entry.file);
        c.origin = AppOrigin::systemFolder;
        return c;
    }

    // A program of the user's own: in the home folder (links resolved), outside the user's
    // Flatpak installation, whose exported programs start Flatpaks.
    bool isUsersOwnProgram(const fs::path& program) const
    {
        const std::optional<fs::path> real = platform::resolvedPath(program);
        const std::optional<fs::path> home = platform::resolvedPath(safety.home());
        if (!real || !home || !platform::liesInside(*real, *home))
            return false;
        if (sources.flatpakUser.empty())
            return true;
        const std::optional<fs::path> flatpak = platform::resolvedPath(sources.flatpakUser);
        return !flatpak || !platform::isSameOrInside(*real, *flatpak);
    }

    // The Debian packages whose own entries the applications still waiting for one are.
    void findPackages(std::vector<Classified>& apps) const
    {
        std::vector<std::string> paths;
        const auto spellings = [](const Classified& c) {
            std::vector<std::string> out{c.packageEntry->native()};
            std::error_code error;
            const fs::path real = fs::canonical(*c.packageEntry, error);
            if (!error && real != *c.packageEntry)
                out.push_back(real.native());
            return out;
        };
        for (const Classified& c : apps)
            if (c.packageEntry)
                for (std::string& path : spellings(c))
                    paths.push_back(std::move(path));
        if (paths.empty())
            return;
        const platform::DebianPackageDatabase database(sources.packageDatabase);
        const std::unordered_map<std::string, platform::PackageOwner> owners = database.owners(paths, cancel);
        if (owners.empty())
            return;
        const std::unordered_map<std::string, platform::DebianPackage> packages = database.installedPackages();
        for (Classified& c : apps) {
            if (!c.packageEntry)
                continue;
            for (const std::string& path : spellings(c)) {
                const auto owner = owners.find(path);
                if (owner == owners.end())
                    continue;
                c.origin = AppOrigin::debianPackage;
                c.packageName = QString::fromStdString(owner->second.package);
                // The package's own entry; a user's copy of it is a related file.
                c.body = *c.packageEntry;
                c.measured = owner->second.listFile;
                if (const auto package = packages.find(owner->second.package); package != packages.end())
                    c.version = package->second.version;
                break;
            }
        }
    }

    InstalledApp build(const Classified& c, const std::unordered_map<std::string, platform::DebianPackage>& packages) const
    {
        InstalledApp app;
        app.id = nameText(c.entry.id);
        app.name = c.entry.name;
        app.version = c.version.value_or(kUnknownVersion);
        app.bundleURL = c.body;
        app.bundleID = c.appId;
        app.origin = c.origin;
        app.packageName = c.packageName;
        app.entryFile = c.entry.file;
        app.isSystem = isSystemManaged(c.origin);
        if (c.origin != AppOrigin::snap && c.programIsTheApps)
            app.lastUsedDate = lastUsed(c.program);
        if (c.program && c.programIsTheApps && c.origin != AppOrigin::flatpakUser
            && c.origin != AppOrigin::flatpakSystem && c.origin != AppOrigin::snap) {
            const QString executable = nameText(c.program->filename().native());
            if (!executable.isEmpty() && !isLauncher(executable))
                app.executableName = executable;
        }
        if (c.origin == AppOrigin::debianPackage) {
            const auto package = packages.find(c.packageName.toStdString());
            app.sizeBytes = package != packages.end() ? package->second.installedBytes : 0;
            app.installDate = installDateOf(c.measured.value_or(c.body));
        } else {
            app.sizeBytes = FileScanner::allocatedSize(c.measured.value_or(c.body), cancel);
            app.installDate = installDateOf(c.body);
        }
        // A Flatpak of the user's installation is flatpak's to remove, never the Trash's.
        app.isUserRemovable = !app.isSystem && c.origin != AppOrigin::flatpakUser
            && !safety.refusal(c.body, RemovalScope::application) && ownedByUser(c.body);
        app.iconName = c.entry.icon;
        // The user's launcher of a body that goes to the Trash goes with it.
        if (app.isUserRemovable && !sources.userEntries.empty() && !platform::samePath(c.entry.file, c.body)
            && platform::liesInside(platform::standardized(c.entry.file), platform::standardized(sources.userEntries)))
            app.desktopEntryURL = platform::standardized(c.entry.file);
        return app;
    }
};

template <class T>
void stableLargestFirst(std::vector<T>& items)
{
    std::stable_sort(items.begin(), items.end(), [](const T& a, const T& b) { return a.sizeBytes > b.sizeBytes; });
}

} // namespace

AppInventorySources AppInventorySources::standard(const platform::DesktopLocations& locations,
                                                  const std::optional<std::string>& dataDirs)
{
    AppInventorySources sources;
    sources.userApplications = locations.userApplications();
    sources.flatpakUser = locations.dataHome() / "flatpak";
    sources.userEntries = locations.userDesktopEntries();
    sources.relatedFolders = locations.applicationDataFolders();
    sources.relatedFolders.push_back(locations.snapUserData());
    sources.configHome = locations.configHome();
    sources.autostart = locations.userAutostart();
    sources.userIcons = locations.dataHome() / "icons";
    sources.userPixmaps = locations.dataHome() / "pixmaps";

    const auto add = [&](const fs::path& folder) {
        for (const fs::path& known : sources.entryFolders)
            if (sameFolder(known, folder))
                return;
        sources.entryFolders.push_back(platform::standardized(folder));
    };
    add(locations.userDesktopEntries());
    // The variable is the session's to set; only absolute folders count, as the base-directory
    // rules say, and an empty or missing value means the two usual ones.
    std::vector<fs::path> shared;
    if (dataDirs) {
        std::size_t start = 0;
        while (start <= dataDirs->size()) {
            const std::size_t colon = std::min(dataDirs->find(':', start), dataDirs->size());
            const std::string item = dataDirs->substr(start, colon - start);
            if (!item.empty() && item.front() == '/')
                shared.push_back(fs::path(item) / "applications");
            start = colon + 1;
        }
    }
    if (shared.empty())
        shared = {"/usr/local/share/applications", "/usr/share/applications"};
    for (const fs::path& folder : shared)
        add(folder);
    add(platform::FlatpakInstallation(sources.flatpakUser).exportedEntries());
    add(platform::FlatpakInstallation(sources.flatpakSystem).exportedEntries());
    add(sources.snapEntries);
    return sources;
}

QString AppInventoryService::currentLocale()
{
    return platform::desktopLocaleFor(rawValue(LanguageState::shared().value()));
}

AppInventoryService::AppInventoryService(AppInventorySources sources, SafetyGuard safety, LocaleProvider locale)
    : m_sources(std::move(sources)), m_safety(std::move(safety)), m_locale(std::move(locale))
{
}

std::vector<InstalledApp> AppInventoryService::scanApplications(const QString& locale, const CancellationToken& cancel) const
{
    // One listing is one batch: each folder is resolved once.
    const SafetyGuard safety = m_safety.frozen();
    const Scan scan{m_sources, safety, cancel};
    std::vector<Classified> classified = scan.listEntries(locale);
    scan.findPackages(classified);
    std::unordered_map<std::string, platform::DebianPackage> packages;
    if (std::any_of(classified.begin(), classified.end(),
                    [](const Classified& c) { return c.origin == AppOrigin::debianPackage; }))
        packages = platform::DebianPackageDatabase(m_sources.packageDatabase).installedPackages();

    std::vector<InstalledApp> apps;
    for (const Classified& c : classified) {
        if (cancel.isCancelled())
            break;
        apps.push_back(scan.build(c, packages));
    }
    sortBySize(apps);
    return apps;
}

std::vector<CleanableItem> AppInventoryService::findRelatedFiles(const InstalledApp& app, const CancellationToken& cancel) const
{
    std::vector<CleanableItem> items;
    if (!app.bundleID || app.bundleID->isEmpty())
        return items;
    QStringList keys{app.bundleID->toLower()};
    if (app.executableName && !app.executableName->isEmpty() && !isLauncher(*app.executableName)) {
        keys.append(app.executableName->toLower());
        if (const std::optional<QString> name = AppInventoryService::appImageName(*app.executableName))
            keys.append(name->toLower());
    }
    // A Snap's own folders (~/snap/<name>) go by the Snap's name, not its entry's id.
    if (app.origin == AppOrigin::snap && !app.packageName.isEmpty())
        keys.append(app.packageName.toLower());
    keys.removeDuplicates();

    const fs::path body = platform::standardized(app.bundleURL);
    std::vector<fs::path> found;
    const auto offer = [&](const fs::path& path, const std::optional<platform::FileMetadata>& values, const fs::path& folder) {
        // The application itself is not one of its leftovers, nor is anything holding it.
        if (!body.empty() && (platform::isSameOrInside(path, body) || platform::liesInside(body, path)))
            return;
        if (std::any_of(found.begin(), found.end(), [&](const fs::path& known) { return platform::samePath(known, path); }))
            return;
        found.push_back(path);
        const FileScanner::Metadata metadata = values ? FileScanner::metadata(*values) : FileScanner::Metadata{};
        CleanableItem item;
        item.url = path;
        item.displayName = nameText(path.filename().native());
        item.detail = placeName(folder, m_safety.home());
        item.sizeBytes = metadata.isDirectory ? FileScanner::allocatedSize(path, cancel) : metadata.sizeBytes;
        item.modifiedDate = metadata.modified;
        item.safety = SafetyLevel::caution;
        item.categoryID = CleanCategoryID::application;
        item.isDirectory = metadata.isDirectory;
        item.isSelected = false;
        items.push_back(std::move(item));
    };
    // The children of `folder` whose lower-cased name `matches`.
    const auto search = [&](const fs::path& folder, const auto& matches) {
        if (folder.empty() || cancel.isCancelled())
            return;
        const std::optional<std::vector<platform::DirectoryEntry>> children = platform::listDirectory(folder);
        if (!children)
            return;
        for (const platform::DirectoryEntry& child : *children) {
            if (cancel.isCancelled())
                return;
            if (matches(nameText(child.path.filename().native()).toLower()))
                offer(platform::standardized(child.path), child.metadata, folder);
        }
    };
    const auto withSuffix = [&keys](const QString& name, QLatin1String suffix) {
        return name.endsWith(suffix) && keys.contains(name.chopped(suffix.size()));
    };

    for (const fs::path& folder : m_sources.relatedFolders) {
        // Settings files of the config home may also be called <name>rc or <name>.conf.
        const bool configHome = !m_sources.configHome.empty() && sameFolder(folder, m_sources.configHome);
        search(folder, [&](const QString& name) {
            return keys.contains(name)
                || (configHome && (withSuffix(name, QLatin1String("rc")) || withSuffix(name, QLatin1String(".conf"))));
        });
    }
    // The entry that starts it when the user logs in.
    search(m_sources.autostart, [&](const QString& name) { return withSuffix(name, QLatin1String(".desktop")); });
    // Entries of the user's that start the body itself, whatever they are called (an autostart
    // entry named in reverse-domain style, a second launcher). Not for a launcher such as a
    // shell, which every other entry starts too.
    if (!body.empty() && !isLauncher(nameText(body.filename().native()))) {
        const std::optional<fs::path> realBody = platform::resolvedPath(body);
        const auto startsBody = [&](const fs::path& entryFile) {
            for (const fs::path& program : entryPrograms(entryFile)) {
                if (platform::isSameOrInside(program, body))
                    return true;
                const std::optional<fs::path> real = platform::resolvedPath(program);
                if (real && realBody && platform::isSameOrInside(*real, *realBody))
                    return true;
            }
            return false;
        };
        for (const fs::path& folder : {m_sources.autostart, m_sources.userEntries}) {
            if (folder.empty() || cancel.isCancelled())
                continue;
            const std::optional<std::vector<platform::DirectoryEntry>> children = platform::listDirectory(folder);
            if (!children)
                continue;
            for (const platform::DirectoryEntry& child : *children) {
                // The app's own launcher is decided below (or goes with the body).
                if (!child.metadata || child.metadata->isDirectory() || !endsWith(child.path.filename().native(), kEntrySuffix)
                    || (!app.entryFile.empty() && platform::samePath(child.path, app.entryFile)))
                    continue;
                if (startsBody(child.path))
                    offer(platform::standardized(child.path), child.metadata, folder);
            }
        }
    }
    // The icons the app's entry names, where desktop integration puts them for one user.
    if (app.iconName)
        for (const auto& [icon, folder] : userIconFiles(*app.iconName, m_sources.userIcons, m_sources.userPixmaps))
            offer(icon, platform::readMetadata(icon), folder);
    // The user's own entry for it (a copy of a packaged entry, an AppImage's launcher).
    // (Not when it goes with the body anyway.)
    if (!m_sources.userEntries.empty() && !app.entryFile.empty() && !app.desktopEntryURL
        && platform::liesInside(platform::standardized(app.entryFile), platform::standardized(m_sources.userEntries))) {
        if (const std::optional<platform::FileMetadata> values = platform::readMetadata(app.entryFile))
            offer(platform::standardized(app.entryFile), values, platform::standardized(app.entryFile).parent_path());
    }
    sortBySize(items);
    return items;
}

QFuture<std::vector<InstalledApp>> AppInventoryService::installedApps(CancellationTokenPtr cancel)
{
    if (!cancel)
        cancel = std::make_shared<CancellationToken>();
    QString locale = m_locale ? m_locale() : QString();
    return QtConcurrent::run(WorkPools::scans(),
                             [service = *this, locale = std::move(locale), cancel = std::move(cancel)] {
        std::vector<InstalledApp> apps = service.scanApplications(locale, *cancel);
        // The package database's lists and status went through this thread's heap.
        platform::releaseFreedMemory();
        return apps;
    });
}

QFuture<std::vector<CleanableItem>> AppInventoryService::relatedFiles(InstalledApp app, CancellationTokenPtr cancel)
{
    if (!app.bundleID || app.bundleID->isEmpty())
        return QtFuture::makeReadyFuture(std::vector<CleanableItem>{});
    if (!cancel)
        cancel = std::make_shared<CancellationToken>();
    return QtConcurrent::run(WorkPools::scans(),
                             [service = *this, app = std::move(app), cancel = std::move(cancel)] {
        return service.findRelatedFiles(app, *cancel);
    });
}

std::optional<QString> AppInventoryService::removalRefusal(const InstalledApp& app) const
{
    switch (app.origin) {
    case AppOrigin::debianPackage:
        return localizedFormat(QStringLiteral("apps.refusal.package"), {app.name, app.packageName});
    case AppOrigin::flatpakSystem:
        return localizedFormat(QStringLiteral("apps.refusal.flatpak"), {app.name, app.packageName});
    case AppOrigin::snap:
        return localizedFormat(QStringLiteral("apps.refusal.snap"), {app.name, app.packageName});
    case AppOrigin::systemFolder:
        return localizedFormat(QStringLiteral("apps.refusal.system"), {app.name});
    case AppOrigin::flatpakUser:
        return localizedFormat(QStringLiteral("apps.refusal.flatpakUser"), {app.name, app.packageName});
    case AppOrigin::userFolder:
        break;
    }
    // Decided again now: the body may have moved or changed hands since the list was made.
    if (std::optional<QString> refused = m_safety.check(app.bundleURL, RemovalScope::application))
        return refused;
    // A body that has already gone (a second uninstall of the same app) is no one's: the
    // removal skips it, as it skips every item that is no longer there.
    if (platform::isGone(app.bundleURL))
        return std::nullopt;
    if (!ownedByUser(app.bundleURL))
        return localizedFormat(QStringLiteral("apps.refusal.owner"), {app.name});
    return std::nullopt;
}

std::optional<QDateTime> AppInventoryService::installDateFrom(const std::optional<platform::FileMetadata>& values)
{
    if (!values)
        return std::nullopt;
    const std::optional<platform::FileTime> time = values->creationTime();
    if (!time)
        return std::nullopt;
    return time->toDateTime();
}

std::optional<QString> AppInventoryService::appImageVersion(const QString& fileName)
{
    static const QLatin1String suffix(".appimage");
    if (!fileName.endsWith(suffix, Qt::CaseInsensitive))
        return std::nullopt;
    // At least one dot, so an architecture's "_64" or a build's "-2" is not taken for it.
    static const QRegularExpression version(QStringLiteral("[-_ ][vV]?(\\d+(?:\\.\\d+)+)(?=$|[-_ .])"));
    const QRegularExpressionMatch match = version.match(fileName.chopped(suffix.size()));
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1);
}

std::optional<QString> AppInventoryService::appImageName(const QString& fileName)
{
    static const QLatin1String suffix(".appimage");
    if (!fileName.endsWith(suffix, Qt::CaseInsensitive) || fileName.size() == suffix.size())
        return std::nullopt;
    const QString name = fileName.chopped(suffix.size());
    // What publishers append after a "-" or "_": a version ("5.2.2", "v10.0") or a processor
    // architecture, taken whole so that "x86_64" does not leave "x86" behind. A name that is
    // only such a part keeps it.
    static const QRegularExpression appended(
        QStringLiteral("[-_](?:[vV]?\\d|(?:x86[-_]64|x86|x64|amd64|i[3-6]86|aarch64|arm64|armhf|armv7l?|armel)(?=$|[-_.]))"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = appended.match(name, 1);
    return match.hasMatch() ? name.left(match.capturedStart()) : name;
}

void AppInventoryService::sortBySize(std::vector<InstalledApp>& apps)
{
    stableLargestFirst(apps);
}

void AppInventoryService::sortBySize(std::vector<CleanableItem>& items)
{
    stableLargestFirst(items);
}
