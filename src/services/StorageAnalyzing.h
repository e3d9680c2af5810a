#pragma once

#include "platform/CancellationToken.h"
#include "models/CleanCategoryID.h"
#include "models/DiskSnapshot.h"

#include <QFuture>

#include <filesystem>
#include <optional>
#include <vector>

// One folder of the reclaimable estimate: what it takes, and the cleaning category whose scan
// offers its contents (none for a folder no category covers).
struct FolderEstimate {
    std::filesystem::path folder;
    std::optional<CleanCategoryID> category;
    qint64 bytes = 0;

    friend bool operator==(const FolderEstimate&, const FolderEstimate&) = default;
};

// What the service container and the screens hold of the storage estimate and the disk
// snapshot, so tests can hand them a fake.
class StorageAnalyzing {
public:
    virtual ~StorageAnalyzing() = default;

    // Capacity and free space of the volume holding "/". One attribute read; any thread.
    virtual DiskSnapshot diskSnapshot() const = 0;

    // Roughly what the usual cleaning targets take, measured on the shared worker pool. A
    // cancelled estimate finishes with the sum reached so far.
    virtual QFuture<qint64> estimateReclaimable(CancellationTokenPtr cancel) = 0;

    // The same estimate folder by folder, existing folders only, in a fixed order; the bytes
    // add up to `estimateReclaimable`'s sum. A cancelled estimate finishes with the folders
    // measured so far. Without a finer answer the whole sum stands as one folder of no category.
    virtual QFuture<std::vector<FolderEstimate>> estimateByFolder(CancellationTokenPtr cancel)
    {
        return estimateReclaimable(std::move(cancel)).then([](qint64 bytes) {
            return std::vector<FolderEstimate>{FolderEstimate{{}, std::nullopt, bytes}};
        });
    }
};
