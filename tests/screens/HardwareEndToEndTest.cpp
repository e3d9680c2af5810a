// The temperature, battery and network monitors through the real readers, on fixture /sys and
// /proc trees laid out as the kernel lays them out, with a clock stepped by the test.
#include "MonitorTestSupport.h"

#include "common/Formatters.h"
#include "platform/HwmonSensors.h"
#include "platform/NetworkCounters.h"
#include "platform/PowerSupplies.h"
#include "platform/SensorSource.h"
#include "platform/ThermalZones.h"
#include "screens/monitors/BatteryInspector.h"
#include "screens/monitors/HardwareMonitorView.h"
#include "screens/monitors/HardwareMonitorViewModel.h"
#include "screens/monitors/SensorInspector.h"
#include "screens/monitors/TelemetryChart.h"
#include "screens/monitors/TelemetryRow.h"
#include "services/BatteryService.h"
#include "services/NetworkService.h"
#include "services/TemperatureService.h"
#include "support/SysfsTree.h"
#include "support/TempDir.h"
#include "ui/FitLabel.h"
#include "ui/StatCard.h"

#include <gtest/gtest.h>

#include <string>

using monitortest::runUntilDone;

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace hardwareendtoendtest {
namespace {

// Milliseconds since the epoch at which the test's clock starts; after that only step moves it.
const qint64 kStart = 1'800'000'000'000;

// Holds two fixture trees, one for sensors and power supplies and one for the network files, and
// builds a screen whose services read them. A test changes a file, calls step and then looks at
// the widgets, so each reading and each elapsed time is known exactly.
class HardwareEndToEnd : public ::testing::Test {
protected:
    HardwareEndToEnd()
    {
        // A laptop: its battery (energy in µWh) with its own sensor chip, the processor's chip,
        // the drive's chip and one thermal zone.
        const std::string battery = sys.powerSupply(acpiBatteryParent, "BAT0", laptopBattery("Discharging")).string();
        sys.powerSupply(acpiAdapterParent, "AC", {{"type", "Mains"}, {"online", "0"}});
        // This chip hangs off the battery's own directory, as the path returned above is its
        // parent. Temperatures in these files are in thousandths of a degree, so 31200 is 31.2 °C.
        sys.hwmon(4, battery, {{"name", "BAT0"}, {"temp1_input", "31200"}});
        // The path is kept because the temperature test rewrites this chip's first input between
        // steps.
        coretemp = sys.hwmon(3, "devices/platform/coretemp.0",
                             {{"name", "coretemp"},
                              {"temp1_input", "56000"},
                              {"temp1_label", "Package id 0"},
                              {"temp2_input", "52000"},
                              {"temp2_label", "Core 0"}});
        sys.hwmon(1, "devices/pci0000:00/0000:00:1d.0/0000:3c:00.0/nvme/nvme0",
                  {{"name", "nvme"}, {"temp1_input", "35850"}, {"temp1_label", "Composite"}});
        sys.thermalZone(0, {{"type", "acpitz"}, {"temp", "27800"}});
        writeCounters(1'000'000, 200'000);
        proc.writeText("sys/class/net/eth0/flags", "0x1003");
        proc.writeText("sys/class/net/wlan0/flags", "0x1003");
        // A destination and mask of zero make this the default route, so wlan0 is the primary
        // interface even though only eth0 moves bytes in these tests.
        proc.writeText("proc/net/route", "Iface\tDestination\tGateway\tFlags\tRefCnt\tUse\tMetric\tMask\n"
                                         "wlan0\t00000000\t0100A8C0\t0003\t0\t0\t600\t00000000\n");
    }

    // eth0 moves `received` and `sent` bytes; wlan0 stays idle.
    void writeCounters(unsigned long long received, unsigned long long sent)
    {
        // Each interface has eight receive fields followed by the transmit fields, so the received
        // bytes come first and the sent bytes ninth. The counters are running totals: a test has
        // to write the old total plus what moved, not the difference alone.
        proc.writeText("proc/net/dev",
                       "Inter-|   Receive                            |  Transmit\n"
                       " face |bytes    packets errs drop fifo frame compressed multicast|bytes ...\n"
                       "    lo: 900 9 0 0 0 0 0 0 900 9 0 0 0 0 0 0\n"
                       "  eth0: " + std::to_string(received) + " 1 0 0 0 0 0 0 " + std::to_string(sent)
                           + " 1 0 0 0 0 0 0\n"
                             " wlan0: 4000 1 0 0 0 0 0 0 3000 1 0 0 0 0 0 0\n");
    }

    std::shared_ptr<const platform::SensorSource> sensors() const
    {
        // Joins the chips under hwmon with the thermal zones, both read from the same tree. Every
        // call builds a new source, so the services do not share one.
        return std::make_shared<platform::CombinedSensorSource>(std::vector<std::shared_ptr<const platform::SensorSource>>{
            std::make_shared<platform::HwmonSensorSource>(sys.root()),
            std::make_shared<platform::ThermalZoneSource>(sys.root())});
    }

    std::unique_ptr<HardwareMonitorView> screen(DashboardMetric metric)
    {
        // One reader of the power supplies serves both the battery service and the temperature
        // services.
        const auto power = std::make_shared<platform::SysfsPowerSupplies>(sys.root());
        // The functions in here capture the fixture and read its clock when called, so the view
        // must not outlive the test body that holds it.
        HardwareMonitorViewModel::Sources sources{
            std::make_shared<BatteryService>(power, [this, power] { return std::make_unique<TemperatureService>(sensors(), power); }),
            std::make_shared<TemperatureService>(sensors(), power),
            [this] {
                // The network clock counts in seconds while nowMs counts in milliseconds. A step
                // is therefore exactly 2.5 here, which is what lets the rates below be checked as
                // round numbers.
                return std::make_shared<NetworkService>(platform::NetworkCounters{platform::ProcFs{proc.path()}},
                                                        [this] { return double(nowMs) / 1000.0; });
            },
            [this] { return QDateTime::fromMSecsSinceEpoch(nowMs); },
        };
        return std::make_unique<HardwareMonitorView>(metric, std::make_unique<HardwareMonitorViewModel>(sources), false);
    }

    // One turn of the screen's loop, 2.5 s after the last.
    void step(HardwareMonitorView& view)
    {
        // The clock moves before the refresh, so the new point is stamped with the new time and
        // the rates cover the whole 2.5 s.
        nowMs += 2500;
        runUntilDone([&](std::function<void()> done) { view.viewModel()->refresh(view.metric(), std::move(done)); });
    }

    SysfsTree sys;
    TempDir proc;
    std::filesystem::path coretemp;
    qint64 nowMs = kStart;
};

TEST_F(HardwareEndToEnd, TemperatureRowsRangesAndTheChart)
{
    auto view = screen(DashboardMetric::temperature);
    step(*view);
    SensorInspector* inspector = view->sensorInspector();
    std::vector<SensorInspector::RowText> rows = inspector->rowTexts();
    ASSERT_EQ(rows.size(), 5u);   // acpitz, the battery's chip, two processor sensors, the drive
    EXPECT_EQ(view->statCards()[1]->valueLabel()->text(), QStringLiteral("5"));
    // 56.0 is the highest of the five readings; the others are 52.0, 35.85, 31.2 and 27.8.
    EXPECT_EQ(view->statCards()[2]->valueLabel()->text(), formatMeasurement(56.0, QStringLiteral("°C"), 1));
    // A single point is not enough for the chart, which still waits after the first step.
    EXPECT_TRUE(view->telemetryCards()[0]->chart()->isWaiting());

    // The processor heats up, then cools: its range widens and stays wide.
    sys.write(coretemp, {{"temp1_input", "71500"}});
    step(*view);
    sys.write(coretemp, {{"temp1_input", "49000"}});
    step(*view);
    // The filter leaves only the row labelled Package id 0, so the range below belongs to that one
    // sensor.
    inspector->setQuery(QStringLiteral("package"));
    rows = inspector->rowTexts();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].current, formatMeasurement(49.0, QStringLiteral("°C"), 1));
    // The readings were 56.0, 71.5 and 49.0, so the last one is both the current value and the
    // minimum, while the maximum stays at the second.
    EXPECT_EQ(rows[0].minimum, formatMeasurement(49.0, QStringLiteral("°C"), 1));
    EXPECT_EQ(rows[0].maximum, formatMeasurement(71.5, QStringLiteral("°C"), 1));

    const TelemetryChart* chart = view->telemetryCards()[0]->chart();
    ASSERT_FALSE(chart->isWaiting());
    ASSERT_EQ(chart->plotted().size(), 3u);
    // At the second step the package is the hottest sensor, so its 71.5 is the value charted.
    EXPECT_EQ(chart->plotted()[1].y(), 71.5);
    // Points lie on the time axis in milliseconds, one step apart.
    EXPECT_EQ(chart->plotted()[2].x() - chart->plotted()[1].x(), 2500);
}

TEST_F(HardwareEndToEnd, TheBatteryInspectorAndItsPowerCharts)
{
    auto view = screen(DashboardMetric::battery);
    step(*view);
    // The second step gives the power chart the further point it needs to stop waiting.
    step(*view);
    const BatterySnapshot& battery = view->viewModel()->battery();
    ASSERT_TRUE(battery.isPresent);
    EXPECT_EQ(battery.percentage, 80);
    EXPECT_FALSE(view->batteryInspector()->tableRows().empty());
    EXPECT_TRUE(view->powerCharts()->isVisibleTo(view.get()));
    const TelemetryChart* watts = view->telemetryCards()[0]->chart();
    ASSERT_FALSE(watts->isWaiting());
    EXPECT_LT(watts->plotted().back().y(), 0);   // discharging: the current's sign stays
    // Power is volts times amperes with no absolute value taken, so a negative current gives a
    // negative number of watts.
    EXPECT_NEAR(watts->plotted().back().y(), *battery.electrical.voltage * *battery.electrical.current, 1e-9);
}

TEST_F(HardwareEndToEnd, RaisingTheCountersRaisesTheRates)
{
    auto view = screen(DashboardMetric::network);
    // A rate needs two samples of the counters. The totals already in the file count for nothing,
    // and the first point is 0.
    step(*view);   // a fresh sampler: 0
    EXPECT_EQ(view->networkInspector()->interfaceNames(), (QStringList{"eth0", "wlan0"}));
    EXPECT_EQ(view->viewModel()->network().primaryInterface, QStringLiteral("wlan0"));
    EXPECT_EQ(view->viewModel()->history().back().value, 0);

    writeCounters(1'000'000 + 5'000'000, 200'000 + 1'000'000);   // 5 MB down, 1 MB up in 2.5 s
    step(*view);
    // 5,000,000 bytes in 2.5 s make 2,000,000 a second. They all came through eth0, so the total
    // is not limited to the primary interface.
    EXPECT_DOUBLE_EQ(view->viewModel()->network().downBytesPerSec, 2'000'000);
    EXPECT_EQ(view->statCards()[0]->valueLabel()->text(), formatRate(2'000'000));
    EXPECT_EQ(view->networkInspector()->rows()[0]->value(), TelemetryRow::shownValue(formatRate(2'000'000)));
    EXPECT_EQ(view->networkInspector()->rows()[4]->value(), TelemetryRow::shownValue(formatRate(0)));

    // Adds 10,000,000 received and 1,000,000 sent to the totals of the step before, which makes
    // 4,000,000 and 400,000 bytes a second.
    writeCounters(6'000'000 + 10'000'000, 1'200'000 + 1'000'000);
    step(*view);
    const TelemetryChart* down = view->telemetryCards()[0]->chart();
    ASSERT_EQ(down->plotted().size(), 3u);
    // The history keeps bytes per second and the chart divides by a million, so 2,000,000 is
    // plotted as 2.0.
    EXPECT_DOUBLE_EQ(down->plotted()[1].y(), 2.0);   // megabytes per second
    EXPECT_DOUBLE_EQ(down->plotted()[2].y(), 4.0);
    // 1,000,000 bytes sent in 2.5 s are 400,000 a second, plotted as 0.4.
    EXPECT_DOUBLE_EQ(view->telemetryCards()[1]->chart()->plotted()[1].y(), 0.4);
}

} // namespace
} // namespace hardwareendtoendtest
