/*
 * Turns a cleaning category into the list of items a scan offers for removal. listCategoryItems
 * drives it: categoryFolder picks the folder, then either the recursive large-file walk or the
 * listing of direct children builds the items, and log files and Trash details are added last.
 * Each candidate is put to the SafetyGuard under the cleaning scope, and a refused one is left out
 * without a record. Items share one builder, cleanableItem, which leaves scannedAs empty; the
 * listing functions fill it in where the removal must later find the same entry.
 */
#include "services/CategoryListing.h"

#include "platform/CancellationToken.h"
#include "common/Formatters.h"
#include "common/Localized.h"
#include "common/SafetyGuard.h"
#include "platform/DesktopLocations.h"
#include "platform/DirectoryWalker.h"
#include "platform/FileMetadata.h"
#include "platform/TrashAction.h"

namespace fs = std::filesystem;

namespace {

// One item per file of at least `threshold` bytes anywhere below `folder`. Packages are listed
// neither themselves (they are folders) nor by their contents (never entered).
std::vector<CleanableItem> listLargeFiles(const SafetyGuard& safety, const CleanCategory& category, const fs::path& folder,
                                          qint64 threshold, const CancellationToken& cancel)
{
    std::vector<CleanableItem> items;
    platform::WalkOptions options;
    options.skipPackageContents = true;
    options.cancel = &cancel;
    platform::walkDirectory(folder, options, [&](const platform::WalkEntry& entry) {
        const FileScanner::Metadata metadata = FileScanner::metadata(entry.metadata());
        // Folders are passed over but still walked into. The limit is inclusive: with a threshold
        // of 100, a file of 100 bytes is listed and one of 99 is not. Testing size first means the
        // policy is asked only about files large enough to list.
        if (metadata.isDirectory || metadata.sizeBytes < threshold)
            return platform::WalkAction::proceed;
        const fs::path url = entry.path();
        if (!safety.refusal(url, RemovalScope::cleaning)) {
            CleanableItem item = cleanableItem(category, url, metadata, metadata.sizeBytes);
            // Taken from the same record as the size and dates, so CleanerService::removeItems can
            // refuse a file replaced since the scan. No call to holdsScannedIdentity is needed, as
            // it answers true for the Downloads category whatever the kind.
            item.scannedAs = platform::FileIdentity::of(entry.metadata());
            items.push_back(std::move(item));
        }
        return platform::WalkAction::proceed;
    });
    return items;
}

} // namespace

std::optional<std::filesystem::path> categoryFolder(CleanCategoryID category, const platform::DesktopLocations& locations)
{
    // There is no default label, so each category is placed by name; the return after the switch
    // covers values outside the enumeration.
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
    // Decoded as UTF-8 for display only. A name with invalid bytes is shown altered, so the
    // removal must go by url, never by this text.
    item.displayName = QString::fromStdString(url.filename().native());
    // Passed apart from metadata because a folder's size comes from a walk, not from its own
    // record.
    item.sizeBytes = sizeBytes;
    item.modifiedDate = metadata.modified;
    item.accessedDate = metadata.accessed;
    item.safety = category.defaultSafety;
    item.categoryID = category.id;
    item.isDirectory = metadata.isDirectory;
    item.isSelected = category.selectedByDefault;
    return item;
}

// Where this is false, scannedAs stays empty and removeItems skips its comparison with the entry
// now on disk, so a cache entry rewritten since the scan can still be removed.
bool holdsScannedIdentity(CleanCategoryID category, bool isDirectory)
{
    switch (category) {
    case CleanCategoryID::trash:
    case CleanCategoryID::downloadsLargeFiles:
    case CleanCategoryID::largeFile:
        return true;
    case CleanCategoryID::swiftPMCache:
    case CleanCategoryID::homebrewCache:
    case CleanCategoryID::gradleCache:
    case CleanCategoryID::xcodeDerivedData:
    case CleanCategoryID::xcodeArchives:
    case CleanCategoryID::simulatorCache:
        return !isDirectory;
    case CleanCategoryID::userCache:
    case CleanCategoryID::userLogs:
    case CleanCategoryID::dockerData:
    case CleanCategoryID::application:
    case CleanCategoryID::systemLogs:
    case CleanCategoryID::browserCache:
    case CleanCategoryID::mailCache:
    case CleanCategoryID::iosBackups:
    case CleanCategoryID::updateLeftovers:
        return false;
    }
    return false;
}

std::vector<CleanableItem> sessionLogItems(const SafetyGuard& safety, const CleanCategory& category,
                                           const platform::DesktopLocations& locations)
{
    std::vector<CleanableItem> items;
    for (const fs::path& log : locations.sessionErrorLogs()) {
        const std::optional<platform::FileMetadata> values = platform::readMetadata(log);
        // The order matters: values must be known to exist before it is read. A log that is
        // absent, or is not a regular file, is skipped.
        if (!values || !values->isRegularFile() || safety.refusal(log, RemovalScope::cleaning))
            continue;
        const FileScanner::Metadata metadata = FileScanner::metadata(*values);
        items.push_back(cleanableItem(category, log, metadata, metadata.sizeBytes));
    }
    return items;
}

std::vector<CleanableItem> listChildItems(const SafetyGuard& safety, const CleanCategory& category,
                                          const std::filesystem::path& folder, const CancellationToken& cancel,
                                          const ChildListed& listed)
{
    std::vector<CleanableItem> items;
    const std::optional<std::vector<platform::DirectoryEntry>> children = platform::listDirectory(folder);
    // A folder that cannot be listed and an empty one give the same empty result, so callers
    // cannot tell them apart.
    if (!children)
        return items;
    for (std::size_t k = 0; k < children->size(); ++k) {
        // Checked between children. If the token trips while a folder is being measured, that
        // folder is still added with the size the walk returned, and the loop ends at the next
        // child.
        if (cancel.isCancelled())
            break;
        const platform::DirectoryEntry& child = (*children)[k];
        if (safety.refusal(child.path, RemovalScope::cleaning))
            continue;
        // A child without a metadata record is still listed, from default values, and gets no
        // scannedAs below.
        const FileScanner::Metadata metadata =
            child.metadata ? FileScanner::metadata(*child.metadata) : FileScanner::Metadata{};
        // A file's size is already in the listing's record; only folders need a walk.
        const qint64 size = metadata.isDirectory ? FileScanner::allocatedSize(child.path, cancel) : metadata.sizeBytes;
        CleanableItem item = cleanableItem(category, child.path, metadata, size);
        if (child.metadata && holdsScannedIdentity(category.id, metadata.isDirectory))
            item.scannedAs = platform::FileIdentity::of(*child.metadata);
        items.push_back(std::move(item));
        // Counts positions in the listing, not items added. With three children and the second
        // refused, the calls report 1 of 3, then 3 of 3; if the last is refused, the final call is
        // 2 of 3.
        if (listed)
            listed(k + 1, children->size(), child.path);
    }
    return items;
}

std::optional<QString> trashOrigin(const std::optional<platform::TrashInfo>& info)
{
    // Either part is enough for a line; a missing path is shown as a dash.
    if (!info || (!info->originalPath && !info->deletionDate))
        return std::nullopt;
    // Trash names repeat ("pip", "pip.2"): where each came from and when tells them apart.
    const QString where = info->originalPath ? QString::fromUtf8(info->originalPath->native().c_str())
                                             : QStringLiteral("\u2014");
    return localizedFormat(QStringLiteral("stor.trashOrigin"), {where, formatDate(info->deletionDate)});
}

std::vector<CleanableItem> listCategoryItems(const SafetyGuard& safety, const CleanCategory& category,
                                             qint64 downloadsThreshold, const CancellationToken& cancel)
{
    const platform::DesktopLocations locations = safety.locations();
    const std::optional<fs::path> folder = categoryFolder(category.id, locations);
    if (!folder)
        return {};
    std::vector<CleanableItem> items = category.id == CleanCategoryID::downloadsLargeFiles
                                           ? listLargeFiles(safety, category, *folder, downloadsThreshold, cancel)
                                           : listChildItems(safety, category, *folder, cancel);
    if (category.id == CleanCategoryID::userLogs)
        for (CleanableItem& log : sessionLogItems(safety, category, locations))
            items.push_back(std::move(log));
    if (category.id == CleanCategoryID::trash)
        for (CleanableItem& item : items) {
            // Matches removeItems, which adds the description's bytes to the entry's own: 4096
            // bytes with a 120-byte description count as 4216 in both.
            item.sizeBytes += platform::trashInfoSize(item.url, safety.home());
            item.detail = trashOrigin(platform::readTrashInfo(item.url, safety.home()));
        }
    return items;
}
