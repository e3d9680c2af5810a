#pragma once

#include "models/CategoryScanResult.h"
#include "models/CleanCategoryID.h"
#include "screens/common/CleaningViewModel.h"

#include <QDateTime>

#include <optional>
#include <vector>

// The developer-caches screen's model: the caches of the developer tools this desktop has,
// measured by one scan, each reviewed on its own and its chosen items removed under the
// cleaning scope; Docker's data measured for display after the caches, never offered.
//
// A scan publishes its results and the Docker size together, and only when it ran to its end
// and is still the current one; a stopped scan changes neither (`wasInterrupted` then tells the
// screen that what it shows was not measured). After a removal the removed items leave their
// categories, which stay listed when emptied; nothing is scanned again and the Docker size
// stays. Main thread only.
class DeveloperCleanerViewModel : public CleaningViewModel {
    Q_OBJECT
public:
    // The caches offered for cleaning, in scan and display order, as the catalogue lists them.
    static const std::vector<CleanCategoryID>& cleanableCategories();
    // The ones this desktop has (the others have no folder here and are never shown).
    static std::vector<CleanCategoryID> availableCategories();
    // Measured and shown, never cleaned.
    static constexpr CleanCategoryID dockerCategory = CleanCategoryID::dockerData;

    explicit DeveloperCleanerViewModel(AppServices* services = nullptr, QObject* parent = nullptr);

    // One entry per available category from the last scan that ran to its end, in order,
    // expanded; empty before it.
    const std::vector<CategoryScanResult>& results() const { return m_results; }
    const CategoryScanResult* result(CleanCategoryID category) const;
    // Whether a scan has run to its end and published (results and Docker size are measured).
    bool hasMeasured() const { return m_hasMeasured; }
    // Docker's data from the last scan that ran to its end; 0 before it.
    qint64 dockerSize() const { return m_dockerSize; }
    // The newest modification date among a category's items; none without a result or dates.
    std::optional<QDateTime> lastModified(CleanCategoryID category) const;
    // Every item of every category, selected or not; Docker is not counted.
    qint64 totalBytes() const;

    // Starts a scan of the available categories, then Docker, or nothing while cleaning; a
    // running scan is dropped and replaced. Clears the last outcome; the results stay until
    // the new scan publishes.
    void startScan();
    void requestScan() override { startScan(); }
    // Stops the running scan (CleaningViewModel::stopScan).
    void cancelScan() { stopScan(); }

    // The category whose review sheet is open.
    std::optional<CleanCategoryID> reviewing() const { return m_reviewing; }
    // Opens the review of `category`, or nothing while scanning or cleaning.
    void review(CleanCategoryID category);
    // The review sheet's close.
    void closeReview();
    // The reviewed category's result, for the sheet; none when nothing is reviewed or it has
    // no result.
    std::optional<CategoryScanResult> reviewedResult() const;
    // Ticks an item of any category, by id.
    void setItemSelected(const QUuid& id, bool selected) override;
    // Ticks of one action: one pass over the results, one resultsChanged.
    void setItemsSelected(const QHash<QUuid, bool>& ticks) override;

    // Moves the reviewed category's chosen items into the confirm sheet, proposing permanent
    // deletion only when the settings allow it (advanced mode on), and closes the review. Does
    // nothing with none chosen, while scanning or while cleaning (the review stays open).
    void confirmReviewed();
    // The confirmed removal of the pending items under the cleaning scope.
    void performClean();

signals:
    void resultsChanged();
    void dockerSizeChanged();
    void reviewingChanged();

protected:
    bool hasOwnSheetOpen() const override;
    void removalFinished(const std::vector<RemovalBatch>& sent, const CleanOutcome& outcome) override;

private:
    void setReviewing(std::optional<CleanCategoryID> category);
    CategoryScanResult* findResult(CleanCategoryID category);

    std::vector<CategoryScanResult> m_results;
    qint64 m_dockerSize = 0;
    bool m_hasMeasured = false;
    std::optional<CleanCategoryID> m_reviewing;
};
