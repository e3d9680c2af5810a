#pragma once

// Fakes of the scanning services and of the removal engine that answer when the test says, for
// driving view models headless. Every call is recorded with its arguments and a Reply the test
// resolves later, so a test can restart, stop or destroy a model between a call and its answer:
//
//     support::DeferredServices fake;                 // a container around the fakes below
//     SmartScanViewModel model(fake.services.get());
//     model.setEngine(fake.engine.engine());
//     model.startScan(false);
//     fake.scanner->calls.at(0).progress({0.5, "half"});   // as a worker would
//     fake.scanner->calls.at(0).reply.resolve({...});
//     support::settle();                              // deliveries are queued: let them arrive
//
// A fake given an `autoAnswer` replies at once with what it returns (still delivered through
// the event loop, as a real service's result is). The removal engine records each batch in
// submission order and finishes it when told: finish(i) with everything removed, or with the
// outcome given; `failUrls` turns chosen urls into failure records.
//
// Only the main thread touches the fakes; call a recorded `progress` from a std::thread to
// play a worker.

#include "platform/CancellationToken.h"
#include "models/BrowserDataItem.h"
#include "models/CategoryScanResult.h"
#include "models/CleanOutcome.h"
#include "models/RemovalBatch.h"
#include "platform/RunningApplications.h"
#include "platform/UserDefaults.h"
#include "services/AppInventory.h"
#include "services/AppServices.h"
#include "services/BrowserCleaning.h"
#include "services/DeveloperCleaning.h"
#include "services/LargeFileScanning.h"
#include "services/Scanning.h"
#include "services/SystemDataAnalyzing.h"
#include "support/TempDir.h"

#include <QFuture>
#include <QPromise>
#include <QSet>
#include <QString>

#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace support {

// Runs what the event loop has queued (deliveries of futures, queued progress, deferred
// deletions) until nothing is left, a bounded number of rounds.
void settle();

// One answer a fake gives later. Copies share the same answer.
template <typename T>
class Reply {
public:
    Reply() : m_promise(std::make_shared<QPromise<T>>()) { m_promise->start(); }

    QFuture<T> future() const { return m_promise->future(); }
    bool isResolved() const { return m_promise->future().isFinished(); }
    // Gives the result; a second call is ignored.
    void resolve(T value) const
    {
        if (isResolved())
            return;
        m_promise->addResult(std::move(value));
        m_promise->finish();
    }

private:
    std::shared_ptr<QPromise<T>> m_promise;
};

// ---- scanners ----

class DeferredScanner final : public Scanning {
public:
    struct Call {
        std::vector<CleanCategoryID> categories;
        CancellationTokenPtr cancel;
        Progress progress;
        Reply<std::vector<CategoryScanResult>> reply;
    };
    QFuture<std::vector<CategoryScanResult>> scan(std::vector<CleanCategoryID> categories, CancellationTokenPtr cancel,
                                                  Progress progress = {}) override;

    std::deque<Call> calls;
    std::function<std::vector<CategoryScanResult>(const Call&)> autoAnswer;
};

class DeferredDeveloper final : public DeveloperCleaning {
public:
    struct Call {
        std::vector<CleanCategoryID> categories;
        CancellationTokenPtr cancel;
        Progress progress;
        Reply<std::vector<CategoryScanResult>> reply;
    };
    QFuture<std::vector<CategoryScanResult>> scan(std::vector<CleanCategoryID> categories, CancellationTokenPtr cancel,
                                                  Progress progress = {}) override;
    struct SizeCall {
        CleanCategoryID category;
        CancellationTokenPtr cancel;
        Reply<qint64> reply;
    };
    // Recorded in `sizeCalls`; answered at once with `displayOnlyBytes` unless
    // `deferSizes`, when the test resolves the reply.
    QFuture<qint64> displayOnlySize(CleanCategoryID category, CancellationTokenPtr cancel) override;

    std::deque<Call> calls;
    std::function<std::vector<CategoryScanResult>(const Call&)> autoAnswer;
    qint64 displayOnlyBytes = 0;
    std::deque<SizeCall> sizeCalls;
    bool deferSizes = false;
};

class DeferredLargeFiles final : public LargeFileScanning {
public:
    struct Call {
        std::optional<std::vector<std::filesystem::path>> roots;
        qint64 minimumBytes = 0;
        CancellationTokenPtr cancel;
        Progress progress;
        Reply<std::vector<CleanableItem>> reply;
    };
    QFuture<std::vector<CleanableItem>> scan(std::optional<std::vector<std::filesystem::path>> roots,
                                             qint64 minimumBytes, CancellationTokenPtr cancel,
                                             Progress progress = {}) override;

    std::deque<Call> calls;
    std::function<std::vector<CleanableItem>(const Call&)> autoAnswer;
};

class DeferredBrowser final : public BrowserCleaning {
public:
    struct InstalledCall {
        Reply<std::vector<BrowserKind>> reply;
    };
    struct DataCall {
        std::vector<BrowserKind> browsers;
        CancellationTokenPtr cancel;
        Reply<std::vector<BrowserDataItem>> reply;
    };
    QFuture<std::vector<BrowserKind>> installedBrowsers() override;
    QFuture<std::vector<BrowserDataItem>> dataItems(std::vector<BrowserKind> browsers,
                                                    CancellationTokenPtr cancel) override;

    std::deque<InstalledCall> installedCalls;
    std::deque<DataCall> dataCalls;
    std::function<std::vector<BrowserKind>()> autoInstalled;
    std::function<std::vector<BrowserDataItem>(const DataCall&)> autoData;
};

class DeferredSystemData final : public SystemDataAnalyzing {
public:
    struct Call {
        CancellationTokenPtr cancel;
        Progress progress;
        Reply<std::optional<SystemDataReport>> reply;
    };
    QFuture<std::optional<SystemDataReport>> analyze(CancellationTokenPtr cancel, Progress progress = {}) override;

    std::deque<Call> calls;
    std::function<std::optional<SystemDataReport>(const Call&)> autoAnswer;
};

class DeferredInventory final : public AppInventory {
public:
    struct AppsCall {
        CancellationTokenPtr cancel;
        Reply<std::vector<InstalledApp>> reply;
    };
    struct RelatedCall {
        InstalledApp app;
        CancellationTokenPtr cancel;
        Reply<std::vector<CleanableItem>> reply;
    };
    QFuture<std::vector<InstalledApp>> installedApps(CancellationTokenPtr cancel) override;
    QFuture<std::vector<CleanableItem>> relatedFiles(InstalledApp app, CancellationTokenPtr cancel) override;
    // The refusal set for the app's id, else nothing. Any thread.
    std::optional<QString> removalRefusal(const InstalledApp& app) const override;
    void setRefusal(const QString& appId, std::optional<QString> refusal);

    std::deque<AppsCall> appsCalls;
    std::deque<RelatedCall> relatedCalls;
    std::function<std::vector<InstalledApp>()> autoApps;
    std::function<std::vector<CleanableItem>(const RelatedCall&)> autoRelated;

private:
    mutable std::mutex m_mutex;
    std::map<QString, QString> m_refusals;
};

// ---- removal engine ----

// Records batches in the order they are submitted and finishes them when told.
class RecordingEngine {
public:
    struct Batch {
        RemovalBatch batch;
        Reply<CleanOutcome> reply;
        // How many batches had finished when this one was submitted.
        std::size_t finishedBefore = 0;
    };

    // The engine function for CleaningViewModel::setEngine. It holds the recorder weakly
    // through `this`: keep the recorder alive as long as the model may call it.
    std::function<QFuture<CleanOutcome>(const RemovalBatch&)> engine();

    // Finishes batch `index` with every item removed except those in `failUrls` (one failure
    // each, reason "failed"); the bytes are the removed items' sizes.
    void finish(std::size_t index);
    void finish(std::size_t index, CleanOutcome outcome);
    void finishAll();
    // The outcome finish(index) gives.
    CleanOutcome outcomeFor(const RemovalBatch& batch) const;

    std::deque<Batch> batches;
    std::vector<std::filesystem::path> failUrls;
    // Finish every batch as soon as it is submitted.
    bool autoFinish = false;

private:
    std::size_t m_finished = 0;
};

// ---- running applications ----

// Running applications the test starts and quits as it goes; read from any thread.
class RunningApps final : public platform::RunningApplications {
public:
    QSet<QString> bundleIdentifiers() const override;
    void set(QSet<QString> identifiers);

private:
    mutable std::mutex m_mutex;
    QSet<QString> m_identifiers;
};

// ---- a container around the fakes ----

// The real container's parts for a temporary home, with settings in memory, the scanners, the
// system-data analysis and the app inventory
// replaced by the fakes above, and a cleaner whose running applications are `running` (so a
// test can start a browser). Build the model with `services.get()`.
struct DeferredServices {
    DeferredServices();
    ~DeferredServices();

    SettingsStore& settings() const { return *services->settings; }
    const std::filesystem::path& home() const;

    std::unique_ptr<TempDir> homeDir;
    platform::MemoryUserDefaults defaults;   // before the services, which keep a reference
    std::shared_ptr<DeferredScanner> scanner = std::make_shared<DeferredScanner>();
    std::shared_ptr<DeferredDeveloper> developer = std::make_shared<DeferredDeveloper>();
    std::shared_ptr<DeferredLargeFiles> largeFiles = std::make_shared<DeferredLargeFiles>();
    std::shared_ptr<DeferredBrowser> browser = std::make_shared<DeferredBrowser>();
    std::shared_ptr<DeferredSystemData> systemData = std::make_shared<DeferredSystemData>();
    std::shared_ptr<DeferredInventory> inventory = std::make_shared<DeferredInventory>();
    std::shared_ptr<RunningApps> running = std::make_shared<RunningApps>();
    RecordingEngine engine;
    std::unique_ptr<AppServices> services;
};

} // namespace support
