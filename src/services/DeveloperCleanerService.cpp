/*
 * Turns the children of a few developer cache folders into cleanable items and, separately, sums
 * the disk space of the container engine's folders. The asynchronous and the blocking entry points
 * end in the same free functions, runScan and measureDisplayOnly, which get all they need as
 * arguments and touch no member. runScan drops unavailable categories, then has listCategory
 * handle the rest one after another, each within its own slice of the progress range. Cancellation
 * is cooperative: the token is tested between categories and handed down to the listing and
 * measuring code.
 */
#include "services/DeveloperCleanerService.h"

#include "common/FileScanner.h"
#include "common/Localized.h"
#include "models/CleanCategory.h"
#include "platform/DesktopLocations.h"
#include "services/CategoryListing.h"

#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <array>

namespace fs = std::filesystem;

namespace {

QString pathText(const fs::path& path)
{
    // Decodes the native bytes as UTF-8, so a file name that is not valid UTF-8 does not survive
    // the conversion. The text suits progress messages, not reopening the file.
    return QString::fromStdString(path.native());
}

// The categories whose folders this service lists; any other one asked of it stays empty.
constexpr std::array kListedCategories{CleanCategoryID::swiftPMCache, CleanCategoryID::homebrewCache,
                                       CleanCategoryID::gradleCache};

// The items of one category, sorted largest first. `base` is where the category starts in the
// whole scan's progress and `step` its share.
std::vector<CleanableItem> listCategory(const platform::DesktopLocations& locations, const SafetyGuard& safety,
                                        const CleanCategory& category,
                                        const QString& phase, double base, double step, const CancellationToken& cancel,
                                        const DeveloperCleaning::Progress& progress)
{
    std::vector<CleanableItem> items;
    // isAvailable lets more categories through than are listed here. dockerData, for example,
    // passes that filter, stops at this test and ends up as a result without items.
    if (std::find(kListedCategories.begin(), kListedCategories.end(), category.id) == kListedCategories.end())
        return items;
    const std::optional<fs::path> folder = categoryFolder(category.id, locations);
    if (!folder)
        return items;
    // Looked up once per category: the title in the language current at scan time.
    const QString title = localized(titleKey(category.id));
    // Maps the children done onto this category's slice. As the second of two categories, base and
    // step are both 0.5, so one child of four done reports 1/4 * 0.5 + 0.5 = 0.625. The cap keeps
    // floating-point rounding from pushing the last value above 1.0.
    items = listChildItems(safety, category, *folder, cancel, [&](std::size_t done, std::size_t count, const fs::path& child) {
        reportProgress(progress, std::min(1.0, static_cast<double>(done) / static_cast<double>(count) * step + base), phase,
                       pathText(child));
    });
    for (CleanableItem& item : items)
        item.detail = title;
    sortLargestFirst(items);
    return items;
}

// The body of a scan, on copies only, so it outlives a discarded service safely.
std::vector<CategoryScanResult> runScan(const fs::path& home, const SafetyGuard& policy,
                                        std::span<const CleanCategoryID> categories, const CancellationToken& cancel,
                                        const DeveloperCleaning::Progress& progress)
{
    // One scan is one batch: each folder is resolved once.
    const SafetyGuard safety = policy.frozen();
    // Categories with no counterpart here are left out before anything is reported.
    std::vector<CleanCategoryID> kept;
    // Keeps the caller's order and any duplicates, so a category asked for twice is scanned twice
    // and takes two slices of the progress.
    std::copy_if(categories.begin(), categories.end(), std::back_inserter(kept), &DeveloperCleanerService::isAvailable);
    const platform::DesktopLocations locations = platform::DesktopLocations::forHome(home);
    std::vector<CategoryScanResult> results;
    const std::size_t n = kept.size();
    // With nothing kept the loop below never runs; the 1.0 only avoids a division by zero.
    const double step = n == 0 ? 1.0 : 1.0 / static_cast<double>(n);
    for (std::size_t i = 0; i < n; ++i) {
        // Tested before a category starts, so one that was not reached has no entry at all, and
        // the results can be shorter than the list kept.
        if (cancel.isCancelled())
            break;
        const CleanCategory category = CleanCategory::lookup(kept[i]);
        const QString phase =
            localizedFormat(QStringLiteral("progress.scanningCat"), {localized(titleKey(category.id))});
        const double base = static_cast<double>(i) / static_cast<double>(n);
        reportProgress(progress, base, phase);
        std::vector<CleanableItem> items = listCategory(locations, safety, category, phase, base, step, cancel, progress);
        results.push_back(CategoryScanResult{category, std::move(items), false});
    }
    reportProgress(progress, 1.0, localized(QStringLiteral("progress.done")));
    return results;
}

qint64 measureDisplayOnly(const fs::path& home, CleanCategoryID category, const CancellationToken& cancel)
{
    if (category != CleanCategoryID::dockerData)
        return 0;
    return FileScanner::totalAllocatedSize(DeveloperCleanerService::dockerFolders(home), cancel);
}

} // namespace

DeveloperCleanerService::DeveloperCleanerService(fs::path home, SafetyGuard safety)
    : m_home(std::move(home)), m_safety(std::move(safety))
{
}

bool DeveloperCleanerService::isAvailable(CleanCategoryID category)
{
    // Every category is spelled out and there is no default, so a compiler's switch warning can
    // point at a newly added one. The return after the switch answers for a value that matches no
    // case.
    switch (category) {
    case CleanCategoryID::xcodeDerivedData:
    case CleanCategoryID::xcodeArchives:
    case CleanCategoryID::simulatorCache:
        return false;
    case CleanCategoryID::swiftPMCache:
    case CleanCategoryID::homebrewCache:
    case CleanCategoryID::gradleCache:
    case CleanCategoryID::dockerData:
    case CleanCategoryID::userCache:
    case CleanCategoryID::userLogs:
    case CleanCategoryID::trash:
    case CleanCategoryID::downloadsLargeFiles:
    case CleanCategoryID::application:
    case CleanCategoryID::largeFile:
    case CleanCategoryID::systemLogs:
    case CleanCategoryID::browserCache:
    case CleanCategoryID::mailCache:
    case CleanCategoryID::iosBackups:
    case CleanCategoryID::updateLeftovers:
        return true;
    }
    return true;
}

std::vector<fs::path> DeveloperCleanerService::dockerFolders(const fs::path& home)
{
    return platform::DesktopLocations::forHome(home).containerData();
}

QFuture<std::vector<CategoryScanResult>> DeveloperCleanerService::scan(std::vector<CleanCategoryID> categories,
                                                                       CancellationTokenPtr cancel, Progress progress)
{
    // The worker dereferences the token unconditionally, so a null one is replaced by a token that
    // nobody else can cancel.
    if (!cancel)
        cancel = std::make_shared<CancellationToken>();
    // Captures copies and moved values, never `this`. The shared pointer keeps the token alive
    // until the worker ends, and `progress` is called on the worker's thread, not the caller's.
    return QtConcurrent::run([home = m_home, safety = m_safety, categories = std::move(categories),
                              cancel = std::move(cancel), progress = std::move(progress)] {
        return runScan(home, safety, categories, *cancel, progress);
    });
}

QFuture<qint64> DeveloperCleanerService::displayOnlySize(CleanCategoryID category, CancellationTokenPtr cancel)
{
    // Answered with a finished future, so no pool thread is taken for a size known to be 0.
    if (category != CleanCategoryID::dockerData)
        return QtFuture::makeReadyFuture(qint64{0});
    if (!cancel)
        cancel = std::make_shared<CancellationToken>();
    return QtConcurrent::run([home = m_home, category, cancel = std::move(cancel)] {
        return measureDisplayOnly(home, category, *cancel);
    });
}

std::vector<CategoryScanResult> DeveloperCleanerService::scanSync(std::span<const CleanCategoryID> categories,
                                                                  const CancellationToken& cancel,
                                                                  const Progress& progress) const
{
    // Runs on the calling thread, so `progress` is called there too, before this returns.
    return runScan(m_home, m_safety, categories, cancel, progress);
}

qint64 DeveloperCleanerService::displayOnlySizeSync(CleanCategoryID category, const CancellationToken& cancel) const
{
    return measureDisplayOnly(m_home, category, cancel);
}
