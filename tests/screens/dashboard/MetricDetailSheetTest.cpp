/*
 * Builds the metric detail sheet for one metric at a time from hand-made data, then reads back
 * through its accessors what it shows and which callbacks it fires. Data reaches the sheet through
 * the constructor or later through setData; the temperature and processor tests use both, to check
 * that a sheet already built follows new values. Every sheet reports into a Calls record of its
 * own, so no count carries over from one sheet to the next. The tab walk at the end also depends
 * on the application's keyboard focus.
 */
#include "screens/dashboard/MetricDetailSheet.h"

#include "common/Localized.h"
#include "screens/monitors/BatteryInspector.h"
#include "screens/monitors/SensorInspector.h"
#include "ui/PrimaryGradientButton.h"
#include "ui/RingGauge.h"
#include "ui/SoftCapsuleButton.h"
#include "ui/Theme.h"

#include "screens/KeyboardDriving.h"
#include "support/FocusRings.h"

#include <QAbstractButton>
#include <QApplication>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace metricdetailsheettest {
namespace {

// What the sheet asked of its owner. The list keeps order and duplicates, so a destination
// requested twice shows up as two entries.
struct Calls {
    int closes = 0;
    std::vector<NavItem> opened;
};

// Both callbacks hold the record by reference, so it must outlive the sheet. The tests declare it
// first, which destroys it last.
std::unique_ptr<MetricDetailSheet> sheet(DashboardMetric metric, MetricDetailData data, Calls& calls)
{
    return std::make_unique<MetricDetailSheet>(
        metric, std::move(data), [&calls](NavItem item) { calls.opened.push_back(item); }, [&calls] { ++calls.closes; });
}

// The rows scroll on the sheet's own surface, not on a box of the palette's colour.
TEST(MetricDetailSheet, TheScrollingBodyLiesOnTheSheetsSurface)
{
    Calls calls;
    const auto s = sheet(DashboardMetric::memory, {}, calls);
    const QList<QScrollArea*> areas = s->findChildren<QScrollArea*>();
    // With no scroll area the loop below would pass without checking anything.
    ASSERT_FALSE(areas.isEmpty());
    for (QScrollArea* area : areas) {
        // QScrollArea::setWidget turns this property on, so it has to be switched off after the
        // widget is set. The viewport is checked too, as either one could paint over the surface.
        EXPECT_FALSE(area->widget()->autoFillBackground());
        EXPECT_FALSE(area->viewport()->autoFillBackground());
    }
}

TEST(MetricDetailSheet, EveryWayOutCallsCloseAndOpenAsksForTheMetricsScreen)
{
    for (const auto& [metric, destination] : {std::pair{DashboardMetric::temperature, NavItem::temperature},
                                              std::pair{DashboardMetric::battery, NavItem::battery},
                                              std::pair{DashboardMetric::storage, NavItem::storage}}) {
        Calls calls;
        auto view = sheet(metric, {}, calls);
        EXPECT_EQ(view->size(), MetricDetailSheet::kSize);
        EXPECT_EQ(view->title(), localized(titleKey(metric)));
        view->show();
        // Escape, the icon and the button add one close each, from 0 to 3. The callback only
        // counts, so the same sheet can take all three in turn.
        QTest::keyClick(view.get(), Qt::Key_Escape);
        view->closeIcon()->click();
        view->closeButton()->click();
        EXPECT_EQ(calls.closes, 3);
        EXPECT_TRUE(calls.opened.empty());
        view->openButton()->click();
        // Comparing the whole list checks the destination and that it was asked for exactly once.
        EXPECT_EQ(calls.opened, std::vector<NavItem>{destination});
        EXPECT_EQ(calls.closes, 3);   // the owner closes it
    }
}

TEST(MetricDetailSheet, TemperatureShowsTheSensorListWithoutRanges)
{
    Calls calls;
    auto view = sheet(DashboardMetric::temperature, {}, calls);
    // An assertion, not an expectation: the next lines dereference the pointer.
    ASSERT_NE(view->sensorInspector(), nullptr);
    EXPECT_EQ(view->sensorInspector()->columnHeadings().size(), 2);
    EXPECT_EQ(view->sensorInspector()->message(), localized(QStringLiteral("dash.temp.unsupported")));

    MetricDetailData data;
    data.temperature.readings = {TemperatureReading{QStringLiteral("CPU"), 50, QStringLiteral("a"), std::nullopt}};
    view->setData(data);
    // The inspector is fetched again after setData, so the check does not rely on a pointer taken
    // before the update.
    EXPECT_EQ(view->sensorInspector()->rowTexts().size(), 1u);
    EXPECT_EQ(view->gauge(), nullptr);
}

TEST(MetricDetailSheet, BatteryWithoutABatteryShowsTheEmptyState)
{
    Calls calls;
    auto view = sheet(DashboardMetric::battery, {}, calls);
    ASSERT_NE(view->batteryInspector(), nullptr);
    EXPECT_TRUE(view->batteryInspector()->tableRows().empty());
}

TEST(MetricDetailSheet, ProcessorCoresAppearWithTheirLoadsAndGoWithout)
{
    Calls calls;
    MetricDetailData data;
    data.values.cpu = CPUSnapshot::empty();
    auto view = sheet(DashboardMetric::cpu, data, calls);
    // Without core loads there are no core labels, yet the four rows remain.
    EXPECT_TRUE(view->coreLabels().isEmpty());
    EXPECT_EQ(view->shownRows().size(), 4u);

    data.values.cpu.coreUsages = std::vector<double>(8, 0.5);
    data.values.cpu.coreCount = 8;
    data.values.cpu.totalUsage = 0.5;
    view->setData(data);
    // Must stop the test on a mismatch, since front() and back() are invalid on an empty list.
    ASSERT_EQ(view->coreLabels().size(), 8);
    // Labels count from one: the load at index 0 is core 1, the one at index 7 is core 8.
    EXPECT_EQ(view->coreLabels().front(), localizedFormat(QStringLiteral("cpu.core"), {qint64(1)}));
    EXPECT_EQ(view->coreLabels().back(), localizedFormat(QStringLiteral("cpu.core"), {qint64(8)}));
    EXPECT_DOUBLE_EQ(view->gauge()->fraction(), 0.5);
}

TEST(MetricDetailSheet, CriticalMemoryTintsTheGaugeDanger)
{
    Calls calls;
    MetricDetailData data;
    data.values.memory.totalBytes = 16'000;
    data.values.memory.usedBytes = 15'000;
    // Pressure is a field of its own, not derived here from the 15'000 of 16'000 bytes in use, so
    // it is set explicitly.
    data.values.memory.pressure = MemoryPressure::critical;
    auto view = sheet(DashboardMetric::memory, data, calls);
    EXPECT_EQ(view->gaugeTint(), Theme::danger());
    // Relies on the toned row being last; a row added after it would break this check.
    EXPECT_EQ(view->shownRows().back().tone, Tone::danger);
}

// Tab walks the sheet's controls, each showing that the keyboard is on it; the scrolling body is
// no stop of its own, where the keyboard would rest unseen.
TEST(MetricDetailSheet, EveryStopOfTheTabWalkShowsTheKeyboard)
{
    for (const DashboardMetric metric : {DashboardMetric::storage, DashboardMetric::memory, DashboardMetric::cpu,
                                         DashboardMetric::battery, DashboardMetric::network,
                                         DashboardMetric::temperature}) {
        Calls calls;
        auto view = sheet(metric, {}, calls);
        keyboard::showActive(*view);
        QWidget* start = QApplication::focusWidget();
        ASSERT_NE(start, nullptr) << rawValue(metric).toStdString();
        QList<QWidget*> stops{start};
        // Ends when focus is lost or reaches a stop already seen, which also catches a loop that
        // never returns to the start. The bound of 40 keeps the walk finite.
        for (int i = 0; i < 40; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* now = QApplication::focusWidget();
            if (!now || now == start || stops.contains(now))
                break;
            stops << now;
        }
        for (QWidget* stop : stops)
            EXPECT_EQ(qobject_cast<QAbstractScrollArea*>(stop), nullptr)
                << rawValue(metric).toStdString() << ": " << support::stopName(*stop);
        // Comparing with an empty list makes a failure print the offending stops, next to the
        // metric.
        EXPECT_EQ(support::stopsShowingNoFocus(*view, stops), std::vector<std::string>{}) << rawValue(metric).toStdString();
    }
}

} // namespace
} // namespace metricdetailsheettest
