/*
 * Tests the model behind the temperature, battery and network screens, with reads that wait until
 * the test answers them. Battery and temperature reads run on a worker and are delivered through
 * the event queue, so the tests can pause the model, start a newer refresh or move the clock in
 * between. Network refreshes finish within the call. All metrics share one pair of histories,
 * limited by age and by number of points, which is why several tests check what a refresh leaves
 * alone as well as what it adds.
 */
#include "HardwareTestSupport.h"
#include "MonitorTestSupport.h"

#include "screens/monitors/HardwareMonitorViewModel.h"
#include "services/BatteryMonitoring.h"
#include "services/NetworkMonitoring.h"
#include "services/TemperatureMonitoring.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using monitortest::runUntil;
using monitortest::runUntilDone;
using namespace hardwaretest;

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace hardwaremonitorviewmodeltest {
namespace {

TemperatureReading reading(const char* name, double celsius, const char* id = "")
{
    return TemperatureReading{QString::fromUtf8(name), celsius, QString::fromUtf8(id), std::nullopt};
}

// Builds a snapshot whose maximum and average are both the highest reading, not a true mean. The
// search starts at 0, so readings below zero would give a maximum of 0. With no readings, both
// fields keep their defaults.
TemperatureSnapshot temperatures(std::vector<TemperatureReading> readings)
{
    TemperatureSnapshot snapshot;
    snapshot.sensorCount = qint64(readings.size());
    double max = 0;
    for (const TemperatureReading& r : readings)
        max = std::max(max, r.celsius);
    if (!readings.empty())
        snapshot.maxValue = snapshot.average = max;
    // Moved last, because the count and the maximum above still need the list.
    snapshot.readings = std::move(readings);
    return snapshot;
}

// Voltage and current are separate so that a test can leave one out; the model multiplies them to
// get the battery's power.
BatterySnapshot batteryWith(std::optional<double> voltage, std::optional<double> current,
                            std::optional<double> systemWatts)
{
    BatterySnapshot battery;
    battery.isPresent = true;
    battery.percentage = 64;
    battery.electrical.voltage = voltage;
    battery.electrical.current = current;
    battery.electrical.systemWatts = systemWatts;
    return battery;
}

class HardwareModel : public ::testing::Test {
protected:
    // Starts a refresh, answers its read with `answer` and waits until it is stored.
    template <typename Answer>
    void refreshWith(DashboardMetric metric, Deferred<Answer>& reads, Answer answer)
    {
        // The read blocks its worker until an answer is there, and answers queue up, so it does
        // not matter whether the worker has started when the answer is given. The answer is moved
        // out, so one call serves exactly one refresh.
        runUntilDone([&](std::function<void()> done) {
            model.refresh(metric, std::move(done));
            reads.answer(std::move(answer));
        });
    }

    FakeSources fake;
    // A reference into the fake sources: assigning to it moves the clock that the model reads.
    QDateTime& now = fake.now;
    std::shared_ptr<DeferredBattery>& battery = fake.battery;
    std::shared_ptr<DeferredTemperature>& temperature = fake.temperature;
    // Comes last because it is built from the fake sources, and so it is also destroyed before
    // them.
    HardwareMonitorViewModel model{fake.sources()};
};

std::vector<double> valuesOf(const std::vector<TelemetryPoint>& points)
{
    std::vector<double> values;
    for (const TelemetryPoint& p : points)
        values.push_back(p.value);
    return values;
}

TEST(TelemetryHistory, TheHundredTwentyFirstPointDropsTheOldest)
{
    std::vector<TelemetryPoint> history;
    // 121 points two seconds apart span only 240 seconds. None is too old, so it is the limit of
    // 120 points that drops the first.
    for (int i = 0; i < 121; ++i)
        HardwareMonitorViewModel::appendTelemetry(i, history, T0.addMSecs(i * 2000));
    ASSERT_EQ(history.size(), 120u);
    EXPECT_EQ(history.front(), (TelemetryPoint{T0.addMSecs(2000), 1}));
    EXPECT_EQ(history.back(), (TelemetryPoint{T0.addMSecs(240'000), 120}));
}

TEST(TelemetryHistory, KeepsPointsExactlyFiveMinutesOldAndDropsOlderOnes)
{
    // The limit is 300,000 ms before the new point: the first entry is one millisecond past it and
    // goes, the second lies exactly on it and stays.
    std::vector<TelemetryPoint> history = {{T0.addMSecs(-300'001), 1}, {T0.addMSecs(-300'000), 2}, {T0.addMSecs(-1), 3}};
    HardwareMonitorViewModel::appendTelemetry(4, history, T0);
    EXPECT_EQ(valuesOf(history), (std::vector<double>{2, 3, 4}));
    EXPECT_EQ(history.back().id, T0);
}

TEST(TelemetryHistory, AMissingOrNonFiniteValueEmptiesTheHistory)
{
    for (const std::optional<double> value : {std::optional<double>(), std::optional(std::nan("")),
                                              std::optional(std::numeric_limits<double>::infinity()),
                                              std::optional(-std::numeric_limits<double>::infinity())}) {
        std::vector<TelemetryPoint> history = {{T0.addMSecs(-2500), 1}, {T0.addMSecs(-5000), 2}};
        // A gap is not bridged: the earlier points go too, so the chart starts afresh instead of
        // drawing a line across missing data.
        HardwareMonitorViewModel::appendTelemetry(value, history, T0);
        EXPECT_TRUE(history.empty());
    }
}

TEST_F(HardwareModel, StartsEmptyAndPluggedIn)
{
    EXPECT_EQ(model.temperature(), TemperatureSnapshot::empty());
    EXPECT_FALSE(model.battery().isPresent);
    EXPECT_TRUE(model.battery().isPluggedIn);
    EXPECT_EQ(model.network(), NetworkSnapshot::empty());
    EXPECT_TRUE(model.history().empty());
    EXPECT_TRUE(model.ranges().empty());
    EXPECT_FALSE(model.updated());
    // The constructor has already made one network sampler, so later counts have to be compared
    // with an earlier one and not with zero.
    EXPECT_EQ(fake.networkSamplers, 1);
}

TEST_F(HardwareModel, BatteryPowerKeepsTheCurrentsSignAndSystemPowerGoesSecond)
{
    refreshWith(DashboardMetric::battery, battery->reads, batteryWith(12.5, -1.2, 7.25));
    ASSERT_EQ(model.history().size(), 1u);
    // 12.5 V times -1.2 A is -15 W; the minus sign means the battery is giving power.
    EXPECT_DOUBLE_EQ(model.history()[0].value, -15.0);
    EXPECT_EQ(model.history()[0].id, T0);
    EXPECT_EQ(valuesOf(model.secondaryHistory()), (std::vector<double>{7.25}));
    EXPECT_EQ(model.battery().percentage, 64);
    EXPECT_EQ(model.updated(), T0);

    // Without a current the power is unknown: its chart empties, the system's goes on.
    now = T0.addMSecs(2500);
    refreshWith(DashboardMetric::battery, battery->reads, batteryWith(12.5, std::nullopt, 8.0));
    // Each history is judged by its own value: the missing current empties the first, while 8.0 is
    // appended to the second.
    EXPECT_TRUE(model.history().empty());
    EXPECT_EQ(valuesOf(model.secondaryHistory()), (std::vector<double>{7.25, 8.0}));
}

TEST_F(HardwareModel, TemperatureWidensRangesAndLeavesTheSecondHistory)
{
    refreshWith(DashboardMetric::battery, battery->reads, batteryWith(12, 1, 5));
    // Two readings share the id chip:1, so a single refresh already gives that id a range from 44
    // to 50.
    refreshWith(DashboardMetric::temperature, temperature->reads,
                temperatures({reading("Core", 50, "chip:1"), reading("Core", 44, "chip:1"), reading("acpitz", 30)}));
    EXPECT_EQ(model.ranges().at(QStringLiteral("chip:1")), (TemperatureRange{44, 50}));
    // This reading was made without an id, so its range is found under its name.
    EXPECT_EQ(model.ranges().at(QStringLiteral("acpitz")), (TemperatureRange{30, 30}));
    // 12 is the battery's power from the first refresh (12 V times 1 A) and 50 the highest of the
    // three temperatures. Changing the metric does not clear the history, so the two stand side by
    // side.
    EXPECT_EQ(valuesOf(model.history()), (std::vector<double>{12, 50}));   // one model, one pair of histories
    EXPECT_EQ(valuesOf(model.secondaryHistory()), (std::vector<double>{5}));

    refreshWith(DashboardMetric::temperature, temperature->reads, temperatures({reading("Core", 56, "chip:1")}));
    EXPECT_EQ(model.ranges().at(QStringLiteral("chip:1")), (TemperatureRange{44, 56}));
    EXPECT_EQ(model.ranges().count(QStringLiteral("acpitz")), 1u);   // its sensor went; its range stays
    EXPECT_EQ(model.temperature().readings.size(), 1u);

    // Without a maximum there is nothing to chart and the history empties, but the ranges gathered
    // so far are kept.
    refreshWith(DashboardMetric::temperature, temperature->reads, TemperatureSnapshot{});   // nothing readable
    EXPECT_TRUE(model.history().empty());
    EXPECT_EQ(model.ranges().size(), 2u);
}

TEST_F(HardwareModel, StorageMemoryAndProcessorOnlyMoveTheTime)
{
    model.refresh(DashboardMetric::network);   // a first point to keep
    for (const DashboardMetric metric : {DashboardMetric::storage, DashboardMetric::memory, DashboardMetric::cpu}) {
        now = now.addMSecs(2500);
        // Made anew for each metric, so every count starts from zero and a stray signal can be
        // traced to one metric.
        std::vector<std::unique_ptr<QSignalSpy>> spies;
        for (auto signal : {&HardwareMonitorViewModel::temperatureChanged, &HardwareMonitorViewModel::batteryChanged,
                            &HardwareMonitorViewModel::networkChanged, &HardwareMonitorViewModel::rangesChanged,
                            &HardwareMonitorViewModel::historyChanged,
                            &HardwareMonitorViewModel::secondaryHistoryChanged})
            spies.push_back(std::make_unique<QSignalSpy>(&model, signal));
        QSignalSpy updated(&model, &HardwareMonitorViewModel::updatedChanged);
        bool finished = false;
        model.refresh(metric, [&] { finished = true; });
        // There is no read to wait for, so the callback has run by the time refresh returns.
        EXPECT_TRUE(finished);
        for (const auto& spy : spies)
            EXPECT_EQ(spy->count(), 0);
        EXPECT_EQ(updated.count(), 1);
        EXPECT_EQ(model.updated(), now);
        EXPECT_EQ(model.history().size(), 1u);
    }
    // Neither slow source was asked in the whole test.
    EXPECT_EQ(battery->reads.started(), 0);
    EXPECT_EQ(temperature->reads.started(), 0);
}

TEST_F(HardwareModel, AReadReturningAfterAPauseChangesNothing)
{
    QSignalSpy changes(&model, &HardwareMonitorViewModel::updatedChanged);
    QSignalSpy batteries(&model, &HardwareMonitorViewModel::batteryChanged);
    bool finished = false;
    model.refresh(DashboardMetric::battery, [&] { finished = true; });
    // The pause must meet a read that is really running; without this wait the worker might not
    // have begun yet.
    ASSERT_TRUE(battery->reads.waitStarted(1));
    model.dropReadsInFlight();   // paused while the read runs
    battery->reads.answer(batteryWith(12, 1, 5));
    // Once the worker has ended, anything it had to deliver is in the event queue, and the loop
    // below gives it several chances to arrive.
    drainPool();
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    // The callback of a dropped read is not called either, so a caller must not wait for it after
    // a pause.
    EXPECT_FALSE(finished);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(batteries.count(), 0);
    EXPECT_FALSE(model.updated());
    EXPECT_TRUE(model.history().empty());
    EXPECT_FALSE(model.battery().isPresent);
}

TEST_F(HardwareModel, ATemperatureReadOvertakenByANewerRefreshIsDropped)
{
    model.refresh(DashboardMetric::temperature);
    temperature->reads.answer(temperatures({reading("old", 90, "a")}));
    // No events have been processed since the first refresh, so its result is still undelivered
    // when the second one starts.
    drainPool();   // the first read has ended; its delivery waits in the event queue
    now = T0.addMSecs(2500);
    runUntilDone([&](std::function<void()> done) {
        model.refresh(DashboardMetric::temperature, std::move(done));
        temperature->reads.answer(temperatures({reading("new", 40, "b")}));
    });
    // Had the late result been stored, its id would have a range, since ranges are never removed
    // by a later reading.
    EXPECT_EQ(model.ranges().count(QStringLiteral("a")), 0u);
    EXPECT_EQ(valuesOf(model.history()), (std::vector<double>{40}));
    EXPECT_EQ(model.updated(), T0.addMSecs(2500));
}

TEST_F(HardwareModel, PointsCarryTheTimeTheRefreshStarted)
{
    bool finished = false;
    model.refresh(DashboardMetric::battery, [&] { finished = true; });
    // The clock moves after refresh has returned but before the answer, so a point stamped on
    // delivery would carry 9000 ms instead of T0.
    now = T0.addMSecs(9000);   // the read takes its time
    battery->reads.answer(batteryWith(10, 1, 2));
    ASSERT_TRUE(runUntil([&] { return finished; }));
    EXPECT_EQ(model.history().back().id, T0);
    EXPECT_EQ(model.updated(), T0);
}

TEST_F(HardwareModel, NetworkRatesFillBothHistoriesAndAClearedBaselineStartsAtZero)
{
    fake.network = {rates(4'000'000, 2'000'000), rates(6'000'000, 3'000'000), rates(8'000'000, 4'000'000)};
    // The sampler made by the constructor knows nothing of these rates; clearing the baseline
    // replaces it with one that does.
    model.clearNetworkBaseline();   // picks up the rates above
    for (int i = 0; i < 3; ++i) {
        now = T0.addMSecs(2500 * i);
        model.refresh(DashboardMetric::network);
    }
    // A new sampler's first refresh gives 0 and the listed rates follow from the second on, so
    // three refreshes reach only the first two entries.
    EXPECT_EQ(valuesOf(model.history()), (std::vector<double>{0, 4'000'000, 6'000'000}));
    EXPECT_EQ(valuesOf(model.secondaryHistory()), (std::vector<double>{0, 2'000'000, 3'000'000}));
    EXPECT_EQ(model.network().primaryInterface, QStringLiteral("eth0"));

    const int samplers = fake.networkSamplers;
    model.clearNetworkBaseline();
    EXPECT_EQ(fake.networkSamplers, samplers + 1);
    // Sixty seconds on, the earlier points are still within five minutes, so the new zero joins
    // them at the back.
    now = T0.addMSecs(60'000);
    model.refresh(DashboardMetric::network);
    EXPECT_EQ(model.history().back().value, 0);
    EXPECT_EQ(model.secondaryHistory().back().value, 0);
    EXPECT_EQ(model.network().downBytesPerSec, 0);
}

TEST_F(HardwareModel, ANonFiniteRateEmptiesItsHistoryOnly)
{
    fake.network = {rates(std::nan(""), std::nan(""))};
    model.clearNetworkBaseline();
    // The first refresh only sets the baseline and charts 0; the second brings the rates that are
    // not numbers and empties both histories.
    model.refresh(DashboardMetric::network);
    model.refresh(DashboardMetric::network);
    EXPECT_TRUE(model.history().empty());
    EXPECT_TRUE(model.secondaryHistory().empty());
    // The snapshot keeps the value as it was read; only the histories refuse it.
    EXPECT_TRUE(std::isnan(model.network().downBytesPerSec));
}

} // namespace
} // namespace hardwaremonitorviewmodeltest
