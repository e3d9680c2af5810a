#include "services/CleanerService.h"

#include "common/BrowserDataCatalog.h"
#include "common/Localized.h"
#include "models/BrowserDataKind.h"
#include "models/BrowserKind.h"
#include "platform/DesktopLocations.h"
#include "platform/FailureCause.h"
#include "platform/FileMetadata.h"
#include "platform/FileSystemPaths.h"
#include "platform/HomeFolder.h"
#include "platform/TrashAction.h"
#include "platform/TrashFolder.h"
#include "services/RemovalQueue.h"

#include <QPromise>

#include <algorithm>
#include <cerrno>
#include <new>
#include <string>
#include <system_error>
#include <unordered_set>

namespace {

// The failure record's reason for an exception thrown by a step of the batch (a seam, the
// measurement, the system's allocator): the system's wording where it carries an errno.
QString reasonForException(std::exception_ptr thrown)
{
    try {
        std::rethrow_exception(std::move(thrown));
    } catch (const std::bad_alloc&) {
        return CleanerService::failureReason(platform::RemovalError{ENOMEM});
    } catch (const std::system_error& error) {
        if (error.code().category() == std::generic_category() || error.code().category() == std::system_category())
            return CleanerService::failureReason(platform::RemovalError{error.code().value()});
    } catch (...) {
    }
    return localized(QStringLiteral("removal.unexpectedError"));
}

} // namespace

CleanerService::CleanerService(SafetyGuard safety, MoveToTrash moveToTrash)
    : CleanerService(std::move(safety), std::move(moveToTrash), Facilities{})
{
}

CleanerService::CleanerService(SafetyGuard safety, MoveToTrash moveToTrash, Facilities facilities)
    : m_safety(std::move(safety)), m_moveToTrash(std::move(moveToTrash)), m_facilities(std::move(facilities))
{
}

QString CleanerService::failureReason(const platform::RemovalError& error)
{
    const std::optional<platform::FailureCause> cause = platform::commonCause(error.code);
    if (!cause)
        return error.description();
    switch (*cause) {
    case platform::FailureCause::permission:
        return localized(QStringLiteral("removal.reason.permission"));
    case platform::FailureCause::busy:
        return localized(QStringLiteral("removal.reason.busy"));
    case platform::FailureCause::readOnly:
        return localized(QStringLiteral("removal.reason.readOnly"));
    case platform::FailureCause::missing:
        return localized(QStringLiteral("removal.reason.missing"));
    case platform::FailureCause::noSpace:
        return localized(QStringLiteral("removal.reason.noSpace"));
    case platform::FailureCause::notEmpty:
        return localized(QStringLiteral("removal.reason.notEmpty"));
    case platform::FailureCause::nameTooLong:
        return localized(QStringLiteral("removal.reason.nameTooLong"));
    }
    return error.description();
}

std::optional<platform::RemovalError> CleanerService::defaultMoveToTrash(const platform::PinnedItem& item)
{
    return platform::moveToTrash(item);
}

std::optional<platform::RemovalError> CleanerService::defaultRemovePermanently(const platform::PinnedItem& item)
{
    return platform::removePermanently(item);
}

QFuture<CleanOutcome> CleanerService::clean(std::vector<CleanableItem> items, RemovalMode mode, RemovalScope scope,
                                            Progress progress) const
{
    auto promise = std::make_shared<QPromise<CleanOutcome>>();
    QFuture<CleanOutcome> future = promise->future();
    promise->start();
    cleanOnQueue(
        [promise](CleanOutcome outcome) {
            promise->addResult(std::move(outcome));
            promise->finish();
        },
        *this, mode, std::move(items), std::move(progress), scope);
    return future;
}

void CleanerService::cleanOnQueue(Completion completion, const CleanerService& service, RemovalMode mode,
                                  std::vector<CleanableItem> items, Progress progress, RemovalScope scope)
{
    cleanSelectedOnQueue(
        std::move(completion), service, mode,
        [items = std::move(items)]() mutable { return Selection{std::move(items), {}}; }, std::move(progress), scope);
}

void CleanerService::cleanSelectedOnQueue(Completion completion, const CleanerService& service, RemovalMode mode,
                                          Select select, Progress progress, RemovalScope scope)
{
    // The batch owns copies of everything it reads: the service may be gone before it runs.
    RemovalQueue::shared().submit([completion = std::move(completion), policy = service.m_safety,
                                   moveToTrash = service.m_moveToTrash, facilities = service.m_facilities, mode,
                                   select = std::move(select), progress = std::move(progress), scope] {
        // Whatever happens inside, the completion runs once and with an outcome: a promise left
        // without a result would make its future unreadable.
        CleanOutcome outcome;
        outcome.mode = mode;
        Selection selection;
        try {
            if (select)
                selection = select();
        } catch (...) {
            // Nothing was chosen, so nothing is removed; the failure still shows.
            try {
                selection = Selection{};
                selection.refusals.push_back(
                    CleanFailure{QUuid::createUuid(), {}, reasonForException(std::current_exception())});
            } catch (...) {
            }
        }
        try {
            if (!selection.items.empty())
                outcome = removeItems(mode, selection.items, progress, policy, scope, moveToTrash, facilities);
        } catch (...) {
            // Only the batch's own bookkeeping gets here (items fail one by one inside); no item
            // is known to be gone, so each is reported as not removed.
            const QString reason = reasonForException(std::current_exception());
            try {
                for (const CleanableItem& item : selection.items)
                    outcome.failures.push_back(CleanFailure{QUuid::createUuid(), item.url, reason});
            } catch (...) {
            }
        }
        if (!selection.refusals.empty()) {
            try {
                selection.refusals.insert(selection.refusals.end(), std::make_move_iterator(outcome.failures.begin()),
                                          std::make_move_iterator(outcome.failures.end()));
                outcome.failures = std::move(selection.refusals);
            } catch (...) {
            }
        }
        if (completion)
            completion(std::move(outcome));
    });
}

CleanOutcome CleanerService::removeItems(RemovalMode mode, const std::vector<CleanableItem>& items,
                                         const Progress& progress, const SafetyGuard& policy, RemovalScope scope,
                                         const MoveToTrash& moveToTrash, const Facilities& facilities)
{
    // An empty piece stands for the real facility, so a caller may replace one alone.
    const MoveToTrash trash = moveToTrash ? moveToTrash : MoveToTrash(defaultMoveToTrash);
    const RemovePermanently remove =
        facilities.removePermanently ? facilities.removePermanently : RemovePermanently(defaultRemovePermanently);
    const Measure measure = facilities.measure ? facilities.measure : Measure(FileScanner::allocatedSizeUncancellable);
    const std::shared_ptr<const platform::RunningApplications> running =
        facilities.runningApplications ? facilities.runningApplications : platform::systemRunningApplications();

    CleanOutcome outcome;
    outcome.mode = mode;
    const auto fail = [&outcome](const CleanableItem& item, QString reason) {
        outcome.failures.push_back(CleanFailure{QUuid::createUuid(), item.url, std::move(reason)});
    };

    // Entries taken out of the Trash leave no description or cached size of themselves behind;
    // the cache of folder sizes is rewritten once, after the batch's removals, not once an item.
    platform::TrashEntryForgetter trashEntries(policy.home());
    // The desktop's locations, the roots and the places compared with are read once for the
    // batch; each item's path is still resolved afresh at every check.
    const SafetyGuard judge = policy.forRemovalBatch();
    // One item: removed, skipped as gone, or recorded with the reason it stays.
    const auto process = [&](const CleanableItem& item) {
        // Gone for good is skipped; an item the system cannot look at goes on to the checks and
        // ends removed or recorded, never silently dropped.
        if (platform::isGone(item.url))
            return;
        if (std::optional<QString> refusal = judge.check(item.url, scope)) {
            fail(item, std::move(*refusal));
            return;
        }
        const qint64 size = measure(item.url);
        // The folder that holds the item is opened once, and the removal acts inside that open
        // folder from here on: a folder above the item swapped for a link after the checks
        // cannot move it.
        int pinError = 0;
        const std::optional<platform::PinnedItem> pinned = platform::PinnedItem::pin(item.url, &pinError);
        // Checked again: the item may have been replaced (by a link leading elsewhere, say)
        // while it was measured. Judged with its folder as just opened, when it could be.
        if (std::optional<QString> refusal =
                pinned ? judge.check(item.url, *pinned, scope) : judge.check(item.url, scope)) {
            fail(item, std::move(*refusal));
            return;
        }
        if (scope == RemovalScope::browserData) {
            if (std::optional<QString> refusal = browserRunningRefusal(item.url, judge, *running)) {
                fail(item, std::move(*refusal));
                return;
            }
        }
        if (!pinned) {
            if (pinError == ENOENT || pinError == ENOTDIR)
                return;  // gone meanwhile
            fail(item, failureReason(platform::RemovalError{pinError}));
            return;
        }
        // And by the open folder's real path.
        if (std::optional<QString> refusal = judge.checkResolved(*pinned, scope)) {
            fail(item, std::move(*refusal));
            return;
        }
        // Trashed once already: a second move would only rename it inside the Trash and lose the
        // description that lets it be restored. Judged by the real path, however it is spelled.
        if (mode == RemovalMode::trash && platform::liesInTrash(pinned->path(), policy.home())) {
            fail(item, localized(QStringLiteral("removal.alreadyInTrash")));
            return;
        }
        // Read through the open folder, as the removal will act: a file saved or renamed over
        // the one the person looked at stays where it is.
        if (item.scannedAs) {
            int readError = 0;
            const std::optional<platform::FileMetadata> now =
                platform::readMetadataAt(pinned->folder(), pinned->name().c_str(), &readError);
            if (!now) {
                if (readError == ENOENT)
                    return;  // gone meanwhile
                fail(item, failureReason(platform::RemovalError{readError}));
                return;
            }
            if (!item.scannedAs->matches(*now)) {
                fail(item, localized(QStringLiteral("removal.changedSinceScan")));
                return;
            }
        }
        std::optional<platform::RemovalError> error;
        switch (mode) {
        case RemovalMode::trash:
            error = trash(*pinned);
            break;
        case RemovalMode::permanentDelete:
            error = remove(*pinned);
            break;
        }
        if (error) {
            // Permanent removal's answer for a mount point it left alone; the system's wording
            // ("cross-device link") would say nothing to a person.
            const bool leftMountAlone = mode == RemovalMode::permanentDelete && error->code == EXDEV;
            fail(item, leftMountAlone ? localized(QStringLiteral("removal.mountPoint")) : failureReason(*error));
            return;
        }
        // The description's bytes were counted in the entry's size when the Trash was scanned.
        const qint64 description = trashEntries.forget(item.url);
        ++outcome.removedCount;
        if (size > 0)
            outcome.processedBytes += size;
        outcome.processedBytes += description;
    };

    const std::vector<CleanableItem> batch = topLevelItems(items);
    const auto count = static_cast<double>(batch.size());
    for (std::size_t i = 0; i < batch.size(); ++i) {
        // A step that throws costs its own item, never the rest of a confirmed batch.
        try {
            process(batch[i]);
        } catch (...) {
            fail(batch[i], reasonForException(std::current_exception()));
        }
        if (progress) {
            try {
                progress(static_cast<double>(i + 1) / count);
            } catch (...) {
            }
        }
    }
    try {
        trashEntries.finish();
    } catch (...) {
    }
    // Emptying the Trash also takes the descriptions left without an entry (by a file manager
    // that died mid-move, say), which no screen lists and nothing else would ever remove. One
    // written in the last minute may belong to a move under way and stays. They were on no row
    // the person confirmed, so the figure of what was cleaned leaves them out.
    if (trashEntries.tookFromTrash()) {
        try {
            platform::forgetOrphanTrashInfos(policy.home(), QDateTime::currentDateTime().addSecs(-60));
        } catch (...) {
        }
    }
    return outcome;
}

std::vector<CleanableItem> CleanerService::topLevelItems(const std::vector<CleanableItem>& items)
{
    struct Candidate {
        const CleanableItem* item;
        std::filesystem::path path;
        std::size_t depth;
    };
    std::vector<Candidate> sorted;
    sorted.reserve(items.size());
    for (const CleanableItem& item : items) {
        std::filesystem::path path = platform::isStandardized(item.url) ? item.url : platform::standardized(item.url);
        const std::size_t depth = platform::componentCount(path);
        sorted.push_back(Candidate{&item, std::move(path), depth});
    }
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Candidate& a, const Candidate& b) { return a.depth < b.depth; });

    std::unordered_set<std::string> seen;
    std::vector<const Candidate*> kept;
    for (const Candidate& candidate : sorted) {
        if (!seen.insert(candidate.path.native()).second)
            continue;  // the same path again
        bool nested = false;
        for (const Candidate* outer : kept) {
            if (outer->depth < candidate.depth && platform::liesInside(candidate.path, outer->path)) {
                nested = true;
                break;
            }
        }
        if (!nested)
            kept.push_back(&candidate);
    }

    std::vector<CleanableItem> result;
    result.reserve(kept.size());
    for (const Candidate* candidate : kept)
        result.push_back(*candidate->item);
    return result;
}

std::optional<QString> CleanerService::browserRunningRefusal(const std::filesystem::path& url,
                                                             const SafetyGuard& policy,
                                                             const platform::RunningApplications& running)
{
    const QSet<QString> runningIdentifiers = runningBundleIdentifiers(running);
    if (runningIdentifiers.isEmpty())
        return std::nullopt;
    const std::filesystem::path target = platform::standardized(url);
    const platform::DesktopLocations locations = policy.locations();
    for (const BrowserKind browser : allBrowserKinds()) {
        if (!runningIdentifiers.intersects(bundleIdentifiers(browser)))
            continue;
        for (const BrowserDataKind kind : allBrowserDataKinds()) {
            for (const std::filesystem::path& entry : BrowserDataCatalog::paths(browser, kind, locations)) {
                if (platform::samePath(platform::standardized(entry), target))
                    return localizedFormat(QStringLiteral("browser.runningError"), {displayName(browser)});
            }
        }
    }
    return std::nullopt;
}

QSet<QString> CleanerService::runningBundleIdentifiers(const platform::RunningApplications& running)
{
    return running.bundleIdentifiers();
}
