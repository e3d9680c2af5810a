/*
 * Reports the capacity of the disk that holds the home folder and estimates how much space
 * cleaning could free. One table of folders and categories feeds both estimates: the total
 * measures the folders whole, while the estimate by folder adds up what the clean's own listing
 * finds. Each estimate comes in a blocking form and in one that runs on a worker thread and
 * returns a future, both stopped through a cancellation token.
 */
#include "services/StorageAnalyzerService.h"

#include "common/FileScanner.h"
#include "common/Localized.h"
#include "models/CleanCategory.h"
#include "platform/DiskVolume.h"
#include "platform/FileMetadata.h"
#include "platform/DesktopLocations.h"
#include "services/CategoryListing.h"

#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace fs = std::filesystem;

namespace {

qint64 estimate(const fs::path& home, const CancellationToken& cancel)
{
    return FileScanner::totalAllocatedSize(StorageAnalyzerService::estimateFolders(home), cancel);
}

} // namespace

StorageAnalyzerService::StorageAnalyzerService(fs::path home)
    : StorageAnalyzerService(std::move(home), std::make_shared<platform::SystemDiskVolumes>())
{
}

// m_safety is built from m_home, since the parameter has been moved from by then. This needs
// m_home declared before m_safety in the class, as members are initialized in that order.
StorageAnalyzerService::StorageAnalyzerService(fs::path home, std::shared_ptr<const platform::DiskVolumes> volumes)
    : m_home(std::move(home)), m_safety(m_home), m_volumes(std::move(volumes))
{
}

StorageAnalyzerService::~StorageAnalyzerService() = default;

QString StorageAnalyzerService::defaultVolumeName()
{
    return localized("stor.homeDisk");
}

std::vector<fs::path> StorageAnalyzerService::estimateFolders(const fs::path& home)
{
    std::vector<fs::path> folders;
    for (auto& [folder, category] : estimateFolderCategories(home))
        folders.push_back(std::move(folder));
    return folders;
}

std::vector<std::pair<fs::path, CleanCategoryID>> StorageAnalyzerService::estimateFolderCategories(const fs::path& home)
{
    // The IDE build products the other desktop adds as a fourth folder have no counterpart here.
    const platform::DesktopLocations locations = platform::DesktopLocations::forHome(home);
    // The order here is the order of the estimates by folder.
    return {{locations.cacheHome(), CleanCategoryID::userCache},
            {locations.userLogs(), CleanCategoryID::userLogs},
            {locations.trashFiles(), CleanCategoryID::trash}};
}

DiskSnapshot StorageAnalyzerService::diskSnapshot() const
{
    // A total of 0 is how callers can tell that the disk could not be read.
    const DiskSnapshot unreadable{defaultVolumeName(), 0, 0};
    // The volume the cleaners free space on, which need not be the root's.
    const std::optional<platform::VolumeInfo> info = m_volumes ? m_volumes->volumeInfo(m_home) : std::nullopt;
    if (!info || !info->totalCapacity)
        return unreadable;
    // The figure for important usage is preferred, and the plain one is used only when the volume
    // does not report it.
    const std::optional<qint64> free = info->availableCapacityForImportantUsage
                                           ? info->availableCapacityForImportantUsage
                                           : info->availableCapacity;
    if (!free)
        return unreadable;
    // Its label, else where it is mounted when that says more than "/", else a neutral name.
    QString name = defaultVolumeName();
    // Without a label, a disk mounted at /home is called "/home", and one mounted at "/" keeps the
    // neutral name.
    if (info->name && !info->name->isEmpty())
        name = *info->name;
    else if (info->mountPoint && !info->mountPoint->isEmpty() && *info->mountPoint != QLatin1String("/"))
        name = *info->mountPoint;
    return DiskSnapshot{name, *info->totalCapacity, *free};
}

QFuture<qint64> StorageAnalyzerService::estimateReclaimable(CancellationTokenPtr cancel)
{
    // The task dereferences the token, so a caller that passes none gets one that is never
    // cancelled.
    if (!cancel)
        cancel = std::make_shared<CancellationToken>();
    // Captures copies and not this, so the task may outlive the service.
    return QtConcurrent::run([home = m_home, cancel = std::move(cancel)] { return estimate(home, *cancel); });
}

QFuture<std::vector<FolderEstimate>> StorageAnalyzerService::estimateByFolder(CancellationTokenPtr cancel)
{
    if (!cancel)
        cancel = std::make_shared<CancellationToken>();
    return QtConcurrent::run([home = m_home, safety = m_safety, cancel = std::move(cancel)] {
        return estimateEach(home, safety, *cancel);
    });
}

std::vector<FolderEstimate> StorageAnalyzerService::estimateByFolderSync(const CancellationToken& cancel) const
{
    return estimateEach(m_home, m_safety, cancel);
}

std::vector<FolderEstimate> StorageAnalyzerService::estimateEach(const fs::path& home, const SafetyGuard& safety,
                                                                 const CancellationToken& cancel)
{
    std::vector<FolderEstimate> estimates;
    for (auto& [folder, category] : estimateFolderCategories(home)) {
        // Cancelling keeps the folders measured so far, so a short list is not proof that the
        // others are empty.
        if (cancel.isCancelled())
            break;
        std::error_code error;
        // The folder's own name is tested: a link counts as there even when its target is gone,
        // and a failed look counts as not there.
        const bool exists = fs::exists(fs::symlink_status(folder, error));
        // The trash is measured whole, without the listing, and gets no row when it is missing.
        if (category == CleanCategoryID::trash) {
            if (exists)
                estimates.push_back(FolderEstimate{folder, category, FileScanner::allocatedSize(folder, cancel)});
            continue;
        }
        // The clean's own listing, so the figure a Clean button shows is what its sheet holds.
        qint64 bytes = 0;
        const std::vector<CleanableItem> items =
            listCategoryItems(safety, CleanCategory::lookup(category), 0, cancel);
        // A negative size counts as 0: items of 300, -1 and 200 bytes give 500.
        for (const CleanableItem& item : items)
            bytes += std::max<qint64>(item.sizeBytes, 0);
        // An empty folder that exists is still shown, with 0 bytes. A missing one appears only
        // when the listing found items for its category.
        if (exists || !items.empty())
            estimates.push_back(FolderEstimate{folder, category, bytes});
    }
    return estimates;
}

qint64 StorageAnalyzerService::estimateReclaimableSync(const CancellationToken& cancel) const
{
    // Can differ from the sum of the estimates by folder, which counts only listed items outside
    // the trash.
    return estimate(m_home, cancel);
}
