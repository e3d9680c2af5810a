/*
 * Scans a fixed set of cleaning categories and lists what could be removed from each, without
 * removing anything itself. Both entry points, one asynchronous and one blocking, drop unsupported
 * categories and then hand over to the same scan body. That body takes the categories one by one:
 * it finds the folder, lists its items, adds what is special to the category, sorts and appends
 * one result. Progress is reported from whichever thread runs the body. Cancellation yields a
 * shorter list of results, not an error.
 */
#include "services/ScanService.h"

#include "common/FileScanner.h"
#include "common/Localized.h"
#include "models/CleanCategory.h"
#include "platform/DirectoryWalker.h"
#include "platform/DesktopLocations.h"
#include "platform/FileMetadata.h"
#include "platform/TrashAction.h"
#include "services/CategoryListing.h"

#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <array>

namespace fs = std::filesystem;

namespace {

// Decodes the path's bytes as UTF-8. A name that is not valid UTF-8 does not survive the
// conversion, so the text suits display and not reopening the file.
QString pathText(const fs::path& path)
{
    return QString::fromStdString(path.native());
}

// One item per file of at least `threshold` bytes anywhere below `folder`. Packages are listed
// neither themselves (they are folders) nor by their contents (never entered).
std::vector<CleanableItem> listLargeFiles(const SafetyGuard& safety, const CleanCategory& category, const fs::path& folder,
                                          qint64 threshold, const CancellationToken& cancel)
{
    std::vector<CleanableItem> items;
    platform::WalkOptions options;
    options.skipPackageContents = true;
    options.cancel = &cancel;
    platform::walkDirectory(folder, options, [&](const platform::WalkEntry& entry) {
        const FileScanner::Metadata metadata = FileScanner::metadata(entry.metadata());
        // The limit is inclusive: with a threshold of 100,000,000, a file of exactly that many
        // bytes is listed. Folders also answer proceed, which lets the walk go on to the files
        // below them.
        if (metadata.isDirectory || metadata.sizeBytes < threshold)
            return platform::WalkAction::proceed;
        const fs::path url = entry.path();
        // A file the policy refuses is left out silently; the walk goes on with the next one.
        if (!safety.refusal(url, RemovalScope::cleaning))
            items.push_back(cleanableItem(category, url, metadata, metadata.sizeBytes));
        return platform::WalkAction::proceed;
    });
    return items;
}

// The display session's logs in the home folder, where they are plain files the policy allows.
void appendSessionLogs(const SafetyGuard& safety, const CleanCategory& category, const platform::DesktopLocations& locations,
                       std::vector<CleanableItem>& items)
{
    for (const fs::path& log : locations.sessionErrorLogs()) {
        const std::optional<platform::FileMetadata> values = platform::readMetadata(log);
        // A log that cannot be read, or is not a regular file, is skipped. No size limit applies
        // here.
        if (!values || !values->isRegularFile() || safety.refusal(log, RemovalScope::cleaning))
            continue;
        const FileScanner::Metadata metadata = FileScanner::metadata(*values);
        items.push_back(cleanableItem(category, log, metadata, metadata.sizeBytes));
    }
}

// Keeps the caller's order and any duplicates, so a category asked for twice is scanned twice.
std::vector<CleanCategoryID> keptCategories(std::span<const CleanCategoryID> categories)
{
    std::vector<CleanCategoryID> kept;
    std::copy_if(categories.begin(), categories.end(), std::back_inserter(kept), ScanService::isSupported);
    return kept;
}

// The body of a scan. Takes everything by value or as a copy, never the service, so a scan
// outlives a discarded service safely.
std::vector<CategoryScanResult> runScan(const SafetyGuard& policy, const std::vector<CleanCategoryID>& categories,
                                        qint64 threshold, const CancellationToken& cancel,
                                        const Scanning::Progress& progress)
{
    // One scan is one batch: the desktop's folders are read once and each folder resolved once.
    const SafetyGuard safety = policy.frozen();
    // The policy's own table, so every folder listed here lies in one of its cleaning roots.
    const platform::DesktopLocations locations = safety.locations();
    std::vector<CategoryScanResult> results;
    const std::size_t n = categories.size();
    for (std::size_t i = 0; i < n; ++i) {
        // Checked before each category: those already listed stay in the results, and the closing
        // progress of 1.0 is still reported.
        if (cancel.isCancelled())
            break;
        const CleanCategoryID id = categories[i];
        const CleanCategory category = CleanCategory::lookup(id);
        // Dereferenced without a check, so the ids must have passed through keptCategories, as
        // both callers ensure.
        const fs::path folder = *categoryFolder(id, locations);
        // The fraction counts categories already done: four of them report 0, 0.25, 0.5 and 0.75,
        // then 1.0 after the loop.
        reportProgress(progress, static_cast<double>(i) / static_cast<double>(n),
                       localizedFormat(QStringLiteral("progress.scanningCat"), {localized(titleKey(id))}), pathText(folder));

        std::vector<CleanableItem> items = id == CleanCategoryID::downloadsLargeFiles
                                               ? listLargeFiles(safety, category, folder, threshold, cancel)
                                               : listChildItems(safety, category, folder, cancel);
        if (id == CleanCategoryID::userLogs)
            appendSessionLogs(safety, category, locations, items);
        // Must come before the sort, which would otherwise order trash items by sizes that lack
        // this addition.
        if (id == CleanCategoryID::trash)
            for (CleanableItem& item : items)
                item.sizeBytes += platform::trashInfoSize(item.url, safety.home());
        sortLargestFirst(items);
        results.push_back(CategoryScanResult{category, std::move(items), false});
    }
    reportProgress(progress, 1.0, localized(QStringLiteral("progress.done")));
    return results;
}

} // namespace

ScanService::ScanService(SafetyGuard safety, ThresholdProvider downloadsThresholdMB)
    : m_safety(std::move(safety)), m_downloadsThresholdMB(std::move(downloadsThresholdMB))
{
}

std::span<const CleanCategoryID> ScanService::supportedCategories()
{
    // Static storage keeps the returned span valid after the function returns.
    static constexpr std::array<CleanCategoryID, 4> supported{
        CleanCategoryID::userCache, CleanCategoryID::userLogs, CleanCategoryID::trash,
        CleanCategoryID::downloadsLargeFiles};
    return supported;
}

bool ScanService::isSupported(CleanCategoryID category)
{
    const std::span<const CleanCategoryID> supported = supportedCategories();
    return std::find(supported.begin(), supported.end(), category) != supported.end();
}

// Megabytes are decimal, and anything below 1 means 100: 0 gives 100,000,000 bytes, 250 gives
// 250,000,000.
qint64 ScanService::downloadsThresholdBytes(qint64 megabytes)
{
    return (megabytes < 1 ? 100 : megabytes) * 1'000'000;
}

QFuture<std::vector<CategoryScanResult>> ScanService::scan(std::vector<CleanCategoryID> categories,
                                                           CancellationTokenPtr cancel, Progress progress)
{
    std::vector<CleanCategoryID> kept = keptCategories(categories);
    if (kept.empty())
        return QtFuture::makeReadyFuture(std::vector<CategoryScanResult>{});
    // The settings store lives on the caller's thread; the worker gets the value only.
    const qint64 threshold = downloadsThresholdBytes(m_downloadsThresholdMB ? m_downloadsThresholdMB() : 0);
    // The worker dereferences the token, so a null one is replaced. The task then shares
    // ownership, keeping it alive until the scan ends.
    if (!cancel)
        cancel = std::make_shared<CancellationToken>();
    return QtConcurrent::run([safety = m_safety, kept = std::move(kept), threshold, cancel = std::move(cancel),
                              progress = std::move(progress)] {
        return runScan(safety, kept, threshold, *cancel, progress);
    });
}

// Runs on the calling thread and blocks it. The threshold is already in bytes and is used as
// given, without the fallback to 100 megabytes.
std::vector<CategoryScanResult> ScanService::scanSync(std::span<const CleanCategoryID> categories,
                                                      qint64 downloadsThresholdBytes, const CancellationToken& cancel,
                                                      const Progress& progress) const
{
    const std::vector<CleanCategoryID> kept = keptCategories(categories);
    if (kept.empty())
        return {};
    return runScan(m_safety, kept, downloadsThresholdBytes, cancel, progress);
}
