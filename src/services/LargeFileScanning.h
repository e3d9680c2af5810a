#pragma once

#include "platform/CancellationToken.h"
#include "models/CleanableItem.h"
#include "models/ScanProgress.h"

#include <QFuture>

#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

// What the service container and the screens hold of the large-file finder, so tests can hand
// them a fake.
class LargeFileScanning {
public:
    // Called on the worker thread, never on the caller's.
    using Progress = std::function<void(const ScanProgress&)>;

    virtual ~LargeFileScanning() = default;

    // The largest regular files of at least `minimumBytes` below `roots` (the default folders
    // when absent), biggest first, walked on the shared worker pool. An interrupted walk
    // finishes the future with an empty list; the future always carries exactly one result.
    virtual QFuture<std::vector<CleanableItem>> scan(std::optional<std::vector<std::filesystem::path>> roots,
                                                     qint64 minimumBytes, CancellationTokenPtr cancel,
                                                     Progress progress = {}) = 0;
};
