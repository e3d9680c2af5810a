#include "common/FileScanner.h"

#include "platform/CancellationToken.h"
#include "platform/DirectoryWalker.h"

namespace FileScanner {

namespace {

qint64 measure(const std::filesystem::path& url, const CancellationToken* cancel)
{
    const std::optional<platform::FileMetadata> item = platform::readMetadata(url);
    if (!item)
        return 0;
    if (!item->isDirectory())
        return item->sizeOnDisk();

    platform::PerWorkerSum total;
    platform::WalkOptions options;
    options.cancel = cancel;
    // Asked only for a tree big enough to share: most items measured are small.
    options.threads = 0;
    const platform::WalkResult result = platform::walkDirectory(url, options, [&](const platform::WalkEntry& entry) {
        // Folders, links and special files add nothing; a file with two hard links counts twice.
        if (entry.metadata().isRegularFile())
            total.add(entry.worker(), entry.metadata().sizeOnDisk());
        return platform::WalkAction::proceed;
    });
    // A folder that cannot be opened is measured by its own entry.
    if (!result.rootOpened())
        return item->sizeOnDisk();
    return total.total();
}

} // namespace

Metadata metadata(const platform::FileMetadata& values)
{
    Metadata result;
    result.sizeBytes = values.sizeOnDisk();
    if (values.modified)
        result.modified = values.modified->toDateTime();
    if (values.accessed)
        result.accessed = values.accessed->toDateTime();
    result.isDirectory = values.isDirectory();
    result.isPackage = values.isDirectory() && values.isPackage;
    return result;
}

Metadata metadata(const std::filesystem::path& url)
{
    const std::optional<platform::FileMetadata> values = platform::readMetadata(url);
    return values ? metadata(*values) : Metadata{};
}

qint64 allocatedSize(const std::filesystem::path& url, const CancellationToken& cancel)
{
    return measure(url, &cancel);
}

qint64 allocatedSizeUncancellable(const std::filesystem::path& url)
{
    return measure(url, nullptr);
}

qint64 totalAllocatedSize(std::span<const std::filesystem::path> urls, const CancellationToken& cancel)
{
    qint64 total = 0;
    for (const std::filesystem::path& url : urls) {
        if (cancel.isCancelled())
            break;
        total += measure(url, &cancel);
    }
    return total;
}

} // namespace FileScanner
