#pragma once

#include "common/SafetyGuard.h"
#include "services/DeveloperCleaning.h"

#include <filesystem>
#include <optional>
#include <span>

// Finds the removable caches of developer tools: every direct child of a category's cache
// folder becomes one item, checked with the safety policy under the cleaning scope. Also
// measures Docker's container folder, which is shown for information only.
//
// Folders lie below the home folder as the system reports it (not standardized); the policy
// is used only to check items. Holds nothing between calls. Nothing is reported as an error:
// a category without a folder, a missing or unreadable folder, or a refused child yields fewer
// or no items; an unreadable child is listed with size 0 and no dates.
class DeveloperCleanerService final : public DeveloperCleaning {
public:
    DeveloperCleanerService(std::filesystem::path home, SafetyGuard safety);

    const std::filesystem::path& home() const { return m_home; }
    const SafetyGuard& safety() const { return m_safety; }

    // The cache folder of a category below `home`; nothing for a category without one
    // (dockerData included, which is measured but never listed).
    static std::optional<std::filesystem::path> root(CleanCategoryID category, const std::filesystem::path& home);
    // Docker's container folder below `home`.
    static std::filesystem::path dockerFolder(const std::filesystem::path& home);

    // Runs `scanSync` on the shared worker pool.
    QFuture<std::vector<CategoryScanResult>> scan(std::vector<CleanCategoryID> categories, CancellationTokenPtr cancel,
                                                  Progress progress = {}) override;
    // Runs `displayOnlySizeSync` on the shared worker pool.
    QFuture<qint64> displayOnlySize(CleanCategoryID category, CancellationTokenPtr cancel) override;

    // One result per requested category, in order. Category i of n starts with i / n and
    // "Scanning <title>…"; each measured child then reports its share of the category's 1 / n
    // with its path; the end is 1.0 and "Done", also for an empty request. Once `cancel` trips
    // the category in hand keeps what it holds (sorted), the loop ends, "Done" is still
    // reported, and the results so far are returned, unmarked.
    std::vector<CategoryScanResult> scanSync(std::span<const CleanCategoryID> categories, const CancellationToken& cancel,
                                             const Progress& progress = {}) const;
    // For dockerData the allocated size of Docker's container folder (0 when absent; a partial
    // sum once `cancel` trips); 0 for every other category, without touching the disk.
    qint64 displayOnlySizeSync(CleanCategoryID category, const CancellationToken& cancel) const;

private:
    std::filesystem::path m_home;
    SafetyGuard m_safety;
};
