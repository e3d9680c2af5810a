/*
 * Checks which sources the view model reads and which samples it publishes when it is started,
 * restarted or stopped. Fake sources supply fixed values and some count their reads, while a
 * signal spy counts published snapshots. The last two tests hold a sensor read open, change the
 * model's state, then release the read and confirm that its late result is dropped.
 */
#include "app/tray/MenuBarMonitorViewModel.h"

#include "app/tray/TrayTestSupport.h"
#include "common/WorkPools.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace menubarmonitorviewmodeltest {
namespace {

using traytest::processUntil;
using M = MenuBarMetric;

TEST(MenuBarMonitorViewModel, ReadsOnlyTheListedMetricsAndStartsOneLoop)
{
    traytest::TrayServices fakes;
    auto network = std::make_shared<traytest::FakeNetwork>();
    MenuBarMonitorViewModel model(fakes.services.get(), MenuBarMonitorSnapshot::empty(), fakes.monitor, network);
    QSignalSpy published(&model, &MenuBarMonitorViewModel::snapshotChanged);

    model.start();
    model.start();
    ASSERT_TRUE(processUntil([&] { return published.count() >= 1; }));
    // Gives a sample from a second loop the chance to arrive before the count is checked.
    QCoreApplication::processEvents();

    EXPECT_EQ(published.count(), 1);   // a second start adds no loop, so no second sample
    EXPECT_TRUE(model.snapshot().hasSample);
    EXPECT_DOUBLE_EQ(model.snapshot().cpu, 0.42);
    // 12,000 of 16,000 gives 0.75.
    EXPECT_DOUBLE_EQ(model.snapshot().memFraction, 12'000.0 / 16'000.0);
    // The default list (processor, memory, temperature) never asks the disk, battery or network.
    EXPECT_EQ(fakes.storage->reads, 0);
    EXPECT_EQ(fakes.battery->reads, 0);
    EXPECT_EQ(network->reads, 0);
    EXPECT_FALSE(model.snapshot().isSampled(M::diskFree));
}

TEST(MenuBarMonitorViewModel, UnlistedMetricKeepsItsLastValue)
{
    traytest::TrayServices fakes;
    auto network = std::make_shared<traytest::FakeNetwork>();
    network->value.downBytesPerSec = 5000;
    // Set before start, so the first sample already covers the network, disk and battery.
    fakes.settings().setMenuBarMetrics({M::cpu, M::networkDown, M::diskFree, M::battery});
    MenuBarMonitorViewModel model(fakes.services.get(), MenuBarMonitorSnapshot::empty(), fakes.monitor, network);
    QSignalSpy published(&model, &MenuBarMonitorViewModel::snapshotChanged);
    model.start();
    ASSERT_TRUE(processUntil([&] { return published.count() >= 1; }));
    EXPECT_EQ(model.snapshot().diskFree, 190'000'000'000);
    EXPECT_DOUBLE_EQ(model.snapshot().diskUsedFraction, 0.62);
    EXPECT_EQ(fakes.battery->reads, 1);

    fakes.settings().setMenuBarMetrics({M::cpu});
    // Differs from the first reading, so the 5000 expected below can only be the kept value.
    network->value.downBytesPerSec = 9000;
    fakes.monitor->cpu = 0.9;
    // Samples again at once. The new processor value of 0.9 proves that a second sample ran, while
    // the network's read count stays at 1.
    model.restart();
    ASSERT_TRUE(processUntil([&] { return published.count() >= 2; }));
    EXPECT_DOUBLE_EQ(model.snapshot().cpu, 0.9);
    EXPECT_DOUBLE_EQ(model.snapshot().network.downBytesPerSec, 5000);
    EXPECT_EQ(network->reads, 1);
}

TEST(MenuBarMonitorViewModel, RestartDuringSlowSensorReadPublishesNothingFromIt)
{
    // The test keeps its own pointer to the sensor source, so it can wait for a read to begin and
    // decide when it ends.
    auto sensors = std::make_shared<traytest::HeldTemperature>();
    traytest::TrayServices fakes(sensors);
    fakes.settings().setMenuBarMetrics({M::temperature});
    MenuBarMonitorViewModel model(fakes.services.get(), MenuBarMonitorSnapshot::empty(), fakes.monitor,
                                  std::make_shared<traytest::FakeNetwork>());
    QSignalSpy published(&model, &MenuBarMonitorViewModel::snapshotChanged);

    model.start();
    sensors->waitForCalls(1);   // the first read is under way and held
    model.restart();            // the new loop samples at once
    ASSERT_TRUE(processUntil([&] { return published.count() >= 1; }));
    // Published while the first read is still held, so the value comes from the new loop's own
    // read.
    EXPECT_EQ(model.snapshot().temperature, 50.0);

    // The order matters: release lets the outdated read finish, waitForDone waits for the pool's
    // work, and the event passes deliver anything that work queued. Only then does a count of 1
    // show that the old result was dropped.
    sensors->release();
    WorkPools::waitForDone();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(published.count(), 1);
    EXPECT_EQ(model.snapshot().temperature, 50.0);
}

TEST(MenuBarMonitorViewModel, StopDropsTheSampleUnderWay)
{
    auto sensors = std::make_shared<traytest::HeldTemperature>();
    traytest::TrayServices fakes(sensors);
    fakes.settings().setMenuBarMetrics({M::temperature});
    MenuBarMonitorViewModel model(fakes.services.get(), MenuBarMonitorSnapshot::empty(), fakes.monitor,
                                  std::make_shared<traytest::FakeNetwork>());
    QSignalSpy published(&model, &MenuBarMonitorViewModel::snapshotChanged);
    model.start();
    // Without this wait, stop could come before the read had begun, and no sample would be under
    // way to drop.
    sensors->waitForCalls(1);
    model.stop();
    // Has to come before waitForDone, which would otherwise wait on a read that is still held.
    sensors->release();
    WorkPools::waitForDone();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    // Checked after the events have run, so zero means the sample was discarded and not merely
    // still queued.
    EXPECT_EQ(published.count(), 0);
    EXPECT_FALSE(model.isRunning());
    EXPECT_FALSE(model.snapshot().hasSample);
}

} // namespace
} // namespace menubarmonitorviewmodeltest
