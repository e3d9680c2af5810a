#include "screens/storage/SystemDataViewModel.h"

#include "services/AppServices.h"
#include "services/SystemDataAnalyzing.h"

SystemDataViewModel::SystemDataViewModel(AppServices* services, QObject* parent)
    : CategoryCleaningViewModel(services, parent)
{
}

void SystemDataViewModel::analyze(bool preserveOutcome)
{
    if (isCleaning() || reviewing() || showConfirm() || !services().systemData)
        return;
    const std::optional<ScanRun> run = beginScan(preserveOutcome);
    if (!run)
        return;
    setReport(std::nullopt);
    receive(*run, services().systemData->analyze(run->cancel, progressSink(*run)),
            [this, current = *run](std::optional<SystemDataReport> report) {
                // Nothing comes back only when the analysis was cancelled, and then this run is
                // no longer current; the guard is for an analyzer that stops of its own accord.
                if (report)
                    setReport(std::move(report));
                finishScan(current);
            });
}

void SystemDataViewModel::review(const SystemDataGroup& group)
{
    if (group.categoryID)
        review(*group.categoryID);
}

RemovalMode SystemDataViewModel::proposedMode(CleanCategoryID) const
{
    return RemovalMode::trash;
}

void SystemDataViewModel::afterRemoval(const std::vector<RemovalBatch>&, const CleanOutcome&)
{
    analyze(true);
}

void SystemDataViewModel::setReport(std::optional<SystemDataReport> report)
{
    if (!report && !m_report)
        return;
    m_report = std::move(report);
    // A location without items has nothing to review: it gets no result.
    std::vector<CategoryScanResult> results;
    if (m_report)
        for (const SystemDataGroup& group : m_report->groups)
            if (group.categoryID && !group.items.empty())
                results.push_back(CategoryScanResult{CleanCategory::lookup(*group.categoryID), group.items});
    publishResults(std::move(results));
    emit reportChanged();
}
