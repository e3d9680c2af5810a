/*
 * Carries one category at a time from review to confirm sheet to removal, over a list of results
 * that holds the items and their ticks. Confirming copies the ticked items out of the reviewed
 * result, and when the removal ends the removed ids are taken out of the list. The category under
 * review and the one being confirmed are separate states, and their setters signal only a real
 * change.
 */
#include "screens/common/CategoryCleaningViewModel.h"

#include "common/SettingsStore.h"
#include "services/AppServices.h"

#include <algorithm>

const CategoryScanResult* CategoryCleaningViewModel::result(CleanCategoryID category) const
{
    const auto found = std::find_if(m_results.begin(), m_results.end(),
                                    [category](const CategoryScanResult& r) { return r.id() == category; });
    // Points into m_results, so it must not be kept across a call that replaces the results.
    return found == m_results.end() ? nullptr : &*found;
}

void CategoryCleaningViewModel::publishResults(std::vector<CategoryScanResult> results)
{
    for (CategoryScanResult& result : results)
        result.isExpanded = true;
    m_results = std::move(results);
    emit resultsChanged();
}

// ---- reviewing ----

void CategoryCleaningViewModel::review(CleanCategoryID category)
{
    if (isCleaning() || isScanning() || !result(category))
        return;
    setReviewing(category);
}

void CategoryCleaningViewModel::closeReview()
{
    // A close that arrives after confirmReviewed has ended the review stops here, so it cannot set
    // off a waiting scan between the two sheets.
    if (!m_reviewing)
        return;
    // The review is cleared first, because hasOwnSheetOpen would otherwise still report an open
    // sheet during the look for idleness.
    setReviewing(std::nullopt);
    idleMaybeReached();
}

std::optional<CategoryScanResult> CategoryCleaningViewModel::reviewedResult() const
{
    const CategoryScanResult* found = m_reviewing ? result(*m_reviewing) : nullptr;
    // Handed out as a copy, so the caller can keep or change it while m_results moves on.
    return found ? std::optional<CategoryScanResult>(*found) : std::nullopt;
}

void CategoryCleaningViewModel::setItemSelected(const QUuid& id, bool selected)
{
    for (CategoryScanResult& result : m_results)
        if (setSelectedById(result.items, id, selected)) {
            emit resultsChanged();
            return;
        }
}

void CategoryCleaningViewModel::setItemsSelected(const QHash<QUuid, bool>& ticks)
{
    bool changed = false;
    // The call stands left of `||` so that it runs for each result; the other way round, the first
    // change would skip the results after it.
    for (CategoryScanResult& result : m_results)
        changed = setSelectedByIds(result.items, ticks) || changed;
    if (changed)
        emit resultsChanged();
}

void CategoryCleaningViewModel::replaceItems(CleanCategoryID category, std::vector<CleanableItem> items)
{
    for (CategoryScanResult& result : m_results)
        if (result.id() == category) {
            result.items = std::move(items);
            emit resultsChanged();
            return;
        }
}

bool CategoryCleaningViewModel::hasOwnSheetOpen() const
{
    // A reviewed category without a result does not count as an open sheet, in step with
    // reviewedResult, which then gives nothing to show.
    return m_reviewing && result(*m_reviewing);
}

// ---- confirming and removing ----

RemovalMode CategoryCleaningViewModel::proposedMode(CleanCategoryID) const
{
    return services().settings->usesPermanentDelete() ? RemovalMode::permanentDelete : RemovalMode::trash;
}

void CategoryCleaningViewModel::confirmReviewed()
{
    const CategoryScanResult* reviewed = m_reviewing ? result(*m_reviewing) : nullptr;
    std::vector<CleanableItem> candidates = reviewed ? reviewed->selectedItems() : std::vector<CleanableItem>{};
    if (candidates.empty() || isCleaning() || isScanning())
        return;
    // Copied by value, since ending the review below empties m_reviewing.
    const CleanCategoryID category = *m_reviewing;
    // Set before the sheet opens, so slots that react to the opening already find the category.
    setConfirming(category);
    // The review closes and the confirm sheet opens with no look for idleness between them.
    setReviewing(std::nullopt);
    openConfirm(std::move(candidates), proposedMode(category));
}

void CategoryCleaningViewModel::performClean()
{
    if (pendingItems().empty() || isCleaning())
        return;
    runRemoval({RemovalBatch{pendingItems(), mode(), RemovalScope::cleaning}});
}

void CategoryCleaningViewModel::clearPendingState()
{
    setConfirming(std::nullopt);
}

void CategoryCleaningViewModel::removalFinished(const std::vector<RemovalBatch>& sent, const CleanOutcome& outcome)
{
    const QSet<QUuid> removed = removedIds(sent, outcome);
    // Only the ids found as removed leave the lists; other items stay with their ticks. With
    // nothing removed, resultsChanged is not sent.
    if (!removed.isEmpty()) {
        // A result left without items stays: its card then reads zero rather than vanishing.
        for (CategoryScanResult& result : m_results)
            std::erase_if(result.items, [&](const CleanableItem& item) { return removed.contains(item.id); });
        emit resultsChanged();
    }
    // Runs even when nothing was removed, and last, so an override sees the results already
    // reduced.
    afterRemoval(sent, outcome);
}

// ---- setters that notify ----

void CategoryCleaningViewModel::setReviewing(std::optional<CleanCategoryID> category)
{
    if (category == m_reviewing)
        return;
    // Stored before the signal, so a slot that asks for reviewedResult gets the new state.
    m_reviewing = category;
    emit reviewingChanged();
}

void CategoryCleaningViewModel::setConfirming(std::optional<CleanCategoryID> category)
{
    // Clearing a category that is already clear ends here without a signal.
    if (category == m_confirming)
        return;
    m_confirming = category;
    emit confirmingChanged();
}
