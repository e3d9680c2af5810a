#include "app/SidebarDiskCard.h"
#include "app/SidebarMetrics.h"
#include "app/SidebarStatusBar.h"
#include "app/SidebarStatusViewModel.h"

#include "common/Lang.h"
#include "common/Localized.h"
#include "support/DrawnText.h"
#include "support/InterfaceLanguage.h"
#include "support/VisualOrder.h"
#include "ui/Theme.h"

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

// The card names the disk it measures as the space map does, in every language, and shows the
// whole name: one longer than the room beside the sizes wraps, and the card grows with it.
TEST(SidebarDisk, NamesTheHomeFolderDiskWholeInEveryLanguage)
{
    const InterfaceLanguage restore;
    FakeServices fake;
    const auto letters = [](QString text) { return text.remove(QLatin1Char(' ')); };
    for (Lang lang : allLangs()) {
        InterfaceLanguage::use(lang);
        const std::string where = rawValue(lang).toStdString();
        const QString name = localized(QStringLiteral("spacemap.homeDisk"));
        EXPECT_EQ(localized(QStringLiteral("sidebar.disk")).toStdString(), name.toStdString()) << where;

        SidebarDiskCard card(fake.storage);
        card.setDisk(fake.storage->disk);
        // The sidebar's width less the foot's margins.
        card.resize(244 - 24, card.sizeHint().height());
        card.resize(card.width(), card.sizeHint().height());
        const QStringList lines = card.shownTitle();
        EXPECT_EQ(letters(lines.join(QString())).toStdString(), letters(name).toStdString()) << where << ": cut or elided";
        const QFontMetricsF title(Theme::font(11, QFont::DemiBold));
        for (const QString& line : lines)
            EXPECT_LE(title.horizontalAdvance(line), card.width() - 24) << where;
        // Room for every line of the name over the bar and the free line.
        EXPECT_GE(card.height(), int(24 + title.height() * qreal(lines.size()) + 7 + 5 + 7)) << where;
        EXPECT_EQ(card.accessibleName().toStdString(), name.toStdString()) << where;
    }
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

// In Arabic the temperature reads as a size does: the figure, then its unit ("٤٧°C", never
// "C°٤٧"), in the strip's right-to-left line as in a left-to-right one, and as the strip draws it.
TEST(SidebarStrip, TheTemperatureKeepsItsUnitAfterTheFigureInArabic)
{
    const InterfaceLanguage restore;
    InterfaceLanguage::use(Lang::ar);
    FakeServices fake;
    TemperatureSnapshot temperature;
    temperature.cpu = 47.4;
    fake.temperature->set(temperature);
    fake.settings().setTemperatureSource(TemperatureSource::cpu);
    auto* model = new SidebarStatusViewModel(fake.services.get(), fake.monitor);
    SidebarStatusBar strip(model);
    refreshAndWait(*model);
    ASSERT_TRUE(model->tempText().has_value());
    const std::string seen = "\u0664\u0667\u00B0C";
    for (Qt::LayoutDirection paragraph : {Qt::RightToLeft, Qt::LeftToRight}) {
        EXPECT_EQ(support::visualOrder(*model->tempText(), paragraph, Theme::monospaceFont(11, QFont::Medium)).toStdString(),
                  seen)
            << paragraph;
    }

    strip.setLayoutDirection(Qt::RightToLeft);
    strip.resize(220, strip.sizeHint().height());
    QString drawn;
    for (const QString& text : support::DrawnText(strip).texts()) {
        if (!text.contains(QChar(0x00B0)))
            continue;
        for (QChar c : text)
            if (c.category() != QChar::Other_Format)
                drawn += c;
    }
    EXPECT_EQ(drawn.toStdString(), seen);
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
