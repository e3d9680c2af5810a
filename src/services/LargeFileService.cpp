#include "services/LargeFileService.h"

#include "platform/DesktopLocations.h"

#include "platform/DirectoryWalker.h"
#include "platform/FileMetadata.h"
#include "platform/HomeFolder.h"

#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace fs = std::filesystem;

namespace {

QString text(std::string_view bytes)
{
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

CleanableItem makeItem(fs::path url, const platform::FileMetadata& metadata)
{
    CleanableItem item;
    item.displayName = text(url.filename().native());
    item.url = std::move(url);
    item.sizeBytes = metadata.sizeOnDisk();
    if (metadata.modified)
        item.modifiedDate = metadata.modified->toDateTime();
    if (metadata.accessed)
        item.accessedDate = metadata.accessed->toDateTime();
    item.safety = SafetyLevel::caution;
    item.categoryID = CleanCategoryID::largeFile;
    item.isDirectory = false;
    item.isSelected = false;
    return item;
}

// The body of a scan, on copies only, so it outlives a discarded service safely.
std::vector<CleanableItem> runScan(const std::vector<fs::path>& given, qint64 minimumBytes,
                                   const CancellationToken& cancel, const LargeFileScanning::Progress& progress)
{
    std::vector<fs::path> folders;
    std::copy_if(given.begin(), given.end(), std::back_inserter(folders),
                 [](const fs::path& folder) { return platform::readMetadata(folder).has_value(); });

    std::vector<CleanableItem> items;
    const std::size_t m = folders.size();
    platform::WalkOptions options;
    options.skipHidden = true;
    options.skipPackageContents = true;
    options.cancel = &cancel;
    for (std::size_t i = 0; i < m; ++i) {
        if (cancel.isCancelled())
            break;
        const fs::path& folder = folders[i];
        // "Downloads/" has an empty last component; its standardized form names the folder.
        reportProgress(progress, static_cast<double>(i) / static_cast<double>(m),
                       text(platform::standardized(folder).filename().native()), text(folder.native()));
        platform::walkDirectory(folder, options, [&](const platform::WalkEntry& entry) {
            const platform::FileMetadata& metadata = entry.metadata();
            if (metadata.isRegularFile() && metadata.sizeOnDisk() >= minimumBytes)
                items.push_back(makeItem(entry.path(), metadata));
            return platform::WalkAction::proceed;
        });
    }
    reportProgress(progress, 1.0, QString());

    // An interrupted walk has seen only part of the tree, so its "largest" would mislead.
    if (cancel.isCancelled())
        return {};
    sortLargestFirst(items);
    if (items.size() > LargeFileService::resultLimit)
        items.resize(LargeFileService::resultLimit);
    return items;
}

} // namespace

LargeFileService::LargeFileService(fs::path home) : m_home(std::move(home)) {}

std::vector<fs::path> LargeFileService::defaultFolders(const fs::path& home)
{
    return platform::DesktopLocations::forHome(home).userFolders();
}

QFuture<std::vector<CleanableItem>> LargeFileService::scan(std::optional<std::vector<fs::path>> roots, qint64 minimumBytes,
                                                           CancellationTokenPtr cancel, Progress progress)
{
    if (!cancel)
        cancel = std::make_shared<CancellationToken>();
    std::vector<fs::path> folders = roots ? std::move(*roots) : defaultFolders(m_home);
    return QtConcurrent::run([folders = std::move(folders), minimumBytes, cancel = std::move(cancel),
                              progress = std::move(progress)] { return runScan(folders, minimumBytes, *cancel, progress); });
}

std::vector<CleanableItem> LargeFileService::scanSync(const std::optional<std::vector<fs::path>>& roots,
                                                      qint64 minimumBytes, const CancellationToken& cancel,
                                                      const Progress& progress) const
{
    return runScan(roots ? *roots : defaultFolders(m_home), minimumBytes, cancel, progress);
}
