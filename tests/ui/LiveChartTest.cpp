#include "ui/Appearance.h"
#include "ui/LiveChart.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace livecharttest {
namespace {

std::vector<LiveChartPoint> series(std::initializer_list<double> values, qint64 firstId = 0)
{
    std::vector<LiveChartPoint> points;
    for (double value : values)
        points.push_back(LiveChartPoint{firstId++, value});
    return points;
}

constexpr QSizeF kSize(400, 180);
constexpr QSizeF kLabel(20, 12);

TEST(LiveChart, TheCurvePassesThroughEverySample)
{
    const std::vector<QPointF> points = {{0, 50}, {10, 20}, {20, 80}, {30, 80}, {40, 10}};
    for (const qreal tension : {0.0, 0.5, 1.0}) {
        const QPainterPath path = cardinalSpline(points, tension);
        // A start and three elements per cubic piece, each piece ending on the next sample.
        ASSERT_EQ(path.elementCount(), 1 + 3 * int(points.size() - 1));
        EXPECT_EQ(QPointF(path.elementAt(0)), points[0]);
        for (std::size_t i = 1; i < points.size(); ++i)
            EXPECT_EQ(QPointF(path.elementAt(int(3 * i))), points[i]) << tension << " " << i;
    }
    // Full tension: the handles sit on the samples, so the pieces are straight.
    const QPainterPath straight = cardinalSpline(points, 1.0);
    EXPECT_EQ(QPointF(straight.elementAt(1)), points[0]);
    EXPECT_EQ(QPointF(straight.elementAt(2)), points[1]);
    // Half tension: the handle leaves a sample along its neighbours' chord, a twelfth of it.
    const QPainterPath half = cardinalSpline(points, 0.5);
    EXPECT_EQ(QPointF(half.elementAt(4)), points[1] + (points[2] - points[0]) / 12);
    EXPECT_TRUE(cardinalSpline({}, 0.5).isEmpty());
}

TEST(LiveChart, TheScaleIsFixedFromZeroToAHundredWhateverTheValues)
{
    const auto points = series({100, 50, 0, 150, -20, std::numeric_limits<double>::quiet_NaN()});
    const LiveChartGeometry g = liveChartGeometry(points, 0, 5, kSize, kLabel, Qt::LeftToRight);
    ASSERT_EQ(g.points.size(), 6u);
    EXPECT_DOUBLE_EQ(g.points[0].y(), g.plot.top());
    EXPECT_DOUBLE_EQ(g.points[1].y(), g.plot.center().y());
    EXPECT_DOUBLE_EQ(g.points[2].y(), g.plot.bottom());
    EXPECT_DOUBLE_EQ(g.points[3].y(), g.plot.top());      // kept within the scale
    EXPECT_DOUBLE_EQ(g.points[4].y(), g.plot.bottom());
    EXPECT_DOUBLE_EQ(g.points[5].y(), g.plot.bottom());   // not a number counts as 0

    // The same marks for a calm chart: the axis never follows the data.
    const LiveChartGeometry calm = liveChartGeometry(series({3, 4, 5}), 0, 2, kSize, kLabel, Qt::LeftToRight);
    ASSERT_EQ(calm.marks.size(), 3u);
    EXPECT_EQ(calm.marks[0].value, 0);
    EXPECT_EQ(calm.marks[1].value, 50);
    EXPECT_EQ(calm.marks[2].value, 100);
    EXPECT_DOUBLE_EQ(calm.marks[0].y, calm.plot.bottom());
    EXPECT_DOUBLE_EQ(calm.marks[2].y, calm.plot.top());
    // Labels inside the chart, beside the plot on the trailing side.
    for (const LiveChartMark& mark : calm.marks) {
        EXPECT_GE(mark.label.left(), calm.plot.right());
        EXPECT_LE(mark.label.right(), kSize.width());
        EXPECT_GE(mark.label.top(), 0);
        EXPECT_LE(mark.label.bottom(), kSize.height());
    }
}

TEST(LiveChart, OldestAtTheLeadingEdgeMirroredInRightToLeft)
{
    const auto points = series({10, 20, 30}, 40);
    const LiveChartGeometry ltr = liveChartGeometry(points, 40, 42, kSize, kLabel, Qt::LeftToRight);
    EXPECT_DOUBLE_EQ(ltr.points.front().x(), ltr.plot.left());
    EXPECT_DOUBLE_EQ(ltr.points.back().x(), ltr.plot.right());
    const LiveChartGeometry rtl = liveChartGeometry(points, 40, 42, kSize, kLabel, Qt::RightToLeft);
    EXPECT_DOUBLE_EQ(rtl.points.front().x(), rtl.plot.right());
    EXPECT_DOUBLE_EQ(rtl.points.back().x(), rtl.plot.left());
    for (const LiveChartMark& mark : rtl.marks)
        EXPECT_LE(mark.label.right(), rtl.plot.left());

    // Mid-slide the span is moved back by a fraction of a step: the newest sample is still
    // beyond the trailing edge, where the plot's clip hides it.
    const LiveChartGeometry sliding = liveChartGeometry(points, 39.5, 41.5, kSize, kLabel, Qt::LeftToRight);
    EXPECT_DOUBLE_EQ(sliding.points.front().x(), sliding.plot.left() + sliding.plot.width() / 4);
    EXPECT_GT(sliding.points.back().x(), sliding.plot.right());
}

TEST(LiveChart, FewerThanTwoSamplesDrawNoCurve)
{
    EXPECT_TRUE(liveChartGeometry({}, 0, 0, kSize, kLabel, Qt::LeftToRight).line.isEmpty());
    const auto one = series({40});
    const LiveChartGeometry g = liveChartGeometry(one, 0, 0, kSize, kLabel, Qt::LeftToRight);
    EXPECT_TRUE(g.line.isEmpty());
    EXPECT_TRUE(g.area.isEmpty());
    EXPECT_EQ(g.marks.size(), 3u);
    // A chart too small for its labels still gives a sane, empty plot.
    const LiveChartGeometry tiny = liveChartGeometry(series({1, 2}), 0, 1, QSizeF(10, 5), kLabel, Qt::LeftToRight);
    EXPECT_GE(tiny.plot.width(), 0);
    EXPECT_GE(tiny.plot.height(), 0);
}

TEST(LiveChart, SlidesOneStepWhenASampleArrivesUnlessMotionIsReduced)
{
    std::vector<LiveChartPoint> window = series({10, 20, 30, 40}, 0);
    std::vector<LiveChartPoint> next = series({20, 30, 40, 50}, 1);

    Appearance::setReduceMotion(false);
    LiveChart chart(QColor(Qt::blue));
    chart.resize(400, 180);
    chart.setPoints(window);
    EXPECT_EQ(chart.slide(), 0);   // nothing to slide from
    chart.setPoints(next);
    EXPECT_EQ(chart.slide(), 1);
    // The sample that left is still drawn at the leading edge while the rest slide in.
    ASSERT_EQ(chart.geometry().points.size(), 5u);
    EXPECT_DOUBLE_EQ(chart.geometry().points.front().x(), chart.geometry().plot.left());

    Appearance::setReduceMotion(true);
    chart.setPoints(series({30, 40, 50, 60}, 2));
    EXPECT_EQ(chart.slide(), 0);
    EXPECT_EQ(chart.geometry().points.size(), 4u);
    Appearance::setReduceMotion(false);
}

} // namespace
} // namespace livecharttest
