// The dashboard under its header, over fixed samplers and a fixed overview: before any scan,
// while the first estimate runs, ready with the home folder's bubbles, before the overview has
// loaded, with an empty home folder, on a desktop without a battery or sensors, while the
// processes are still measured, the quick clean's confirmation, an outcome with failures, and a
// narrow window.
#include "app/NavigationModel.h"
#include "gallery/GalleryPage.h"
#include "gallery/ScreenSettle.h"
#include "models/CleanCategoryID.h"
#include "platform/UserDefaults.h"
#include "screens/dashboard/DashboardView.h"
#include "screens/dashboard/DashboardViewModel.h"
#include "services/AppInventory.h"
#include "services/AppServices.h"
#include "services/BatteryMonitoring.h"
#include "services/NetworkMonitoring.h"
#include "common/Localized.h"
#include "services/ProcessMonitoring.h"
#include "services/Scanning.h"
#include "services/SpaceMapping.h"
#include "services/StorageAnalyzing.h"
#include "services/TemperatureMonitoring.h"
#include "ui/ConfirmCleanSheet.h"
#include "ui/ScreenHeader.h"

#include <QPromise>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

#include <atomic>
#include <cmath>
#include <memory>

namespace fs = std::filesystem;

// Named after the file: the gallery compiles several files as one, where unnamed namespaces meet.
namespace dashboardpages {
namespace {

// An invented home for the paths on show. It is separate from the temporary directory that the
// services get as their home in Fixture.
const fs::path kHome = "/home/user";

// The defaults describe the complete screen, and a page names just the fields in which it differs.
// Designated initialisers must follow the order of declaration, so moving a field can break the
// page list at the end.
struct Look {
    bool battery = true;
    bool temperature = true;
    bool processes = true;
    bool overview = true;   // the overview's figures and bubbles arrive
    // Has an effect only while overview is true, since FixedListing looks at that flag first.
    bool emptyHome = false;   // the home folder's listing ends with nothing
    // Goes with Stage::estimating. Stage::ready waits for the estimate to finish, which it would
    // not do here.
    bool estimateHangs = false;
    bool cleanFails = false;   // a clean ran, and a running browser's data was refused
};

ProcessSample process(qint32 pid, const char* name, double cpu, qint64 memory)
{
    ProcessSample s;
    s.pid = pid;
    s.name = QString::fromUtf8(name);
    s.cpuPercent = cpu;
    s.memoryBytes = memory;
    s.isOwnedByCurrentUser = true;
    s.threadCount = 8;
    return s;
}

// The readings depend on how many were taken before and not on the time, so the same sequence of
// calls draws the same curves on each run.
class FixedMonitor final : public ProcessMonitoring {
public:
    explicit FixedMonitor(bool processes) : m_processes(processes) {}
    CPUSnapshot cpuSnapshot() override
    {
        // The first reading has n = 0 and gives 34 %; later ones swing between 16 % and 52 %. User
        // and system split that total 70 to 30 and idle is the rest, so the three parts add up to
        // 1.
        const double n = double(m_samples++);
        CPUSnapshot s;
        s.totalUsage = 0.34 + 0.18 * std::sin(n / 2.3);
        s.userUsage = s.totalUsage * 0.7;
        s.systemUsage = s.totalUsage * 0.3;
        s.idle = 1 - s.totalUsage;
        s.coreCount = 8;
        return s;
    }
    MemorySnapshot memorySnapshot() override
    {
        // Reads the CPU counter without advancing it, so memory moves on only when the CPU is
        // sampled. After one CPU reading n is 1 and about 10.69 GB are in use; the swing runs from
        // 9.5 to 11.3 GB of 16.
        const double n = double(m_samples);
        MemorySnapshot m;
        m.totalBytes = 16'000'000'000;
        m.usedBytes = qint64(10'400'000'000 + 900'000'000 * std::sin(n / 3.1));
        m.pressure = MemoryPressure::normal;
        return m;
    }
    std::optional<MemoryPressure> memoryPressure() override { return MemoryPressure::normal; }
    QFuture<std::vector<ProcessSample>> topProcesses(int, bool) override
    {
        // Unmeasured processes are an empty list in a finished future, not a pending one, so
        // nothing that waits for this future hangs.
        if (!m_processes)
            return QtFuture::makeReadyFuture(std::vector<ProcessSample>{});
        // The requested count and the flag are ignored: the same five rows come back, already in
        // falling order of CPU share.
        return QtFuture::makeReadyFuture(std::vector<ProcessSample>{
            process(3120, "web-browser", 38.2, 1'840'000'000), process(4410, "video-encoder", 21.0, 610'000'000),
            process(877, "Xorg", 6.1, 96'000'000), process(3344, "editor", 2.4, 420'000'000),
            process(512, "pipewire", 0.8, 22'000'000)});
    }
    std::vector<ProcessSample> sampleProcesses(int, bool) override { return {}; }

private:
    bool m_processes;
    // Atomic, so readings taken on different threads do not race on the counter.
    std::atomic<int> m_samples = 0;
};

class FixedNetwork final : public NetworkMonitoring {
public:
    NetworkSnapshot snapshot() override
    {
        // Counts its own calls, apart from the CPU counter. Download starts at 1.4 MB/s and swings
        // between 0.5 and 2.3 MB/s, while upload stays level.
        const double n = double(m_samples++);
        NetworkSnapshot s;
        s.downBytesPerSec = 1'400'000 + 900'000 * std::sin(n / 1.9);
        s.upBytesPerSec = 86'000;
        s.primaryInterface = QStringLiteral("wlp2s0");
        return s;
    }

private:
    int m_samples = 0;
};

class FixedBattery final : public BatteryMonitoring {
public:
    explicit FixedBattery(bool present) : m_present(present) {}
    BatterySnapshot snapshot() const override
    {
        BatterySnapshot b;
        b.isPresent = m_present;
        // Without a battery the charge is 0 and nothing charges, but isPluggedIn stays true, as on
        // a desktop that runs on mains power.
        b.percentage = m_present ? 82 : 0;
        b.isCharging = m_present;
        b.isPluggedIn = true;
        return b;
    }

private:
    bool m_present;
};

class FixedTemperature final : public TemperatureMonitoring {
public:
    explicit FixedTemperature(bool present) : m_present(present) {}
    TemperatureSnapshot snapshot() const override
    {
        TemperatureSnapshot t;
        // Without sensors the snapshot is returned as constructed, with no reading filled in.
        if (m_present) {
            t.cpu = 63.4;
            t.average = 51.0;
            t.maxValue = 66.0;
            t.sensorCount = 4;
        }
        return t;
    }

private:
    bool m_present;
};

class FixedStorage final : public StorageAnalyzing {
public:
    explicit FixedStorage(bool hangs) : m_hangs(hangs) {}
    DiskSnapshot diskSnapshot() const override { return {QStringLiteral("System"), 512'000'000'000, 143'000'000'000}; }
    // Zero and ready at once; the estimate's figures come from estimateByFolder, whose three
    // folders add up to 3,174,200,000 bytes.
    QFuture<qint64> estimateReclaimable(CancellationTokenPtr) override { return QtFuture::makeReadyFuture<qint64>(0); }
    QFuture<std::vector<FolderEstimate>> estimateByFolder(CancellationTokenPtr) override
    {
        if (m_hangs) {
            // Never answered: the picture shows the estimate running.
            auto promise = std::make_shared<QPromise<std::vector<FolderEstimate>>>();
            promise->start();
            // The promise has to outlive this call: destroying an unfinished QPromise cancels and
            // finishes its future, and the estimate would end instead of running on. It is held as
            // long as this object lives.
            m_pending.push_back(promise);
            return promise->future();
        }
        return QtFuture::makeReadyFuture(std::vector<FolderEstimate>{
            {kHome / ".cache", CleanCategoryID::userCache, 2'310'000'000},
            {kHome / ".local/share/xorg", CleanCategoryID::userLogs, 4'200'000},
            {kHome / ".local/share/Trash/files", CleanCategoryID::trash, 860'000'000}});
    }

private:
    bool m_hangs;
    std::vector<std::shared_ptr<QPromise<std::vector<FolderEstimate>>>> m_pending;
};

// Every node is a folder directly under kHome. Leaving out reclaimable keeps it empty, which is
// different from a known amount of zero.
SpaceNode node(const char* name, qint64 bytes, std::optional<qint64> reclaimable = std::nullopt)
{
    SpaceNode n;
    n.url = kHome / name;
    n.name = QString::fromUtf8(name);
    n.bytes = bytes;
    n.isDirectory = true;
    n.reclaimableBytes = reclaimable;
    return n;
}

// Has three answers: a future that stays pending, an empty listing, or seven folders. The first
// takes precedence over the second.
class FixedListing final : public SpaceMapping {
public:
    FixedListing(bool answers, bool empty) : m_answers(answers), m_empty(empty) {}
    SpaceListing listing(const fs::path&, int, qint64, const CancellationToken&, const Progress&) const override
    {
        return {};
    }
    QFuture<SpaceListing> listingInBackground(fs::path, int, CancellationTokenPtr) const override
    {
        if (!m_answers) {
            auto promise = std::make_shared<QPromise<SpaceListing>>();
            promise->start();
            m_pending.push_back(promise);
            return promise->future();
        }
        SpaceListing listing;
        if (m_empty)
            return QtFuture::makeReadyFuture(listing);
        // The .cache folder is the one node with a reclaimable part. It is reclaimable as a whole,
        // and its 2.31 GB match the user cache in FixedStorage's estimate, so the two figures
        // should be changed together.
        listing.nodes = {node("Videos", 48'200'000'000), node("Projects", 21'700'000'000),
                         node("Pictures", 12'400'000'000), node(".cache", 2'310'000'000, 2'310'000'000),
                         node("Downloads", 6'900'000'000), node("Music", 3'100'000'000), node("Documents", 1'200'000'000)};
        // The total is summed from the nodes, so it cannot drift from them when a folder is
        // edited: 95.81 GB for the seven above.
        for (const SpaceNode& n : listing.nodes)
            listing.totalBytes += n.bytes;
        return QtFuture::makeReadyFuture(listing);
    }
    std::optional<VolumeSummary> volumeSummary(const fs::path&) const override { return std::nullopt; }

private:
    bool m_answers;
    bool m_empty;
    // Mutable because listingInBackground is const yet must keep its promise alive, for the reason
    // given in FixedStorage.
    mutable std::vector<std::shared_ptr<QPromise<SpaceListing>>> m_pending;
};

class FixedInventory final : public AppInventory {
public:
    QFuture<std::vector<InstalledApp>> installedApps(CancellationTokenPtr) override
    {
        // There are 42 apps with the ids 0 to 41. The first six were last used on 10 January 2025,
        // some fourteen months before the clock set in sources(); the other 36 get no date.
        std::vector<InstalledApp> apps(42);
        for (std::size_t i = 0; i < apps.size(); ++i) {
            apps[i].id = QString::number(i);
            if (i < 6)
                apps[i].lastUsedDate = QDateTime(QDate(2025, 1, 10), QTime(10, 0));
        }
        return QtFuture::makeReadyFuture(apps);
    }
    QFuture<std::vector<CleanableItem>> relatedFiles(InstalledApp, CancellationTokenPtr) override
    {
        return QtFuture::makeReadyFuture(std::vector<CleanableItem>{});
    }
    std::optional<QString> removalRefusal(const InstalledApp&) const override { return std::nullopt; }
};

// The display name is the last part of the path: .cache/pip is shown as pip.
CleanableItem sampleItem(const fs::path& url, qint64 bytes, CleanCategoryID category)
{
    CleanableItem item;
    item.url = url;
    item.displayName = QString::fromStdString(url.filename().string());
    item.sizeBytes = bytes;
    item.categoryID = category;
    item.isDirectory = true;
    return item;
}

// Shared by the scanner and the confirmation sheet, so both pictures show the same five items,
// 1,907,200,000 bytes in all. The name chromium-widevine is also the one pictureEngine refuses;
// renaming it here alone would leave the failures page without a failure.
std::vector<CleanableItem> quickCleanItems()
{
    return {sampleItem(kHome / ".cache/thumbnails", 812'000'000, CleanCategoryID::userCache),
            sampleItem(kHome / ".cache/pip", 640'000'000, CleanCategoryID::userCache),
            sampleItem(kHome / ".cache/yarn", 420'000'000, CleanCategoryID::userCache),
            sampleItem(kHome / ".cache/chromium-widevine", 31'000'000, CleanCategoryID::userCache),
            sampleItem(kHome / ".local/share/xorg/Xorg.0.log", 4'200'000, CleanCategoryID::userLogs)};
}

class FixedScanner final : public Scanning {
public:
    // The requested categories are ignored and progress is not reported: one finished result holds
    // all the quick clean's items.
    QFuture<std::vector<CategoryScanResult>> scan(std::vector<CleanCategoryID>, CancellationTokenPtr, Progress) override
    {
        CategoryScanResult result{CleanCategory::lookup(CleanCategoryID::userCache), quickCleanItems()};
        return QtFuture::makeReadyFuture(std::vector<CategoryScanResult>{result});
    }
};

// The engine of the pictures: everything goes, but a running browser's data.
QFuture<CleanOutcome> pictureEngine(const RemovalBatch& batch)
{
    CleanOutcome outcome;
    for (const CleanableItem& item : batch.items) {
        // Matches on the last part of the path, whatever folder it is in. The refused item is
        // skipped before the counting, so the five quick clean items give a count of four,
        // 1,876,200,000 bytes and one failure. No file is touched.
        if (item.url.filename() == "chromium-widevine") {
            outcome.failures.push_back({QUuid::createUuid(), item.url,
                                        localizedFormat(QStringLiteral("browser.runningError"), {QStringLiteral("Chromium")})});
            continue;
        }
        ++outcome.removedCount;
        outcome.processedBytes += item.sizeBytes;
    }
    return QtFuture::makeReadyFuture(outcome);
}

// The fixed container and the navigation, kept with the screen they serve.
struct Fixture : QObject {
    // Starts from the standard parts over a temporary home and settings held in memory, then
    // replaces those that feed the dashboard. Parts not replaced here remain the standard ones.
    explicit Fixture(const Look& look)
    {
        AppServices::Parts parts = AppServices::standardParts(home.path().toStdString(), defaults);
        parts.processMonitor = std::make_shared<FixedMonitor>(look.processes);
        parts.network = std::make_shared<FixedNetwork>();
        parts.battery = std::make_shared<FixedBattery>(look.battery);
        parts.temperature = std::make_shared<FixedTemperature>(look.temperature);
        parts.storage = std::make_shared<FixedStorage>(look.estimateHangs);
        parts.spaceMap = std::make_shared<FixedListing>(look.overview, look.emptyHome);
        parts.inventory = std::make_shared<FixedInventory>();
        parts.scanner = std::make_shared<FixedScanner>();
        // The parts are moved into the container, so each replacement has to be made above this
        // line.
        services = std::make_unique<AppServices>(std::move(parts));
        // Set outright, so the pictures do not rest on whatever the setting starts with.
        services->settings->setTemperatureSource(TemperatureSource::cpu);
    }

    // The closures copy look.overview instead of referring to look, because the pages pass a
    // temporary Look that is gone once dashboard() returns.
    DashboardViewModel::Sources sources(const Look& look)
    {
        DashboardViewModel::Sources s;
        s.protectionReport = [answers = look.overview] {
            if (!answers) {
                QPromise<ProtectionReport> never;
                never.start();
                return never.future();
            }
            // Three of four equally weighted settings on: 75.
            ProtectionReport report;
            for (ProtectionCheck::State state : {ProtectionCheck::State::on, ProtectionCheck::State::on,
                                                 ProtectionCheck::State::on, ProtectionCheck::State::off}) {
                ProtectionCheck check;
                check.state = state;
                check.weight = 1;
                report.checks.push_back(check);
            }
            // Worked out from the checks and not written in, so the score cannot contradict the
            // states above.
            report.score = protectionScore(report.checks);
            return QtFuture::makeReadyFuture(report);
        };
        s.startupItems = [answers = look.overview] {
            if (!answers) {
                QPromise<std::vector<StartupItem>> never;
                never.start();
                return never.future();
            }
            // Nine default items; nothing but their number is chosen.
            return QtFuture::makeReadyFuture(std::vector<StartupItem>(9));
        };
        // A fixed time keeps anything worded relative to now the same on each run.
        s.clock = [] { return QDateTime(QDate(2026, 3, 14), QTime(9, 41)); };
        // Drops the requested delay but still goes through the event loop: the continuation runs
        // after the caller has returned, never inside the call. The context object cancels it if
        // it is destroyed first.
        s.pause = [](std::chrono::milliseconds, QObject* context, std::function<void()> then) {
            QTimer::singleShot(0, context, std::move(then));
        };
        s.engine = pictureEngine;
        s.home = kHome;
        return s;
    }

    // Members are destroyed in reverse order, so the services go before the settings and the
    // directory they were built on. Keep both declared ahead of services.
    QTemporaryDir home;
    platform::MemoryUserDefaults defaults;
    std::unique_ptr<AppServices> services;
    NavigationModel navigation;
};

// Says how far the estimate gets: not started, started and left running, or finished and stamped
// as the last scan.
enum class Stage { fresh, estimating, ready };

// Builds the page, then drives the real view model through its steps and lets the event loop run
// until each awaited one has reported back. The page is returned in its final state, so the
// picture does not depend on timing.
QWidget* dashboard(const Look& look, Stage stage)
{
    auto* fixture = new Fixture(look);
    auto* view = new DashboardView(*fixture->services, [nav = &fixture->navigation](NavItem item) { nav->setSelection(item); }, false,
                                   std::make_unique<DashboardViewModel>(fixture->services.get(), fixture->sources(look)));
    DashboardViewModel& model = view->model();
    // The live cards, which a shown screen builds after its first paint.
    view->metricCards();

    auto* page = new QWidget;
    fixture->setParent(page);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* header = new ScreenHeader(NavItem::dashboard);
    header->setActions(view->headerActions(), view);
    column->addWidget(header);
    column->addWidget(view, 1);

    // Samples enough for the charts to have a shape, then the health score.
    for (int i = 0; i < 12; ++i) {
        bool done = false;
        // Each sample is awaited before the next is asked for, so the twelve arrive in order. With
        // one CPU reading per pass, n runs from 0 to 11 and the sine covers about 4.8 radians: the
        // curve climbs from 34 % to near 52 % and falls to near 16 %, a full peak and trough.
        model.sampleLive([&] { done = true; });
        gallery::settle([&] { return done; });
    }
    bool refreshed = false;
    model.refresh([&] { refreshed = true; });
    gallery::settle([&] { return refreshed; });
    if (stage == Stage::ready) {
        bool done = false;
        model.estimateReclaimable([&] { done = true; });
        gallery::settle([&] { return done; });
        // Comes after the wait, so the time is stamped once the estimate has its figures.
        model.stampLastScan();
    } else if (stage == Stage::estimating) {
        // Started without a callback and not awaited: this stage goes with a storage whose
        // estimate has no end.
        model.estimateReclaimable();
    }
    model.loadOverview(false);
    // The app count, the score and the listing come from separate sources, so all three are
    // awaited. When the overview is held back the listing stays pending, and the wait is left out.
    if (look.overview)
        gallery::settle([&] { return model.appCount() && model.protectionScore() && model.spaceListed(); });
    if (look.cleanFails) {
        // The clean follows the user's path: prepare, wait until the confirmation is due, then
        // perform. Performing it before showConfirm() is true would skip the step that gathers the
        // items.
        model.prepareClean();
        gallery::settle([&] { return model.showConfirm(); });
        bool cleaned = false;
        model.performClean([&] { cleaned = true; });
        gallery::settle([&] { return cleaned; });
    }
    return page;
}

QWidget* confirmSheet()
{
    // Both handlers are empty, so the sheet's buttons start nothing. As a plain widget it can be
    // framed like any other page instead of opening as a window.
    auto* sheet = new ConfirmCleanSheet(quickCleanItems(), RemovalMode::trash, false, false, [] {}, [] {});
    sheet->setWindowFlags(Qt::Widget);
    return sheet;
}

// Each entry holds a function that runs when its page is asked for, so no fixture, temporary
// directory or widget is made during static initialisation. Every call builds a fresh fixture, so
// the counters start at zero and no page inherits state from another.
const bool registered = registerGalleryPages({
    {QStringLiteral("dashboard-not-scanned"), [] { return dashboard(Look{}, Stage::fresh); }, 1100, 1720},
    {QStringLiteral("dashboard-estimating"), [] { return dashboard(Look{.estimateHangs = true}, Stage::estimating); },
     1100, 1720},
    {QStringLiteral("dashboard-ready"), [] { return dashboard(Look{}, Stage::ready); }, 1100, 1720},
    {QStringLiteral("dashboard-overview-loading"), [] { return dashboard(Look{.overview = false}, Stage::fresh); },
     1100, 1720},
    {QStringLiteral("dashboard-empty-home"), [] { return dashboard(Look{.emptyHome = true}, Stage::ready); }, 1100,
     1720},
    {QStringLiteral("dashboard-no-battery-no-sensors"),
     [] { return dashboard(Look{.battery = false, .temperature = false}, Stage::ready); }, 1100, 1720},
    {QStringLiteral("dashboard-processes-measuring"), [] { return dashboard(Look{.processes = false}, Stage::ready); },
     1100, 1720},
    {QStringLiteral("dashboard-confirm-sheet"), confirmSheet, 560},
    {QStringLiteral("dashboard-clean-failures"), [] { return dashboard(Look{.cleanFails = true}, Stage::ready); }, 1100,
     2080},
    {QStringLiteral("dashboard-narrow"), [] { return dashboard(Look{}, Stage::ready); }, 700, 2300},
});

} // namespace
} // namespace dashboardpages
