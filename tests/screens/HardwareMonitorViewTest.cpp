/*
 * Checks the hardware monitor screen against fake data sources, from the pure functions that turn
 * samples into chart points and an axis range up to the assembled view with its cards, inspectors
 * and header status. The screen tests build a view over the fake sources, then drive it by
 * showing, pausing or refreshing it. Battery and temperature reads block on a worker until the
 * test answers them, so those tests wait for a read to start, answer it, and run the event loop
 * until the model has the result. Network samples arrive at once, and the first from a new sampler
 * is 0.
 */
#include "HardwareTestSupport.h"
#include "MonitorTestSupport.h"
#include "support/FocusRings.h"
#include "support/InterfaceLanguage.h"
#include "support/SpokenText.h"

#include "common/Formatters.h"
#include "common/LanguageState.h"
#include "common/Localized.h"
#include "screens/monitors/BatteryInspector.h"
#include "screens/monitors/HardwareMonitorView.h"
#include "screens/monitors/SensorInspector.h"
#include "screens/monitors/TelemetryChart.h"
#include "screens/monitors/TelemetryRow.h"
#include "ui/Card.h"
#include "ui/FitLabel.h"
#include "ui/SoftCapsuleButton.h"
#include "ui/Theme.h"
#include "ui/ThemedLabel.h"

#include <QAccessible>
#include <QApplication>
#include <QChartView>
#include <QCoreApplication>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QTextDocument>
#include <QLineSeries>
#include <QScopeGuard>
#include <QTest>
#include <QValueAxis>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using monitortest::runUntil;
using namespace hardwaretest;

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace hardwaremonitorviewtest {
namespace {

// ---- the chart's pure parts ----

struct RangeCase {
    // Becomes the suffix of the generated test's name, so it must be unique within the suite and
    // hold just letters and digits, as gtest expects.
    const char* name;
    std::vector<double> values;
    TelemetryAxisRange expected;
};

class TelemetryRangeTable : public ::testing::TestWithParam<RangeCase> {};

TEST_P(TelemetryRangeTable, RoundsToThreeMarksAndPadsAFlatLine)
{
    // The x values are plain indices, as the cases differ in their values alone. Besides the exact
    // limits, the last loop checks that no value falls outside the range, so a mistaken
    // expectation in the table cannot hide a clipped line.
    const RangeCase& c = GetParam();
    std::vector<QPointF> series;
    for (std::size_t i = 0; i < c.values.size(); ++i)
        series.emplace_back(double(i), c.values[i]);
    const TelemetryAxisRange range = telemetryValueRange(series);
    EXPECT_DOUBLE_EQ(range.lower, c.expected.lower);
    EXPECT_DOUBLE_EQ(range.upper, c.expected.upper);
    for (const double value : c.values)
        EXPECT_TRUE(value >= range.lower && value <= range.upper) << value;
}

// The expected limits leave room for a round middle mark: 48.5 to 61.25 gives 40, 60, 80, since a
// step of 10 from 40 would end at 60 and miss 61.25. A flat line gets space on both sides so that
// the range never has zero height: 2.5 sits midway between 2.25 and 2.75, and -15 midway between
// -17.5 and -12.5. Flat zero is a case of its own, with 0 at the bottom and 1 at the top.
INSTANTIATE_TEST_SUITE_P(Charts, TelemetryRangeTable,
                         ::testing::Values(RangeCase{"IdleNetwork", {0, 0, 0}, {0, 1}},
                                           RangeCase{"FlatPositive", {2.5, 2.5}, {2.25, 2.75}},
                                           RangeCase{"FlatNegative", {-15, -15}, {-17.5, -12.5}},
                                           RangeCase{"Spread", {0.3, 7.9}, {0, 10}},
                                           RangeCase{"Temperatures", {48.5, 61.25}, {40, 80}},
                                           RangeCase{"AcrossZero", {-3, 4}, {-5, 5}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TelemetrySeries, DividesBeforePlottingAndTimesInMilliseconds)
{
    // The second argument is the divisor for the values: 2,500,000 / 1,000,000 plots as 2.5. The x
    // value is the sample's time in milliseconds since the epoch, so the two points lie exactly
    // 2500 apart.
    const std::vector<QPointF> series =
        telemetrySeries({{T0, 2'500'000}, {T0.addMSecs(2500), 0}}, 1'000'000);
    ASSERT_EQ(series.size(), 2u);
    EXPECT_EQ(series[0], QPointF(double(T0.toMSecsSinceEpoch()), 2.5));
    EXPECT_EQ(series[1], QPointF(double(T0.toMSecsSinceEpoch() + 2500), 0));
}

TEST(TelemetryChartView, WaitsUnderTwoPointsAndDrawsFromTwo)
{
    // One point makes no line, so the chart must go on waiting after the first sample. The two
    // equal points that follow also exercise the flat range, where limits taken straight from the
    // data would both be 2.5.
    TelemetryCard card(QStringLiteral("Download"), QStringLiteral("MB/s"), 1'000'000);
    EXPECT_TRUE(card.chart()->isWaiting());
    card.setPoints({{T0, 1'000'000}});
    EXPECT_TRUE(card.chart()->isWaiting());
    card.setPoints({{T0, 2'500'000}, {T0.addMSecs(2500), 2'500'000}});
    EXPECT_FALSE(card.chart()->isWaiting());
    EXPECT_EQ(card.chart()->series()->count(), 2);
    EXPECT_EQ(card.chart()->series()->at(0).y(), 2.5);
    EXPECT_LT(card.chart()->valueAxis()->min(), 2.5);   // flat, yet inside the plot
    EXPECT_GT(card.chart()->valueAxis()->max(), 2.5);
    // Emptying the points must bring the waiting state back, not leave the old line standing.
    card.setPoints({});
    EXPECT_TRUE(card.chart()->isWaiting());
}

// The time axis's labels of a chart as wide as the screen's, its points taken before it first
// shows (as the screen's first samples are): each one drawn, its text wholly inside the chart, in
// either reading direction. Right to left the newest time stands at the left end.
class TimeLabels : public ::testing::TestWithParam<Lang> {};

TEST_P(TimeLabels, AllLieWhollyInsideAFullWidthChart)
{
    // Locals are destroyed in reverse order, so the card declared further down goes first, while
    // the language and direction it was built with still hold.
    InterfaceLanguage language;
    InterfaceLanguage::use(GetParam());
    QApplication::setLayoutDirection(GetParam() == Lang::ar ? Qt::RightToLeft : Qt::LeftToRight);
    // The layout direction belongs to the whole application; left unreset, it would leak into the
    // tests that run after the right-to-left case.
    const auto leftToRight = qScopeGuard([] { QApplication::setLayoutDirection(Qt::LeftToRight); });
    TelemetryCard card(QStringLiteral("Hottest sensor"), QStringLiteral("°C"), 1);
    std::vector<TelemetryPoint> points;
    const QDateTime start(QDate(2026, 3, 14), QTime(9, 41, 0));
    // The samples are 2.5 s apart, so the last is 47 × 2500 = 117,500 ms after the first: 09:41:00
    // to 09:42:57.5. Handing over the growing list and running the event loop each time lets the
    // chart react to every step before it has its final size.
    for (int i = 0; i < 48; ++i) {
        points.push_back({start.addMSecs(i * 2500), 50 + 10 * std::sin(i / 5.0)});
        card.setPoints(points);
        QCoreApplication::processEvents();
    }
    // The size is set after the points on purpose: the labels must be placed anew for this width,
    // not kept from the earlier layout.
    card.resize(880, 260);
    card.show();
    QCoreApplication::processEvents();

    QChartView* view = card.chart()->chartView();
    const qreal plotBottom = view->chart()->plotArea().bottom();
    // The viewport's rectangle is what is really visible; the scene may reach beyond it.
    const QRectF inside(QPointF(0, 0), QSizeF(view->viewport()->size()));
    int drawn = 0;
    // The time labels are found by position, as the scene mixes them with other items: text that
    // starts at or below the plot's bottom edge counts, which leaves out the value axis's labels
    // beside the plot.
    for (QGraphicsItem* item : view->scene()->items()) {
        auto* label = dynamic_cast<QGraphicsTextItem*>(item);
        if (!label || label->toPlainText().isEmpty() || label->sceneBoundingRect().top() < plotBottom)
            continue;
        const std::string text = label->toPlainText().toStdString();
        EXPECT_TRUE(label->isVisible()) << text;
        // The label's box pads its text by the document's margin.
        const qreal pad = label->document()->documentMargin();
        const QRectF box = view->mapFromScene(label->sceneBoundingRect()).boundingRect();
        // Shrinking the box by the margin on all sides lets empty padding overhang the edge while
        // the text itself may not.
        EXPECT_TRUE(inside.contains(box.adjusted(pad, pad, -pad, -pad))) << text << " " << box.left() << ".." << box.right() << " pad " << pad;
        drawn += label->isVisible() ? 1 : 0;
    }
    // Without an exact count the loop would pass when it found no labels at all. A hidden label
    // fails the check above and is not counted here either.
    EXPECT_EQ(drawn, 3);
}

INSTANTIATE_TEST_SUITE_P(Charts, TimeLabels, ::testing::Values(Lang::en, Lang::ar),
                         [](const auto& info) { return info.param == Lang::ar ? "RightToLeft" : "LeftToRight"; });

// ---- the screen ----

TemperatureReading reading(const char* name, double celsius, const char* id)
{
    // The names and ids are read as UTF-8, and the optional last field stays empty.
    return TemperatureReading{QString::fromUtf8(name), celsius, QString::fromUtf8(id), std::nullopt};
}

// Builds screens over one set of fakes. The tests keep their views as locals, so a view and its
// model are gone before these members are destroyed; that matters because the model's clock and
// sampler factory point back into `fake`.
class HardwareScreen : public ::testing::Test {
protected:
    std::unique_ptr<HardwareMonitorView> screen(DashboardMetric metric, bool automaticallyRefresh)
    {
        auto view = std::make_unique<HardwareMonitorView>(
            metric, std::make_unique<HardwareMonitorViewModel>(fake.sources()), automaticallyRefresh);
        // The cast is unchecked, so it relies on the header part really being a TelemetryStatus. A
        // further call to screen() destroys the previous status, which is why a test that builds
        // several screens lets each view go out of scope first.
        status.reset(static_cast<TelemetryStatus*>(view->headerActions()));
        return view;
    }
    static QString shown(HardwareStatCard* card) { return card->valueLabel()->text(); }

    // The clock reads `now` at the moment it is called, so a test may move it at any time.
    // `network` is copied when a sampler is made, so it has to be filled before that; later
    // changes reach the next sampler only. Its destructor answers reads still blocked, so a test
    // may end with one under way.
    FakeSources fake;
    std::unique_ptr<TelemetryStatus> status;   // the header's part; the window would own it
};

// With automatic refresh off no sample is ever taken, so the screen must show its content straight
// away instead of a loading card that nothing would remove. Missing temperatures appear as a dash,
// whereas the sensor count and the network rate are real zeros.
TEST_F(HardwareScreen, WithoutRefreshShowsTheStartingValuesAtOnce)
{
    {
        auto view = screen(DashboardMetric::temperature, false);
        EXPECT_FALSE(view->loadingCard()->isVisibleTo(view.get()));
        EXPECT_EQ(shown(view->statCards()[0]), QStringLiteral("—"));
        EXPECT_EQ(shown(view->statCards()[1]), QStringLiteral("0"));
        EXPECT_EQ(shown(view->statCards()[2]), QStringLiteral("—"));
        EXPECT_EQ(view->sensorInspector()->message(), localized(QStringLiteral("dash.temp.unsupported")));
        EXPECT_TRUE(view->telemetryCards()[0]->chart()->isWaiting());
        EXPECT_FALSE(status->timeShown());
    }
    {
        auto view = screen(DashboardMetric::network, false);
        EXPECT_EQ(shown(view->statCards()[0]), formatRate(0));
        EXPECT_TRUE(view->networkInspector()->interfaceNames().isEmpty());
        EXPECT_EQ(view->telemetryCards().size(), 2u);
    }
    {
        auto view = screen(DashboardMetric::battery, false);
        EXPECT_TRUE(view->batteryInspector()->tableRows().empty());   // no battery: the empty state
        EXPECT_FALSE(view->powerCharts()->isVisibleTo(view.get()));
    }
    {
        auto view = screen(DashboardMetric::storage, false);   // nothing but the header
        EXPECT_TRUE(view->statCards().empty());
        EXPECT_TRUE(view->telemetryCards().empty());
    }
}

// The sensor count is a count: plain digits in every language.
TEST_F(HardwareScreen, TheSensorCountIsPlainDigitsInArabic)
{
    // Set before the view is built so that its first texts are made in Arabic. The guard is
    // declared before the view and therefore restores English after the view has gone.
    LanguageState::shared().setValue(Lang::ar);
    const auto restore = qScopeGuard([] { LanguageState::shared().setValue(Lang::en); });
    auto view = screen(DashboardMetric::temperature, false);
    EXPECT_EQ(shown(view->statCards()[1]), QStringLiteral("0"));
}

TEST_F(HardwareScreen, ShowsTheLoadingCardUntilTheFirstSample)
{
    // The first read blocks until the test answers it, which holds the screen in its loading state
    // for as long as the checks need.
    auto view = screen(DashboardMetric::battery, true);
    view->show();
    EXPECT_TRUE(view->isLoopRunning());
    EXPECT_TRUE(view->loadingCard()->isVisible());
    EXPECT_FALSE(view->content()->isVisible());
    // Makes sure the worker has entered the read before it is answered.
    ASSERT_TRUE(fake.battery->reads.waitStarted(1));

    BatterySnapshot battery;
    battery.isPresent = true;
    battery.percentage = 50;
    battery.electrical.systemWatts = 6.5;   // no voltage or current: battery power unknown
    fake.battery->reads.answer(battery);
    ASSERT_TRUE(runUntil([&] { return view->content()->isVisible(); }));
    EXPECT_FALSE(view->loadingCard()->isVisible());
    EXPECT_TRUE(view->powerCharts()->isVisible());
    // The chart would wait on either ground: the battery's power is unknown, and a single sample
    // gives at most one point where two are needed.
    EXPECT_TRUE(view->telemetryCards()[0]->chart()->isWaiting());
    // The time shown comes from the fake clock, still at T0, and not from the system's.
    EXPECT_EQ(status->timeText(), formatTime(T0));
    EXPECT_TRUE(status->timeShown());
    EXPECT_EQ(status->stateText(), localized(QStringLiteral("telemetry.live")));
}

// The figures sit in the monitor's own cards: the title in the secondary colour over a large
// bold value that shrinks before it is cut; no symbol, no letter-spaced caps.
TEST_F(HardwareScreen, StatCardsShowATitleOverALargeFigure)
{
    for (DashboardMetric metric : {DashboardMetric::temperature, DashboardMetric::network}) {
        auto view = screen(metric, false);
        // An empty list would let the loop below pass without checking a card.
        ASSERT_FALSE(view->statCards().empty());
        for (HardwareStatCard* card : view->statCards()) {
            EXPECT_EQ(card->titleLabel()->font().pixelSize(), Theme::fontCallout().pixelSize());
            EXPECT_EQ(card->titleLabel()->color(), Theme::textSecondary());
            const QFont value = card->valueLabel()->font();
            EXPECT_EQ(value.pixelSize(), 28);
            EXPECT_EQ(value.weight(), QFont::Bold);
            EXPECT_EQ(card->contentsMargins(), QMargins(20, 20, 20, 20));
            EXPECT_FALSE(card->elevated());
        }
    }
    // Pins which figure stands at which index: average, sensor count, maximum. The other
    // temperature tests rely on this order when they pick a card by number.
    auto temperature = screen(DashboardMetric::temperature, false);
    EXPECT_EQ(temperature->statCards()[0]->titleLabel()->text(), localized(QStringLiteral("temp.src.average")));
    EXPECT_EQ(temperature->statCards()[1]->titleLabel()->text(), localized(QStringLiteral("sensor.name")));
    EXPECT_EQ(temperature->statCards()[2]->titleLabel()->text(), localized(QStringLiteral("temp.src.max")));
}

// A machine whose sensors cannot be read says so in the chart once a sample has found none,
// instead of waiting for data for ever; a sensor that appears brings the waiting text back.
TEST_F(HardwareScreen, TheTemperatureChartSaysWhenNoSensorCanBeRead)
{
    auto view = screen(DashboardMetric::temperature, true);
    // The view owns the chart, and the same object is expected to change its text in place through
    // both samples.
    const TelemetryChart* chart = view->telemetryCards()[0]->chart();
    EXPECT_EQ(chart->waitingText(), localized(QStringLiteral("telemetry.waiting")));
    view->show();
    ASSERT_TRUE(fake.temperature->reads.waitStarted(1));
    fake.temperature->reads.answer(TemperatureSnapshot{});
    // An answer travels from the worker back through the event loop, so the model has to be
    // polled; `updated` gets its value once the sample has been taken in.
    ASSERT_TRUE(runUntil([&] { return view->viewModel()->updated().has_value(); }));
    EXPECT_TRUE(chart->isWaiting());
    EXPECT_EQ(chart->waitingText(), localized(QStringLiteral("telemetry.noSensors")));

    TemperatureSnapshot one;
    one.readings = {reading("CPU", 50, "a")};
    // The count is a field of its own, set by hand beside the one reading, and the wait further
    // down looks for it.
    one.sensorCount = 1;
    one.maxValue = 50;
    one.average = 50;
    view->setPaused(true);   // the next read is asked here, not 2.5 s on
    fake.now = T0.addMSecs(2500);
    view->viewModel()->refresh(DashboardMetric::temperature);
    // Starts are counted over the whole test, so 2 means the read just asked for.
    ASSERT_TRUE(fake.temperature->reads.waitStarted(2));
    fake.temperature->reads.answer(one);
    ASSERT_TRUE(runUntil([&] { return view->viewModel()->temperature().sensorCount == 1; }));
    // One reading still gives too few points to draw, so the chart goes on waiting; what changes
    // is the reason it gives.
    EXPECT_EQ(chart->waitingText(), localized(QStringLiteral("telemetry.waiting")));
    view->hide();
}

TEST_F(HardwareScreen, PausingStopsTheLoopAndDropsTheReadUnderWay)
{
    auto view = screen(DashboardMetric::temperature, true);
    view->show();
    // The pause must meet a read that has really begun, or the test would not show that its result
    // is dropped.
    ASSERT_TRUE(fake.temperature->reads.waitStarted(1));
    status->button()->click();   // pause
    EXPECT_TRUE(view->isPaused());
    EXPECT_FALSE(view->isLoopRunning());
    EXPECT_EQ(status->stateText(), localized(QStringLiteral("telemetry.paused")));
    EXPECT_EQ(status->button()->text(), localized(QStringLiteral("telemetry.resume")));

    TemperatureSnapshot late;
    late.readings = {reading("CPU", 70, "a")};
    late.maxValue = 70;
    fake.temperature->reads.answer(late);
    // Lets the worker finish, then gives the event loop several turns to deliver whatever was
    // posted. Without this the checks below could pass merely because the late result had not
    // arrived yet.
    drainPool();
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_FALSE(view->viewModel()->updated());
    EXPECT_TRUE(view->loadingCard()->isVisible());
    // Still one start: pausing has not asked for another read.
    EXPECT_EQ(fake.temperature->reads.started(), 1);

    status->button()->click();   // resume: a sample at once
    EXPECT_TRUE(view->isLoopRunning());
    ASSERT_TRUE(fake.temperature->reads.waitStarted(2));
    // The same snapshot that was dropped before is accepted now, so it was the pause that
    // discarded it and not its content.
    fake.temperature->reads.answer(late);
    ASSERT_TRUE(runUntil([&] { return view->viewModel()->updated().has_value(); }));
    EXPECT_EQ(view->sensorInspector()->rowTexts().size(), 1u);
    EXPECT_EQ(status->stateText(), localized(QStringLiteral("telemetry.live")));

    // Paused, the last values and time stay.
    view->setPaused(true);
    EXPECT_TRUE(status->timeShown());
    EXPECT_EQ(view->sensorInspector()->rowTexts().size(), 1u);
}

TEST_F(HardwareScreen, AfterResumingTheFirstNetworkPointsAreZero)
{
    // A sampler reports 0 first and then these in turn, so 2,500,000 is the second sample and
    // 3,000,000 would be the third.
    fake.network = {rates(2'500'000, 500'000), rates(3'000'000, 700'000)};
    auto view = screen(DashboardMetric::network, true);
    view->show();   // a fresh baseline, a sample at once: 0
    const HardwareMonitorViewModel& model = *view->viewModel();
    // No wait is needed: the network sample is taken within show() itself, unlike the battery and
    // temperature reads.
    ASSERT_EQ(model.history().size(), 1u);
    EXPECT_EQ(model.history()[0].value, 0);
    EXPECT_TRUE(view->telemetryCards()[0]->chart()->isWaiting());

    // Moved before the loop's next turn so that the second point gets a later time than the first.
    fake.now = T0.addMSecs(2500);
    ASSERT_TRUE(runUntil([&] { return model.history().size() == 2; }));   // the loop's next turn
    const TelemetryChart* down = view->telemetryCards()[0]->chart();
    ASSERT_FALSE(down->isWaiting());
    EXPECT_EQ(down->plotted().back().y(), 2.5);   // megabytes per second
    // The chart plots the scaled 2.5, while the card formats the unscaled bytes per second.
    EXPECT_EQ(view->statCards()[0]->valueLabel()->text(), formatRate(2'500'000));

    view->setPaused(true);
    fake.now = T0.addMSecs(60'000);
    view->setPaused(false);
    // Resuming has to make a new sampler, whose first report is 0. Had the old one gone on, the
    // value here would be 3,000,000, an average spread over the pause in a real sampler. The time
    // of T0 plus 60 s shows that the sample was taken during the resume itself.
    EXPECT_EQ(model.history().back().value, 0);
    EXPECT_EQ(model.secondaryHistory().back().value, 0);
    EXPECT_EQ(model.history().back().id, T0.addMSecs(60'000));
    view->hide();
    EXPECT_FALSE(view->isLoopRunning());
}

// Once the charts draw, every stop of the network screen shows the keyboard on it, the two
// charts too, and a screen reader hears each chart as a chart, by its title with its latest figure.
TEST_F(HardwareScreen, TheNetworkChartsShowTheFocus)
{
    fake.network = {rates(2'500'000, 500'000), rates(3'000'000, 700'000)};
    auto view = screen(DashboardMetric::network, false);
    view->resize(900, 900);
    view->show();
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    // With automatic refresh off, the two points a chart needs come from these two calls: 0 at T0,
    // then the first queued rates 2.5 s later.
    view->viewModel()->refresh(DashboardMetric::network);
    fake.now = T0.addMSecs(2500);
    view->viewModel()->refresh(DashboardMetric::network);
    QCoreApplication::processEvents();
    // Collected after the charts have begun to draw, since the test expects their views among the
    // stops from then on.
    const QList<QWidget*> stops = ReadingOrder::stops(view.get());
    for (TelemetryCard* card : view->telemetryCards()) {
        ASSERT_FALSE(card->chart()->isWaiting());
        EXPECT_TRUE(stops.contains(card->chart()->chartView()));
        QAccessibleInterface* chart = QAccessible::queryAccessibleInterface(card->chart()->chartView());
        EXPECT_EQ(chart->role(), QAccessible::Chart);
        EXPECT_EQ(chart->text(QAccessible::Name), card->title());
        const QString figure = chart->text(QAccessible::Description);
        EXPECT_TRUE(figure.endsWith(u' ' + card->unit())) << figure.toStdString();
        // Cuts the unit and the space before it off the spoken figure and compares the number
        // left: from "2.5 MB/s", 8 − 4 − 1 = 3 characters remain, "2.5".
        EXPECT_EQ(figure.left(figure.size() - card->unit().size() - 1).toDouble(), card->chart()->plotted().back().y())
            << figure.toStdString();
    }
    // Comparing with an empty list, instead of testing for emptiness, makes a failure print the
    // offending entries.
    EXPECT_EQ(support::stopsShowingNoFocus(*view, stops), std::vector<std::string>{});
    EXPECT_EQ(support::spokenFaults(std::vector<QWidget*>(stops.begin(), stops.end())), std::vector<std::string>{});
}

TEST_F(HardwareScreen, NonFiniteRatesShowDashesAndInterfacesListInOrder)
{
    NetworkSnapshot snapshot = rates(std::numeric_limits<double>::infinity(), 1000);
    // The row checks below show the order of the fields: after the name come two byte totals, then
    // the two rates. The undefined rate must become a dash in its own row without disturbing its
    // neighbours.
    snapshot.interfaces = {{QStringLiteral("eth0"), 5'000'000, 1'200'000, std::nan(""), 1000},
                           {QStringLiteral("wlan0"), 0, 0, 0, 0}};
    fake.network = {snapshot};
    auto view = screen(DashboardMetric::network, false);
    // The first call yields the sampler's opening 0; the second brings the queued snapshot.
    view->viewModel()->refresh(DashboardMetric::network);
    view->viewModel()->refresh(DashboardMetric::network);
    EXPECT_EQ(view->statCards()[0]->valueLabel()->text(), QStringLiteral("—"));
    EXPECT_EQ(view->statCards()[1]->valueLabel()->text(), formatRate(1000));
    NetworkInspector* inspector = view->networkInspector();
    EXPECT_EQ(inspector->interfaceNames(), (QStringList{"eth0", "wlan0"}));
    // Four rows for each of the two interfaces, so the first four belong to eth0.
    ASSERT_EQ(inspector->rows().size(), 8u);
    EXPECT_EQ(inspector->rows()[0]->value(), QStringLiteral("—"));
    // A row passes its text through shownValue, so the expected text takes the same way.
    EXPECT_EQ(inspector->rows()[1]->value(), TelemetryRow::shownValue(formatRate(1000)));
    EXPECT_EQ(inspector->rows()[2]->value(), TelemetryRow::shownValue(formatDecimalBytes(5'000'000)));
    EXPECT_TRUE(view->viewModel()->history().empty());   // the download history emptied
}

// Figures, names and paths keep the fixed-width face; a value holding Arabic words is drawn in
// the text face, whose joined letters the fixed-width face would space apart. A row whose value
// changes between the two follows it.
TEST(TelemetryRowFace, RightToLeftWordsLeaveTheFixedWidthFace)
{
    // The family is looked up, not written out, because the face in use depends on the fonts
    // installed.
    const QString fixedFamily = Theme::monospaceFont(13, QFont::Medium).family();
    const struct {
        const char* value;
        bool fixedWidth;
    } cases[] = {
        {"enp0s31f6", true},
        {"/home/ana/Downloads", true},
        {"2.3 MB/s", true},
        {"٤١٥٫٧", true},   // Arabic digits alone
        {"٤١٥٫٧ كيلوبايت/ث", false},
        {"١٫٢ غ.ب", false},
    };
    // This row is reused through the cases and carries its face from one to the next, so their
    // order matters: the fifth case is where it has to leave the fixed-width face. The fresh row
    // built in the loop checks the same value given at construction.
    TelemetryRow row(QStringLiteral("Title"), QStringLiteral("0"));
    for (const auto& c : cases) {
        const QString value = QString::fromUtf8(c.value);
        EXPECT_EQ(TelemetryRow(QStringLiteral("Title"), value).valueLabel()->font().family() == fixedFamily, c.fixedWidth)
            << c.value;
        row.setValue(value);
        EXPECT_EQ(row.valueLabel()->font().family() == fixedFamily, c.fixedWidth) << "after a change to " << c.value;
    }
}

} // namespace
} // namespace hardwaremonitorviewtest
