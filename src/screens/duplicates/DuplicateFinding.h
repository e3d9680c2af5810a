#pragma once

#include "platform/CancellationToken.h"
#include "models/CleanOutcome.h"
#include "models/DuplicateFile.h"
#include "models/DuplicateGroup.h"
#include "models/DuplicateScanProgress.h"
#include "models/DuplicateScanResult.h"

#include <QFuture>

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

class CleanerService;

// What the duplicates screen asks of the duplicate finder: a scan, and moving chosen copies to
// the Trash. Tests answer through a deferred fake; the screen uses real().
class DuplicateFinding {
public:
    // Called on the finder's own thread.
    using Progress = std::function<void(const DuplicateScanProgress&)>;

    virtual ~DuplicateFinding() = default;

    // The future always carries one result; a tripped token ends it early, marked cancelled.
    virtual QFuture<DuplicateScanResult> scan(std::vector<std::filesystem::path> roots, std::filesystem::path home,
                                              qint64 minimumSize, qint64 maximumCandidates,
                                              CancellationTokenPtr cancel, Progress progress) = 0;
    // Queued on the removal queue at once, so it runs to its end whatever becomes of the caller.
    virtual QFuture<CleanOutcome> trash(std::vector<DuplicateFile> chosen, std::vector<DuplicateGroup> groups) = 0;

    // DuplicateFinder::scan and DuplicateFinder::trash, removing through `engine`.
    static std::shared_ptr<DuplicateFinding> real(std::shared_ptr<const CleanerService> engine);
};
