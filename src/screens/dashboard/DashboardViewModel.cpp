/*
 * Runs the dashboard's work as chains of asynchronous steps: a service reads on a worker pool, its
 * result comes back to the main thread, and there it is stored in a member and announced by a
 * signal. A live sample passes through five steps held together by one shared record, and callers
 * that arrive meanwhile join that record. Samples, estimates and overviews each take a ticket from
 * their own guard, so a result whose ticket is no longer current is dropped. Cancellation tokens
 * stop the work itself, while tickets only keep late results from being published. The longer
 * sequences (scan, appear, quick clean) chain these operations through their `done` callbacks.
 */
#include "screens/dashboard/DashboardViewModel.h"

#include "common/WorkPools.h"
#include "models/CleanCategoryID.h"
#include "models/SpaceListing.h"
#include "models/UsedShare.h"
#include "platform/HomeFolder.h"
#include "platform/ThreadPriority.h"
#include "services/AppInventory.h"
#include "services/AppServices.h"
#include "services/BatteryMonitoring.h"
#include "services/CleanerService.h"
#include "services/NetworkMonitoring.h"
#include "services/ProcessMonitoring.h"
#include "services/Scanning.h"
#include "services/SecurityChecks.h"
#include "services/SpaceMapping.h"
#include "services/StartupItems.h"
#include "services/StorageAnalyzing.h"
#include "services/StorageAnalyzerService.h"
#include "services/TemperatureMonitoring.h"

#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>

// One live sample and everyone waiting for it. It goes on while any waiter still wants it: a
// waiter without a token always does, one with a token until that trips.
struct DashboardViewModel::LiveSample {
    // Compared with m_sampleGuard at each step; once the guard has moved on, the sample publishes
    // nothing more.
    ResultGuard::Ticket ticket = 0;
    std::vector<CancellationTokenPtr> tasks;
    // Set by the first waiter without a token and never cleared, so from then on no tripped token
    // can end the sample early.
    bool untied = false;
    // Set once its waiters were told; a late step then has no one left to tell.
    bool finished = false;
    // Run once each by finishSample, in the order the waiters joined.
    std::vector<Done> dones;
    // The busiest processes' read once asked for; cancelled when the sample is dropped.
    QFuture<std::vector<ProcessSample>> processes;

    // Read off the main thread in the second step.
    CPUSnapshot cpu;
    MemorySnapshot memory;
    DiskSnapshot disk;
    BatterySnapshot battery;
    TemperatureSnapshot temperature;
    // Counts down the two reads of step 4; touched only in their main-thread callbacks, so a plain
    // int is enough.
    int readsLeft = 0;

    // Adds one waiter. An empty `done` is accepted: that waiter still keeps the sample wanted
    // through its token, or through the lack of one, but is not called at the end.
    void join(Done done, CancellationTokenPtr task)
    {
        if (task)
            tasks.push_back(std::move(task));
        else
            untied = true;
        if (done)
            dones.push_back(std::move(done));
    }

    // With two tokens of which one has tripped the sample is still wanted; it ends early only when
    // both have tripped and no waiter came without a token.
    bool wanted() const
    {
        return untied
               || std::any_of(tasks.begin(), tasks.end(), [](const CancellationTokenPtr& t) { return !t->isCancelled(); });
    }
};

namespace {

// A null token means the work belongs to no task, so it never counts as tripped.
bool tripped(const CancellationTokenPtr& task)
{
    return task && task->isCancelled();
}

// Reads the machine's own sources on the background pool, from a thread at low priority, with
// its helper commands run through `tool`.
template <typename MachineSources, typename Read>
auto readInBackground(CommandRunner::Tool tool, Read read)
{
    return QtConcurrent::run(WorkPools::background(), [tool = std::move(tool), read] {
        platform::lowerCurrentThreadToBackground();
        // Built inside the job, so whatever this setup costs falls on the worker and not on the
        // main thread.
        MachineSources machine = MachineSources::forThisMachine();
        // Has to follow forThisMachine(), since the assignment there would replace a tool set
        // earlier.
        machine.runTool = tool;
        return read(machine);
    });
}

// Fills the empty members of `sources` and leaves the given ones as they are, except `runTool`,
// which is wrapped in either case. The rest of the model can then call `clock`, `pause`, `engine`
// and the two overview reads without testing them.
DashboardViewModel::Sources withDefaults(DashboardViewModel::Sources sources, AppServices& services,
                                         const CancellationTokenPtr& helpersEnd)
{
    // Must come before the two defaults below: they copy `runTool`, and only the wrapped one looks
    // at `helpersEnd`. The inner `tool` is captured before the assignment takes place, so the
    // wrapper calls the earlier tool and not itself.
    sources.runTool = [helpersEnd, tool = sources.runTool ? sources.runTool : CommandRunner::Tool(&CommandRunner::runHere)](
                          const QString& path, const QStringList& arguments, double timeout) {
        // Tested as each command is about to start. After the model is gone the caller gets a
        // ready future holding no result, so a job with several commands left runs through them
        // quickly; a command already started is not stopped here.
        if (helpersEnd->isCancelled())
            return QtFuture::makeReadyFuture(std::optional<CommandRunner::Result>());
        return tool(path, arguments, timeout);
    };
    if (!sources.protectionReport)
        sources.protectionReport = [tool = sources.runTool] {
            return readInBackground<SecurityChecks::Sources>(
                tool, [](const SecurityChecks::Sources& machine) { return SecurityChecks::collect(machine); });
        };
    if (!sources.startupItems)
        sources.startupItems = [tool = sources.runTool] {
            return readInBackground<StartupItems::Sources>(
                tool, [](StartupItems::Sources machine) {
                    // Only counted here.
                    machine.sortedByName = false;
                    return StartupItems::scan(machine);
                });
        };
    if (!sources.clock)
        sources.clock = [] { return QDateTime::currentDateTime(); };
    if (!sources.pause)
        sources.pause = [](std::chrono::milliseconds pause, QObject* context, std::function<void()> then) {
            QTimer::singleShot(pause, context, std::move(then));
        };
    if (!sources.engine)
        sources.engine = [cleaner = services.cleaner](const RemovalBatch& batch) {
            return cleaner->clean(batch.items, batch.mode, batch.scope);
        };
    if (sources.home.empty())
        sources.home = platform::homeDirectory();
    return sources;
}

} // namespace

// The initialisers depend on the members' order in the class: m_services and m_helpersEnd are
// declared before m_sources, because withDefaults uses both. Moving m_sources above them would
// hand it members not yet constructed.
DashboardViewModel::DashboardViewModel(AppServices* services, Sources sources, QObject* parent)
    : QObject(parent)
    , m_services(services ? *services : AppServices::shared())
    , m_sources(withDefaults(std::move(sources), m_services, m_helpersEnd))
{
    // Gives the tile a name before the first sample, and step 3 reuses it when there is no storage
    // service.
    m_disk.volumeName = StorageAnalyzerService::defaultVolumeName();
    // Until the first sample: no battery, as if on mains power.
    m_battery.isPluggedIn = true;
}

DashboardViewModel::~DashboardViewModel()
{
    // The first three tokens are null until their operation has run once, hence the test. The
    // removal engine gets no token, so a clean under way is not among the work stopped here.
    for (const CancellationTokenPtr& token : {m_estimateCancel, m_overviewCancel, m_prepareCancel, m_helpersEnd})
        if (token)
            token->cancel();
}

qint64 DashboardViewModel::pendingBytes() const
{
    // A negative size counts as zero, so sizes of 500, -1 and 200 add up to 700 rather than 699.
    qint64 total = 0;
    for (const CleanableItem& item : m_pendingItems)
        total += std::max<qint64>(item.sizeBytes, 0);
    return total;
}

// ---- refresh and live samples ----

void DashboardViewModel::refresh(Done done, CancellationTokenPtr task)
{
    setLoading(true);
    sampleLive(
        [this, done = std::move(done)] {
            // Scored from what stands now, even when the sample stopped early.
            HealthScore health = HealthScore::compute(m_disk.totalBytes, m_disk.freeBytes, m_memory, m_cpu.totalUsage);
            // Compared first, so an unchanged score sends no signal; the time stamp below is
            // renewed on each refresh.
            if (health != m_health) {
                m_health = std::move(health);
                emit healthChanged();
            }
            m_lastUpdated = m_sources.clock();
            emit lastUpdatedChanged();
            setLoading(false);
            if (done)
                done();
        },
        std::move(task));
}

void DashboardViewModel::sampleLive(Done done, CancellationTokenPtr task)
{
    // A sample under way takes the caller in instead of starting a second one. Two at once would
    // each read the shared processor sampler and shorten the interval the other measures over.
    if (m_live) {
        m_live->join(std::move(done), std::move(task));
        return;
    }
    auto sample = std::make_shared<LiveSample>();
    sample->ticket = m_sampleGuard.next();
    sample->join(std::move(done), std::move(task));
    // Set before the first read starts, so that a call made from now on joins this sample.
    m_live = sample;

    // The first read only sets the sampler's baseline.
    whenReady(QtConcurrent::run(WorkPools::readings(), [monitor = m_services.processMonitor] {
                  if (monitor)
                      monitor->cpuSnapshot();
              }),
              this, [this, sample] { sampleStep2(sample); });
}

// Two separate reasons to stop: endTask has dropped the sample and moved the guard on, or each
// waiter's token has tripped. Every later step asks this before it publishes.
bool DashboardViewModel::stopped(const LiveSample& sample) const
{
    return !m_sampleGuard.isCurrent(sample.ticket) || !sample.wanted();
}

// Takes the network baseline and then waits `samplePause`. The snapshot's value is ignored on
// purpose; the one taken in step 3 is measured against it.
void DashboardViewModel::sampleStep2(const std::shared_ptr<LiveSample>& sample)
{
    // The network sampler keeps its baseline between calls and is read on this thread only.
    if (m_services.network)
        m_services.network->snapshot();
    // An interrupted pause is no reason to stop; the check after it decides.
    m_sources.pause(samplePause, this, [this, sample] {
        // A stopped sample still goes through finishSample, or its waiters would never be called
        // and m_live would stay set, leaving later callers to join a sample that no longer moves.
        if (stopped(*sample)) {
            finishSample(sample);
            return;
        }
        sampleStep3(sample);
    });
}

// Takes the second processor read, whose load covers the time since the baseline, along with
// memory and volume, then publishes them together with the network.
void DashboardViewModel::sampleStep3(const std::shared_ptr<LiveSample>& sample)
{
    // Carries the three readings out of one job, so they reach the main thread together and can be
    // published under one signal.
    struct Reads {
        CPUSnapshot cpu;
        MemorySnapshot memory;
        DiskSnapshot disk;
    };
    whenReady(QtConcurrent::run(WorkPools::readings(),
                                [monitor = m_services.processMonitor, storage = m_services.storage,
                                 fallback = m_disk.volumeName] {
                  Reads reads;
                  reads.cpu = monitor ? monitor->cpuSnapshot() : CPUSnapshot::empty();
                  reads.memory = monitor ? monitor->memorySnapshot() : MemorySnapshot{};
                  // Without a storage service the volume keeps its name and shows zero sizes.
                  reads.disk = storage ? storage->diskSnapshot() : DiskSnapshot{fallback, 0, 0};
                  return reads;
              }),
              this, [this, sample](const Reads& reads) {
                  if (stopped(*sample)) {
                      finishSample(sample);
                      return;
                  }
                  // The sample keeps its own copies of processor and memory, which step 5 uses for
                  // the chart points.
                  sample->cpu = reads.cpu;
                  sample->memory = reads.memory;
                  m_cpu = reads.cpu;
                  m_memory = reads.memory;
                  m_disk = reads.disk;
                  if (m_services.network)
                      m_network = m_services.network->snapshot();
                  emit sampleChanged();
                  sampleStep4(sample);
              });
}

void DashboardViewModel::sampleStep4(const std::shared_ptr<LiveSample>& sample)
{
    // Battery and temperatures are read side by side; both are published once both are in.
    sample->readsLeft = 2;
    const auto arrived = [this, sample] {
        if (--sample->readsLeft > 0)
            return;
        // Asked only once both are in; if the sample was stopped meanwhile, neither battery nor
        // temperatures are published.
        if (stopped(*sample)) {
            finishSample(sample);
            return;
        }
        m_battery = sample->battery;
        emit batteryChanged();
        m_temperature = sample->temperature;
        emit temperatureChanged();
        sampleStep5(sample);
    };
    whenReady(QtConcurrent::run(WorkPools::readings(),
                                [battery = m_services.battery] { return battery ? battery->snapshot() : BatterySnapshot{}; }),
              this, [sample, arrived](const BatterySnapshot& snapshot) {
                  sample->battery = snapshot;
                  arrived();
              });
    whenReady(QtConcurrent::run(WorkPools::readings(), [temperature = m_services.temperature] {
                  return temperature ? temperature->snapshot() : TemperatureSnapshot::empty();
              }),
              this, [sample, arrived](const TemperatureSnapshot& snapshot) {
                  sample->temperature = snapshot;
                  arrived();
              });
}

void DashboardViewModel::sampleStep5(const std::shared_ptr<LiveSample>& sample)
{
    // Ends the sample. It is called directly with an empty list when there is no process monitor,
    // and otherwise with the list once that has been read; the histories grow in both cases.
    const auto publish = [this, sample](std::vector<ProcessSample> processes) {
        if (stopped(*sample)) {
            finishSample(sample);
            return;
        }
        if (processes != m_topProcesses) {
            m_topProcesses = std::move(processes);
            emit topProcessesChanged();
        }
        // A load that is not a number would break the chart; it counts as idle.
        const double load = std::isfinite(sample->cpu.totalUsage) ? sample->cpu.totalUsage : 0.0;
        // The three histories are appended to only here and together, so they keep the same length
        // and equal positions belong to the same sample.
        appendCapped(m_cpuHistory, load);
        appendCapped(m_memHistory, usedFraction(sample->memory));
        appendCapped(m_netHistory, std::isfinite(m_network.downBytesPerSec) ? m_network.downBytesPerSec : 0.0);
        emit historiesChanged();
        finishSample(sample);
    };
    if (!m_services.processMonitor) {
        publish({});
        return;
    }
    // The future is kept in the sample so that endTask can cancel this read while it is still
    // running.
    sample->processes = m_services.processMonitor->topProcesses(topProcessLimit, false);
    whenReady(sample->processes, this, publish);
}

// The single exit of a sample, reached from any step or from endTask. It may be called twice for
// the same sample: once when endTask drops it, and again when a late step arrives.
void DashboardViewModel::finishSample(const std::shared_ptr<LiveSample>& sample)
{
    // Compared because a late step of a dropped sample may come when a newer one is already under
    // way, and that one must stay. Clearing m_live before the callbacks also means a callback that
    // samples again starts afresh, and nothing is added to `dones` while the loop below walks it.
    if (m_live == sample)
        m_live.reset();
    if (sample->finished)
        return;
    sample->finished = true;
    // The waiters' steps may start the next sample; they see this one ended.
    for (const Done& done : sample->dones)
        done();
}

// ---- the estimate ----

void DashboardViewModel::estimateReclaimable(Done done, CancellationTokenPtr task)
{
    // Cancelling stops the older walk, and the new ticket drops its result should it still arrive.
    // The older caller's `done` runs all the same.
    if (m_estimateCancel)
        m_estimateCancel->cancel();
    const ResultGuard::Ticket ticket = m_estimateGuard.next();
    m_estimateCancel = std::make_shared<CancellationToken>();
    // Remembered so that endTask can tell whether the walk under way belongs to the task that
    // ended.
    m_estimateTask = task;
    setEstimating(true);
    if (!m_services.storage) {
        setEstimating(false);
        if (done)
            done();
        return;
    }
    whenReady(m_services.storage->estimateByFolder(m_estimateCancel), this,
              [this, ticket, task = std::move(task), done = std::move(done)](const std::vector<FolderEstimate>& folders) {
                  // An overtaken estimate leaves the flag alone, since the newer one is still
                  // running and will clear it. One whose task tripped publishes no figures but
                  // does clear the flag.
                  if (m_estimateGuard.isCurrent(ticket)) {
                      if (!tripped(task)) {
                          const qint64 total = totalOf(folders);
                          const qint64 share = quickCleanShare(folders);
                          // Both figures are compared: bytes moved from the caches to the Trash
                          // change the share while the total stays the same.
                          if (total != m_reclaimable || share != m_quickCleanBytes) {
                              m_reclaimable = total;
                              m_quickCleanBytes = share;
                              emit reclaimableChanged();
                          }
                      }
                      setEstimating(false);
                  }
                  if (done)
                      done();
              });
}

void DashboardViewModel::endTask(const CancellationTokenPtr& task)
{
    if (!task)
        return;
    task->cancel();
    // The walk checks its own token at every entry; the task's is only read at the end.
    if (m_estimateTask == task && m_estimateCancel)
        m_estimateCancel->cancel();
    // Asked after the token was tripped above. A waiter with a live token, or with none, keeps the
    // sample going.
    if (m_live && !m_live->wanted()) {
        // Whatever of it is still being read is dropped when it arrives (the ticket moves on).
        m_sampleGuard.next();
        // A second handle, because finishSample clears m_live.
        const std::shared_ptr<LiveSample> dropped = m_live;
        // Before step 5 this is still an empty future, and cancelling it does nothing.
        dropped->processes.cancel();
        finishSample(dropped);
    }
}

void DashboardViewModel::stampLastScan()
{
    m_lastScan = m_sources.clock();
    emit lastScanChanged();
}

qint64 DashboardViewModel::totalOf(const std::vector<FolderEstimate>& folders)
{
    qint64 total = 0;
    for (const FolderEstimate& folder : folders)
        total += std::max<qint64>(folder.bytes, 0);
    return total;
}

// With caches of 300, logs of 50 and 200 in another category, the share is 350 while totalOf gives
// 550; trashBytes() then reports the remaining 200. Negative sizes count as zero in both sums, so
// the share cannot exceed the total of the same folders.
qint64 DashboardViewModel::quickCleanShare(const std::vector<FolderEstimate>& folders)
{
    qint64 total = 0;
    for (const FolderEstimate& folder : folders)
        if (folder.category == CleanCategoryID::userCache || folder.category == CleanCategoryID::userLogs)
            total += std::max<qint64>(folder.bytes, 0);
    return total;
}

// ---- sequences ----

void DashboardViewModel::runScan(Done done)
{
    // The lambdas are mutable so that `done` can be moved on from step to step; it ends up with
    // the overview and is called after its last load.
    refresh([this, done = std::move(done)]() mutable {
        estimateReclaimable([this, done = std::move(done)]() mutable {
            stampLastScan();
            loadOverview(true, std::move(done));
        });
    });
}

void DashboardViewModel::refreshAndEstimate(Done done)
{
    refresh([this, done = std::move(done)]() mutable {
        // No token is passed on, so hiding the screen does not end this estimate.
        estimateReclaimable([this, done = std::move(done)] {
            stampLastScan();
            if (done)
                done();
        });
    });
}

// Both callbacks test `task` again because refresh and estimate call their `done` even after it
// has tripped. In that case the sequence ends there: no estimate is started, no scan is stamped,
// and the caller's `done` is not called.
void DashboardViewModel::appear(bool estimateFirst, CancellationTokenPtr task, Done done)
{
    // The overview starts beside the first refresh rather than after it: its listing of the home
    // folder is the slowest load, and the refresh spends most of its time in the pause.
    loadOverview(false);
    refresh(
        [this, estimateFirst, task, done] {
            if (tripped(task))
                return;
            if (!estimateFirst) {
                if (done)
                    done();
                return;
            }
            estimateReclaimable(
                [this, task, done] {
                    if (tripped(task))
                        return;
                    stampLastScan();
                    if (done)
                        done();
                },
                task);
        },
        task);
}

// ---- the overview ----

void DashboardViewModel::loadOverview(bool force, Done done)
{
    // The flag is set when a load starts, not when it ends, so an unforced call made during the
    // first load returns at once and its `done` does not wait for the figures.
    if (!force && m_overviewLoaded) {
        if (done)
            done();
        return;
    }
    m_overviewLoaded = true;
    if (m_overviewCancel)
        m_overviewCancel->cancel();
    const ResultGuard::Ticket ticket = m_overviewGuard.next();
    m_overviewCancel = std::make_shared<CancellationToken>();
    // Cleared while a new listing runs; the old nodes stay in place until the new ones replace
    // them.
    if (m_spaceListed) {
        m_spaceListed = false;
        emit overviewChanged();
    }

    // Four loads side by side; each publishes as it arrives, `done` follows the last.
    auto left = std::make_shared<int>(4);
    auto arrived = [left, done = std::move(done)] {
        // Counted for overtaken loads as well, so the `done` of an older call still runs although
        // its figures are dropped.
        if (--*left == 0 && done)
            done();
    };
    const auto current = [this, ticket] { return m_overviewGuard.isCurrent(ticket); };

    // A missing service is replaced by a ready empty result, so this load still counts as one of
    // the four.
    QFuture<SpaceListing> listing = m_services.spaceMap
                                        ? m_services.spaceMap->listingInBackground(m_sources.home, spaceNodeLimit,
                                                                                   m_overviewCancel)
                                        : QtFuture::makeReadyFuture(SpaceListing{});
    whenReady(std::move(listing), this, [this, current, arrived](const SpaceListing& result) {
        if (current()) {
            std::vector<SpaceNode> nodes = result.nodes;
            // Holds the list to `spaceNodeLimit` even if the listing brings more; 9 nodes would be
            // cut to the first 7.
            if (nodes.size() > std::size_t(spaceNodeLimit))
                nodes.resize(std::size_t(spaceNodeLimit));
            m_spaceNodes = std::move(nodes);
            m_spaceListed = true;
            emit overviewChanged();
        }
        arrived();
    });
    // This load and the next take no cancel token, so a forced reload doesn't stop them; the
    // ticket alone keeps their old results out.
    whenReady(m_sources.startupItems(), this, [this, current, arrived](const std::vector<StartupItem>& items) {
        if (current()) {
            m_startupCount = qint64(std::count_if(items.begin(), items.end(), [](const StartupItem& item) {
                return item.isEnabled;
            }));
            emit overviewChanged();
        }
        arrived();
    });
    whenReady(m_sources.protectionReport(), this, [this, current, arrived](const ProtectionReport& report) {
        if (current()) {
            // A report that could read none of the scored settings scores 0, which would read as
            // failing them all: the tile shows no figure instead, as the protection screen does.
            m_protectionScore = report.knownCount() > 0 ? std::optional<qint64>(report.score) : std::nullopt;
            emit overviewChanged();
        }
        arrived();
    });
    QFuture<std::vector<InstalledApp>> apps =
        m_services.inventory ? m_services.inventory->installedApps(m_overviewCancel)
                             : QtFuture::makeReadyFuture(std::vector<InstalledApp>{});
    whenReady(std::move(apps), this, [this, current, arrived](const std::vector<InstalledApp>& list) {
        // An empty list is published as 0 applications, which differs from the unset count before
        // the first load.
        if (current()) {
            m_appCount = qint64(list.size());
            m_unusedAppCount = countUnused(list, m_sources.clock());
            emit overviewChanged();
        }
        arrived();
    });
}

qint64 DashboardViewModel::countUnused(const std::vector<InstalledApp>& apps, const QDateTime& now)
{
    // Counts only what lies strictly beyond the limit: a last use exactly 182 days (15,724,800
    // seconds) ago is not counted, one second more is. A date later than `now` gives a negative
    // distance and is not counted either.
    return qint64(std::count_if(apps.begin(), apps.end(), [&](const InstalledApp& app) {
        return !app.isSystem && app.lastUsedDate && app.lastUsedDate->isValid()
               && app.lastUsedDate->secsTo(now) > unusedAfterSeconds;
    }));
}

// ---- the quick clean ----

void DashboardViewModel::prepareClean(Done done)
{
    // A call turned away here does not run its `done`.
    if (m_isPreparingClean || m_isCleaning)
        return;
    setPreparingClean(true);
    if (m_prepareCancel)
        m_prepareCancel->cancel();
    m_prepareCancel = std::make_shared<CancellationToken>();
    whenReady(m_services.scanner->scan({CleanCategoryID::userCache, CleanCategoryID::userLogs}, m_prepareCancel, {}),
              this, [this, done = std::move(done)](const std::vector<CategoryScanResult>& results) {
                  std::vector<CleanableItem> items;
                  for (const CategoryScanResult& result : results)
                      items.insert(items.end(), result.items.begin(), result.items.end());
                  // From here on m_pendingItems has to be asked, as `items` has been moved from.
                  setPendingItems(std::move(items));
                  // Each new confirmation starts with the Trash, whatever mode was chosen in the
                  // one before.
                  setMode(RemovalMode::trash);
                  if (!m_pendingItems.empty())
                      setShowConfirm(true);
                  else
                      setLastOutcome(CleanOutcome{0, 0, {}, m_mode});
                  setPreparingClean(false);
                  if (done)
                      done();
              });
}

void DashboardViewModel::performClean(Done done)
{
    if (m_isCleaning)
        return;
    // Stays set through the removal and the refresh and estimate after it, so no further clean can
    // be prepared or started until the figures are up to date.
    setCleaning(true);
    setShowConfirm(false);
    // The quick clean only ever moves to the Trash, whatever mode the sheet was left in.
    const RemovalBatch batch{m_pendingItems, RemovalMode::trash, RemovalScope::cleaning};
    // Handed to the removal queue now: it runs to its end even if the screen goes meanwhile.
    whenReady(m_sources.engine(batch), this, [this, done = std::move(done)](const CleanOutcome& outcome) {
        setLastOutcome(outcome);
        // Emptied only when the outcome is in, so the items stay readable while the removal runs.
        setPendingItems({});
        refreshAndEstimate([this, done] {
            setCleaning(false);
            if (done)
                done();
        });
    });
}

void DashboardViewModel::cancelConfirm()
{
    setShowConfirm(false);
    setPendingItems({});
}

void DashboardViewModel::setMode(RemovalMode mode)
{
    if (mode == m_mode)
        return;
    m_mode = mode;
    emit modeChanged();
}

// ---- rules ----

void DashboardViewModel::appendCapped(std::vector<double>& history, double value)
{
    // With a cap of 24, a 25th value makes the erase drop exactly one, the oldest. A longer vector
    // passed in is cut down to its newest 24 in the same step.
    history.push_back(value);
    if (history.size() > std::size_t(historyCap))
        history.erase(history.begin(), history.end() - historyCap);
}

// ---- setters that notify ----

void DashboardViewModel::setLoading(bool value)
{
    // The four busy flags share one signal, so a listener has to read the flags to learn which
    // changed; setting the same value again sends nothing.
    if (value == m_isLoading)
        return;
    m_isLoading = value;
    emit busyChanged();
}

void DashboardViewModel::setEstimating(bool value)
{
    if (value == m_isEstimating)
        return;
    m_isEstimating = value;
    emit busyChanged();
}

void DashboardViewModel::setPreparingClean(bool value)
{
    if (value == m_isPreparingClean)
        return;
    m_isPreparingClean = value;
    emit busyChanged();
}

void DashboardViewModel::setCleaning(bool value)
{
    if (value == m_isCleaning)
        return;
    m_isCleaning = value;
    emit busyChanged();
}

void DashboardViewModel::setPendingItems(std::vector<CleanableItem> items)
{
    // Only empty over empty is silent. Replacing a filled list signals even when the items are
    // equal, as they are not compared.
    if (items.empty() && m_pendingItems.empty())
        return;
    m_pendingItems = std::move(items);
    emit pendingItemsChanged();
}

void DashboardViewModel::setShowConfirm(bool value)
{
    if (value == m_showConfirm)
        return;
    m_showConfirm = value;
    emit showConfirmChanged();
}

// Signals on each call without comparing, so two cleans in a row with equal outcomes are both
// announced.
void DashboardViewModel::setLastOutcome(CleanOutcome outcome)
{
    m_lastOutcome = std::move(outcome);
    emit lastOutcomeChanged();
}
