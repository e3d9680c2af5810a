#pragma once

#include "platform/CancellationToken.h"
#include "common/ResultGuard.h"
#include "models/BatterySnapshot.h"
#include "models/CPUSnapshot.h"
#include "models/CleanOutcome.h"
#include "models/CleanableItem.h"
#include "models/DiskSnapshot.h"
#include "models/HealthScore.h"
#include "models/InstalledApp.h"
#include "models/MemorySnapshot.h"
#include "models/NetworkSnapshot.h"
#include "models/ProcessSample.h"
#include "models/ProtectionReport.h"
#include "models/RemovalBatch.h"
#include "models/RemovalMode.h"
#include "models/SpaceNode.h"
#include "models/StartupItem.h"
#include "models/TemperatureSnapshot.h"
#include "services/CommandRunner.h"

#include <QDateTime>
#include <QFuture>
#include <QObject>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class AppServices;
struct FolderEstimate;

// The state behind the dashboard: live readings of the processor, memory, start-up volume,
// network, battery, temperatures and busiest processes with short histories of three of them;
// the health score; overview figures loaded once (the home folder's biggest entries, enabled
// startup items, the security score, installed and long-unused applications); the estimate of
// what a clean could free; and the quick clean of the user's caches and session logs, which
// goes to the Trash after the user confirms. Main thread only; no widget in sight.
//
// Every operation is asynchronous and ends by calling its `done` on the main thread (never
// after the model is gone). Operations that belong to the screen's own periodic task take that
// task's token: once it trips, they publish nothing of what they had not finished (a refresh
// still scores and stamps what it has). A live sample asked while one runs waits for it and
// shares its result, so the shared processor sampler is never read twice in one interval.
//
// Lifetime: the screen owns the model. Destroying it trips the tokens of its estimate,
// overview and scan and drops every late result; a confirmed quick clean already sits on the
// removal queue and runs to its end.
class DashboardViewModel : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void()>;
    // Runs one removal batch; the future carries its outcome.
    using Engine = std::function<QFuture<CleanOutcome>(const RemovalBatch&)>;
    // Calls `then` on this thread once `pause` has passed, unless `context` is destroyed first.
    using Pause = std::function<void(std::chrono::milliseconds pause, QObject* context, std::function<void()> then)>;

    static constexpr int historyCap = 24;
    static constexpr int topProcessLimit = 5;
    static constexpr int spaceNodeLimit = 7;
    // 182 days: an application last used longer ago than this counts as unused.
    static constexpr qint64 unusedAfterSeconds = 15'724'800;
    // Between the two processor reads of a live sample.
    static constexpr std::chrono::milliseconds samplePause{600};

    // What the container does not hold. Empty members take the real machine's.
    struct Sources {
        // The security report (SecurityChecks::collect) and every startup item
        // (StartupItems::scan). By default both run on the background pool, one after the other,
        // their tools through `runTool`: counts for tiles must not compete with the window.
        std::function<QFuture<ProtectionReport>()> protectionReport;
        std::function<QFuture<std::vector<StartupItem>>()> startupItems;
        // How the two above run their tools; CommandRunner::runHere (one at a time) by default.
        // None runs once the model is gone.
        CommandRunner::Tool runTool;
        std::function<QDateTime()> clock;
        // The pause of a live sample (a single-shot timer).
        Pause pause;
        // The removal engine (the container's cleaner).
        Engine engine;
        // Whose biggest entries the overview lists (platform::homeDirectory()).
        std::filesystem::path home;
    };

    // `services` is the container; the shared one when absent.
    explicit DashboardViewModel(AppServices* services = nullptr, Sources sources = {}, QObject* parent = nullptr);
    ~DashboardViewModel() override;

    // ---- live readings ----
    const DiskSnapshot& disk() const { return m_disk; }
    const MemorySnapshot& memory() const { return m_memory; }
    const CPUSnapshot& cpu() const { return m_cpu; }
    const BatterySnapshot& battery() const { return m_battery; }
    const NetworkSnapshot& network() const { return m_network; }
    const TemperatureSnapshot& temperature() const { return m_temperature; }
    const std::vector<ProcessSample>& topProcesses() const { return m_topProcesses; }
    // Oldest first, at most `historyCap` each.
    const std::vector<double>& cpuHistory() const { return m_cpuHistory; }
    const std::vector<double>& memHistory() const { return m_memHistory; }
    const std::vector<double>& netHistory() const { return m_netHistory; }
    const HealthScore& health() const { return m_health; }
    const std::optional<QDateTime>& lastUpdated() const { return m_lastUpdated; }

    // ---- the estimate ----
    // Everything the estimate measured: caches, session logs and what already sits in the Trash.
    qint64 reclaimable() const { return m_reclaimable; }
    // The part the quick clean can take: the caches and session logs, not the Trash.
    qint64 quickCleanBytes() const { return m_quickCleanBytes; }
    // What of `reclaimable` already sits in the Trash: the rest beside the quick clean's part.
    qint64 trashBytes() const { return std::max<qint64>(m_reclaimable - m_quickCleanBytes, 0); }
    const std::optional<QDateTime>& lastScan() const { return m_lastScan; }

    // ---- the overview ----
    const std::vector<SpaceNode>& spaceNodes() const { return m_spaceNodes; }
    // The latest listing of the home folder has ended (its nodes may be none) and no other runs.
    bool spaceListed() const { return m_spaceListed; }
    std::optional<qint64> startupCount() const { return m_startupCount; }
    std::optional<qint64> protectionScore() const { return m_protectionScore; }
    std::optional<qint64> appCount() const { return m_appCount; }
    qint64 unusedAppCount() const { return m_unusedAppCount; }
    // Set by the first load and never cleared.
    bool overviewLoaded() const { return m_overviewLoaded; }

    // ---- work under way ----
    bool isLoading() const { return m_isLoading; }
    bool isEstimating() const { return m_isEstimating; }
    bool isPreparingClean() const { return m_isPreparingClean; }
    bool isCleaning() const { return m_isCleaning; }
    bool isSampling() const { return m_live != nullptr; }

    // ---- the quick clean ----
    const std::vector<CleanableItem>& pendingItems() const { return m_pendingItems; }
    // Their exact total, as the confirmation shows it.
    qint64 pendingBytes() const;
    bool showConfirm() const { return m_showConfirm; }
    RemovalMode mode() const { return m_mode; }
    // Only ever replaced: the last clean's outcome, or the empty outcome of a scan that found
    // nothing.
    const std::optional<CleanOutcome>& lastOutcome() const { return m_lastOutcome; }

    // ---- operations ----

    // One live sample, then the health score of what is published and `lastUpdated`; those two
    // are set even when `task` tripped during the sample.
    void refresh(Done done = {}, CancellationTokenPtr task = nullptr);
    // Reads the processor (twice, `samplePause` apart), memory, volume and network, then the
    // battery and temperatures, then the busiest processes, publishing each group only while
    // `task` (null: none) has not tripped, and appends to the histories. Joins a sample under way.
    void sampleLive(Done done = {}, CancellationTokenPtr task = nullptr);
    // The overview figures, each published as it arrives; once per model unless `force`. A
    // forced load overtakes one under way.
    void loadOverview(bool force, Done done = {});
    // Measures the estimate folders into `reclaimable` and `quickCleanBytes`. A newer estimate
    // overtakes an older one; one whose `task` tripped publishes nothing. `done` runs either way.
    void estimateReclaimable(Done done = {}, CancellationTokenPtr task = nullptr);
    // The screen's task `task` has ended (the screen was hidden): the estimate that belongs to it
    // stops walking now, and a live sample wanted by no other caller ends at once, its busiest
    // processes read dropped. Work of other callers (Scan now, the toolbar) goes on.
    void endTask(const CancellationTokenPtr& task);
    // Stamps `lastScan` with the clock's now (the callers of an estimate do).
    void stampLastScan();

    // The sequences the screen starts. Scan now and Scan again: refresh, estimate, stamp, then
    // a forced overview. The toolbar: refresh, estimate, stamp.
    void runScan(Done done = {});
    void refreshAndEstimate(Done done = {});
    // What the screen does each time it appears: the overview once, and beside it a refresh,
    // then the estimate (stamped) when `estimateFirst`; `done` follows those two. The refresh and
    // estimate belong to `task`; the overview runs on whatever becomes of the task.
    void appear(bool estimateFirst, CancellationTokenPtr task, Done done = {});

    // Scans the caches and session logs into `pendingItems` and asks for confirmation; with
    // nothing found, the empty outcome instead. Nothing while preparing or cleaning.
    void prepareClean(Done done = {});
    // Moves `pendingItems` to the Trash (whatever `mode` says), keeps the outcome, then
    // refreshes, estimates and stamps `lastScan`. Nothing while cleaning.
    void performClean(Done done = {});
    // The confirmation's way out: closes it and forgets the pending items.
    void cancelConfirm();
    // The confirmation's own change of mode.
    void setMode(RemovalMode mode);

    // ---- rules ----
    // Appends and keeps the newest `historyCap` values.
    static void appendCapped(std::vector<double>& history, double value);
    // Installed applications not of the system whose last use lies more than `unusedAfterSeconds`
    // before `now`; never used (no date) does not count.
    static qint64 countUnused(const std::vector<InstalledApp>& apps, const QDateTime& now);
    // The quick clean's share of an estimate: the folders of the user caches and user logs.
    static qint64 quickCleanShare(const std::vector<FolderEstimate>& folders);
    static qint64 totalOf(const std::vector<FolderEstimate>& folders);

signals:
    // disk, memory, cpu and network (published together)
    void sampleChanged();
    void batteryChanged();
    void temperatureChanged();
    void topProcessesChanged();
    void historiesChanged();
    void healthChanged();
    void lastUpdatedChanged();
    // reclaimable and quickCleanBytes
    void reclaimableChanged();
    void lastScanChanged();
    // spaceNodes, spaceListed, startupCount, protectionScore, appCount, unusedAppCount
    void overviewChanged();
    // isLoading, isEstimating, isPreparingClean, isCleaning
    void busyChanged();
    void pendingItemsChanged();
    void showConfirmChanged();
    void modeChanged();
    void lastOutcomeChanged();

private:
    struct LiveSample;

    bool stopped(const LiveSample& sample) const;
    void sampleStep2(const std::shared_ptr<LiveSample>& sample);
    void sampleStep3(const std::shared_ptr<LiveSample>& sample);
    void sampleStep4(const std::shared_ptr<LiveSample>& sample);
    void sampleStep5(const std::shared_ptr<LiveSample>& sample);
    void finishSample(const std::shared_ptr<LiveSample>& sample);

    void setLoading(bool value);
    void setEstimating(bool value);
    void setPreparingClean(bool value);
    void setCleaning(bool value);
    void setPendingItems(std::vector<CleanableItem> items);
    void setShowConfirm(bool value);
    void setLastOutcome(CleanOutcome outcome);

    AppServices& m_services;
    // Tripped when the model goes: helper commands of its overview not yet started are skipped,
    // so quitting never waits for a queue of them.
    const CancellationTokenPtr m_helpersEnd = std::make_shared<CancellationToken>();
    Sources m_sources;

    DiskSnapshot m_disk;
    MemorySnapshot m_memory;
    CPUSnapshot m_cpu = CPUSnapshot::empty();
    BatterySnapshot m_battery;
    NetworkSnapshot m_network = NetworkSnapshot::empty();
    TemperatureSnapshot m_temperature = TemperatureSnapshot::empty();
    HealthScore m_health = HealthScore::empty();
    qint64 m_reclaimable = 0;
    qint64 m_quickCleanBytes = 0;
    std::vector<ProcessSample> m_topProcesses;
    std::vector<double> m_cpuHistory;
    std::vector<double> m_memHistory;
    std::vector<double> m_netHistory;
    std::vector<SpaceNode> m_spaceNodes;
    bool m_spaceListed = false;
    std::optional<qint64> m_startupCount;
    std::optional<qint64> m_protectionScore;
    std::optional<qint64> m_appCount;
    qint64 m_unusedAppCount = 0;
    std::optional<QDateTime> m_lastScan;
    bool m_overviewLoaded = false;
    bool m_isLoading = false;
    bool m_isEstimating = false;
    std::optional<QDateTime> m_lastUpdated;
    std::vector<CleanableItem> m_pendingItems;
    bool m_showConfirm = false;
    RemovalMode m_mode = RemovalMode::trash;
    std::optional<CleanOutcome> m_lastOutcome;
    bool m_isPreparingClean = false;
    bool m_isCleaning = false;

    // The live sample under way; its waiters share it.
    std::shared_ptr<LiveSample> m_live;
    ResultGuard m_sampleGuard;
    ResultGuard m_estimateGuard;
    CancellationTokenPtr m_estimateCancel;
    // The task the estimate under way belongs to; none for one started by a press.
    CancellationTokenPtr m_estimateTask;
    ResultGuard m_overviewGuard;
    CancellationTokenPtr m_overviewCancel;
    CancellationTokenPtr m_prepareCancel;
};
