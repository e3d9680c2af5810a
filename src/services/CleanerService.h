#pragma once

#include "common/FileScanner.h"
#include "common/RemovalScope.h"
#include "common/SafetyGuard.h"
#include "models/CleanOutcome.h"
#include "models/CleanableItem.h"
#include "models/RemovalMode.h"
#include "platform/PermanentRemoval.h"
#include "platform/PinnedItem.h"
#include "platform/RemovalError.h"
#include "platform/RunningApplications.h"

#include <QFuture>
#include <QSet>
#include <QString>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The one place where files and folders are removed. A batch drops items nested in other items
// and duplicates, skips items that are no longer there, tests each item against the safety
// policy before measuring it, then opens the folder that holds it and tests it again on that
// folder as opened, refuses data of a running browser, tests the item once more by that folder's
// real path, then deletes the item or moves it to the Trash relative to that open folder
// (platform/PinnedItem.h). The policy reads the desktop's locations once a batch
// (SafetyGuard::forRemovalBatch); every item's path is resolved afresh. An item already
// in the Trash is never moved to the Trash again. Every item ends removed, skipped as already
// gone, or with a failure record saying why; the outcome counts what was removed and the bytes
// it held.
//
// All batches of the process, from every instance, run one after another on the removal queue
// (RemovalQueue), in submission order and always to their end: a confirmed batch is not
// cancelled, whatever happens to its caller.
class CleanerService {
public:
    // Called after each item with the share of the batch done (i / n), on the removal queue.
    using Progress = std::function<void(double fraction)>;
    // Moves one item to the Trash: nothing on success, else the system's error. The item comes
    // held by its open folder, which the policy has judged by its real path: act relative to it.
    using MoveToTrash = std::function<std::optional<platform::RemovalError>(const platform::PinnedItem&)>;
    // Deletes one item for good, the same way.
    using RemovePermanently = MoveToTrash;
    // The bytes an item takes on disk; never stops early.
    using Measure = std::function<qint64(const std::filesystem::path&)>;
    // Receives a batch's outcome, on the removal queue, exactly once.
    using Completion = std::function<void(CleanOutcome)>;

    // The platform's Trash (platform::moveToTrash); a failure is passed on unchanged.
    static std::optional<platform::RemovalError> defaultMoveToTrash(const platform::PinnedItem& item);
    // The platform's permanent removal (platform::removePermanently).
    static std::optional<platform::RemovalError> defaultRemovePermanently(const platform::PinnedItem& item);

    // What a batch uses besides the policy and the Trash action. The defaults are the real
    // facilities; tests put seams here.
    struct Facilities {
        RemovePermanently removePermanently = defaultRemovePermanently;
        Measure measure = FileScanner::allocatedSizeUncancellable;
        std::shared_ptr<const platform::RunningApplications> runningApplications =
            platform::systemRunningApplications();
    };

    CleanerService(SafetyGuard safety, MoveToTrash moveToTrash);
    CleanerService(SafetyGuard safety, MoveToTrash moveToTrash, Facilities facilities);

    const SafetyGuard& safety() const { return m_safety; }
    const MoveToTrash& moveToTrash() const { return m_moveToTrash; }
    const Facilities& facilities() const { return m_facilities; }

    // Runs the batch on the removal queue; the future receives its outcome. Never fails: every
    // problem is a failure record, an exception thrown by a step (a seam, the measurement) too. The batch runs to its end even if the future is dropped.
    QFuture<CleanOutcome> clean(std::vector<CleanableItem> items, RemovalMode mode, RemovalScope scope,
                                Progress progress = {}) const;

    // Copies the service's policy, Trash action and facilities with the arguments into one work
    // item on the removal queue; `completion` receives the outcome there, exactly once.
    static void cleanOnQueue(Completion completion, const CleanerService& service, RemovalMode mode,
                             std::vector<CleanableItem> items, Progress progress, RemovalScope scope);

    // A batch's items chosen when its turn comes, and refusals of the chooser's own.
    struct Selection {
        std::vector<CleanableItem> items;
        std::vector<CleanFailure> refusals;
    };
    using Select = std::function<Selection()>;

    // The same, with the items chosen by `select` inside the work item, right before the batch
    // runs, so the choice sees the files as every batch queued earlier left them. Its refusals
    // come first in the outcome's failures; when it chooses nothing the batch has no steps. An
    // exception from `select` removes nothing and is reported as one failure without a path.
    static void cleanSelectedOnQueue(Completion completion, const CleanerService& service, RemovalMode mode,
                                     Select select, Progress progress, RemovalScope scope);

    // The batch itself, on the calling thread. An exception from a step of one item becomes that
    // item's failure record (one from the progress callback is ignored) and the batch goes on.
    static CleanOutcome removeItems(RemovalMode mode, const std::vector<CleanableItem>& items,
                                    const Progress& progress, const SafetyGuard& policy, RemovalScope scope,
                                    const MoveToTrash& moveToTrash, const Facilities& facilities);

    // The items that lie inside no other item of the list, each path once: fewest path
    // components first, equal depths in the caller's order.
    static std::vector<CleanableItem> topLevelItems(const std::vector<CleanableItem>& items);

    // A failure record's reason for a system error: the common causes (no permission, busy,
    // read-only disk, gone, disk full, folder not empty, name too long) in the interface
    // language, any other in the system's own words.
    static QString failureReason(const platform::RemovalError& error);

    // The refusal for `url` when it is data of a browser that is running now, else nothing.
    static std::optional<QString> browserRunningRefusal(const std::filesystem::path& url, const SafetyGuard& policy,
                                                        const platform::RunningApplications& running);

    // The bundle identifiers of the running applications.
    static QSet<QString> runningBundleIdentifiers(const platform::RunningApplications& running);

private:
    SafetyGuard m_safety;
    MoveToTrash m_moveToTrash;
    Facilities m_facilities;
};
