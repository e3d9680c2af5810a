#pragma once

#include "models/CategoryScanResult.h"
#include "models/CleanCategoryID.h"
#include "screens/common/CleaningViewModel.h"

#include <optional>
#include <vector>

// A cleaning screen whose scan answers with categories, each reviewed on a sheet of its own
// whose ticked items go on to the confirm sheet (storage, developer caches). It keeps the
// results, the review and the category on the confirm sheet; after a removal the removed items
// leave their results, which stay listed when emptied, and nothing is scanned again.
//
// The review hands over to the confirm sheet in one step: the moment between the two is never
// idle, so a scan asked through scanWhenIdle while the review was open waits for the confirm
// sheet and the removal too, instead of starting in between and keeping the sheet shut. Only the
// user's own close of the review (closeReview) can let such a scan start.
class CategoryCleaningViewModel : public CleaningViewModel {
    Q_OBJECT
public:
    using CleaningViewModel::CleaningViewModel;

    // The last scan that ran to its end, in the screen's order, less what was removed since.
    const std::vector<CategoryScanResult>& results() const { return m_results; }
    // The result of `category`, or null.
    const CategoryScanResult* result(CleanCategoryID category) const;
    // Every item of every result, ticked or not.
    qint64 totalBytes() const { return CategoryScanResult::totalBytes(m_results); }

    // The category whose review sheet is open.
    const std::optional<CleanCategoryID>& reviewing() const { return m_reviewing; }
    // The reviewed category's result, for the sheet; none when nothing is reviewed or it has
    // no result.
    std::optional<CategoryScanResult> reviewedResult() const;
    // Opens the review of a category that has a result; nothing while scanning or cleaning. A
    // category never measured has nothing to review: its sheet would open empty and, held
    // open, keep a rescan waiting.
    void review(CleanCategoryID category);
    // Every way out of the review sheet except its Clean button.
    void closeReview();
    // Ticks or unticks an item of any result, found by id.
    void setItemSelected(const QUuid& id, bool selected) override;
    // Ticks of one action: one pass over the results, one resultsChanged.
    void setItemsSelected(const QHash<QUuid, bool>& ticks) override;

    // Takes the ticked items of the reviewed category to the confirm sheet, in the mode
    // proposedMode gives, and closes the review. Nothing with none ticked (the review stays
    // open), while scanning or while cleaning.
    void confirmReviewed();
    // The category whose items are on the confirm sheet or being removed.
    const std::optional<CleanCategoryID>& confirming() const { return m_confirming; }
    // The confirmed removal of the pending items, under the cleaning scope in the sheet's mode.
    void performClean();

signals:
    void resultsChanged();
    void reviewingChanged();
    void confirmingChanged();

protected:
    // A scan's results, shown expanded.
    void publishResults(std::vector<CategoryScanResult> results);
    // The mode the confirm sheet proposes for `category`: permanent deletion only when the
    // settings ask for it (advanced mode on).
    virtual RemovalMode proposedMode(CleanCategoryID category) const;
    // Called once a removal has ended and its removed items have left the results.
    virtual void afterRemoval(const std::vector<RemovalBatch>& sent, const CleanOutcome& outcome)
    {
        Q_UNUSED(sent);
        Q_UNUSED(outcome);
    }
    // Puts `items` in place of the items of `category`'s result; nothing when it has none.
    void replaceItems(CleanCategoryID category, std::vector<CleanableItem> items);

    bool hasOwnSheetOpen() const final;
    void clearPendingState() final;
    void removalFinished(const std::vector<RemovalBatch>& sent, const CleanOutcome& outcome) final;

private:
    // Never looks for idleness itself: only closeReview may, see above.
    void setReviewing(std::optional<CleanCategoryID> category);
    void setConfirming(std::optional<CleanCategoryID> category);

    std::vector<CategoryScanResult> m_results;
    std::optional<CleanCategoryID> m_reviewing;
    std::optional<CleanCategoryID> m_confirming;
};
