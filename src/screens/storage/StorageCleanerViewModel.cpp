#include "screens/storage/StorageCleanerViewModel.h"

#include "services/AppServices.h"
#include "services/Scanning.h"

StorageCleanerViewModel::StorageCleanerViewModel(AppServices* services, QObject* parent)
    : CategoryCleaningViewModel(services, parent)
{
    connect(this, &CategoryCleaningViewModel::confirmingChanged, this, [this] {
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
    std::vector<CleanCategoryID> categories(kCategories.begin(), kCategories.end());
    receive(*run, services().scanner->scan(std::move(categories), run->cancel, progressSink(*run)),
            [this, current = *run](std::vector<CategoryScanResult> results) {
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
