#pragma once

#include "common/SafetyGuard.h"
#include "services/DeveloperCleaning.h"

#include <filesystem>
#include <span>
#include <vector>

// Finds the removable caches of developer tools: every direct child of a category's cache
// folder becomes one item, checked with the safety policy under the cleaning scope. Also
// measures Docker's container folder, which is shown for information only.
//
// Folders are those of the desktop's locations table for the home folder as the system reports
// it (not standardized): Swift packages and Homebrew in the cache home, Gradle's caches in
// ~/.gradle/caches. The policy is used only to check items.
//
// Categories with no counterpart on a Linux desktop (the other desktop IDE's build products,
// its archives and its simulator caches: see isAvailable) are not present here rather than
// empty: a scan leaves them out of its results and its progress altogether, as if they had not
// been asked for, so a caller never shows them as a 0-byte row. A caller tells the two apart
// with isAvailable, or by the missing result. Holds nothing between calls. Nothing is reported as an error:
// a category without a folder, a missing or unreadable folder, or a refused child yields fewer
// or no items; an unreadable child is listed with size 0 and no dates.
class DeveloperCleanerService final : public DeveloperCleaning {
public:
    DeveloperCleanerService(std::filesystem::path home, SafetyGuard safety);

    const std::filesystem::path& home() const { return m_home; }
    const SafetyGuard& safety() const { return m_safety; }

    // False for the categories this desktop has no counterpart for (xcodeDerivedData,
    // xcodeArchives, simulatorCache): a scan gives them no result. True for every other one,
    // which gets a result even when it has no folder (dockerData) or its folder is missing.
    static bool isAvailable(CleanCategoryID category);
    // The container engine's folders for `home`: the desktop application's, then the rootless
    // engine's data (platform::DesktopLocations::containerData).
    static std::vector<std::filesystem::path> dockerFolders(const std::filesystem::path& home);

    // Runs `scanSync` on the shared worker pool.
    QFuture<std::vector<CategoryScanResult>> scan(std::vector<CleanCategoryID> categories, CancellationTokenPtr cancel,
                                                  Progress progress = {}) override;
    // Runs `displayOnlySizeSync` on the shared worker pool.
    QFuture<qint64> displayOnlySize(CleanCategoryID category, CancellationTokenPtr cancel) override;

    // One result per requested category that isAvailable, in order; the others are dropped
    // first and count for nothing in the progress. Category i of n starts with i / n and
    // "Scanning <title>…"; each measured child then reports its share of the category's 1 / n
    // with its path; the end is 1.0 and "Done", also for an empty request. Once `cancel` trips
    // the category in hand keeps what it holds (sorted), the loop ends, "Done" is still
    // reported, and the results so far are returned, unmarked.
    std::vector<CategoryScanResult> scanSync(std::span<const CleanCategoryID> categories, const CancellationToken& cancel,
                                             const Progress& progress = {}) const;
    // For dockerData the summed allocated size of the container engine's folders that exist (0
    // when none does; a partial sum once `cancel` trips); 0 for every other category, without touching the disk.
    qint64 displayOnlySizeSync(CleanCategoryID category, const CancellationToken& cancel) const;

private:
    std::filesystem::path m_home;
    SafetyGuard m_safety;
};
