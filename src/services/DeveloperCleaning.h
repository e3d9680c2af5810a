#pragma once

#include "platform/CancellationToken.h"
#include "models/CategoryScanResult.h"
#include "models/CleanCategoryID.h"
#include "models/ScanProgress.h"

#include <QFuture>

#include <functional>
#include <vector>

// What the service container and the screens hold of the developer-cache scanner, so tests can
// hand them a fake.
class DeveloperCleaning {
public:
    // Called on the worker thread, never on the caller's.
    using Progress = std::function<void(const ScanProgress&)>;

    virtual ~DeveloperCleaning() = default;

    // Scans the categories on the shared worker pool: one result per requested category, in
    // the requested order, except the categories this desktop has no counterpart for, which
    // are not present and get no result at all (DeveloperCleanerService::isAvailable). Cancelling `cancel` stops the worker, which still finishes the
    // future with what it found so far; the future always carries exactly one result.
    virtual QFuture<std::vector<CategoryScanResult>> scan(std::vector<CleanCategoryID> categories,
                                                          CancellationTokenPtr cancel, Progress progress = {}) = 0;

    // The bytes a category takes that is shown but never offered for removal (Docker's
    // container folder); 0 for every other category. Measured on the shared worker pool.
    virtual QFuture<qint64> displayOnlySize(CleanCategoryID category, CancellationTokenPtr cancel) = 0;
};
