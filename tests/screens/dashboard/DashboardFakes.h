/*
 * Replaces the services behind AppServices and the model's outside sources with objects a test
 * holds. A Fakes builds the services and hands out models; the slow requests a model makes land in
 * queues with their replies still open, so a test can inspect them, answer them in another order,
 * or leave them unanswered. Battery, temperature and disk values sit behind mutexes and are set
 * directly. A model holds pointers into the Fakes that built it, so it must be destroyed first.
 * finishSample carries a sample that has already started through its pause.
 */
#pragma once

// A container of fakes for driving the dashboard's model headless: samplers that answer what
// the test sets, and an estimate, overview loads, a category scan and a removal engine that
// answer when the test says (support::Reply). The pause between the two processor reads waits
// for the test too, so a test can hide the screen or press Refresh in the middle of a sample.

#include "../MonitorTestSupport.h"

#include "common/WorkPools.h"
#include "models/SpaceListing.h"
#include "screens/dashboard/DashboardViewModel.h"
#include "services/AppInventory.h"
#include "services/BatteryMonitoring.h"
#include "services/NetworkMonitoring.h"
#include "services/SpaceMapping.h"
#include "services/StorageAnalyzing.h"
#include "services/TemperatureMonitoring.h"
#include "support/DeferredServices.h"


#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace dashtest {

using support::Reply;

class FakeNetwork final : public NetworkMonitoring {
public:
    NetworkSnapshot snapshot() override
    {
        ++calls;
        NetworkSnapshot value = next;
        value.downBytesPerSec = double(calls) * 1000;   // each read tells which it was
        return value;
    }
    // Template for each answer. Its downBytesPerSec is overwritten, so whatever is set here comes
    // back as 1000 on the first call and 2000 on the second.
    NetworkSnapshot next;
    int calls = 0;
};

class FakeBattery final : public BatteryMonitoring {
public:
    BatterySnapshot snapshot() const override
    {
        // Copies the value under the lock, so a set from the test's thread cannot change it
        // halfway through a read made on another thread.
        std::lock_guard lock(m_mutex);
        return m_value;
    }
    void set(BatterySnapshot value)
    {
        std::lock_guard lock(m_mutex);
        m_value = std::move(value);
    }

private:
    mutable std::mutex m_mutex;
    BatterySnapshot m_value;
};

class FakeTemperature final : public TemperatureMonitoring {
public:
    TemperatureSnapshot snapshot() const override
    {
        std::lock_guard lock(m_mutex);
        return m_value;
    }
    void set(TemperatureSnapshot value)
    {
        std::lock_guard lock(m_mutex);
        m_value = std::move(value);
    }

private:
    mutable std::mutex m_mutex;
    TemperatureSnapshot m_value;
};

class DeferredStorage final : public StorageAnalyzing {
public:
    // One recorded estimate. The token shows whether the model gave up on it; the reply lets the
    // test answer late or not at all.
    struct Call {
        CancellationTokenPtr cancel;
        Reply<std::vector<FolderEstimate>> reply;
    };

    DiskSnapshot diskSnapshot() const override
    {
        std::lock_guard lock(m_mutex);
        return m_disk;
    }
    void setDisk(DiskSnapshot disk)
    {
        std::lock_guard lock(m_mutex);
        m_disk = std::move(disk);
    }
    // Answers zero at once and records nothing; the estimate by folder below is the one whose
    // calls are counted.
    QFuture<qint64> estimateReclaimable(CancellationTokenPtr) override { return QtFuture::makeReadyFuture<qint64>(0); }
    QFuture<std::vector<FolderEstimate>> estimateByFolder(CancellationTokenPtr cancel) override
    {
        // Recorded before any answer, so a call that is answered automatically still shows up in
        // calls.
        calls.push_back({std::move(cancel), {}});
        if (autoAnswer)
            calls.back().reply.resolve(*autoAnswer);
        return calls.back().reply.future();
    }

    // A deque, because adding at the end leaves references to earlier calls valid.
    std::deque<Call> calls;
    // When set, each new estimate is resolved with this before its future is returned; when empty,
    // the call waits for the test.
    std::optional<std::vector<FolderEstimate>> autoAnswer;

private:
    mutable std::mutex m_mutex;
    // The sizes a sample is expected to publish, and the 1000 and 400 that a test passes to
    // HealthScore::compute.
    DiskSnapshot m_disk{QStringLiteral("Data"), 1000, 400};
};

class DeferredInventory final : public AppInventory {
public:
    struct Call {
        CancellationTokenPtr cancel;
        Reply<std::vector<InstalledApp>> reply;
    };
    QFuture<std::vector<InstalledApp>> installedApps(CancellationTokenPtr cancel) override
    {
        calls.push_back({std::move(cancel), {}});
        return calls.back().reply.future();
    }
    QFuture<std::vector<CleanableItem>> relatedFiles(InstalledApp, CancellationTokenPtr) override
    {
        return QtFuture::makeReadyFuture(std::vector<CleanableItem>{});
    }
    std::optional<QString> removalRefusal(const InstalledApp&) const override { return std::nullopt; }

    std::deque<Call> calls;
};

class DeferredListing final : public SpaceMapping {
public:
    struct Call {
        std::filesystem::path folder;
        int limit = 0;
        CancellationTokenPtr cancel;
        Reply<SpaceListing> reply;
    };
    // The synchronous form gives an empty listing and leaves no trace in calls.
    SpaceListing listing(const std::filesystem::path&, int, qint64, const CancellationToken&, const Progress&) const override
    {
        return {};
    }
    QFuture<SpaceListing> listingInBackground(std::filesystem::path folder, int limit,
                                              CancellationTokenPtr cancel) const override
    {
        calls.push_back({std::move(folder), limit, std::move(cancel), {}});
        return calls.back().reply.future();
    }
    std::optional<VolumeSummary> volumeSummary(const std::filesystem::path&) const override { return std::nullopt; }

    // Mutable because the interface's methods are const, while recording a call changes the queue.
    mutable std::deque<Call> calls;
};

// The pause of a live sample, ended by the test.
class ManualPause {
public:
    DashboardViewModel::Pause pause()
    {
        // The returned function keeps this, so the ManualPause must outlive whatever uses it. No
        // timer runs: the length is only noted, and the continuation waits for end.
        return [this](std::chrono::milliseconds length, QObject* context, std::function<void()> then) {
            lengths.push_back(length);
            waiting.push_back({QPointer<QObject>(context), std::move(then)});
        };
    }
    // Ends the oldest pause still waiting; false when none waits.
    bool end()
    {
        if (waiting.empty())
            return false;
        // Taken out of the queue before it runs, so a continuation that starts another pause
        // appends to a queue that no longer holds this one.
        auto [context, then] = std::move(waiting.front());
        waiting.pop_front();
        // QPointer turns null when its object is destroyed. The continuation is then skipped, yet
        // the pause counts as ended and the result is true.
        if (context)
            then();
        return true;
    }

    std::vector<std::chrono::milliseconds> lengths;
    std::deque<std::pair<QPointer<QObject>, std::function<void()>>> waiting;
};

struct Fakes {
    Fakes()
    {
        // Starts from the standard services and swaps in the fakes. The constructor body runs
        // after the member initializers, so the fakes declared below already exist.
        AppServices::Parts parts = AppServices::standardParts(home.path(), defaults);
        parts.processMonitor = monitor;
        parts.network = network;
        parts.battery = battery;
        parts.temperature = temperature;
        parts.storage = storage;
        parts.inventory = inventory;
        parts.spaceMap = listing;
        parts.scanner = scanner;
        services = std::make_unique<AppServices>(std::move(parts));
    }
    // Runs before any member is destroyed, so work still on the pools finishes while the fakes it
    // uses are alive.
    ~Fakes() { WorkPools::waitForDone(); }

    DashboardViewModel::Sources sources()
    {
        DashboardViewModel::Sources sources;
        // The lambdas here capture this, so the Fakes must stay in place for as long as a model
        // uses them.
        sources.protectionReport = [this] {
            protectionCalls.emplace_back();
            return protectionCalls.back().future();
        };
        sources.startupItems = [this] {
            startupCalls.emplace_back();
            return startupCalls.back().future();
        };
        // Reads now at each call, so moving it in the middle of a test changes the stamps made
        // later.
        sources.clock = [this] { return now; };
        sources.pause = pause.pause();
        sources.engine = engine.engine();
        sources.home = home.path();
        return sources;
    }

    std::unique_ptr<DashboardViewModel> model() { return std::make_unique<DashboardViewModel>(services.get(), sources()); }

    TempDir home;
    platform::MemoryUserDefaults defaults;   // before the services, which keep a reference
    std::shared_ptr<monitortest::FakeMonitor> monitor = std::make_shared<monitortest::FakeMonitor>();
    std::shared_ptr<FakeNetwork> network = std::make_shared<FakeNetwork>();
    std::shared_ptr<FakeBattery> battery = std::make_shared<FakeBattery>();
    std::shared_ptr<FakeTemperature> temperature = std::make_shared<FakeTemperature>();
    std::shared_ptr<DeferredStorage> storage = std::make_shared<DeferredStorage>();
    std::shared_ptr<DeferredInventory> inventory = std::make_shared<DeferredInventory>();
    std::shared_ptr<DeferredListing> listing = std::make_shared<DeferredListing>();
    std::shared_ptr<support::DeferredScanner> scanner = std::make_shared<support::DeferredScanner>();
    support::RecordingEngine engine;
    ManualPause pause;
    std::deque<Reply<ProtectionReport>> protectionCalls;
    std::deque<Reply<std::vector<StartupItem>>> startupCalls;
    QDateTime now = QDateTime(QDate(2026, 3, 14), QTime(9, 30), Qt::UTC);
    std::unique_ptr<AppServices> services;
};

// Runs events until `condition` holds (a generous limit only keeps a fault from hanging).
inline bool until(const std::function<bool()>& condition)
{
    return monitortest::runUntil(condition);
}

// Drives one live sample through its pause to its end.
inline bool finishSample(Fakes& fakes, DashboardViewModel& model)
{
    // Also accepts a sample that ends without pausing. With no sample running it returns true at
    // once and nothing has happened, so start the sample first.
    if (!until([&] { return !fakes.pause.waiting.empty() || !model.isSampling(); }))
        return false;
    fakes.pause.end();
    return until([&] { return !model.isSampling(); });
}

} // namespace dashtest
