/*
 * Runs one uninstall from its checks to its merged outcome. uninstallNow() does the work in order
 * on the calling thread, and uninstallOnQueue() wraps it in a task whose future delivers the
 * result.
 */
#include "screens/applications/Uninstall.h"

#include "common/Localized.h"
#include "platform/UserProcesses.h"
#include "screens/applications/AppRunning.h"
#include "services/AppInventory.h"
#include "services/CleanerService.h"
#include "services/RemovalQueue.h"

#include <QPromise>

#include <algorithm>

namespace {

// Gives an outcome with one failure and no removals. An empty body has no first entry to name, so
// the app's bundle stands in for it.
CleanOutcome refused(const UninstallJob& job, QString reason)
{
    CleanOutcome outcome;
    outcome.mode = RemovalMode::trash;
    const std::filesystem::path url = job.body.empty() ? job.app.bundleURL : job.body.front().url;
    outcome.failures.push_back(CleanFailure{QUuid::createUuid(), url, std::move(reason)});
    return outcome;
}

} // namespace

UninstallOutcome uninstallNow(const UninstallJob& job, const UninstallFacilities& facilities)
{
    // A null reader or inventory skips its check, whereas the cleaner is dereferenced below and
    // must be set.
    if (facilities.processes) {
        const std::vector<platform::UserProcess> processes = facilities.processes->snapshot();
        if (isApplicationRunning(job.app, processes))
            return {refused(job, localized(QStringLiteral("apps.runningError"))), true};
    }
    if (facilities.inventory)
        if (std::optional<QString> reason = facilities.inventory->removalRefusal(job.app))
            return {refused(job, std::move(*reason)), true};

    const CleanerService& cleaner = *facilities.cleaner;
    const auto remove = [&](const std::vector<CleanableItem>& items) {
        return CleanerService::removeItems(RemovalMode::trash, items, {}, cleaner.safety(), RemovalScope::application,
                                           cleaner.moveToTrash(), cleaner.facilities());
    };
    CleanOutcome outcome = remove(job.body);
    outcome.mode = RemovalMode::trash;
    // Only a failure on the first body entry, the app itself, holds back the related files; one on
    // the launcher after it does not. An empty body counts as gone.
    const bool bodyWent = job.body.empty()
        || std::none_of(outcome.failures.begin(), outcome.failures.end(),
                        [&](const CleanFailure& failure) { return failure.url == job.body.front().url; });
    if (bodyWent && !job.related.empty()) {
        CleanOutcome related = remove(job.related);
        outcome.removedCount += related.removedCount;
        outcome.processedBytes += related.processedBytes;
        outcome.failures.insert(outcome.failures.end(), std::make_move_iterator(related.failures.begin()),
                                std::make_move_iterator(related.failures.end()));
    }
    return {std::move(outcome), false};
}

QFuture<UninstallOutcome> uninstallOnQueue(UninstallJob job, UninstallFacilities facilities)
{
    auto promise = std::make_shared<QPromise<UninstallOutcome>>();
    QFuture<UninstallOutcome> future = promise->future();
    promise->start();
    // QPromise cannot be copied, so the task holds it through a shared pointer.
    RemovalQueue::shared().submit([promise, job = std::move(job), facilities = std::move(facilities)] {
        UninstallOutcome outcome;
        try {
            outcome = uninstallNow(job, facilities);
        } catch (...) {
            // removeItems reports item failures itself; only the steps around it get here, and
            // then nothing is known to be gone (nor known to stay: the list is read again).
            outcome = {refused(job, localized(QStringLiteral("removal.unexpectedError"))), false};
        }
        // Both paths above end here, so the future gets exactly one result; a promise destroyed
        // unfinished would cancel it instead.
        promise->addResult(std::move(outcome));
        promise->finish();
    });
    return future;
}
