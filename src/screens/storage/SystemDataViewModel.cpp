/*
 * Runs the analysis of system data, holds its report and publishes the reviewable groups as
 * category results for the base class. A run goes from analyze() through the analyzer's future to
 * setReport(), which republishes the results before it emits reportChanged. Paths removed
 * elsewhere are subtracted from the held report instead, unless an analysis is running, which is
 * then restarted. User ticks live in the published results, not in the report, so they must be
 * carried over whenever the results are rebuilt from it.
 */
#include "screens/storage/SystemDataViewModel.h"

#include "platform/FileSystemPaths.h"
#include "services/AppServices.h"
#include "services/SystemDataAnalyzing.h"

#include <algorithm>

namespace fs = std::filesystem;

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
    // Cleared only once a run has been granted, so a refused request leaves the old report
    // standing.
    setReport(std::nullopt);
    receive(*run, services().systemData->analyze(run->cancel, progressSink(*run)),
            [this, current = *run](std::optional<SystemDataReport> report) {
                // Nothing comes back only when the analysis was cancelled, and then this run is
                // no longer current; the guard is for an analyzer that stops of its own accord.
                if (report)
                    setReport(std::move(report));
                // The report is in place before the run is ended.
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
    // analyze() returns without effect while isCleaning() holds or a sheet is open, so this call
    // relies on both being over.
    analyze(true);
}

void SystemDataViewModel::forgetRemoved(const std::vector<fs::path>& gone)
{
    if (gone.empty())
        return;
    if (isAnalyzing()) {
        analyze(true);
        return;
    }
    if (!m_report)
        return;
    const auto isGone = [&gone](const fs::path& url) {
        return std::any_of(gone.begin(), gone.end(), [&url](const fs::path& path) { return platform::isSameOrInside(url, path); });
    };
    bool changed = false;
    for (SystemDataGroup& group : m_report->groups) {
        std::vector<fs::path> goneChildren;
        // Children go before items because the item pass consults goneChildren. In a group of 100
        // bytes, a gone child of 40 that is also an item, plus a gone item of 10 with no child,
        // leaves 100 - 40 - 10 = 50.
        std::erase_if(group.children, [&](const SystemDataChild& child) {
            if (!isGone(child.url))
                return false;
            group.sizeBytes -= child.sizeBytes;
            goneChildren.push_back(child.url);
            return true;
        });
        std::erase_if(group.items, [&](const CleanableItem& item) {
            if (!isGone(item.url))
                return false;
            // Counted once: as its child where the report has one, else as itself.
            if (std::find(goneChildren.begin(), goneChildren.end(), item.url) == goneChildren.end())
                group.sizeBytes -= item.sizeBytes;
            // Recording the item marks the group as changed and keeps a second item with the same
            // path from being subtracted again.
            goneChildren.push_back(item.url);
            return true;
        });
        group.sizeBytes = std::max<qint64>(group.sizeBytes, 0);
        changed = changed || !goneChildren.empty();
    }
    if (!changed)
        return;
    // Collected before publishGroups() replaces the results, keyed by item id so that removed
    // neighbours do not shift them.
    QHash<QUuid, bool> ticks;
    for (const CategoryScanResult& result : results())
        for (const CleanableItem& item : result.items)
            ticks.insert(item.id, item.isSelected);
    publishGroups(ticks);
    emit reportChanged();
}

void SystemDataViewModel::setReport(std::optional<SystemDataReport> report)
{
    // Going from no report to none is no change, so listeners are not made to rebuild.
    if (!report && !m_report)
        return;
    m_report = std::move(report);
    publishGroups({});
    emit reportChanged();
}

void SystemDataViewModel::publishGroups(const QHash<QUuid, bool>& ticks)
{
    // A location without items has nothing to review: it gets no result.
    std::vector<CategoryScanResult> results;
    if (m_report)
        for (const SystemDataGroup& group : m_report->groups)
            if (group.categoryID && !group.items.empty()) {
                results.push_back(CategoryScanResult{CleanCategory::lookup(*group.categoryID), group.items});
                // The ticks are set on the copy inside the result; the report's own items stay as
                // they were.
                setSelectedByIds(results.back().items, ticks);
            }
    // Without a report this publishes an empty list, which clears the results of the previous one.
    publishResults(std::move(results));
}
