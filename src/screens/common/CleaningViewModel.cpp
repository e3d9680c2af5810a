/*
 * Runs the shared cycle of scan, confirm and removal on the main thread. Each scan gets a ticket
 * from beginScan, and its progress and end are applied only while that ticket is current, so
 * starting or stopping a scan makes late reports harmless. openConfirm stores what runRemoval
 * later needs; runRemoval sends the batches, and the last outcome to arrive triggers
 * finishRemoval, which publishes the total. Workers touch only the relay, whose mutex guards its
 * fields. A postponed scan is tried again after a cancel and after a removal.
 */
#include "screens/common/CleaningViewModel.h"

#include "services/AppServices.h"
#include "services/CleanerService.h"

#include <QMetaObject>

#include <algorithm>
#include <mutex>
#include <string>
#include <unordered_set>

// The bridge from a service's worker to the model: the worker leaves its latest report here and
// posts one delivery while none is waiting, so a burst of reports costs the main thread one
// update. The model unhooks itself under the lock when it goes, so a worker never posts to a
// destroyed model.
struct CleaningViewModel::ProgressRelay {
    std::mutex mutex;
    CleaningViewModel* receiver = nullptr;
    ResultGuard::Ticket ticket = 0;
    // Overwritten by newer reports until the queued delivery takes it, so intermediate figures may
    // never reach the screen.
    std::optional<ScanProgress> latest;
    bool posted = false;
};

// The batches of one confirmed removal, collected as their outcomes arrive.
struct CleaningViewModel::RemovalRun {
    std::vector<RemovalBatch> sent;
    // Sized to match `sent` before any outcome is awaited; a slot stays empty until its batch
    // ends.
    std::vector<std::optional<CleanOutcome>> outcomes;   // by batch
    std::vector<CleanFailure> ownRefusals;
    std::size_t waiting = 0;
};

CleaningViewModel::CleaningViewModel(AppServices* services, QObject* parent)
    : QObject(parent)
    , m_services(services ? *services : AppServices::shared())
    , m_engine(defaultEngine(m_services))
    , m_relay(std::make_shared<ProgressRelay>())
{
    m_relay->receiver = this;
}

CleaningViewModel::~CleaningViewModel()
{
    if (m_scanCancel)
        m_scanCancel->cancel();
    // Waits for a worker that is just posting, so `receiver` cannot vanish between that worker's
    // check and its post.
    std::lock_guard lock(m_relay->mutex);
    m_relay->receiver = nullptr;
}

CleaningViewModel::Engine CleaningViewModel::defaultEngine(const AppServices& services)
{
    // Captures the cleaner itself rather than the container, so the engine holds no reference to
    // `services`.
    return [cleaner = services.cleaner](const RemovalBatch& batch) {
        return cleaner->clean(batch.items, batch.mode, batch.scope);
    };
}

void CleaningViewModel::setEngine(Engine engine)
{
    m_engine = std::move(engine);
}

// ---- scanning ----

std::optional<CleaningViewModel::ScanRun> CleaningViewModel::beginScan(bool preserveOutcome)
{
    if (m_isCleaning)
        return std::nullopt;
    // The old worker is told to stop, but it may still report for a while; the new ticket below is
    // what makes those reports stale.
    if (m_scanCancel)
        m_scanCancel->cancel();
    ScanRun run{m_scanGuard.next(), std::make_shared<CancellationToken>()};
    // Lets finishRemoval see whether the screen's own step began a scan.
    ++m_scansBegun;
    m_scanCancel = run.cancel;

    // On a restart the flag is already set, so no change is signalled and the screen goes on
    // showing a running scan.
    setScanning(true);
    if (!m_hasScanned) {
        m_hasScanned = true;
        emit hasScannedChanged();
    }
    if (m_wasInterrupted) {
        m_wasInterrupted = false;
        emit wasInterruptedChanged();
    }
    if (!preserveOutcome)
        setLastOutcome(std::nullopt);
    setProgress(ScanProgress{});
    return run;
}

void CleaningViewModel::stopScan()
{
    if (!m_isScanning)
        return;
    if (m_scanCancel)
        m_scanCancel->cancel();
    // The stopped run's finishScan will now find itself stale and do nothing, which is why
    // `isScanning` is cleared here.
    m_scanGuard.invalidate();
    setScanning(false);
    m_wasInterrupted = true;
    emit wasInterruptedChanged();
}

std::function<void(const ScanProgress&)> CleaningViewModel::progressSink(const ScanRun& run)
{
    return [relay = m_relay, ticket = run.ticket](const ScanProgress& report) {
        // Held through the post below as well, because the destructor clears `receiver` under the
        // same lock.
        std::lock_guard lock(relay->mutex);
        // A report of an older run never replaces a newer one waiting to be applied.
        if (relay->latest && ticket < relay->ticket)
            return;
        relay->ticket = ticket;
        relay->latest = report;
        // With a delivery already queued, storing the report is enough: three quick reports make
        // one post, which picks up the third.
        if (relay->posted || !relay->receiver)
            return;
        relay->posted = true;
        QMetaObject::invokeMethod(
            relay->receiver,
            [relay] {
                std::optional<ScanProgress> report;
                ResultGuard::Ticket ticket = 0;
                CleaningViewModel* model = nullptr;
                {
                    std::lock_guard lock(relay->mutex);
                    // Cleared together with taking the report, so one arriving right after this
                    // block posts a delivery of its own.
                    relay->posted = false;
                    report = std::exchange(relay->latest, std::nullopt);
                    ticket = relay->ticket;
                    model = relay->receiver;
                }
                // Runs after the lock is released, since progressChanged may lead to code that
                // takes the mutex again, such as the model's destructor.
                if (model && report && model->m_scanGuard.isCurrent(ticket))
                    model->setProgress(std::move(*report));
            },
            Qt::QueuedConnection);
    };
}

void CleaningViewModel::finishScan(const ScanRun& run)
{
    if (isCurrent(run))
        setScanning(false);
}

void CleaningViewModel::setProgress(ScanProgress progress)
{
    if (progress == m_progress)
        return;
    m_progress = std::move(progress);
    emit progressChanged();
}

// ---- confirming ----

bool CleaningViewModel::openConfirm(std::vector<CleanableItem> items, RemovalMode mode)
{
    if (items.empty() || (m_isScanning && !confirmsWhileScanning()) || m_isCleaning)
        return false;
    // Items and mode go in before `showConfirm` is set, because the presenter opens the sheet on
    // that signal and reads both.
    setPendingItems(std::move(items));
    setMode(mode);
    setShowConfirm(true);
    return true;
}

void CleaningViewModel::setMode(RemovalMode mode)
{
    if (mode == m_mode)
        return;
    m_mode = mode;
    emit modeChanged();
}

void CleaningViewModel::cancelConfirm()
{
    // The sheet must count as closed before idleMaybeReached is asked, or a postponed scan would
    // go on waiting.
    setShowConfirm(false);
    setPendingItems({});
    clearPendingState();
    idleMaybeReached();
}

// ---- removing ----

bool CleaningViewModel::runRemoval(std::vector<RemovalBatch> batches, std::vector<CleanFailure> ownRefusals)
{
    if (m_isCleaning || m_pendingItems.empty())
        return false;
    // Set before the sheet closes, so whatever reacts to the closing already finds the model busy
    // and cannot start a scan or a second removal.
    setCleaning(true);
    setShowConfirm(false);

    auto run = std::make_shared<RemovalRun>();
    run->ownRefusals = std::move(ownRefusals);
    for (RemovalBatch& batch : batches)
        if (!batch.items.empty())
            run->sent.push_back(std::move(batch));
    run->outcomes.resize(run->sent.size());
    // Counts the batches actually sent. With three, it falls 3, 2, 1, 0 in whatever order they
    // end, and the third arrival finishes the removal.
    run->waiting = run->sent.size();
    if (run->sent.empty()) {
        finishRemoval(run);
        return true;
    }

    // Every batch is submitted before any outcome is awaited: the queue then holds them all,
    // and they run to their end even if the screen goes away meanwhile.
    std::vector<QFuture<CleanOutcome>> futures;
    futures.reserve(run->sent.size());
    for (const RemovalBatch& batch : run->sent)
        futures.push_back(m_engine(batch));
    for (std::size_t i = 0; i < futures.size(); ++i)
        whenReady(std::move(futures[i]), this, [this, run, i](CleanOutcome outcome) {
            // Stored by batch index, not by arrival, so the failures are later joined in batch
            // order.
            run->outcomes[i] = std::move(outcome);
            if (--run->waiting == 0)
                finishRemoval(run);
        });
    return true;
}

void CleaningViewModel::finishRemoval(const std::shared_ptr<RemovalRun>& run)
{
    CleanOutcome total;
    total.mode = RemovalMode::trash;
    total.failures = run->ownRefusals;
    for (std::size_t i = 0; i < run->sent.size(); ++i) {
        // Each slot is filled by now: this loop is reached with `waiting` at zero or with nothing
        // sent.
        const CleanOutcome& outcome = *run->outcomes[i];
        total.removedCount += outcome.removedCount;
        total.processedBytes += outcome.processedBytes;
        total.failures.insert(total.failures.end(), outcome.failures.begin(), outcome.failures.end());
    }
    // The engine's own word on the mode; refusals alone were never going anywhere but the Trash.
    if (!run->sent.empty())
        total.mode = run->outcomes.front()->mode;
    // The screen gets the summed count in `total` and may replace it. This comes before the
    // pending state is cleared, as an override may still need it.
    total.removedCount = removedRows(run->sent, total);

    setLastOutcome(total);
    setPendingItems({});
    clearPendingState();
    setCleaning(false);
    // If the count goes from 4 to 5 during removalFinished, a scan has begun, and the postponed
    // request is dropped instead of scanning twice.
    const std::uint64_t scansBefore = m_scansBegun;
    removalFinished(run->sent, total);
    // A scan the screen's step started already answers a scan asked for meanwhile.
    if (m_scansBegun != scansBefore)
        m_scanWhenIdle = false;
    emit cleanFinished();
    idleMaybeReached();
}

void CleaningViewModel::removalFinished(const std::vector<RemovalBatch>&, const CleanOutcome&) {}

std::unordered_set<std::string> CleaningViewModel::failedPaths(const CleanOutcome& outcome)
{
    std::unordered_set<std::string> failed;
    failed.reserve(outcome.failures.size());
    for (const CleanFailure& failure : outcome.failures)
        failed.insert(failure.url.native());
    return failed;
}

namespace {

// Matches by path and collects ids: with /a, /b and /c sent and a failure for /b, the ids of /a
// and /c are added.
void addRemoved(std::span<const CleanableItem> sent, const std::unordered_set<std::string>& failed,
                QSet<QUuid>& removed)
{
    for (const CleanableItem& item : sent)
        if (!failed.contains(item.url.native()))
            removed.insert(item.id);
}

} // namespace

QSet<QUuid> CleaningViewModel::removedIds(std::span<const CleanableItem> sent, const CleanOutcome& outcome)
{
    QSet<QUuid> removed;
    addRemoved(sent, failedPaths(outcome), removed);
    return removed;
}

QSet<QUuid> CleaningViewModel::removedIds(std::span<const RemovalBatch> sent, const CleanOutcome& outcome)
{
    // Built once for all batches, so a path that failed in one batch also keeps an item with that
    // path in another from counting as removed.
    const std::unordered_set<std::string> failed = failedPaths(outcome);
    QSet<QUuid> removed;
    for (const RemovalBatch& batch : sent)
        addRemoved(batch.items, failed, removed);
    return removed;
}

// ---- selection ----

void CleaningViewModel::setItemSelected(const QUuid&, bool) {}

// Stops at the first item with the id. False means either an unknown id or a tick that was already
// as asked.
bool CleaningViewModel::setSelectedById(std::vector<CleanableItem>& items, const QUuid& id, bool selected)
{
    for (CleanableItem& item : items)
        if (item.id == id) {
            if (item.isSelected == selected)
                return false;
            item.isSelected = selected;
            return true;
        }
    return false;
}

void CleaningViewModel::setItemsSelected(const QHash<QUuid, bool>& ticks)
{
    for (auto tick = ticks.begin(); tick != ticks.end(); ++tick)
        setItemSelected(tick.key(), tick.value());
}

bool CleaningViewModel::setSelectedByIds(std::vector<CleanableItem>& items, const QHash<QUuid, bool>& ticks)
{
    if (ticks.isEmpty())
        return false;
    bool changed = false;
    // Walks the items and looks up each id in the hash, so the cost does not multiply with the
    // number of ticks.
    for (CleanableItem& item : items) {
        const auto tick = ticks.constFind(item.id);
        if (tick != ticks.constEnd() && item.isSelected != *tick) {
            item.isSelected = *tick;
            changed = true;
        }
    }
    return changed;
}

// ---- scans asked from outside ----

void CleaningViewModel::scanWhenIdle()
{
    // A flag, not a counter: several requests made while busy end in one scan.
    m_scanWhenIdle = true;
    idleMaybeReached();
}

bool CleaningViewModel::isIdle() const
{
    // A running scan does not count as busy here; beginScan simply overtakes it.
    return !m_isCleaning && !m_showConfirm && !hasOwnSheetOpen();
}

void CleaningViewModel::idleMaybeReached()
{
    if (!m_scanWhenIdle || !isIdle())
        return;
    // Cleared before the call, so reaching idle again from within requestScan does not ask for a
    // second scan.
    m_scanWhenIdle = false;
    requestScan();
}

// ---- setters that notify ----

void CleaningViewModel::setScanning(bool scanning)
{
    if (scanning == m_isScanning)
        return;
    m_isScanning = scanning;
    emit isScanningChanged();
}

void CleaningViewModel::setShowConfirm(bool show)
{
    if (show == m_showConfirm)
        return;
    m_showConfirm = show;
    emit showConfirmChanged();
}

void CleaningViewModel::setPendingItems(std::vector<CleanableItem> items)
{
    // Only empty over empty is skipped; a non-empty list is announced even if it equals the old
    // one.
    if (items.empty() && m_pendingItems.empty())
        return;
    m_pendingItems = std::move(items);
    emit pendingItemsChanged();
}

void CleaningViewModel::setCleaning(bool cleaning)
{
    if (cleaning == m_isCleaning)
        return;
    m_isCleaning = cleaning;
    emit isCleaningChanged();
}

void CleaningViewModel::setLastOutcome(std::optional<CleanOutcome> outcome)
{
    if (!outcome && !m_lastOutcome)
        return;
    m_lastOutcome = std::move(outcome);
    emit lastOutcomeChanged();
}
