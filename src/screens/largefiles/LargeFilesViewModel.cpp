/*
 * Keeps the list of large files and turns the screen's actions into scans and removals that the
 * base class runs. startScan fills m_files when its run delivers; requestClean puts the ticked
 * files up for confirmation, performClean sends the pending ones, and removalFinished takes those
 * removed off the list. Changes to the list are announced with filesChanged.
 */
#include "screens/largefiles/LargeFilesViewModel.h"

#include "common/SettingsStore.h"
#include "services/AppServices.h"
#include "services/LargeFileScanning.h"

#include <algorithm>

qint64 LargeFilesViewModel::minimumBytes(qint64 thresholdMB)
{
    // A threshold of 5 is raised to 10 and gives 10,000,000 bytes; 100 gives 100,000,000.
    return std::max<qint64>(thresholdMB, 10) * 1'000'000;
}

LargeFilesViewModel::LargeFilesViewModel(AppServices* services, QObject* parent)
    : CleaningViewModel(services, parent)
{
}

std::vector<CleanableItem> LargeFilesViewModel::selectedFiles() const
{
    std::vector<CleanableItem> selected;
    std::copy_if(m_files.begin(), m_files.end(), std::back_inserter(selected),
                 [](const CleanableItem& item) { return item.isSelected; });
    return selected;
}

qint64 LargeFilesViewModel::selectedBytes() const
{
    qint64 total = 0;
    for (const CleanableItem& item : m_files)
        if (item.isSelected)
            total += item.sizeBytes;
    return total;
}

qint64 LargeFilesViewModel::totalBytes() const
{
    qint64 total = 0;
    for (const CleanableItem& item : m_files)
        total += item.sizeBytes;
    return total;
}

void LargeFilesViewModel::startScan()
{
    const std::optional<ScanRun> run = beginScan(false);
    if (!run)
        return;
    const qint64 minimum = minimumBytes(services().settings->downloadsThresholdMB());
    receive(*run, services().largeFiles->scan(std::nullopt, minimum, run->cancel, progressSink(*run)),
            [this, run = *run](std::vector<CleanableItem> files) {
                // The new list is stored and announced before finishScan, so whoever reacts to the
                // end of the run already finds these files.
                m_files = std::move(files);
                emit filesChanged();
                finishScan(run);
            });
}

void LargeFilesViewModel::setItemSelected(const QUuid& id, bool selected)
{
    if (setSelectedById(m_files, id, selected))
        emit filesChanged();
}

void LargeFilesViewModel::requestClean()
{
    std::vector<CleanableItem> selected = selectedFiles();
    if (selected.empty() || isCleaning() || isScanning())
        return;
    openConfirm(std::move(selected),
                services().settings->usesPermanentDelete() ? RemovalMode::permanentDelete : RemovalMode::trash);
}

void LargeFilesViewModel::performClean()
{
    // What goes out is the pending set and the mode held with it, not the ticks as they stand now.
    if (pendingItems().empty() || isCleaning())
        return;
    runRemoval({RemovalBatch{pendingItems(), mode(), RemovalScope::userFiles}});
}

void LargeFilesViewModel::removalFinished(const std::vector<RemovalBatch>& sent, const CleanOutcome& outcome)
{
    const QSet<QUuid> removed = removedIds(sent, outcome);
    // Files that were not removed keep their place and their tick; if none was removed, no signal
    // is sent.
    if (std::erase_if(m_files, [&](const CleanableItem& item) { return removed.contains(item.id); }) > 0)
        emit filesChanged();
}
