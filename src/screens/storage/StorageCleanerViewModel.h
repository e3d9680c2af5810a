#pragma once

#include "models/CategoryScanResult.h"
#include "models/CleanCategoryID.h"
#include "screens/common/CleaningViewModel.h"

#include <array>
#include <optional>
#include <vector>

// The storage cleaner: the user's caches, the session logs, the Trash and large downloads, one
// result per category. A rescan keeps the previous results on show until its own arrive; the
// user reviews one category at a time, and its ticked items go to the confirm sheet. Emptying
// the Trash always deletes for good (there is nowhere else for them to go); other categories do
// so only when the settings ask for it. After a removal the removed items leave the results and
// nothing is scanned again, except the Trash once a removal has moved items into it: its card
// is measured anew.
class StorageCleanerViewModel : public CleaningViewModel {
    Q_OBJECT
    Q_PROPERTY(bool isEmptyingTrash READ isEmptyingTrash NOTIFY isEmptyingTrashChanged)
public:
    // What is scanned, in the order the screen shows it.
    static constexpr std::array<CleanCategoryID, 4> kCategories{
        CleanCategoryID::userCache, CleanCategoryID::userLogs, CleanCategoryID::trash,
        CleanCategoryID::downloadsLargeFiles};

    explicit StorageCleanerViewModel(AppServices* services = nullptr, QObject* parent = nullptr);

    // The last scan that ran to its end, as the scanner answered (a category it could not
    // measure has no result), less what was removed since.
    const std::vector<CategoryScanResult>& results() const { return m_results; }
    // The first result of `category`, or null.
    const CategoryScanResult* result(CleanCategoryID category) const;
    // Every item of every result, ticked or not.
    qint64 totalBytes() const { return CategoryScanResult::totalBytes(m_results); }

    // The category whose review sheet is open.
    const std::optional<CleanCategoryID>& reviewing() const { return m_reviewing; }
    // The pending items come from the Trash.
    bool isEmptyingTrash() const { return m_isEmptyingTrash; }

    // Scans the four categories, replacing a running scan; nothing while cleaning. Clears the
    // last outcome.
    void scan();
    void requestScan() override { scan(); }
    // The running scan stops; the previous results stay.
    void cancelScan() { stopScan(); }

    // Opens the review sheet of a category that has a result; nothing while scanning or cleaning.
    void review(CleanCategoryID category);
    // Every way out of the review sheet except its Clean button.
    void closeReview();
    // Ticks or unticks an item of any result, found by id.
    void setItemSelected(const QUuid& id, bool selected) override;

    // Takes the ticked items of the reviewed category to the confirm sheet and closes the
    // review. Nothing with none ticked (the review stays open), while scanning or cleaning.
    void confirmReviewed();
    // The confirmed removal of the pending items, under the cleaning scope in the sheet's mode.
    void performClean();

signals:
    void resultsChanged();
    void reviewingChanged();
    void isEmptyingTrashChanged();

protected:
    void clearPendingState() override;
    bool hasOwnSheetOpen() const override { return m_reviewing.has_value(); }
    void removalFinished(const std::vector<RemovalBatch>& sent, const CleanOutcome& outcome) override;

private:
    // Lists the Trash again and puts what it holds now in place of its result.
    void remeasureTrash();
    void setReviewing(std::optional<CleanCategoryID> category);
    void setEmptyingTrash(bool emptying);

    std::vector<CategoryScanResult> m_results;
    std::optional<CleanCategoryID> m_reviewing;
    bool m_isEmptyingTrash = false;
    ResultGuard m_trashGuard;
    CancellationTokenPtr m_trashCancel;
};
