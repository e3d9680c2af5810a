#pragma once

#include "common/SafetyGuard.h"
#include "services/Scanning.h"

#include <filesystem>
#include <functional>
#include <span>

// Finds the removable items of the four storage categories: one item per direct child of the
// user's caches, logs and Trash, and one per large file anywhere below Downloads. The logs also
// hold the display session's own logs in the home folder (~/.xsession-errors and its ".old"),
// and a Trash entry's size includes its description (info/<name>.trashinfo), which goes with
// it. Every item is checked with the safety policy under the cleaning scope; what it refuses
// (the browsers' caches, which belong to the browser-data flow) is left out silently.
//
// Holds nothing between calls: several scans may run at once and share only the immutable
// policy. Nothing is reported as an error: a missing or unreadable folder yields no items, an
// unreadable child is listed with size 0 and no dates.
class ScanService final : public Scanning {
public:
    // The downloads threshold in whole megabytes, as the settings hold it. Called once per scan
    // on the thread that starts it, never on the worker.
    using ThresholdProvider = std::function<qint64()>;

    // `safety`'s locations table (for its standardized home) gives every category folder.
    ScanService(SafetyGuard safety, ThresholdProvider downloadsThresholdMB);

    const SafetyGuard& safety() const { return m_safety; }
    const std::filesystem::path& home() const { return m_safety.home(); }

    // userCache, userLogs, trash and downloadsLargeFiles, in that order. Each lists its
    // categoryFolder in the policy's own table (SafetyGuard::locations), so every folder it
    // lists lies in a cleaning root.
    static std::span<const CleanCategoryID> supportedCategories();
    static bool isSupported(CleanCategoryID category);
    // The size a download must reach to be listed: the setting in megabytes of 1,000,000 bytes,
    // 100 MB when the setting is below 1.
    static qint64 downloadsThresholdBytes(qint64 megabytes);

    // Keeps the supported categories in their order; with none it returns a finished empty list
    // at once, without reading the setting or reporting progress. Otherwise reads the threshold
    // here, on the calling thread, and runs `scanSync` on the shared worker pool.
    QFuture<std::vector<CategoryScanResult>> scan(std::vector<CleanCategoryID> categories, CancellationTokenPtr cancel,
                                                  Progress progress = {}) override;

    // The scan itself, on the calling thread. Unsupported categories are dropped; a category
    // listed twice is scanned twice. Reports i / n and "Scanning <title>…" before category i of
    // n (none when no supported category was asked for), then 1.0 and "Done". Once `cancel`
    // trips, the category in hand is sorted and kept with what it holds, the loop ends, "Done"
    // is still reported, and the results so far are returned, unmarked.
    std::vector<CategoryScanResult> scanSync(std::span<const CleanCategoryID> categories, qint64 downloadsThresholdBytes,
                                             const CancellationToken& cancel, const Progress& progress = {}) const;

private:
    SafetyGuard m_safety;
    ThresholdProvider m_downloadsThresholdMB;
};
