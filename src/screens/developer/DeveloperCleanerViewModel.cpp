#include "screens/developer/DeveloperCleanerViewModel.h"

#include "common/SettingsStore.h"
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
    std::copy_if(cleanableCategories().begin(), cleanableCategories().end(), std::back_inserter(available),
                 &DeveloperCleanerService::isAvailable);
    return available;
}

DeveloperCleanerViewModel::DeveloperCleanerViewModel(AppServices* services, QObject* parent)
    : CleaningViewModel(services, parent)
{
}

const CategoryScanResult* DeveloperCleanerViewModel::result(CleanCategoryID category) const
{
    const auto found = std::find_if(m_results.begin(), m_results.end(),
                                    [&](const CategoryScanResult& r) { return r.id() == category; });
    return found == m_results.end() ? nullptr : &*found;
}

CategoryScanResult* DeveloperCleanerViewModel::findResult(CleanCategoryID category)
{
    return const_cast<CategoryScanResult*>(std::as_const(*this).result(category));
}

std::optional<QDateTime> DeveloperCleanerViewModel::lastModified(CleanCategoryID category) const
{
    const CategoryScanResult* found = result(category);
    if (!found)
        return std::nullopt;
    std::optional<QDateTime> latest;
    for (const CleanableItem& item : found->items)
        if (item.modifiedDate && (!latest || *item.modifiedDate > *latest))
            latest = item.modifiedDate;
    return latest;
}

qint64 DeveloperCleanerViewModel::totalBytes() const
{
    return CategoryScanResult::totalBytes(m_results);
}

// ---- scanning ----

void DeveloperCleanerViewModel::startScan()
{
    const std::optional<ScanRun> run = beginScan(false);
    if (!run)
        return;
    DeveloperCleaning& developer = *services().developer;
    receive(*run, developer.scan(availableCategories(), run->cancel, progressSink(*run)),
            [this, run = *run](std::vector<CategoryScanResult> results) {
                // Docker is measured after the caches, on the same token: a stop drops both.
                receive(run, services().developer->displayOnlySize(dockerCategory, run.cancel),
                        [this, run, results = std::move(results)](qint64 docker) mutable {
                            for (CategoryScanResult& result : results)
                                result.isExpanded = true;
                            m_results = std::move(results);
                            m_hasMeasured = true;
                            emit resultsChanged();
                            if (docker != m_dockerSize) {
                                m_dockerSize = docker;
                                emit dockerSizeChanged();
                            }
                            finishScan(run);
                        });
            });
}

// ---- reviewing ----

void DeveloperCleanerViewModel::review(CleanCategoryID category)
{
    if (isCleaning() || isScanning())
        return;
    setReviewing(category);
}

void DeveloperCleanerViewModel::closeReview()
{
    setReviewing(std::nullopt);
}

std::optional<CategoryScanResult> DeveloperCleanerViewModel::reviewedResult() const
{
    if (!m_reviewing)
        return std::nullopt;
    const CategoryScanResult* found = result(*m_reviewing);
    return found ? std::optional<CategoryScanResult>(*found) : std::nullopt;
}

void DeveloperCleanerViewModel::setItemSelected(const QUuid& id, bool selected)
{
    for (CategoryScanResult& result : m_results)
        if (setSelectedById(result.items, id, selected)) {
            emit resultsChanged();
            return;
        }
}

void DeveloperCleanerViewModel::setItemsSelected(const QHash<QUuid, bool>& ticks)
{
    bool changed = false;
    for (CategoryScanResult& result : m_results)
        changed = setSelectedByIds(result.items, ticks) || changed;
    if (changed)
        emit resultsChanged();
}

void DeveloperCleanerViewModel::setReviewing(std::optional<CleanCategoryID> category)
{
    if (category == m_reviewing)
        return;
    m_reviewing = category;
    emit reviewingChanged();
    if (!m_reviewing)
        idleMaybeReached();
}

bool DeveloperCleanerViewModel::hasOwnSheetOpen() const
{
    return m_reviewing && result(*m_reviewing);
}

// ---- cleaning ----

void DeveloperCleanerViewModel::confirmReviewed()
{
    const std::optional<CategoryScanResult> reviewed = reviewedResult();
    std::vector<CleanableItem> items = reviewed ? reviewed->selectedItems() : std::vector<CleanableItem>{};
    if (items.empty() || isCleaning() || isScanning())
        return;
    const RemovalMode mode = services().settings->usesPermanentDelete() ? RemovalMode::permanentDelete : RemovalMode::trash;
    setReviewing(std::nullopt);
    openConfirm(std::move(items), mode);
}

void DeveloperCleanerViewModel::performClean()
{
    if (pendingItems().empty() || isCleaning())
        return;
    runRemoval({RemovalBatch{pendingItems(), mode(), RemovalScope::cleaning}});
}

void DeveloperCleanerViewModel::removalFinished(const std::vector<RemovalBatch>& sent, const CleanOutcome& outcome)
{
    const QSet<QUuid> removed = removedIds(sent, outcome);
    if (removed.isEmpty())
        return;
    for (CategoryScanResult& result : m_results)
        std::erase_if(result.items, [&](const CleanableItem& item) { return removed.contains(item.id); });
    emit resultsChanged();
}
