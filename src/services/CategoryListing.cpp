#include "services/CategoryListing.h"

#include "platform/CancellationToken.h"
#include "common/SafetyGuard.h"
#include "platform/DesktopLocations.h"
#include "platform/DirectoryWalker.h"

std::optional<std::filesystem::path> categoryFolder(CleanCategoryID category, const platform::DesktopLocations& locations)
{
    switch (category) {
    case CleanCategoryID::userCache:
        return locations.cacheHome();
    case CleanCategoryID::userLogs:
        return locations.userLogs();
    case CleanCategoryID::trash:
        return locations.trashFiles();
    case CleanCategoryID::downloadsLargeFiles:
        return locations.downloads();
    case CleanCategoryID::swiftPMCache:
        return locations.swiftPMCache();
    case CleanCategoryID::homebrewCache:
        return locations.homebrewCache();
    case CleanCategoryID::gradleCache:
        return locations.gradleCaches();
    case CleanCategoryID::xcodeDerivedData:
    case CleanCategoryID::xcodeArchives:
    case CleanCategoryID::simulatorCache:
    case CleanCategoryID::dockerData:
    case CleanCategoryID::application:
    case CleanCategoryID::largeFile:
    case CleanCategoryID::systemLogs:
    case CleanCategoryID::browserCache:
    case CleanCategoryID::mailCache:
    case CleanCategoryID::iosBackups:
    case CleanCategoryID::updateLeftovers:
        return std::nullopt;
    }
    return std::nullopt;
}

CleanableItem cleanableItem(const CleanCategory& category, const std::filesystem::path& url,
                            const FileScanner::Metadata& metadata, qint64 sizeBytes)
{
    CleanableItem item;
    item.url = url;
    item.displayName = QString::fromStdString(url.filename().native());
    item.sizeBytes = sizeBytes;
    item.modifiedDate = metadata.modified;
    item.accessedDate = metadata.accessed;
    item.safety = category.defaultSafety;
    item.categoryID = category.id;
    item.isDirectory = metadata.isDirectory;
    item.isSelected = category.selectedByDefault;
    return item;
}

std::vector<CleanableItem> listChildItems(const SafetyGuard& safety, const CleanCategory& category,
                                          const std::filesystem::path& folder, const CancellationToken& cancel,
                                          const ChildListed& listed)
{
    std::vector<CleanableItem> items;
    const std::optional<std::vector<platform::DirectoryEntry>> children = platform::listDirectory(folder);
    if (!children)
        return items;
    for (std::size_t k = 0; k < children->size(); ++k) {
        if (cancel.isCancelled())
            break;
        const platform::DirectoryEntry& child = (*children)[k];
        if (safety.refusal(child.path, RemovalScope::cleaning))
            continue;
        const FileScanner::Metadata metadata =
            child.metadata ? FileScanner::metadata(*child.metadata) : FileScanner::Metadata{};
        // A file's size is already in the listing's record; only folders need a walk.
        const qint64 size = metadata.isDirectory ? FileScanner::allocatedSize(child.path, cancel) : metadata.sizeBytes;
        items.push_back(cleanableItem(category, child.path, metadata, size));
        if (listed)
            listed(k + 1, children->size(), child.path);
    }
    return items;
}
