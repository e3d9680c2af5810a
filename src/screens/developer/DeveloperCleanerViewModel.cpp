/*
 * Measures the developer caches and publishes what was found. A scan runs in two steps: the
 * available categories are measured first, then Docker's size from the callback of the first step.
 * Both steps share one ScanRun, so they go by the same cancel token, and the members change only
 * in the last callback. The category list fixes the order in which categories are handed to the
 * scan.
 */
#include "screens/developer/DeveloperCleanerViewModel.h"

#include "services/AppServices.h"
#include "services/DeveloperCleanerService.h"
#include "services/DeveloperCleaning.h"

#include <algorithm>

const std::vector<CleanCategoryID>& DeveloperCleanerViewModel::cleanableCategories()
{
    static const std::vector<CleanCategoryID> categories{
        CleanCategoryID::xcodeDerivedData, CleanCategoryID::xcodeArchives, CleanCategoryID::simulatorCache,
        CleanCategoryID::swiftPMCache,     CleanCategoryID::homebrewCache, CleanCategoryID::gradleCache,
    };
    return categories;
}

std::vector<CleanCategoryID> DeveloperCleanerViewModel::availableCategories()
{
    std::vector<CleanCategoryID> available;
    // The two calls give a valid range because both return a reference to the same static vector.
    // copy_if keeps its order.
    std::copy_if(cleanableCategories().begin(), cleanableCategories().end(), std::back_inserter(available),
                 &DeveloperCleanerService::isAvailable);
    return available;
}

DeveloperCleanerViewModel::DeveloperCleanerViewModel(AppServices* services, QObject* parent)
    : CategoryCleaningViewModel(services, parent)
{
}

std::optional<QDateTime> DeveloperCleanerViewModel::lastModified(CleanCategoryID category) const
{
    const CategoryScanResult* found = result(category);
    // A category without a result gives no date, as does one whose items all lack a date.
    if (!found)
        return std::nullopt;
    std::optional<QDateTime> latest;
    for (const CleanableItem& item : found->items)
        if (item.modifiedDate && (!latest || *item.modifiedDate > *latest))
            latest = item.modifiedDate;
    return latest;
}

// ---- scanning ----

void DeveloperCleanerViewModel::startScan()
{
    // Without a run there is nothing to receive, so the shown state stays as it is.
    const std::optional<ScanRun> run = beginScan(false);
    if (!run)
        return;
    DeveloperCleaning& developer = *services().developer;
    receive(*run, developer.scan(availableCategories(), run->cancel, progressSink(*run)),
            [this, run = *run](std::vector<CategoryScanResult> results) {
                // Docker is measured after the caches, on the same token: a stop drops both.
                receive(run, services().developer->displayOnlySize(dockerCategory, run.cancel),
                        [this, run, results = std::move(results)](qint64 docker) mutable {
                            m_hasMeasured = true;
                            publishResults(std::move(results));
                            // The signal goes out only for a changed size, after the results are
                            // published and before the run is finished.
                            if (docker != m_dockerSize) {
                                m_dockerSize = docker;
                                emit dockerSizeChanged();
                            }
                            finishScan(run);
                        });
            });
}
