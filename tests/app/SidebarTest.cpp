#include "app/SidebarDiskCard.h"
#include "app/SidebarMetrics.h"
#include "app/SidebarStatusBar.h"
#include "app/SidebarStatusViewModel.h"

#include "ShellTestSupport.h"

#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

using namespace shelltest;

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace sidebartest {
namespace {

constexpr qint64 GB = 1'000'000'000;

TEST(SidebarDisk, UsageAndFreeTexts)
{
    const DiskSnapshot half{QStringLiteral("Disk"), 500 * GB, 190 * GB};
    EXPECT_EQ(sidebar::diskUsageText(half), QStringLiteral("310 GB / 500 GB"));
    EXPECT_EQ(sidebar::diskFreeText(half), QStringLiteral("190 GB free"));

    // Unreadable volume: a dash and a zero free size.
    const DiskSnapshot unknown{QStringLiteral("Disk"), 0, 0};
    EXPECT_EQ(sidebar::diskUsageText(unknown), QStringLiteral("—"));
    EXPECT_EQ(sidebar::diskFreeText(unknown), QStringLiteral("0 KB free"));
}

TEST(SidebarDisk, BarFillKeepsASliverAndNeverOverflows)
{
    struct Case { double fraction; double width; double filled; };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const Case& c : {Case{0.62, 200, 124}, Case{0.001, 200, 6}, Case{0, 200, 6}, Case{-0.5, 200, 6},
                          Case{1, 200, 200}, Case{1.7, 200, 200}, Case{nan, 200, 6}})
        EXPECT_DOUBLE_EQ(sidebar::usageFillWidth(c.fraction, c.width), c.filled) << c.fraction;
}

TEST(SidebarStrip, TemperatureFollowsTheSourceAndIsAbsentWithoutAReading)
{
    TemperatureSnapshot snapshot;
    snapshot.cpu = 47.4;
    snapshot.average = 40.6;
    snapshot.maxValue = 63.5;
    snapshot.battery = 30.2;
    EXPECT_EQ(sidebar::temperatureText(snapshot, TemperatureSource::cpu), QStringLiteral("47°C"));
    EXPECT_EQ(sidebar::temperatureText(snapshot, TemperatureSource::average), QStringLiteral("41°C"));
    EXPECT_EQ(sidebar::temperatureText(snapshot, TemperatureSource::max), QStringLiteral("64°C"));
    EXPECT_EQ(sidebar::temperatureText(snapshot, TemperatureSource::battery), QStringLiteral("30°C"));
    EXPECT_EQ(sidebar::temperatureText(snapshot, TemperatureSource::gpu), std::nullopt);
}

void refreshAndWait(SidebarStatusViewModel& model)
{
    bool done = false;
    model.refresh([&] { done = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 10'000));
}

TEST(SidebarStatusViewModel, PublishesLoadMemoryAndTheChosenTemperature)
{
    FakeServices fake;
    TemperatureSnapshot temperature;
    temperature.cpu = 47.4;
    temperature.maxValue = 71.0;
    fake.temperature->set(temperature);
    fake.settings().setMenuBarFahrenheit(true);   // the menu bar's choice; the strip ignores it
    fake.settings().setMenuBarSensorID(QStringLiteral("hwmon:coretemp:x:temp1"));

    SidebarStatusViewModel model(fake.services.get(), fake.monitor);
    fake.settings().setTemperatureSource(TemperatureSource::cpu);
    refreshAndWait(model);
    EXPECT_DOUBLE_EQ(model.cpu(), 0.42);
    EXPECT_DOUBLE_EQ(model.memFraction(), 0.75);
    EXPECT_EQ(model.tempText(), QStringLiteral("47°C"));

    fake.settings().setTemperatureSource(TemperatureSource::max);
    refreshAndWait(model);
    EXPECT_EQ(model.tempText(), QStringLiteral("71°C"));

    // A source without a reading hides the column; the next reading brings it back.
    fake.settings().setTemperatureSource(TemperatureSource::gpu);
    refreshAndWait(model);
    EXPECT_EQ(model.tempText(), std::nullopt);
    temperature.gpu = 55;
    fake.temperature->set(temperature);
    refreshAndWait(model);
    EXPECT_EQ(model.tempText(), QStringLiteral("55°C"));
}

TEST(SidebarStatusViewModel, ATemperatureArrivingAfterStopIsDropped)
{
    FakeServices fake;
    TemperatureSnapshot temperature;
    temperature.average = 50;
    fake.temperature->set(temperature);
    SidebarStatusViewModel model(fake.services.get(), fake.monitor);

    QSignalSpy refreshed(&model, &SidebarStatusViewModel::refreshed);
    model.start();
    model.stop();   // before the first refresh could finish
    ASSERT_TRUE(refreshed.wait(10'000));
    EXPECT_DOUBLE_EQ(model.cpu(), 0.42);   // the load still lands
    EXPECT_EQ(model.tempText(), std::nullopt);
    EXPECT_FALSE(refreshed.wait(200));      // and no next round was scheduled
}

TEST(SidebarWidgets, SampleOnlyWhileShown)
{
    FakeServices fake;
    QWidget host;
    auto* card = new SidebarDiskCard(fake.storage, &host);
    auto* strip = new SidebarStatusBar(new SidebarStatusViewModel(fake.services.get(), fake.monitor), &host);
    EXPECT_EQ(card->disk().totalBytes, 0);   // placeholder until the first read
    EXPECT_FALSE(card->isRefreshing());
    EXPECT_FALSE(strip->model().isRunning());

    host.show();
    EXPECT_TRUE(card->isRefreshing());
    EXPECT_TRUE(strip->model().isRunning());
    EXPECT_EQ(fake.storage->reads, 1);
    EXPECT_EQ(card->disk(), fake.storage->disk);

    host.hide();
    EXPECT_FALSE(card->isRefreshing());
    EXPECT_FALSE(strip->model().isRunning());
}

} // namespace
} // namespace sidebartest
