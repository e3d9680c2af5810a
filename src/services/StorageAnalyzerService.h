#pragma once

#include "common/SafetyGuard.h"
#include "services/StorageAnalyzing.h"

#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

namespace platform {
class DiskVolumes;
} // namespace platform

// Two quick answers about storage: how full the start-up volume is, and roughly how much the
// usual cleaning targets take. The sum measures whole folders and checks nothing against the
// safety policy, so it may exceed what the category scans later offer; the estimate folder by
// folder gives the caches and logs as their cleaning scan lists them. Holds nothing between
// calls; nothing is reported as an error.
class StorageAnalyzerService final : public StorageAnalyzing {
public:
    // `home` is the home folder as the system reports it; the estimate folders lie below it.
    explicit StorageAnalyzerService(std::filesystem::path home);
    StorageAnalyzerService(std::filesystem::path home, std::shared_ptr<const platform::DiskVolumes> volumes);
    ~StorageAnalyzerService() override;

    const std::filesystem::path& home() const { return m_home; }

    // The localized name used when the volume has no label and is mounted on "/" (or its mount
    // point is unknown), and in the all-zero snapshot.
    static QString defaultVolumeName();
    // The cache home, the session logs and the Trash's files folder of `home`, in that order,
    // from the desktop's locations table.
    static std::vector<std::filesystem::path> estimateFolders(const std::filesystem::path& home);
    // The same folders with the category whose scan cleans each: user caches, user logs, Trash.
    static std::vector<std::pair<std::filesystem::path, CleanCategoryID>>
    estimateFolderCategories(const std::filesystem::path& home);

    // The volume holding the home folder, named by its label, else by its mount point other than
    // "/", else the default name. When it cannot be read, or reports no total or no free space,
    // the snapshot is all zero with the default name; otherwise free space is the space for
    // important usage, else the plain available space.
    DiskSnapshot diskSnapshot() const override;

    // Runs `estimateReclaimableSync` on the shared worker pool.
    QFuture<qint64> estimateReclaimable(CancellationTokenPtr cancel) override;
    // Runs `estimateByFolderSync` on the shared worker pool.
    QFuture<std::vector<FolderEstimate>> estimateByFolder(CancellationTokenPtr cancel) override;
    // Each estimate folder that exists, on the calling thread: the user caches and logs as the
    // bytes of what their cleaning scan lists (the policy's exclusions applied: browsers' caches
    // in the cache home are not there; the session's logs in the home folder are), which is
    // what a clean of them takes; the Trash with its allocated size. Once `cancel` trips, no
    // further folder is measured.
    std::vector<FolderEstimate> estimateByFolderSync(const CancellationToken& cancel) const;

    // The summed allocated size of the estimate folders that exist, on the calling thread; once
    // `cancel` trips, the sum reached so far. Never on the main thread: it walks whole trees.
    qint64 estimateReclaimableSync(const CancellationToken& cancel) const;

private:
    static std::vector<FolderEstimate> estimateEach(const std::filesystem::path& home, const SafetyGuard& safety,
                                                    const CancellationToken& cancel);

    std::filesystem::path m_home;
    // The policy the cleaning scans of this home apply.
    SafetyGuard m_safety;
    std::shared_ptr<const platform::DiskVolumes> m_volumes;
};
