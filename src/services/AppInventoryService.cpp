#include "services/AppInventoryService.h"

#include "common/FileScanner.h"
#include "common/LanguageState.h"
#include "common/Localized.h"
#include "platform/DebianPackages.h"
#include "platform/DesktopEntry.h"
#include "platform/DesktopLocations.h"
#include "platform/DirectoryWalker.h"
#include "platform/FileMetadata.h"
#include "platform/FlatpakInstallation.h"
#include "platform/HomeFolder.h"
#include "platform/KeyFile.h"
#include "platform/SnapInstallation.h"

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
    const std::optional<platform::FileMetadata> values = platform::readMetadata(path);
    if (!values)
        return std::nullopt;
    if (values->created)
        return values->created->toDateTime();
    if (values->modified)
        return values->modified->toDateTime();
    return std::nullopt;
}

bool ownedByUser(const fs::path& path)
{
    const std::optional<platform::FileMetadata> values = platform::readMetadata(path);
    return values && values->owner == ::geteuid();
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
    // For the package lookup.
    bool needsOwner = false;
};

struct Scan {
    const AppInventorySources& sources;
    const SafetyGuard& safety;
    const CancellationToken& cancel;

    std::vector<Classified> listEntries(const QString& locale) const
    {
        std::vector<Classified> found;
        std::unordered_set<std::string> seen;
        for (std::size_t i = 0; i < sources.entryFolders.size(); ++i) {
            if (cancel.isCancelled())
                break;
            const fs::path& folder = sources.entryFolders[i];
            const std::optional<std::vector<platform::DirectoryEntry>> children = platform::listDirectory(folder, true);
            if (!children)
                continue;
            for (const platform::DirectoryEntry& child : *children) {
                if (cancel.isCancelled())
                    break;
                const std::string id = child.path.filename().native();
                if (!endsWith(id, kEntrySuffix) || seen.count(id) || (child.metadata && child.metadata->isDirectory()))
                    continue;
                const platform::DesktopEntryRead read = platform::readDesktopEntry(child.path, id, locale);
                switch (read.status) {
                case platform::DesktopEntryRead::Status::ignored:
                    continue;
                case platform::DesktopEntryRead::Status::concealed:
                    seen.insert(id);
                    continue;
                case platform::DesktopEntryRead::Status::listed:
                    seen.insert(id);
                    found.push_back(classify(read.entry, folder));
                    break;
                }
            }
        }
        return found;
    }

    Classified classify(const platform::DesktopEntry& entry, const fs::path& folder) const
    {
        Classified c;
        c.entry = entry;
        c.appId = nameText(stemOf(entry.id));
        const platform::FlatpakInstallation userFlatpak(sources.flatpakUser);
        const platform::FlatpakInstallation systemFlatpak(sources.flatpakSystem);
        const platform::SnapInstallation snaps(sources.snapRoot, sources.snapEntries);

        // Flatpak: named by the entry, or implied by the export folder it came from.
        std::optional<QString> flatpakId = entry.flatpakId;
        const bool fromUserExport = sameFolder(folder, userFlatpak.exportedEntries());
        const bool fromSystemExport = sameFolder(folder, systemFlatpak.exportedEntries());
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
        if (!snapName && sameFolder(folder, snaps.exportedEntries()))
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
                return c;
            }
        }
        c.needsOwner = true;
        c.body = c.program.value_or(entry.file);
        c.origin = ownedByUser(entry.file) ? AppOrigin::userFolder : AppOrigin::systemFolder;
        return c;
    }

    // The Debian packages that installed the entries (or the programs they start) still
    // waiting for an owner.
    void findPackages(std::vector<Classified>& apps) const
    {
        std::vector<std::string> paths;
        const auto spellings = [](const Classified& c) {
            std::vector<std::string> out{c.entry.file.native()};
            if (c.program) {
                out.push_back(c.program->native());
                std::error_code error;
                const fs::path real = fs::canonical(*c.program, error);
                if (!error)
                    out.push_back(real.native());
            }
            return out;
        };
        for (const Classified& c : apps)
            if (c.needsOwner)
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
            if (!c.needsOwner)
                continue;
            for (const std::string& path : spellings(c)) {
                const auto owner = owners.find(path);
                if (owner == owners.end())
                    continue;
                c.origin = AppOrigin::debianPackage;
                c.packageName = QString::fromStdString(owner->second.package);
                c.body = c.entry.file;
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
        app.isSystem = isSystemManaged(c.origin);
        app.lastUsedDate = c.origin == AppOrigin::snap ? std::nullopt : lastUsed(c.program);
        if (c.program && c.origin != AppOrigin::flatpakUser && c.origin != AppOrigin::flatpakSystem
            && c.origin != AppOrigin::snap) {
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
        app.isUserRemovable = !app.isSystem && !safety.refusal(c.body, RemovalScope::application) && ownedByUser(c.body);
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
    sources.relatedFolders = locations.applicationDataFolders();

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
    const Scan scan{m_sources, m_safety, cancel};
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
    if (app.executableName && !app.executableName->isEmpty() && !isLauncher(*app.executableName))
        keys.append(app.executableName->toLower());

    for (const fs::path& folder : m_sources.relatedFolders) {
        if (cancel.isCancelled())
            break;
        const std::optional<std::vector<platform::DirectoryEntry>> children = platform::listDirectory(folder);
        if (!children)
            continue;
        const QString detail = nameText(folder.filename().native());
        for (const platform::DirectoryEntry& child : *children) {
            if (cancel.isCancelled())
                break;
            const QString name = nameText(child.path.filename().native());
            if (!keys.contains(name.toLower()))
                continue;
            const FileScanner::Metadata metadata =
                child.metadata ? FileScanner::metadata(*child.metadata) : FileScanner::Metadata{};
            CleanableItem item;
            item.url = child.path;
            item.displayName = name;
            item.detail = detail;
            item.sizeBytes = metadata.isDirectory ? FileScanner::allocatedSize(child.path, cancel) : metadata.sizeBytes;
            item.modifiedDate = metadata.modified;
            item.safety = SafetyLevel::caution;
            item.categoryID = CleanCategoryID::application;
            item.isDirectory = metadata.isDirectory;
            item.isSelected = false;
            items.push_back(std::move(item));
        }
    }
    sortBySize(items);
    return items;
}

QFuture<std::vector<InstalledApp>> AppInventoryService::installedApps(CancellationTokenPtr cancel)
{
    if (!cancel)
        cancel = std::make_shared<CancellationToken>();
    QString locale = m_locale ? m_locale() : QString();
    return QtConcurrent::run([service = *this, locale = std::move(locale), cancel = std::move(cancel)] {
        return service.scanApplications(locale, *cancel);
    });
}

QFuture<std::vector<CleanableItem>> AppInventoryService::relatedFiles(InstalledApp app, CancellationTokenPtr cancel)
{
    if (!app.bundleID || app.bundleID->isEmpty())
        return QtFuture::makeReadyFuture(std::vector<CleanableItem>{});
    if (!cancel)
        cancel = std::make_shared<CancellationToken>();
    return QtConcurrent::run([service = *this, app = std::move(app), cancel = std::move(cancel)] {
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
    case AppOrigin::userFolder:
    case AppOrigin::flatpakUser:
        break;
    }
    // Decided again now: the body may have moved or changed hands since the list was made.
    if (std::optional<QString> refused = m_safety.check(app.bundleURL, RemovalScope::application))
        return refused;
    if (!ownedByUser(app.bundleURL))
        return localizedFormat(QStringLiteral("apps.refusal.owner"), {app.name});
    return std::nullopt;
}

void AppInventoryService::sortBySize(std::vector<InstalledApp>& apps)
{
    stableLargestFirst(apps);
}

void AppInventoryService::sortBySize(std::vector<CleanableItem>& items)
{
    stableLargestFirst(items);
}
