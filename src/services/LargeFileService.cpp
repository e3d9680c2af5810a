#include "services/LargeFileService.h"

#include "platform/DesktopLocations.h"

#include "platform/DirectoryWalker.h"
#include "platform/FileMetadata.h"
#include "platform/FileSystemPaths.h"
#include "platform/HomeFolder.h"
#include "platform/PackageExtensions.h"

#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <set>
#include <utility>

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
    item.scannedAs = platform::FileIdentity::of(metadata);
    return item;
}

// Where a folder really is, for comparing folders: links resolved where that works.
fs::path whereItIs(const fs::path& folder)
{
    const fs::path plain = platform::standardized(folder);
    return platform::resolvedPath(plain).value_or(plain);
}

// Whether the walk of `outer` reaches `inner`, which lies inside it: not when the way down
// passes a hidden folder or a package, which the walk neither enters.
bool walkReaches(const fs::path& inner, const fs::path& outer)
{
    for (const fs::path& part : inner.lexically_relative(outer)) {
        const std::string& name = part.native();
        if (name.starts_with('.') || platform::hasPackageExtension(name))
            return false;
    }
    return true;
}

// The folders to walk: those that exist, less any that another folder's walk already covers
// (the same folder given twice, or one inside another, as when Downloads is set up inside
// Documents), so no file is met twice. Kept in the order given.
std::vector<fs::path> foldersToWalk(const std::vector<fs::path>& given)
{
    struct Folder {
        fs::path given;
        fs::path where;
        bool walkable = false;   // a real folder: a link as the root is not followed
    };
    std::vector<Folder> existing;
    for (const fs::path& folder : given)
        if (const std::optional<platform::FileMetadata> metadata = platform::readMetadata(folder))
            existing.push_back({folder, whereItIs(folder), metadata->isDirectory()});

    std::vector<fs::path> folders;
    for (std::size_t i = 0; i < existing.size(); ++i) {
        const fs::path& here = existing[i].where;
        bool covered = false;
        for (std::size_t j = 0; j < existing.size() && !covered; ++j) {
            const Folder& other = existing[j];
            if (i == j || !other.walkable)
                continue;
            // Of two equal folders the first is walked.
            covered = (platform::samePath(here, other.where) && j < i)
                || (platform::liesInside(here, other.where) && walkReaches(here, other.where));
        }
        if (!covered)
            folders.push_back(existing[i].given);
    }
    return folders;
}

// The body of a scan, on copies only, so it outlives a discarded service safely.
std::vector<CleanableItem> runScan(const std::vector<fs::path>& given, qint64 minimumBytes,
                                   const CancellationToken& cancel, const LargeFileScanning::Progress& progress)
{
    const std::vector<fs::path> folders = foldersToWalk(given);
    // A file met again (a hard link in another folder, a folder linked in from elsewhere) is
    // listed once, under the first name it was met by.
    std::set<std::pair<std::uint64_t, std::uint64_t>> seen;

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
            if (metadata.isRegularFile() && metadata.sizeOnDisk() >= minimumBytes
                && seen.emplace(metadata.device, metadata.inode).second)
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
