#pragma once

#include "platform/CancellationToken.h"
#include "common/ResultGuard.h"
#include "models/CleanOutcome.h"
#include "models/CleanableItem.h"
#include "models/RemovalBatch.h"
#include "models/RemovalMode.h"
#include "models/ScanProgress.h"

#include <QFuture>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QUuid>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

class AppServices;

// What every cleaning screen's view model shares: a scan that can be restarted or stopped, the
// confirm sheet's pending items and mode, and a confirmed removal with its outcome. A screen's
// own model derives from it, keeps its results, and fills in the few steps that differ (what to
// scan, what a removal takes out of its lists). Main thread only; no widget in sight.
//
// Screens map their own names onto these: a review sheet is `showConfirm`, trashing or
// uninstalling is `isCleaning`, loading or analysing is `isScanning`, a cancelled scan is
// `wasInterrupted`.
//
// Lifetime: the screen owns its model and destroys both when the user leaves it. Scan results
// and progress of a destroyed model are dropped (its token trips, its deliveries die with it).
// A confirmed removal is not: every batch is handed to the engine the moment it is confirmed,
// so the removal queue runs them all to their end whatever becomes of the model.
class CleaningViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isScanning READ isScanning NOTIFY isScanningChanged)
    Q_PROPERTY(bool hasScanned READ hasScanned NOTIFY hasScannedChanged)
    Q_PROPERTY(bool wasInterrupted READ wasInterrupted NOTIFY wasInterruptedChanged)
    Q_PROPERTY(bool showConfirm READ showConfirm NOTIFY showConfirmChanged)
    Q_PROPERTY(RemovalMode mode READ mode WRITE setMode NOTIFY modeChanged)
    Q_PROPERTY(bool isCleaning READ isCleaning NOTIFY isCleaningChanged)
public:
    // Runs one batch; the future carries its outcome. The default hands it to the container's
    // removal engine (CleanerService::clean), which queues it at once and never fails.
    using Engine = std::function<QFuture<CleanOutcome>(const RemovalBatch&)>;

    // `services` is the container the screen's services come from; the shared one when absent.
    explicit CleaningViewModel(AppServices* services = nullptr, QObject* parent = nullptr);
    // Trips the running scan's token. A removal under way runs on without the model.
    ~CleaningViewModel() override;

    AppServices& services() const { return m_services; }
    // Replaces the removal engine (tests; a screen whose removal goes through another service).
    void setEngine(Engine engine);
    static Engine defaultEngine(const AppServices& services);

    bool isScanning() const { return m_isScanning; }
    // A scan was started at least once; never returns to false.
    bool hasScanned() const { return m_hasScanned; }
    // The last scan was stopped before it ended; cleared when the next one starts.
    bool wasInterrupted() const { return m_wasInterrupted; }
    const ScanProgress& progress() const { return m_progress; }
    bool showConfirm() const { return m_showConfirm; }
    const std::vector<CleanableItem>& pendingItems() const { return m_pendingItems; }
    RemovalMode mode() const { return m_mode; }
    const std::optional<CleanOutcome>& lastOutcome() const { return m_lastOutcome; }
    bool isCleaning() const { return m_isCleaning; }

    // The screen's scan (or load) as asked from outside: the first show of the screen while
    // `hasScanned` is false, and scanWhenIdle. Does nothing unless the screen's model says how.
    virtual void requestScan() {}

    // Stops the running scan: its token trips, its late result and progress are dropped,
    // `isScanning` clears at once, and `wasInterrupted` tells the screen the results are not
    // all there. Nothing happens when no scan runs.
    void stopScan();

    // Opens the confirm sheet over `items` with `mode` proposed. Refused (false, nothing
    // changes) with no items, while scanning (unless confirmsWhileScanning) or while cleaning.
    bool openConfirm(std::vector<CleanableItem> items, RemovalMode mode);
    // The sheet's own change of mode.
    void setMode(RemovalMode mode);
    // Every way out of the confirm sheet except Confirm: closes it and forgets what was pending
    // (the screen's own pending state too, through clearPendingState).
    void cancelConfirm();

    // Starts the confirmed removal: `isCleaning` sets, the sheet closes, and every non-empty
    // batch goes to the engine at once. When all have ended (and the model still exists):
    // `lastOutcome` holds `ownRefusals` first, then each batch's failures in batch order, the
    // bytes summed and the rows removed counted (removedRows); the pending items are cleared;
    // `isCleaning` clears; the screen's step runs (removalFinished); then cleanFinished. With no
    // batch to send the same happens at once, without an engine call. Refused (false, nothing
    // changes) while cleaning or with nothing pending.
    bool runRemoval(std::vector<RemovalBatch> batches, std::vector<CleanFailure> ownRefusals = {});

    // The ids of the sent items that count as removed: every item whose url matches no
    // failure's. Items the engine skipped as already gone or dropped as nested in another
    // carry no failure, so they count as removed too.
    static QSet<QUuid> removedIds(std::span<const CleanableItem> sent, const CleanOutcome& outcome);
    static QSet<QUuid> removedIds(std::span<const RemovalBatch> sent, const CleanOutcome& outcome);
    // The paths of the outcome's failures, as a set: a removal of 100,000 items may fail for
    // every one of them.
    static std::unordered_set<std::string> failedPaths(const CleanOutcome& outcome);

    // Ticks or unticks one item of the screen's results, found by id; an unknown id changes
    // nothing. The review sheet sends its ticks back through here.
    virtual void setItemSelected(const QUuid& id, bool selected);
    // The same on a plain list; true when an item changed.
    static bool setSelectedById(std::vector<CleanableItem>& items, const QUuid& id, bool selected);
    // The ticks of one user action (Select all over a whole review, say) together: a screen
    // that keeps its results applies them in one pass and tells its view once. By default each
    // goes through setItemSelected.
    virtual void setItemsSelected(const QHash<QUuid, bool>& ticks);
    // The same on a plain list, one pass whatever the count; true when an item changed.
    static bool setSelectedByIds(std::vector<CleanableItem>& items, const QHash<QUuid, bool>& ticks);

    // A scan asked from outside (another section finished its own removal): now when nothing
    // is in the way, else once, when the last open sheet and running removal have ended.
    void scanWhenIdle();

signals:
    void isScanningChanged();
    void hasScannedChanged();
    void wasInterruptedChanged();
    void progressChanged();
    void showConfirmChanged();
    void pendingItemsChanged();
    void modeChanged();
    void lastOutcomeChanged();
    void isCleaningChanged();
    // A removal has ended and its outcome is in `lastOutcome`.
    void cleanFinished();

protected:
    // One scan run: results, progress and its end apply only while it is the current run.
    struct ScanRun {
        ResultGuard::Ticket ticket = 0;
        CancellationTokenPtr cancel;
    };

    // Starts a run, or nothing while cleaning. The previous run's token trips and its ticket
    // goes stale. Sets `isScanning` and `hasScanned`, clears `wasInterrupted` and the progress,
    // and unless `preserveOutcome`, `lastOutcome`.
    std::optional<ScanRun> beginScan(bool preserveOutcome);
    bool isCurrent(const ScanRun& run) const { return m_scanGuard.isCurrent(run.ticket); }
    // Delivers the future's result to `handler` on the main thread while `run` is current;
    // dropped when the run was stopped or overtaken, or the model has gone.
    template <typename T, typename Handler>
    void receive(const ScanRun& run, QFuture<T> future, Handler handler);
    // A progress callback for a service's worker. Reports are queued to the main thread, only
    // the latest of those waiting is applied, and only while `run` is current.
    std::function<void(const ScanProgress&)> progressSink(const ScanRun& run);
    // Ends the run: `isScanning` clears, if the run is still current.
    void finishScan(const ScanRun& run);
    void setProgress(ScanProgress progress);

    // The screen's own pending state, cleared with the confirm sheet's (cancel, end of removal).
    virtual void clearPendingState() {}
    // Whether the confirm sheet may open while a scan runs: a screen whose list reloads while the
    // user goes on working with the one shown. Off by default.
    virtual bool confirmsWhileScanning() const { return false; }
    // Whether a sheet of the screen's own (a review sheet) is open; scanWhenIdle waits for it.
    // Call idleMaybeReached() when it closes.
    virtual bool hasOwnSheetOpen() const { return false; }
    // How many of the rows the user confirmed `outcome` took away, for the outcome the screen
    // shows: the engine's own count (one per item sent) unless a screen's row stands for several
    // items. Called once every batch has ended, before the pending state is cleared.
    virtual qint64 removedRows(const std::vector<RemovalBatch>& sent, const CleanOutcome& outcome) const
    {
        Q_UNUSED(sent);
        return outcome.removedCount;
    }
    // The screen's step after a removal: drop the removed items by id, or scan again (it runs
    // with `isCleaning` already false). `sent` are the batches handed to the engine.
    virtual void removalFinished(const std::vector<RemovalBatch>& sent, const CleanOutcome& outcome);
    // Starts a scan asked through scanWhenIdle if nothing is in the way any more.
    void idleMaybeReached();

private:
    struct ProgressRelay;
    struct RemovalRun;

    void setScanning(bool scanning);
    void setShowConfirm(bool show);
    void setPendingItems(std::vector<CleanableItem> items);
    void setCleaning(bool cleaning);
    void setLastOutcome(std::optional<CleanOutcome> outcome);
    void finishRemoval(const std::shared_ptr<RemovalRun>& run);
    bool isIdle() const;

    AppServices& m_services;
    Engine m_engine;
    bool m_isScanning = false;
    bool m_hasScanned = false;
    bool m_wasInterrupted = false;
    ScanProgress m_progress;
    bool m_showConfirm = false;
    std::vector<CleanableItem> m_pendingItems;
    RemovalMode m_mode = RemovalMode::trash;
    std::optional<CleanOutcome> m_lastOutcome;
    bool m_isCleaning = false;
    bool m_scanWhenIdle = false;
    std::uint64_t m_scansBegun = 0;

    ResultGuard m_scanGuard;
    CancellationTokenPtr m_scanCancel;
    std::shared_ptr<ProgressRelay> m_relay;   // the current run's; detached when it goes
};

template <typename T, typename Handler>
void CleaningViewModel::receive(const ScanRun& run, QFuture<T> future, Handler handler)
{
    whenReady(std::move(future), this,
              [this, ticket = run.ticket, handler = std::move(handler)](T result) mutable {
                  if (m_scanGuard.isCurrent(ticket))
                      handler(std::move(result));
              });
}
