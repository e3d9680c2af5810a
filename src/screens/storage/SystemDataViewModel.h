#pragma once

#include "models/CategoryScanResult.h"
#include "models/SystemDataReport.h"
#include "screens/common/CleaningViewModel.h"

#include <optional>

// The system-data section of the storage screen: on request it measures the home folder's data
// folders (caches, logs, Gradle's caches, settings, data and state, Flatpak and Snap data, the
// hidden folders), lets the user review a location that belongs to a cleaning category, and
// removes the confirmed items through the container's engine, then measures again, keeping the
// outcome on show. An analysis never starts under an open sheet or during a removal.
//
// The base's names read here as: analysing = `isScanning`, stopped = `wasInterrupted`.
class SystemDataViewModel : public CleaningViewModel {
    Q_OBJECT
public:
    explicit SystemDataViewModel(AppServices* services = nullptr, QObject* parent = nullptr);

    bool isAnalyzing() const { return isScanning(); }
    // The last analysis was stopped by the user.
    bool wasCancelled() const { return wasInterrupted(); }
    // The last analysis that ran to its end; none while one runs and after a stopped one.
    const std::optional<SystemDataReport>& report() const { return m_report; }
    // The list the review sheet shows.
    const std::optional<CategoryScanResult>& reviewing() const { return m_reviewing; }

    // Starts an analysis, replacing a running one; nothing while cleaning or under an open
    // review or confirm sheet. Clears the report, and the last outcome unless `preserveOutcome`.
    void analyze(bool preserveOutcome);
    void requestScan() override { analyze(false); }
    void cancelAnalysis() { stopScan(); }

    // Opens the review of a group with a category and items; nothing while analysing or cleaning.
    void review(const SystemDataGroup& group);
    void closeReview();
    void setItemSelected(const QUuid& id, bool selected) override;
    // Takes the ticked items to the confirm sheet, proposing the Trash. Nothing while cleaning,
    // without a review or with nothing ticked (the review stays open).
    void confirmReviewed();
    // The confirmed removal, under the cleaning scope in the sheet's mode; then a new analysis.
    void performClean();

signals:
    void reportChanged();
    void reviewingChanged();

protected:
    bool hasOwnSheetOpen() const override { return m_reviewing.has_value(); }
    void removalFinished(const std::vector<RemovalBatch>& sent, const CleanOutcome& outcome) override;

private:
    void setReport(std::optional<SystemDataReport> report);
    void setReviewing(std::optional<CategoryScanResult> reviewing);

    std::optional<SystemDataReport> m_report;
    std::optional<CategoryScanResult> m_reviewing;
};
