#include "screens/storage/SystemDataViewModel.h"

#include "services/AppServices.h"
#include "services/SystemDataAnalyzing.h"

SystemDataViewModel::SystemDataViewModel(AppServices* services, QObject* parent)
    : CleaningViewModel(services, parent)
{
}

void SystemDataViewModel::analyze(bool preserveOutcome)
{
    if (isCleaning() || m_reviewing || showConfirm() || !services().systemData)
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
    if (isAnalyzing() || isCleaning() || !group.categoryID || group.items.empty())
        return;
    CategoryScanResult result;
    result.category = CleanCategory::lookup(*group.categoryID);
    result.items = group.items;
    result.isExpanded = false;
    setReviewing(std::move(result));
}

void SystemDataViewModel::closeReview()
{
    if (!m_reviewing)
        return;
    setReviewing(std::nullopt);
    idleMaybeReached();
}

void SystemDataViewModel::setItemSelected(const QUuid& id, bool selected)
{
    if (m_reviewing && setSelectedById(m_reviewing->items, id, selected))
        emit reviewingChanged();
}

void SystemDataViewModel::confirmReviewed()
{
    if (isCleaning() || !m_reviewing)
        return;
    std::vector<CleanableItem> selected = m_reviewing->selectedItems();
    if (selected.empty())
        return;
    setReviewing(std::nullopt);
    openConfirm(std::move(selected), RemovalMode::trash);
}

void SystemDataViewModel::performClean()
{
    if (isCleaning() || pendingItems().empty())
        return;
    runRemoval({RemovalBatch{pendingItems(), mode(), RemovalScope::cleaning}});
}

void SystemDataViewModel::removalFinished(const std::vector<RemovalBatch>&, const CleanOutcome&)
{
    analyze(true);
}

void SystemDataViewModel::setReport(std::optional<SystemDataReport> report)
{
    if (!report && !m_report)
        return;
    m_report = std::move(report);
    emit reportChanged();
}

void SystemDataViewModel::setReviewing(std::optional<CategoryScanResult> reviewing)
{
    if (!reviewing && !m_reviewing)
        return;
    m_reviewing = std::move(reviewing);
    emit reviewingChanged();
}
