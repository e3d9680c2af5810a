/*
 * Drives a DashboardViewModel through its samples, estimate, overview loads and quick clean, using
 * the fakes to stop it between steps. A typical test starts an operation, waits for its request or
 * pause to appear, then cancels, overtakes or answers it and checks what was published. Events
 * must be run for replies to land, hence until for something expected and settle before checking
 * that nothing happened. Two kinds of ending are told apart throughout: a done callback that runs,
 * and results that are published, since one can happen without the other.
 */
#include "DashboardFakes.h"

#include "models/CleanCategoryID.h"
#include "screens/dashboard/DashboardMetric.h"
#include "services/StorageAnalyzerService.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <cmath>
#include <limits>

using namespace dashtest;
namespace fs = std::filesystem;

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace dashboardviewmodeltest {
namespace {

// Splits the load so that the parts add up: 0.42 gives 0.21 for the user and 0.58 idle.
CPUSnapshot load(double total, qint64 cores = 4)
{
    CPUSnapshot cpu;
    cpu.totalUsage = total;
    cpu.userUsage = total / 2;
    cpu.idle = 1 - total;
    cpu.coreCount = cores;
    return cpu;
}

CleanableItem item(const fs::path& url, qint64 bytes, CleanCategoryID category = CleanCategoryID::userCache)
{
    CleanableItem item;
    item.url = url;
    item.displayName = QString::fromStdString(url.filename().string());
    item.sizeBytes = bytes;
    item.categoryID = category;
    return item;
}

// Pairs the items with the category's full record, as a scan result carries the CleanCategory and
// not just its id.
CategoryScanResult found(CleanCategoryID category, std::vector<CleanableItem> items)
{
    return CategoryScanResult{CleanCategory::lookup(category), std::move(items)};
}

SpaceNode spaceNode(const fs::path& url, qint64 bytes)
{
    SpaceNode node;
    node.url = url;
    node.name = QString::fromStdString(url.filename().string());
    node.bytes = bytes;
    node.isDirectory = true;
    return node;
}

// An empty lastUsed stands for an app that was never opened, which the unused count treats
// differently from one opened long ago.
InstalledApp app(const char* id, std::optional<QDateTime> lastUsed, bool system = false)
{
    InstalledApp app;
    app.id = QString::fromLatin1(id);
    app.lastUsedDate = std::move(lastUsed);
    app.isSystem = system;
    return app;
}

// A weight of 1 makes the check count towards the score; a test sets it to 0 for a check that only
// informs.
ProtectionCheck scoredCheck(ProtectionCheck::State state)
{
    ProtectionCheck check;
    check.state = state;
    check.weight = 1;
    return check;
}

class DashboardModel : public ::testing::Test {
protected:
    DashboardModel()
    {
        // Processor loads are read in pairs, baseline first: a first sample publishes 0.42 and a
        // second one 0.55.
        fakes.monitor->cpu = {load(0.0), load(0.42), load(0.0), load(0.55)};
        MemorySnapshot memory;
        // With 4,000 of 16,000 bytes used, the memory history receives 0.25.
        memory.totalBytes = 16'000;
        memory.usedBytes = 4'000;
        memory.pressure = MemoryPressure::warning;
        fakes.monitor->setMemory(memory);
        fakes.monitor->processes = {monitortest::process(10), monitortest::process(11)};
        BatterySnapshot battery;
        battery.isPresent = true;
        battery.percentage = 64;
        fakes.battery->set(battery);
        TemperatureSnapshot temperature;
        temperature.cpu = 51.0;
        temperature.sensorCount = 1;
        fakes.temperature->set(temperature);
        model = fakes.model();
    }

    Fakes fakes;
    // Declared after the fakes and so destroyed before them, as the model uses their services and
    // lambdas.
    std::unique_ptr<DashboardViewModel> model;
};

// ---- the rules of the model's own ----

TEST(DashboardModelRules, HistoriesKeepTheNewest24)
{
    struct Case {
        int before;
        int expectedSize;
        double expectedFront;
    };
    // The history is trimmed to 24 however long it was. With 30 entries, 0 to 29, the new 99 makes
    // 31, so seven go and the front is 7; with 23 nothing is dropped.
    for (const Case& c : {Case{0, 1, 0}, Case{23, 24, 0}, Case{24, 24, 1}, Case{30, 24, 7}}) {
        std::vector<double> history;
        for (int i = 0; i < c.before; ++i)
            history.push_back(i);
        DashboardViewModel::appendCapped(history, 99);
        EXPECT_EQ(int(history.size()), c.expectedSize) << c.before;
        EXPECT_EQ(history.front(), c.before == 0 ? 99 : c.expectedFront) << c.before;
        EXPECT_EQ(history.back(), 99);
    }
}

TEST(DashboardModelRules, UnusedAppsAreThoseOfTheUserLastUsedMoreThan182DaysAgo)
{
    const QDateTime now(QDate(2026, 3, 14), QTime(9, 30), Qt::UTC);
    const qint64 limit = DashboardViewModel::unusedAfterSeconds;
    // 182 days of 86,400 seconds each.
    ASSERT_EQ(limit, 15'724'800);
    struct Case {
        const char* name;
        InstalledApp app;
        qint64 expected;
    };
    // The limit itself is not enough: an app counts from one second past it. Apps never opened and
    // system apps are left out however old they are.
    const Case cases[] = {
        {"exactly 182 days", app("a", now.addSecs(-limit)), 0},
        {"a second more", app("b", now.addSecs(-limit - 1)), 1},
        {"recent", app("c", now.addDays(-3)), 0},
        {"never opened", app("d", std::nullopt), 0},
        {"system, long unused", app("e", now.addSecs(-limit * 4), true), 0},
    };
    std::vector<InstalledApp> all;
    // Each app is counted alone first, so a failure names its row; the whole list together must
    // then still give one.
    for (const Case& c : cases) {
        EXPECT_EQ(DashboardViewModel::countUnused({c.app}, now), c.expected) << c.name;
        all.push_back(c.app);
    }
    EXPECT_EQ(DashboardViewModel::countUnused(all, now), 1);
}

TEST(DashboardModelRules, QuickCleanShareLeavesTheTrashOut)
{
    // The last folder has no category. Its 50 bytes are part of the total, 7000 + 300 + 3,000,000
    // + 50, but not of the quick clean share, which takes just the cache and log folders: 7300.
    const std::vector<FolderEstimate> folders{
        {"/h/.cache", CleanCategoryID::userCache, 7000},
        {"/h/.local/share/xorg", CleanCategoryID::userLogs, 300},
        {"/h/.local/share/Trash/files", CleanCategoryID::trash, 3'000'000},
        {{}, std::nullopt, 50},
    };
    EXPECT_EQ(DashboardViewModel::totalOf(folders), 3'007'350);
    EXPECT_EQ(DashboardViewModel::quickCleanShare(folders), 7300);
}

TEST(DashboardMetricNames, RawValuesMatchExactly)
{
    struct Case {
        const char* raw;
        std::optional<DashboardMetric> expected;
    };
    // Matching is exact: a capital letter, a leading space, an empty text or an unknown word gives
    // no metric rather than a near match.
    for (const Case& c : {Case{"storage", DashboardMetric::storage}, Case{"memory", DashboardMetric::memory},
                          Case{"cpu", DashboardMetric::cpu}, Case{"battery", DashboardMetric::battery},
                          Case{"network", DashboardMetric::network}, Case{"temperature", DashboardMetric::temperature},
                          Case{"Storage", std::nullopt}, Case{" storage", std::nullopt}, Case{"", std::nullopt},
                          Case{"disk", std::nullopt}}) {
        const std::optional<DashboardMetric> got = dashboardMetricFromRawValue(QString::fromLatin1(c.raw));
        EXPECT_EQ(got, c.expected) << c.raw;
        if (got) {
            EXPECT_EQ(rawValue(*got), QString::fromLatin1(c.raw));
            // The title key is built from the raw value, so renaming a raw value also changes
            // which translation is looked up, for example dash.card.cpu.
            EXPECT_EQ(titleKey(*got), QStringLiteral("dash.card.") + QString::fromLatin1(c.raw));
        }
    }
    // Two absent metrics are equal; an absent one differs from any case.
    EXPECT_EQ(std::optional<DashboardMetric>(), std::optional<DashboardMetric>());
    EXPECT_NE(std::optional<DashboardMetric>(DashboardMetric::cpu), std::optional<DashboardMetric>());
    EXPECT_NE(qHash(DashboardMetric::cpu), qHash(DashboardMetric::memory));
}

// ---- initial state ----

TEST_F(DashboardModel, StartsWithNothingMeasured)
{
    // The fake disk would answer "Data" with 1000 and 400, so the default name and zeros show that
    // building the model reads nothing.
    EXPECT_EQ(model->disk(), (DiskSnapshot{StorageAnalyzerService::defaultVolumeName(), 0, 0}));
    EXPECT_EQ(model->memory(), MemorySnapshot{});
    EXPECT_EQ(model->cpu(), CPUSnapshot::empty());
    EXPECT_FALSE(model->battery().isPresent);
    // The starting battery is absent but plugged in, which the battery card shows as mains power.
    EXPECT_TRUE(model->battery().isPluggedIn);
    EXPECT_EQ(model->battery().percentage, 0);
    EXPECT_EQ(model->temperature(), TemperatureSnapshot::empty());
    EXPECT_EQ(model->network(), NetworkSnapshot::empty());
    EXPECT_EQ(model->health(), HealthScore::empty());
    EXPECT_TRUE(model->cpuHistory().empty() && model->memHistory().empty() && model->netHistory().empty());
    EXPECT_EQ(model->reclaimable(), 0);
    EXPECT_EQ(model->quickCleanBytes(), 0);
    EXPECT_FALSE(model->lastScan() || model->lastUpdated() || model->lastOutcome());
    // These start empty rather than at zero, so the tiles can tell "not known yet" from a real
    // count of none.
    EXPECT_FALSE(model->startupCount() || model->protectionScore() || model->appCount());
    EXPECT_EQ(model->unusedAppCount(), 0);
    EXPECT_FALSE(model->overviewLoaded());
    EXPECT_EQ(model->mode(), RemovalMode::trash);
    EXPECT_FALSE(model->isLoading() || model->isEstimating() || model->isPreparingClean() || model->isCleaning());
}

// ---- live samples ----

TEST_F(DashboardModel, ASamplePublishesTheSecondProcessorReadAndEveryReading)
{
    bool done = false;
    model->sampleLive([&] { done = true; });
    ASSERT_TRUE(finishSample(fakes, *model));
    EXPECT_TRUE(done);

    // The baseline read is thrown away; the card shows the load measured over the pause.
    EXPECT_EQ(fakes.monitor->cpuCalls, 2);
    EXPECT_DOUBLE_EQ(model->cpu().totalUsage, 0.42);
    ASSERT_EQ(fakes.pause.lengths.size(), 1u);
    EXPECT_EQ(fakes.pause.lengths[0], std::chrono::milliseconds(600));
    EXPECT_EQ(model->memory().usedBytes, 4'000);
    EXPECT_EQ(model->disk(), (DiskSnapshot{QStringLiteral("Data"), 1000, 400}));
    // The network's first read sets the baseline; the second is published.
    EXPECT_EQ(fakes.network->calls, 2);
    // The fake network answers 1000 times the number of the read, so 2000 marks the second one.
    EXPECT_DOUBLE_EQ(model->network().downBytesPerSec, 2000);
    EXPECT_EQ(model->battery().percentage, 64);
    EXPECT_EQ(model->temperature().cpu, 51.0);
    ASSERT_EQ(model->topProcesses().size(), 2u);
    ASSERT_EQ(fakes.monitor->requests.size(), 1u);
    // The process list asks for the five busiest by processor use, not by memory.
    EXPECT_EQ(fakes.monitor->requests[0].limit, 5);
    EXPECT_FALSE(fakes.monitor->requests[0].sortByMemory);
    EXPECT_EQ(model->cpuHistory(), (std::vector<double>{0.42}));
    EXPECT_EQ(model->memHistory(), (std::vector<double>{0.25}));
    EXPECT_EQ(model->netHistory(), (std::vector<double>{2000}));
    // A sample alone neither scores nor stamps.
    EXPECT_EQ(model->health(), HealthScore::empty());
    EXPECT_FALSE(model->lastUpdated());
}

TEST_F(DashboardModel, ALoadThatIsNotANumberCountsAsIdleInTheHistory)
{
    // The second read is the one published, so the NaN must sit there. It has to become 0.0 in the
    // history, as NaN equals nothing, not even itself.
    fakes.monitor->cpu = {load(0), load(std::numeric_limits<double>::quiet_NaN())};
    model->sampleLive();
    ASSERT_TRUE(finishSample(fakes, *model));
    EXPECT_EQ(model->cpuHistory(), (std::vector<double>{0.0}));
}

TEST_F(DashboardModel, ATaskEndedDuringThePausePublishesNothing)
{
    // Attached before the sample starts, so that a signal sent at any point of it is counted.
    QSignalSpy changes(model.get(), &DashboardViewModel::sampleChanged);
    auto task = std::make_shared<CancellationToken>();
    bool done = false;
    model->sampleLive([&] { done = true; }, task);
    ASSERT_TRUE(until([&] { return !fakes.pause.waiting.empty(); }));
    task->cancel();   // the screen was hidden
    fakes.pause.end();
    // The callback still runs for an ended task, so whoever waits on the sample is released
    // although nothing is published.
    ASSERT_TRUE(until([&] { return done; }));
    // Only the baseline was read: the token is looked at after the pause, before the second read
    // is made.
    EXPECT_EQ(fakes.monitor->cpuCalls, 1);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(model->cpu(), CPUSnapshot::empty());
    EXPECT_EQ(model->network(), NetworkSnapshot::empty());
    EXPECT_TRUE(model->topProcesses().empty());
    EXPECT_TRUE(model->cpuHistory().empty());
    EXPECT_FALSE(model->isSampling());
}

TEST_F(DashboardModel, ATaskEndedDuringTheProcessListKeepsTheHistoriesUntouched)
{
    // Makes the process list wait in held until release, which opens a gap after the other
    // readings have been published.
    fakes.monitor->holdLists = true;
    auto task = std::make_shared<CancellationToken>();
    model->sampleLive({}, task);
    // The pause may not be queued yet, in which case this does nothing. The wait below takes
    // whichever comes first, and a pause still waiting is then ended.
    fakes.pause.end();
    ASSERT_TRUE(until([&] { return !fakes.pause.waiting.empty() || !fakes.monitor->held.empty(); }));
    if (!fakes.pause.waiting.empty())
        fakes.pause.end();
    ASSERT_TRUE(until([&] { return !fakes.monitor->held.empty(); }));
    // Readings of the finished reads are out; the rest waits on the list.
    EXPECT_DOUBLE_EQ(model->cpu().totalUsage, 0.42);
    EXPECT_EQ(model->battery().percentage, 64);
    task->cancel();
    fakes.monitor->release(0, {monitortest::process(3)});
    ASSERT_TRUE(until([&] { return !model->isSampling(); }));
    // The list and the histories are dropped together, while the processor and battery readings
    // published earlier stay.
    EXPECT_TRUE(model->topProcesses().empty());
    EXPECT_TRUE(model->cpuHistory().empty());
}

TEST_F(DashboardModel, ARefreshEndedDuringItsSampleStillScoresAndStamps)
{
    auto task = std::make_shared<CancellationToken>();
    bool done = false;
    model->refresh([&] { done = true; }, task);
    // Loading is set during the call itself, before any event runs.
    EXPECT_TRUE(model->isLoading());
    ASSERT_TRUE(until([&] { return !fakes.pause.waiting.empty(); }));
    task->cancel();
    fakes.pause.end();
    ASSERT_TRUE(until([&] { return done; }));
    EXPECT_FALSE(model->isLoading());
    // The refresh carries on past its ended sample: it stamps the time and runs its callback, so
    // the loading flag cannot stay on.
    EXPECT_EQ(model->lastUpdated(), fakes.now);
    // Scored from the initial, unpublished readings: a score with its three components.
    EXPECT_EQ(model->health().components.size(), 3u);
    EXPECT_EQ(model->cpu(), CPUSnapshot::empty());
}

TEST_F(DashboardModel, ARefreshDuringALoopSampleSharesItsTwoProcessorReads)
{
    auto loop = std::make_shared<CancellationToken>();
    int loopDone = 0;
    int refreshDone = 0;
    model->sampleLive([&] { ++loopDone; }, loop);
    ASSERT_TRUE(until([&] { return !fakes.pause.waiting.empty(); }));
    // The toolbar's refresh arrives mid-pause, then the screen is hidden: the refresh still
    // wants the sample, so it goes on and is published.
    model->refresh([&] { ++refreshDone; });
    loop->cancel();
    fakes.pause.end();
    ASSERT_TRUE(until([&] { return refreshDone == 1; }));
    EXPECT_EQ(loopDone, 1);
    EXPECT_EQ(fakes.monitor->cpuCalls, 2);
    EXPECT_EQ(fakes.pause.lengths.size(), 1u);
    EXPECT_DOUBLE_EQ(model->cpu().totalUsage, 0.42);
    EXPECT_EQ(model->cpuHistory(), (std::vector<double>{0.42}));
    // The score uses the readings just published: the fake disk's 1000 and 400, the memory, and
    // the load of 0.42.
    EXPECT_EQ(model->health(),
              HealthScore::compute(1000, 400, model->memory(), 0.42));

    // The next sample measures a fresh interval of its own.
    model->sampleLive();
    ASSERT_TRUE(finishSample(fakes, *model));
    EXPECT_EQ(fakes.monitor->cpuCalls, 4);
    // The third and fourth processor reads belong to this sample. Its own baseline is discarded
    // and 0.55 is added behind the earlier 0.42.
    EXPECT_EQ(model->cpuHistory(), (std::vector<double>{0.42, 0.55}));
}

TEST_F(DashboardModel, TheTwentyFifthSampleDropsTheOldest)
{
    for (int i = 0; i < 25; ++i) {
        // Each pass supplies a fresh pair, a baseline and a load from 0.00 to 0.24. The cap of 24
        // then pushes out the very first, 0.00, leaving 0.01 in front.
        fakes.monitor->cpu = {load(0), load(double(i) / 100)};
        model->sampleLive();
        ASSERT_TRUE(finishSample(fakes, *model)) << i;
    }
    ASSERT_EQ(model->cpuHistory().size(), 24u);
    EXPECT_DOUBLE_EQ(model->cpuHistory().front(), 0.01);
    EXPECT_DOUBLE_EQ(model->cpuHistory().back(), 0.24);
    EXPECT_EQ(model->memHistory().size(), 24u);
    EXPECT_EQ(model->netHistory().size(), 24u);
}

TEST_F(DashboardModel, LateReadingsOfAGoneModelAreDropped)
{
    fakes.monitor->holdLists = true;
    model->sampleLive();
    fakes.pause.end();
    ASSERT_TRUE(until([&] { return !fakes.pause.waiting.empty() || !fakes.monitor->held.empty(); }));
    if (!fakes.pause.waiting.empty())
        fakes.pause.end();
    ASSERT_TRUE(until([&] { return !fakes.monitor->held.empty(); }));
    // The model goes while its process list is still open, so the reply released next arrives with
    // no model to receive it.
    model.reset();
    fakes.monitor->release(0, {monitortest::process(3)});
    // No expectation follows: running the events is the check, as a reply that still reached the
    // destroyed model would do so here.
    support::settle();
}

// ---- the estimate ----

TEST_F(DashboardModel, TheCleanFigureLeavesOutWhatIsAlreadyInTheTrash)
{
    bool done = false;
    model->estimateReclaimable([&] { done = true; });
    EXPECT_TRUE(model->isEstimating());
    // The request is made during the call, so it can be answered without running events first.
    ASSERT_EQ(fakes.storage->calls.size(), 1u);
    fakes.storage->calls[0].reply.resolve({{"/h/.cache", CleanCategoryID::userCache, 9000},
                                           {"/h/.local/share/xorg", CleanCategoryID::userLogs, 1000},
                                           {"/h/.local/share/Trash/files", CleanCategoryID::trash, 3'000'000}});
    ASSERT_TRUE(until([&] { return done; }));
    EXPECT_FALSE(model->isEstimating());
    // The total counts the trash, 9000 + 1000 + 3,000,000; the clean figure below keeps just the
    // cache and the logs, 10,000.
    EXPECT_EQ(model->reclaimable(), 3'010'000);
    EXPECT_EQ(model->quickCleanBytes(), 10'000);
    // The callers stamp the scan, not the estimate.
    EXPECT_FALSE(model->lastScan());
}

TEST_F(DashboardModel, ANewerEstimateOvertakesAnOlderOne)
{
    int done = 0;
    model->estimateReclaimable([&] { ++done; });
    model->estimateReclaimable([&] { ++done; });
    ASSERT_EQ(fakes.storage->calls.size(), 2u);
    // Starting the second estimate trips the first one's token, so the older walk can stop early.
    EXPECT_TRUE(fakes.storage->calls[0].cancel->isCancelled());
    fakes.storage->calls[1].reply.resolve({{"/h/.cache", CleanCategoryID::userCache, 500}});
    ASSERT_TRUE(until([&] { return done == 1; }));
    // The flag follows the newest estimate: it is off here although the older one has not been
    // answered.
    EXPECT_FALSE(model->isEstimating());
    // The overtaken estimate answers last. Its callback still runs, but its 7 bytes must not
    // replace the 500 already shown.
    fakes.storage->calls[0].reply.resolve({{"/h/.cache", CleanCategoryID::userCache, 7}});
    ASSERT_TRUE(until([&] { return done == 2; }));
    EXPECT_EQ(model->reclaimable(), 500);
}

TEST_F(DashboardModel, AnEstimateOfAnEndedTaskPublishesNothing)
{
    auto task = std::make_shared<CancellationToken>();
    bool done = false;
    model->estimateReclaimable([&] { done = true; }, task);
    // Cancelled before the answer. The callback still runs and the estimating flag clears, but the
    // 1 byte found is not published.
    task->cancel();
    fakes.storage->calls[0].reply.resolve({{"/h/.cache", CleanCategoryID::userCache, 1}});
    ASSERT_TRUE(until([&] { return done; }));
    EXPECT_EQ(model->reclaimable(), 0);
    EXPECT_FALSE(model->isEstimating());
}

// ---- the overview ----

TEST_F(DashboardModel, TheOverviewLoadsOnceUnlessForcedAndPublishesEachFigure)
{
    bool done = false;
    model->loadOverview(false, [&] { done = true; });
    // Not forced, and the first load has already begun, so this asks for nothing: one request of
    // each kind exists afterwards.
    model->loadOverview(false);
    // The flag is set when the loads start, not when they finish; none has been answered yet.
    EXPECT_TRUE(model->overviewLoaded());
    ASSERT_EQ(fakes.listing->calls.size(), 1u);
    EXPECT_EQ(fakes.listing->calls[0].folder, fakes.home.path());
    EXPECT_EQ(fakes.listing->calls[0].limit, 7);
    ASSERT_EQ(fakes.startupCalls.size(), 1u);
    ASSERT_EQ(fakes.protectionCalls.size(), 1u);
    ASSERT_EQ(fakes.inventory->calls.size(), 1u);

    std::vector<SpaceNode> nodes;
    // Nine nodes for a request limited to seven: the model trims the list itself and does not rely
    // on the service to keep the limit.
    for (int i = 0; i < 9; ++i)
        nodes.push_back(spaceNode(fakes.home.path() / std::to_string(i), 900 - i));
    SpaceListing listing;
    listing.nodes = nodes;
    fakes.listing->calls[0].reply.resolve(listing);
    StartupItem on, off;
    off.isEnabled = false;
    // Disabled items are not counted, so these three give a startup count of 2.
    fakes.startupCalls[0].resolve({on, off, on});
    ProtectionReport report;
    // At least one scored check must have a known state, or the score of 83 set below would not be
    // shown.
    report.checks = {scoredCheck(ProtectionCheck::State::on)};
    report.score = 83;
    fakes.protectionCalls[0].resolve(report);
    // Each figure appears as soon as its own reply lands; the callback waits for the last one,
    // here the app list.
    ASSERT_TRUE(until([&] { return model->protectionScore().has_value(); }));
    EXPECT_FALSE(done);
    EXPECT_FALSE(model->appCount());
    // Against the limit of 182 days, the app last used 400 days ago is unused, the one from
    // yesterday is not, and the one never opened counts as installed only.
    fakes.inventory->calls[0].reply.resolve(
        {app("a", fakes.now.addDays(-400)), app("b", fakes.now.addDays(-1)), app("c", std::nullopt)});
    ASSERT_TRUE(until([&] { return done; }));

    EXPECT_EQ(model->spaceNodes().size(), 7u);
    EXPECT_EQ(model->startupCount(), 2);
    EXPECT_EQ(model->protectionScore(), 83);
    EXPECT_EQ(model->appCount(), 3);
    EXPECT_EQ(model->unusedAppCount(), 1);

    // Forced: loaded again, and a load still under way is overtaken.
    model->loadOverview(true);
    model->loadOverview(true);
    ASSERT_EQ(fakes.listing->calls.size(), 3u);
    EXPECT_TRUE(fakes.listing->calls[1].cancel->isCancelled());
    // The newer load is answered first and empty, then the overtaken one with nodes. Both the late
    // nodes and the overtaken protection report must be ignored, so the list stays empty and the
    // score stays 83.
    fakes.listing->calls[2].reply.resolve(SpaceListing{});
    fakes.listing->calls[1].reply.resolve(listing);
    fakes.protectionCalls[1].resolve(ProtectionReport{});
    ASSERT_TRUE(until([&] { return model->spaceNodes().empty(); }));
    support::settle();
    EXPECT_TRUE(model->spaceNodes().empty());
    EXPECT_EQ(model->protectionScore(), 83);
}

// A report that read none of its scored settings gives no score to show; one that read a single
// setting gives its score, even 0.
TEST_F(DashboardModel, TheProtectionScoreIsShownOnlyWhenASettingCouldBeRead)
{
    using State = ProtectionCheck::State;
    struct Case {
        const char* what;
        std::vector<ProtectionCheck> checks;
        std::optional<qint64> shown;
    };
    // Its state is known, but with weight 0 it is not a scored setting and so cannot make a score
    // appear.
    ProtectionCheck informational = scoredCheck(State::on);
    informational.weight = 0;
    const std::vector<Case> cases{
        {"no checks", {}, std::nullopt},
        {"every scored check unknown", {scoredCheck(State::unknown), scoredCheck(State::unknown)}, std::nullopt},
        {"only an informational check known", {scoredCheck(State::unknown), informational}, std::nullopt},
        {"one known and off", {scoredCheck(State::unknown), scoredCheck(State::off)}, 0},
        {"one known and on", {scoredCheck(State::on), scoredCheck(State::unknown)}, 100},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        // Forced on each pass, since an unforced load would do nothing after the first. Pass i
        // therefore owns the report at index i.
        model->loadOverview(true);
        ASSERT_EQ(fakes.protectionCalls.size(), i + 1);
        ProtectionReport report;
        report.checks = c.checks;
        report.score = protectionScore(c.checks);
        fakes.protectionCalls[i].resolve(report);
        // Settling is used instead of waiting for a value, because several rows expect no score to
        // appear.
        support::settle();
        EXPECT_EQ(model->protectionScore(), c.shown) << c.what;
    }
}

// ---- the quick clean ----

TEST_F(DashboardModel, AScanThatFindsNothingGivesTheEmptyOutcomeAndNoSheet)
{
    model->setMode(RemovalMode::permanentDelete);
    bool done = false;
    model->prepareClean([&] { done = true; });
    EXPECT_TRUE(model->isPreparingClean());
    ASSERT_EQ(fakes.scanner->calls.size(), 1u);
    // The scan covers the same two categories that make up quickCleanBytes; the trash is not among
    // them.
    EXPECT_EQ(fakes.scanner->calls[0].categories,
              (std::vector<CleanCategoryID>{CleanCategoryID::userCache, CleanCategoryID::userLogs}));
    fakes.scanner->calls[0].reply.resolve({found(CleanCategoryID::userCache, {}),
                                           found(CleanCategoryID::userLogs, {})});
    ASSERT_TRUE(until([&] { return done; }));
    EXPECT_FALSE(model->showConfirm());
    EXPECT_FALSE(model->isPreparingClean());
    ASSERT_TRUE(model->lastOutcome());
    EXPECT_EQ(model->lastOutcome()->removedCount, 0);
    EXPECT_EQ(model->lastOutcome()->processedBytes, 0);
    EXPECT_TRUE(model->lastOutcome()->failures.empty());
    // The empty outcome reports the trash although permanent deletion was chosen before the scan.
    EXPECT_EQ(model->lastOutcome()->mode, RemovalMode::trash);
}

TEST_F(DashboardModel, ACleanMovesEveryFoundItemToTheTrashThenRefreshesAndEstimates)
{
    const fs::path home = fakes.home.path();
    const std::vector<CleanableItem> caches{item(home / ".cache/a", 4000), item(home / ".cache/b", 1000)};
    const std::vector<CleanableItem> logs{item(home / ".local/share/xorg/Xorg.0.log", 300, CleanCategoryID::userLogs)};
    model->prepareClean();
    fakes.scanner->calls[0].reply.resolve(
        {found(CleanCategoryID::userCache, caches), found(CleanCategoryID::userLogs, logs)});
    ASSERT_TRUE(until([&] { return model->showConfirm(); }));
    ASSERT_EQ(model->pendingItems().size(), 3u);
    // Items keep the order of the scan results, both cache files first and then the log, and their
    // sizes add up to 5300.
    EXPECT_EQ(model->pendingItems()[2].url, logs[0].url);
    EXPECT_EQ(model->pendingBytes(), 5300);

    // Once cleaning, neither a second clean nor a scan.
    model->setMode(RemovalMode::permanentDelete);
    bool done = false;
    model->performClean([&] { done = true; });
    EXPECT_TRUE(model->isCleaning());
    EXPECT_FALSE(model->showConfirm());
    model->performClean();
    model->prepareClean();
    // The cleaning flag is set during performClean itself, so the two calls above are turned away
    // before any event runs.
    ASSERT_EQ(fakes.engine.batches.size(), 1u);
    EXPECT_EQ(fakes.scanner->calls.size(), 1u);
    EXPECT_EQ(fakes.engine.batches[0].batch.mode, RemovalMode::trash);
    EXPECT_EQ(fakes.engine.batches[0].batch.scope, RemovalScope::cleaning);
    EXPECT_EQ(fakes.engine.batches[0].batch.items.size(), 3u);

    // Moves the clock before the removal ends, so the stamps checked at the end must have been
    // taken after it.
    fakes.now = fakes.now.addSecs(60);
    fakes.engine.finish(0);
    ASSERT_TRUE(until([&] { return model->pendingItems().empty() && model->lastOutcome().has_value(); }));
    EXPECT_EQ(model->lastOutcome()->removedCount, 3);
    // Still cleaning through the refresh and the estimate that follow.
    EXPECT_TRUE(model->isCleaning());
    EXPECT_TRUE(model->isLoading());
    // The order after a removal is refresh, then estimate: the storage request appears only once
    // the sample has gone through its pause.
    ASSERT_TRUE(finishSample(fakes, *model));
    ASSERT_TRUE(until([&] { return fakes.storage->calls.size() == 1; }));
    EXPECT_TRUE(model->isCleaning());
    // Answering the estimate is the last step. Only then do the cleaning flag clear and the
    // callback run.
    fakes.storage->calls[0].reply.resolve({{home / ".cache", CleanCategoryID::userCache, 0}});
    ASSERT_TRUE(until([&] { return done; }));
    EXPECT_FALSE(model->isCleaning());
    EXPECT_EQ(model->lastScan(), fakes.now);
    EXPECT_EQ(model->lastUpdated(), fakes.now);
    EXPECT_EQ(model->health().components.size(), 3u);
}

TEST_F(DashboardModel, CancellingTheSheetForgetsThePendingItemsAndKeepsTheOutcome)
{
    model->prepareClean();
    // A first scan that finds nothing leaves an outcome behind, so there is something for the
    // cancelled sheet to keep.
    fakes.scanner->calls[0].reply.resolve({found(CleanCategoryID::userCache, {})});
    ASSERT_TRUE(until([&] { return model->lastOutcome().has_value(); }));
    model->prepareClean();
    fakes.scanner->calls[1].reply.resolve(
        {found(CleanCategoryID::userCache, {item(fakes.home.path() / ".cache/a", 10)})});
    ASSERT_TRUE(until([&] { return model->showConfirm(); }));
    model->cancelConfirm();
    EXPECT_FALSE(model->showConfirm());
    EXPECT_TRUE(model->pendingItems().empty());
    ASSERT_TRUE(model->lastOutcome());
    EXPECT_EQ(model->lastOutcome()->removedCount, 0);
    // Cancelling drops the items before anything reaches the removal engine.
    EXPECT_TRUE(fakes.engine.batches.empty());
}

TEST_F(DashboardModel, LeavingDuringACleanLetsTheBatchFinishWithoutTheModel)
{
    model->prepareClean();
    fakes.scanner->calls[0].reply.resolve(
        {found(CleanCategoryID::userCache, {item(fakes.home.path() / ".cache/a", 10)})});
    ASSERT_TRUE(until([&] { return model->showConfirm(); }));
    model->performClean();
    ASSERT_EQ(fakes.engine.batches.size(), 1u);
    model.reset();
    // The batch belongs to the engine, so it can finish after the model that asked for it is gone.
    fakes.engine.finish(0);
    support::settle();
    EXPECT_TRUE(fakes.engine.batches[0].reply.isResolved());
    // Nothing after the removal ran: no sample, no estimate.
    EXPECT_EQ(fakes.monitor->cpuCalls, 0);
    EXPECT_TRUE(fakes.storage->calls.empty());
}

// ---- sequences ----

TEST_F(DashboardModel, ScanNowRefreshesEstimatesStampsAndReloadsTheOverview)
{
    // Marks the overview as loaded, so the second listing request below can only come from a
    // forced load.
    model->loadOverview(false);
    bool done = false;
    model->runScan([&] { done = true; });
    ASSERT_TRUE(finishSample(fakes, *model));
    ASSERT_TRUE(until([&] { return fakes.storage->calls.size() == 1; }));
    // The sample is over but the estimate is still open: the scan is stamped only after the
    // estimate has been answered.
    EXPECT_FALSE(model->lastScan());
    fakes.storage->calls[0].reply.resolve({});
    ASSERT_TRUE(until([&] { return model->lastScan().has_value(); }));
    EXPECT_EQ(fakes.listing->calls.size(), 2u);   // forced, although loaded
    // The callback has not run here, with the loads of the reloaded overview still unanswered.
    EXPECT_FALSE(done);
}

TEST_F(DashboardModel, AppearingEstimatesFirstOnlyWhenAsked)
{
    for (const bool estimateFirst : {false, true}) {
        // Each pass has its own fakes, so the request counts start from zero.
        Fakes local;
        auto model = local.model();
        bool done = false;
        model->appear(estimateFirst, std::make_shared<CancellationToken>(), [&] { done = true; });
        ASSERT_TRUE(finishSample(local, *model));
        // The overview goes out at once, beside the refresh.
        EXPECT_EQ(local.listing->calls.size(), 1u);
        if (estimateFirst) {
            ASSERT_TRUE(until([&] { return local.storage->calls.size() == 1; }));
            local.storage->calls[0].reply.resolve({});
        }
        // The callback comes although the overview has had no reply: appearing waits for the
        // refresh and the estimate, not for the overview, which differs from a pressed scan.
        ASSERT_TRUE(until([&] { return done; }));
        EXPECT_EQ(model->lastScan().has_value(), estimateFirst);
        // Without the request to estimate first, the refresh alone neither walks the folders nor
        // stamps a scan.
        EXPECT_EQ(local.storage->calls.size(), estimateFirst ? 1u : 0u);
        EXPECT_EQ(local.listing->calls.size(), 1u);   // once, however often the screen appears
        model->appear(false, std::make_shared<CancellationToken>());
        ASSERT_TRUE(finishSample(local, *model));
        EXPECT_EQ(local.listing->calls.size(), 1u);
        EXPECT_TRUE(model->lastUpdated());
    }
}

TEST_F(DashboardModel, HidingBeforeTheEstimateLeavesTheScanUnstamped)
{
    auto task = std::make_shared<CancellationToken>();
    bool done = false;
    model->appear(true, task, [&] { done = true; });
    ASSERT_TRUE(finishSample(fakes, *model));
    ASSERT_TRUE(until([&] { return fakes.storage->calls.size() == 1; }));
    // Trips the token after the estimate has been requested but before it is answered, so its 5
    // bytes arrive for an ended task.
    task->cancel();
    fakes.storage->calls[0].reply.resolve({{"/h/.cache", CleanCategoryID::userCache, 5}});
    support::settle();
    // Unlike a direct estimate, whose callback runs for an ended task, the appearing sequence
    // stops here and its callback does not run.
    EXPECT_FALSE(done);
    EXPECT_FALSE(model->lastScan());
    EXPECT_EQ(model->reclaimable(), 0);
    EXPECT_FALSE(model->isEstimating());
}

// Hiding the screen ends its task: the estimate it started stops walking at once rather than
// going through the cache folders for nobody; an estimate started by a press goes on.
TEST_F(DashboardModel, EndingTheTaskStopsItsEstimateWalkButNotAPressedOne)
{
    auto task = std::make_shared<CancellationToken>();
    bool done = false;
    model->appear(true, task, [&] { done = true; });
    ASSERT_TRUE(finishSample(fakes, *model));
    ASSERT_TRUE(until([&] { return fakes.storage->calls.size() == 1; }));
    EXPECT_FALSE(fakes.storage->calls[0].cancel->isCancelled());

    // Ends the task through the model, which also trips the separate token that was handed to the
    // storage service, and does both before returning.
    model->endTask(task);
    EXPECT_TRUE(task->isCancelled());
    EXPECT_TRUE(fakes.storage->calls[0].cancel->isCancelled()) << "the walk sees its token trip";
    fakes.storage->calls[0].reply.resolve({{"/h/.cache", CleanCategoryID::userCache, 5}});
    support::settle();
    EXPECT_FALSE(done);
    EXPECT_EQ(model->reclaimable(), 0);
    EXPECT_FALSE(model->isEstimating());

    bool pressed = false;
    // Started without a task, so it belongs to nobody's screen and nothing but a newer estimate is
    // shown to overtake it.
    model->estimateReclaimable([&] { pressed = true; });
    ASSERT_EQ(fakes.storage->calls.size(), 2u);
    // Ending the same task a second time must not reach the estimate that is now running; it goes
    // on and publishes its 7 bytes.
    model->endTask(task);
    EXPECT_FALSE(fakes.storage->calls[1].cancel->isCancelled());
    fakes.storage->calls[1].reply.resolve({{"/h/.cache", CleanCategoryID::userCache, 7}});
    ASSERT_TRUE(until([&] { return pressed; }));
    EXPECT_EQ(model->reclaimable(), 7);
}

// The busiest processes are the sample's last read; ending the task drops it there and then.
TEST_F(DashboardModel, EndingTheTaskDuringTheProcessReadCancelsItAndEndsTheSample)
{
    fakes.monitor->holdLists = true;
    auto task = std::make_shared<CancellationToken>();
    bool done = false;
    model->sampleLive([&] { done = true; }, task);
    ASSERT_TRUE(until([&] { return !fakes.pause.waiting.empty(); }));
    fakes.pause.end();
    // The sample has passed its pause and now waits only for the process list.
    ASSERT_TRUE(until([&] { return fakes.monitor->held.size() == 1; }));

    model->endTask(task);
    // Checked without running events: endTask itself finishes the sample and calls back, whereas
    // cancelling the bare token leaves the sample waiting for the list.
    EXPECT_TRUE(done);
    EXPECT_FALSE(model->isSampling());
    EXPECT_TRUE(fakes.monitor->held[0]->isCanceled());
    // A late answer to the cancelled read must change nothing, neither the process list nor the
    // histories.
    fakes.monitor->release(0, {ProcessSample{}});
    support::settle();
    EXPECT_TRUE(model->topProcesses().empty());
    EXPECT_TRUE(model->cpuHistory().empty());
}

} // namespace
} // namespace dashboardviewmodeltest
