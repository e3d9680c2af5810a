#pragma once

#include "platform/FileMetadata.h"

#include <QDateTime>

#include <filesystem>
#include <optional>
#include <span>

class CancellationToken;

// How big a file or folder is on disk and the few attributes an item shows. Stateless; any
// thread. Nothing here fails: what cannot be read measures 0 and reads as a plain file with no
// dates. Symbolic links are never followed, so a link to a large file adds nothing.
namespace FileScanner {

struct Metadata {
    // The item's own allocated size, else its length, else 0. For a folder, the folder entry
    // itself, not its contents.
    qint64 sizeBytes = 0;
    std::optional<QDateTime> modified;
    std::optional<QDateTime> accessed;
    // True for folders and packages.
    bool isDirectory = false;
    bool isPackage = false;

    friend bool operator==(const Metadata&, const Metadata&) = default;
};

// Reads the item at `url`.
Metadata metadata(const std::filesystem::path& url);

// The same record from values a listing or walk has already read, so a scanner pays for one
// read per entry.
Metadata metadata(const platform::FileMetadata& values);

// The bytes `url` takes on disk: for a file its own size, for a folder or package the sum over
// every regular file below it, hidden ones and package contents included. Checks `cancel`
// before each entry and, once it trips, returns the sum reached so far (unmarked).
qint64 allocatedSize(const std::filesystem::path& url, const CancellationToken& cancel);

// The same without cancellation, for the removal engine, whose batches always run to the end.
qint64 allocatedSizeUncancellable(const std::filesystem::path& url);

// allocatedSize summed over `urls` (a missing one counts 0); once `cancel` trips, the sum so far.
qint64 totalAllocatedSize(std::span<const std::filesystem::path> urls, const CancellationToken& cancel);

} // namespace FileScanner
