#pragma once

#include "platform/CancellationToken.h"
#include "models/CategoryScanResult.h"
#include "models/CleanCategoryID.h"
#include "models/ScanProgress.h"

#include <QFuture>

#include <functional>
#include <vector>

// What the service container and the screens hold of the category scanner (user caches, user
// logs, Trash, large downloads), so tests can hand them a fake.
class Scanning {
public:
    // Called on the worker thread, never on the caller's; a receiver that updates the interface
    // moves to its own thread itself.
    using Progress = std::function<void(const ScanProgress&)>;

    virtual ~Scanning() = default;

    // Scans the requested categories on the shared worker pool, one result per supported
    // category requested, in the requested order. Call it on the main thread: the downloads
    // threshold is read from the settings there, before the work starts. Cancelling `cancel`
    // stops the worker, which still finishes the future with what it found so far; the future
    // always carries exactly one result. Receive it on your own thread with
    // `future.then(context, …)` or a QFutureWatcher.
    virtual QFuture<std::vector<CategoryScanResult>> scan(std::vector<CleanCategoryID> categories,
                                                          CancellationTokenPtr cancel, Progress progress = {}) = 0;
};
