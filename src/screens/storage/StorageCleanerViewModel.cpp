/*
 * Runs the storage scan and the follow-up to a removal. A scan takes a run from the base class,
 * passes it to the scanner and publishes what comes back. After a removal, the paths that went are
 * announced, and the Trash is measured again if items were moved there. That measure has its own
 * cancel token and ticket, separate from the main scan's run.
 */
#include "screens/storage/StorageCleanerViewModel.h"

#include "services/AppServices.h"
#include "services/Scanning.h"

#include <algorithm>
#include <string>
#include <unordered_map>

StorageCleanerViewModel::StorageCleanerViewModel(AppServices* services, QObject* parent)
    : CategoryCleaningViewModel(services, parent)
    , m_locations(this->services().safety.locations())
{
    connect(this, &CategoryCleaningViewModel::confirmingChanged, this, [this] {
        // The confirmed category can change without touching the Trash, so the last answer is kept
        // and the signal is sent only when it flips.
        if (isEmptyingTrash() != m_wasEmptyingTrash) {
            m_wasEmptyingTrash = isEmptyingTrash();
            emit isEmptyingTrashChanged();
        }
    });
}

void StorageCleanerViewModel::scan()
{
    const std::optional<ScanRun> run = beginScan(false);
    if (!run)
        return;
    m_locations = services().safety.locations();
    std::vector<CleanCategoryID> categories(kCategories.begin(), kCategories.end());
    receive(*run, services().scanner->scan(std::move(categories), run->cancel, progressSink(*run)),
            [this, current = *run](std::vector<CategoryScanResult> results) {
                // Published before the run is finished, so whoever reacts to the scan's end finds
                // the new results in place.
                publishResults(std::move(results));
                finishScan(current);
            });
}

RemovalMode StorageCleanerViewModel::proposedMode(CleanCategoryID category) const
{
    if (category == CleanCategoryID::trash)
        return RemovalMode::permanentDelete;
    return CategoryCleaningViewModel::proposedMode(category);
}

void StorageCleanerViewModel::afterRemoval(const std::vector<RemovalBatch>& sent, const CleanOutcome& outcome)
{
    // The set has the ids and the batches have the paths; an item that was sent but is not in the
    // set is not announced.
    const QSet<QUuid> removed = removedIds(sent, outcome);
    std::vector<std::filesystem::path> urls;
    urls.reserve(std::size_t(removed.size()));
    for (const RemovalBatch& batch : sent)
        for (const CleanableItem& item : batch.items)
            if (removed.contains(item.id))
                urls.push_back(item.url);
    if (!urls.empty())
        emit itemsRemoved(urls);
    const bool movedIntoTrash =
        outcome.removedCount > 0
        && std::any_of(sent.begin(), sent.end(), [](const RemovalBatch& batch) { return batch.mode == RemovalMode::trash; });
    if (movedIntoTrash)
        remeasureTrash();
}

void StorageCleanerViewModel::remeasureTrash()
{
    if (m_trashCancel)
        m_trashCancel->cancel();
    m_trashCancel = std::make_shared<CancellationToken>();
    const ResultGuard::Ticket ticket = m_trashGuard.next();
    whenReady(services().scanner->scan({CleanCategoryID::trash}, m_trashCancel, {}), this,
              [this, ticket](const std::vector<CategoryScanResult>& fresh) {
                  // Cancelling may come too late for a measure that has already finished, so an
                  // outdated answer is also turned away by its ticket.
                  if (!m_trashGuard.isCurrent(ticket) || fresh.empty())
                      return;
                  // A Trash never measured stays so: a scan will measure it.
                  const CategoryScanResult* shown = result(CleanCategoryID::trash);
                  if (!shown)
                      return;
                  std::vector<CleanableItem> items = fresh.front().items;
                  keepIdentities(shown->items, items);
                  replaceItems(CleanCategoryID::trash, std::move(items));
              });
}

void StorageCleanerViewModel::keepIdentities(const std::vector<CleanableItem>& shown, std::vector<CleanableItem>& fresh)
{
    // The pointers refer to items in `shown`, which stays unchanged here. For a repeated path,
    // emplace keeps the first item.
    std::unordered_map<std::string, const CleanableItem*> byPath;
    byPath.reserve(shown.size());
    for (const CleanableItem& item : shown)
        byPath.emplace(item.url.native(), &item);
    for (CleanableItem& item : fresh)
        if (const auto found = byPath.find(item.url.native()); found != byPath.end()) {
            // With /a shown and ticked, and /a and /b fresh, /a gets its old id and tick while /b
            // keeps its own.
            item.id = found->second->id;
            item.isSelected = found->second->isSelected;
        }
}
