#pragma once

#include "models/SystemDataReport.h"
#include "screens/common/CategoryCleaningViewModel.h"

#include <filesystem>
#include <optional>
#include <vector>

// The system-data section of the storage screen: on request it measures the home folder's data
// folders (caches, logs, Gradle's caches, settings, data and state, Flatpak and Snap data, the
// hidden folders), lets the user review a location that belongs to a cleaning category, and
// removes the confirmed items through the container's engine, then measures again, keeping the
// outcome on show. An analysis never starts under an open sheet or during a removal.
//
// Each location with a category and items is a result of its category, reviewed as the other
// cleaning screens review theirs: its ticks stay with the result until the next analysis,
// whatever becomes of the confirm sheet.
//
// A clean elsewhere on the page (forgetRemoved) takes what it removed out of the report at once,
// without measuring again.
//
// The base's names read here as: analysing = `isScanning`, stopped = `wasInterrupted`.
class SystemDataViewModel : public CategoryCleaningViewModel {
    Q_OBJECT
public:
    explicit SystemDataViewModel(AppServices* services = nullptr, QObject* parent = nullptr);

    bool isAnalyzing() const { return isScanning(); }
    // The last analysis was stopped by the user.
    bool wasCancelled() const { return wasInterrupted(); }
    // The last analysis that ran to its end; none while one runs and after a stopped one.
    const std::optional<SystemDataReport>& report() const { return m_report; }

    // Starts an analysis, replacing a running one; nothing while cleaning or under an open
    // review or confirm sheet. Clears the report, and the last outcome unless `preserveOutcome`.
    void analyze(bool preserveOutcome);
    void requestScan() override { analyze(false); }
    void cancelAnalysis() { stopScan(); }

    // The paths another clean of the page took off the disk. The report stops offering and
    // counting them: every item and measured child at or below one of them leaves its group,
    // and its size the group's figure; the ticks of the rest stay. A path inside a child
    // changes nothing (the page's cards remove whole children, and the Trash lies in a child
    // measured without it). An analysis under way may have measured them: it starts again,
    // keeping the outcome.
    void forgetRemoved(const std::vector<std::filesystem::path>& gone);

    using CategoryCleaningViewModel::review;
    // Opens the review of a group with a category and items; nothing while analysing or cleaning.
    void review(const SystemDataGroup& group);

signals:
    void reportChanged();

protected:
    // The Trash, whatever the settings say: the sheet offers the rest.
    RemovalMode proposedMode(CleanCategoryID category) const override;
    // Measures again, the outcome kept on show.
    void afterRemoval(const std::vector<RemovalBatch>& sent, const CleanOutcome& outcome) override;

private:
    void setReport(std::optional<SystemDataReport> report);
    // One result per group with a category and items, each item ticked as `ticks` says.
    void publishGroups(const QHash<QUuid, bool>& ticks);

    std::optional<SystemDataReport> m_report;
};
