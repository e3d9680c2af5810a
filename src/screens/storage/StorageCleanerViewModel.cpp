#include "screens/storage/StorageCleanerViewModel.h"

#include "common/ResultGuard.h"
#include "common/SettingsStore.h"
#include "services/AppServices.h"
#include "services/Scanning.h"

#include <algorithm>

StorageCleanerViewModel::StorageCleanerViewModel(AppServices* services, QObject* parent)
    : CleaningViewModel(services, parent)
{
}

const CategoryScanResult* StorageCleanerViewModel::result(CleanCategoryID category) const
{
    const auto found = std::find_if(m_results.begin(), m_results.end(),
                                    [category](const CategoryScanResult& r) { return r.id() == category; });
    return found == m_results.end() ? nullptr : &*found;
}

// ---- scanning ----

void StorageCleanerViewModel::scan()
{
    const std::optional<ScanRun> run = beginScan(false);
    if (!run)
        return;
    std::vector<CleanCategoryID> categories(kCategories.begin(), kCategories.end());
    receive(*run, services().scanner->scan(std::move(categories), run->cancel, progressSink(*run)),
            [this, current = *run](std::vector<CategoryScanResult> results) {
                for (CategoryScanResult& result : results)
                    result.isExpanded = true;
                m_results = std::move(results);
                emit resultsChanged();
                finishScan(current);
            });
}

// ---- reviewing ----

void StorageCleanerViewModel::review(CleanCategoryID category)
{
    // A category never measured has nothing to review; its sheet would open empty and, held
    // open, keep a rescan waiting.
    if (isCleaning() || isScanning() || !result(category))
        return;
    setReviewing(category);
}

void StorageCleanerViewModel::closeReview()
{
    if (!m_reviewing)
        return;
    setReviewing(std::nullopt);
    idleMaybeReached();
}

void StorageCleanerViewModel::setItemSelected(const QUuid& id, bool selected)
{
    for (CategoryScanResult& result : m_results)
        if (setSelectedById(result.items, id, selected)) {
            emit resultsChanged();
            return;
        }
}

void StorageCleanerViewModel::confirmReviewed()
{
    const CategoryScanResult* reviewed = m_reviewing ? result(*m_reviewing) : nullptr;
    std::vector<CleanableItem> candidates = reviewed ? reviewed->selectedItems() : std::vector<CleanableItem>{};
    if (candidates.empty() || isCleaning() || isScanning())
        return;
    const bool emptyingTrash = *m_reviewing == CleanCategoryID::trash;
    const RemovalMode mode = emptyingTrash || services().settings->usesPermanentDelete() ? RemovalMode::permanentDelete
                                                                                          : RemovalMode::trash;
    setEmptyingTrash(emptyingTrash);
    // The review closes before the confirm sheet opens; neither moment is idle, so a scan
    // waiting for the sheets keeps waiting.
    setReviewing(std::nullopt);
    openConfirm(std::move(candidates), mode);
}

// ---- removing ----

void StorageCleanerViewModel::performClean()
{
    if (pendingItems().empty() || isCleaning())
        return;
    runRemoval({RemovalBatch{pendingItems(), mode(), RemovalScope::cleaning}});
}

void StorageCleanerViewModel::removalFinished(const std::vector<RemovalBatch>& sent, const CleanOutcome& outcome)
{
    const bool movedIntoTrash =
        outcome.removedCount > 0
        && std::any_of(sent.begin(), sent.end(), [](const RemovalBatch& batch) { return batch.mode == RemovalMode::trash; });
    if (movedIntoTrash)
        remeasureTrash();
    const QSet<QUuid> removed = removedIds(sent, outcome);
    if (removed.isEmpty())
        return;
    // A result left without items stays: its card then reads zero rather than vanishing.
    for (CategoryScanResult& result : m_results)
        std::erase_if(result.items, [&](const CleanableItem& item) { return removed.contains(item.id); });
    emit resultsChanged();
}

void StorageCleanerViewModel::remeasureTrash()
{
    if (m_trashCancel)
        m_trashCancel->cancel();
    m_trashCancel = std::make_shared<CancellationToken>();
    const ResultGuard::Ticket ticket = m_trashGuard.next();
    whenReady(services().scanner->scan({CleanCategoryID::trash}, m_trashCancel, {}), this,
              [this, ticket](const std::vector<CategoryScanResult>& fresh) {
                  if (!m_trashGuard.isCurrent(ticket) || fresh.empty())
                      return;
                  const auto trash = std::find_if(m_results.begin(), m_results.end(), [](const CategoryScanResult& r) {
                      return r.id() == CleanCategoryID::trash;
                  });
                  if (trash == m_results.end())
                      return;   // never measured: a scan will
                  trash->items = fresh.front().items;
                  emit resultsChanged();
              });
}

void StorageCleanerViewModel::clearPendingState()
{
    setEmptyingTrash(false);
}

// ---- setters that notify ----

void StorageCleanerViewModel::setReviewing(std::optional<CleanCategoryID> category)
{
    if (category == m_reviewing)
        return;
    m_reviewing = category;
    emit reviewingChanged();
}

void StorageCleanerViewModel::setEmptyingTrash(bool emptying)
{
    if (emptying == m_isEmptyingTrash)
        return;
    m_isEmptyingTrash = emptying;
    emit isEmptyingTrashChanged();
}
