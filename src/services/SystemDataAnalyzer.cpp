#include "services/SystemDataAnalyzer.h"

#include "common/Localized.h"
#include "common/WorkPools.h"
#include "models/CleanCategory.h"
#include "services/CategoryListing.h"
#include "platform/DesktopLocations.h"
#include "platform/DirectoryWalker.h"
#include "platform/ThreadPriority.h"
#include "platform/FileMetadata.h"
#include "platform/FileSystemPaths.h"
#include "platform/HomeFolder.h"

#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <atomic>
#include <cerrno>

namespace fs = std::filesystem;

namespace {

struct MeasuredLocation {
    qint64 sizeBytes = 0;
    std::vector<CleanableItem> items;
    std::vector<SystemDataChild> children;
    bool isPartial = false;
};

// Only links from the home folder down count: one above it (/home -> /var/home) moves every
// location alike and says nothing about this one. A location outside the home folder (an XDG
// folder on another disk) is judged along its whole path. Unknown counts as linked.
bool liesBehindLink(const fs::path& location, const fs::path& home)
{
    if (platform::samePath(location, home))
        return false;
    const std::optional<fs::path> resolved = platform::resolvedPath(location);
    if (!resolved)
        return true;
    if (!platform::liesInside(location, home))
        return !platform::samePath(*resolved, location);
    const std::optional<fs::path> resolvedHome = platform::resolvedPath(home);
    if (!resolvedHome)
        return true;
    return !platform::samePath(*resolved, platform::standardized(*resolvedHome / location.lexically_relative(home)));
}

// `excluded`: folders below the child that another location measures, left out of its walk.
SystemDataAnalyzer::ChildSize measureChild(const fs::path& child, const std::optional<platform::FileMetadata>& metadata,
                                           const CancellationToken& cancel, const std::vector<fs::path>& excluded = {})
{
    SystemDataAnalyzer::ChildSize size;
    if (!metadata || metadata->isSymbolicLink()) {
        size.isPartial = true;
        return size;
    }
    if (metadata->isRegularFile()) {
        size.bytes = std::max<qint64>(metadata->sizeOnDisk(), 0);
        return size;
    }
    if (!metadata->isDirectory())
        return size;

    size.isDirectory = true;
    platform::WalkOptions options;
    options.cancel = &cancel;
    options.threads = platform::walkThreads();
    platform::PerWorkerSum bytes;
    std::atomic<bool> sawLink{false};
    const platform::WalkResult walked = platform::walkDirectory(
        child, options, [&](const platform::WalkEntry& entry) {
            const platform::FileMetadata& values = entry.metadata();
            // What another location measures is not this child's, whatever it is.
            if (!excluded.empty() && (values.isDirectory() || values.isSymbolicLink())) {
                const fs::path path = entry.path();
                if (std::any_of(excluded.begin(), excluded.end(),
                                [&path](const fs::path& folder) { return platform::samePath(folder, path); }))
                    return platform::WalkAction::skipChildren;
            }
            if (values.isSymbolicLink()) {
                sawLink.store(true, std::memory_order_relaxed);
                return platform::WalkAction::skipChildren;
            }
            if (values.isRegularFile() && values.sizeOnDisk() > 0)
                bytes.add(entry.worker(), values.sizeOnDisk());
            return platform::WalkAction::proceed;
        });
    size.bytes = bytes.total();
    // A failed entry or folder is counted in the result as well.
    if (!walked.complete() || sawLink.load())
        size.isPartial = true;
    return size;
}

// The location's own folder, child by child, into `measured`. False when `cancel` tripped.
bool measureFolder(const SystemDataAnalyzer::Location& location, const fs::path& home, const SafetyGuard& safety,
                   const std::optional<CleanCategory>& category, const CancellationToken& cancel,
                   MeasuredLocation& measured)
{
    // The home folder's own row lists the home folder, which may itself be a link (/home/u ->
    // /data/u): that is the system's business, and followed.
    const bool isHome = platform::samePath(location.root, home);
    const std::optional<fs::path> listed = isHome ? platform::resolvedPath(home) : std::optional<fs::path>(location.root);
    int error = 0;
    const std::optional<platform::FileMetadata> metadata =
        listed ? platform::readMetadata(*listed, &error) : std::optional<platform::FileMetadata>();
    if (!metadata) {
        // A missing location is simply empty; one that cannot be looked at is empty and partial.
        measured.isPartial = !listed || error != ENOENT;
        return true;
    }
    if (metadata->isSymbolicLink() || !metadata->isDirectory() || liesBehindLink(location.root, home)) {
        measured.isPartial = true;
        return true;
    }
    std::optional<std::vector<platform::DirectoryEntry>> children = platform::listDirectory(*listed);
    if (!children) {
        measured.isPartial = true;
        return true;
    }
    if (isHome)
        for (platform::DirectoryEntry& child : *children)
            child.path = location.root / child.path.filename();

    for (const platform::DirectoryEntry& child : *children) {
        if (cancel.isCancelled())
            return false;
        if (location.hiddenFoldersOnly
            && (!child.path.filename().native().starts_with('.') || !child.metadata || !child.metadata->isDirectory()))
            continue;
        // A child another location measures is skipped; one that holds such a folder is measured
        // without it.
        std::vector<fs::path> excluded;
        bool measuredElsewhere = false;
        for (const fs::path& skipped : location.skipped) {
            if (platform::isSameOrInside(child.path, skipped))
                measuredElsewhere = true;
            else if (platform::liesInside(skipped, child.path))
                excluded.push_back(skipped);
        }
        if (measuredElsewhere)
            continue;

        const SystemDataAnalyzer::ChildSize size = measureChild(child.path, child.metadata, cancel, excluded);
        measured.sizeBytes += size.bytes;
        measured.isPartial = measured.isPartial || size.isPartial;
        if (size.bytes > 0 || size.isPartial)
            measured.children.push_back(SystemDataChild{child.path, size.bytes, size.isDirectory, size.isPartial});
        // A child measured without a part of it is not offered whole.
        if (!category || size.isPartial || size.bytes <= 0 || !excluded.empty()
            || safety.refusal(child.path, RemovalScope::cleaning))
            continue;

        // As the category's own scan makes it, dates included, so that its review reads the same
        // from either screen; nothing starts ticked here.
        CleanableItem item = cleanableItem(*category, child.path, FileScanner::metadata(*child.metadata), size.bytes);
        item.isDirectory = size.isDirectory;
        item.isSelected = false;
        measured.items.push_back(std::move(item));
    }
    return !cancel.isCancelled();
}

// Nothing when `cancel` tripped.
std::optional<MeasuredLocation> measureLocation(const SystemDataAnalyzer::Location& location, const fs::path& home,
                                                const SafetyGuard& safety, const CancellationToken& cancel)
{
    MeasuredLocation measured;
    const std::optional<CleanCategory> category =
        location.category ? std::optional<CleanCategory>(CleanCategory::lookup(*location.category)) : std::nullopt;
    if (!measureFolder(location, home, safety, category, cancel, measured))
        return std::nullopt;
    // The session's error logs lie in the home folder, whatever became of the logs' own folder;
    // the user logs' clean lists the same files.
    if (location.holdsSessionLogs && category)
        for (CleanableItem& log : sessionLogItems(safety, *category, safety.locations())) {
            measured.sizeBytes += log.sizeBytes;
            if (log.sizeBytes <= 0)
                continue;
            measured.children.push_back(SystemDataChild{log.url, log.sizeBytes, false, false});
            log.isSelected = false;
            measured.items.push_back(std::move(log));
        }
    sortLargestFirst(measured.items);
    std::stable_sort(measured.children.begin(), measured.children.end(),
                     [](const SystemDataChild& a, const SystemDataChild& b) { return a.sizeBytes > b.sizeBytes; });
    return measured;
}

} // namespace

SystemDataAnalyzer::SystemDataAnalyzer(SafetyGuard safety) : m_safety(std::move(safety)) {}

std::vector<SystemDataAnalyzer::Location> SystemDataAnalyzer::locations(const platform::DesktopLocations& table)
{
    std::vector<Location> rows{
        {QStringLiteral("caches"), QStringLiteral("cat.userCache.title"), table.cacheHome(), CleanCategoryID::userCache, {}},
        {QStringLiteral("logs"), QStringLiteral("cat.userLogs.title"), table.userLogs(), CleanCategoryID::userLogs, {},
         false, true},
        {QStringLiteral("gradle"), QStringLiteral("cat.gradleCache.title"), table.gradleCaches(), CleanCategoryID::gradleCache, {}},
        {QStringLiteral("support"), QStringLiteral("sd.supportConfig"), table.configHome(), std::nullopt, {}},
        {QStringLiteral("supportData"), QStringLiteral("sd.supportData"), table.dataHome(), std::nullopt, {}},
        {QStringLiteral("state"), QStringLiteral("sd.state"), table.stateHome(), std::nullopt, {}},
        {QStringLiteral("containers"), QStringLiteral("sd.containers"), table.flatpakAppData(), std::nullopt, {}},
        {QStringLiteral("snap"), QStringLiteral("sd.snap"), table.snapUserData(), std::nullopt, {}},
        // Where most of an account's application data sits on Linux: the folders applications
        // keep straight in the home folder (~/.mozilla, ~/.steam, ~/.cargo, …), each one child.
        {QStringLiteral("hidden"), QStringLiteral("sd.hidden"), table.home(), std::nullopt, {}, true},
    };
    // Each folder is measured once: XDG variables may name one folder for two locations (the
    // first keeps it), or put one inside another (the outer one skips it). The Trash holds the
    // user's deleted files, not an application's data, though it sits in the data home; the
    // storage screen shows it on its own.
    for (auto row = rows.begin(); row != rows.end();)
        row = std::any_of(rows.begin(), row, [&](const Location& earlier) { return earlier.root == row->root; })
                  ? rows.erase(row)
                  : row + 1;
    std::vector<fs::path> measuredOnTheirOwn{table.trashFiles().parent_path()};
    for (const Location& row : rows)
        measuredOnTheirOwn.push_back(row.root);
    for (Location& row : rows)
        for (const fs::path& folder : measuredOnTheirOwn)
            if (platform::liesInside(folder, row.root))
                row.skipped.push_back(folder);
    return rows;
}

QFuture<std::optional<SystemDataReport>> SystemDataAnalyzer::analyze(CancellationTokenPtr cancel, Progress progress)
{
    if (!cancel)
        cancel = std::make_shared<CancellationToken>();
    // Background work: the measurement yields to the window and to the scans the user waits on.
    return QtConcurrent::run(WorkPools::utility(),
                             [analyzer = *this, cancel = std::move(cancel), progress = std::move(progress)] {
        platform::lowerCurrentThreadToBackground();
        return analyzer.analyzeLocations(*cancel, progress);
    });
}

std::optional<SystemDataReport> SystemDataAnalyzer::analyzeLocations(const CancellationToken& cancel,
                                                                     const Progress& progress) const
{
    // One analysis is one batch: the desktop's folders are read once and each folder resolved once.
    const SafetyGuard safety = m_safety.frozen();
    const std::vector<Location> rows = locations(safety.locations());
    SystemDataReport result;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (cancel.isCancelled())
            return std::nullopt;
        const Location& row = rows[i];
        reportProgress(progress, static_cast<double>(i) / static_cast<double>(rows.size()), localized(row.titleKey),
                       QString::fromStdString(row.root.native()));
        std::optional<MeasuredLocation> measured = measureLocation(row, safety.home(), safety, cancel);
        if (!measured)
            return std::nullopt;
        result.groups.push_back(SystemDataGroup{row.id, row.titleKey, row.root, measured->sizeBytes, row.category,
                                                std::move(measured->items), measured->isPartial,
                                                std::move(measured->children)});
    }
    if (cancel.isCancelled())
        return std::nullopt;
    reportProgress(progress, 1.0, localized(QStringLiteral("progress.done")));
    return result;
}

SystemDataAnalyzer::ChildSize SystemDataAnalyzer::folderSize(const fs::path& child, const CancellationToken& cancel)
{
    return measureChild(child, platform::readMetadata(child), cancel);
}
