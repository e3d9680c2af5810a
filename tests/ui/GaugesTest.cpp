#include "common/Formatters.h"
#include "common/Localized.h"
#include "ui/Appearance.h"
#include "ui/RingGauge.h"
#include "ui/Sparkline.h"
#include "ui/Theme.h"
#include "ui/UsageBar.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QPaintEvent>
#include <QVariantAnimation>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace gaugestest {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct TintCase {
    double fraction;
    const ThemeColor* expected;
};

TEST(Gauges, UsageTintBands)
{
    const TintCase cases[] = {
        {0.69, &Theme::success()}, {0.7, &Theme::warning()}, {0.89, &Theme::warning()}, {0.9, &Theme::danger()},
        {-0.2, &Theme::success()}, {1.3, &Theme::danger()}, {kNaN, &Theme::danger()},
    };
    for (const TintCase& c : cases)
        EXPECT_EQ(usageTint(c.fraction), *c.expected) << c.fraction;
    for (double fraction : {0.1, 0.95, kNaN})
        EXPECT_EQ(usageTint(fraction, Theme::accent()), Theme::accent()) << fraction;
}

TEST(Gauges, ShownFractionStaysInRange)
{
    EXPECT_EQ(shownFraction(-0.2), 0.0);
    EXPECT_EQ(shownFraction(0.25), 0.25);
    EXPECT_EQ(shownFraction(1.3), 1.0);
    EXPECT_EQ(shownFraction(kNaN), 0.0);
    EXPECT_EQ(shownFraction(INFINITY), 0.0);
}

// Counts the paint events a widget receives.
struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

// A monitor hands its bar a new value every second: one the bar cannot show (under half a pixel,
// same colour) must not animate or repaint; one it can show still does.
TEST(Gauges, BarRepaintsOnlyForAChangeItCanShow)
{
    struct Case {
        const char* name;
        double to;
        bool repaints;
    };
    for (const Case& c : {Case{"subPixel", 0.301, false}, Case{"twoPixels", 0.31, true},
                          Case{"acrossABand", 0.95, true}}) {
        UsageBar bar(0.3, 8, std::nullopt);
        bar.resize(200, 8);
        bar.show();
        QCoreApplication::processEvents();
        PaintCounter counter;
        bar.installEventFilter(&counter);
        bar.setFraction(c.to);
        // A change it shows is waited for until it paints, however busy the machine; one it must
        // not show is given half a second to paint wrongly.
        QElapsedTimer clock;
        clock.start();
        do
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        while (c.repaints ? counter.paints == 0 && clock.elapsed() < 20'000 : clock.elapsed() < 500);
        EXPECT_EQ(counter.paints > 0, c.repaints) << c.name;
        EXPECT_DOUBLE_EQ(bar.fraction(), c.to) << c.name;
    }
}

TEST(Gauges, BarFillsFromTheLeadingEdge)
{
    EXPECT_EQ(UsageBar::fillRect(QSizeF(200, 8), 0.25, Qt::LeftToRight), QRectF(0, 0, 50, 8));
    EXPECT_EQ(UsageBar::fillRect(QSizeF(200, 8), 0.25, Qt::RightToLeft), QRectF(150, 0, 50, 8));
    EXPECT_EQ(UsageBar::fillRect(QSizeF(200, 8), kNaN, Qt::LeftToRight).width(), 0.0);

    // And in pixels: the fill's colour sits on the leading side only.
    for (Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        UsageBar bar(0.25, 8, QColor(Qt::red));
        bar.setLayoutDirection(direction);
        bar.resize(200, 8);
        QImage image(bar.size(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        bar.render(&image);
        const bool rtl = direction == Qt::RightToLeft;
        EXPECT_EQ(QColor(image.pixel(rtl ? 175 : 25, 4)), QColor(Qt::red));
        EXPECT_NE(QColor(image.pixel(rtl ? 25 : 175, 4)), QColor(Qt::red));
        EXPECT_NE(QColor(image.pixel(rtl ? 140 : 60, 4)), QColor(Qt::red));
    }
}

TEST(Gauges, ReducedMotionReplacesTheFractionAtOnce)
{
    Appearance::setReduceMotion(true);
    UsageBar bar(0.1, 8, QColor(Qt::red));
    bar.resize(200, 8);
    bar.setFraction(0.5);
    QImage image(bar.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    bar.render(&image);
    EXPECT_EQ(QColor(image.pixel(90, 4)), QColor(Qt::red));
    Appearance::setReduceMotion(false);
}

TEST(Gauges, RingFillsItsFrameAndAnnouncesThePercentage)
{
    EXPECT_EQ(RingGauge::circleRect(QSizeF(170, 170), 6), QRectF(3, 3, 164, 164));
    RingGauge plain(0.42, 6);
    EXPECT_EQ(plain.centreText(), formatPercent(0.42, 0));
    EXPECT_EQ(plain.announcement(), localized(QStringLiteral("comp.gauge.usage")) + QLatin1Char(' ') + formatPercent(0.42, 0));
    RingGauge labelled(1.3, 6, QStringLiteral("61 °C"), QStringLiteral("GPU"));
    EXPECT_EQ(labelled.centreText(), QStringLiteral("61 °C"));
    EXPECT_EQ(labelled.announcement(), QStringLiteral("GPU ") + formatPercent(1.0, 0));
    EXPECT_EQ(labelled.accessibleName(), labelled.announcement());
    EXPECT_EQ(RingGauge(-0.2, 6).centreText(), formatPercent(0, 0));
}

// The arc's colour eases with its length: halfway through a change from a calm to a high
// fraction the ring is drawn in neither band's colour but between them, and it lands on the new
// band's. Reduced motion takes the new colour at once. The animation is stepped, not waited for.
TEST(Gauges, TheRingsColourEasesWithItsArc)
{
    const QColor calm = Theme::success().resolve(ColorScheme::light);
    const QColor high = Theme::danger().resolve(ColorScheme::light);
    RingGauge gauge(0.2, 6);
    gauge.resize(130, 130);
    EXPECT_EQ(gauge.arcColor(ColorScheme::light), calm);
    gauge.setFraction(0.95);
    auto* easing = gauge.findChild<QVariantAnimation*>();
    ASSERT_NE(easing, nullptr);
    easing->setCurrentTime(250);
    const QColor between = gauge.arcColor(ColorScheme::light);
    EXPECT_NE(between, calm);
    EXPECT_NE(between, high);
    const auto within = [](int v, int a, int b) { return v >= std::min(a, b) - 1 && v <= std::max(a, b) + 1; };
    EXPECT_TRUE(within(between.red(), calm.red(), high.red()) && within(between.green(), calm.green(), high.green())
                && within(between.blue(), calm.blue(), high.blue()))
        << qPrintable(between.name());
    // What is painted at twelve o'clock, where the arc starts, is that colour.
    QImage image(gauge.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    gauge.render(&image);
    EXPECT_LE(std::abs(image.pixelColor(65, 3).red() - between.red()) + std::abs(image.pixelColor(65, 3).green() - between.green())
                  + std::abs(image.pixelColor(65, 3).blue() - between.blue()),
              6);
    easing->setCurrentTime(500);
    EXPECT_EQ(gauge.arcColor(ColorScheme::light), high);

    Appearance::setReduceMotion(true);
    gauge.setFraction(0.1);
    EXPECT_EQ(gauge.arcColor(ColorScheme::light), calm);
    Appearance::setReduceMotion(false);
}

std::vector<QPointF> sparkPoints(std::vector<double> values, QSizeF size, qreal lineWidth)
{
    return Sparkline::points(values, size, lineWidth);
}

TEST(Gauges, SparklinePoints)
{
    EXPECT_EQ(sparkPoints({1, 3, 2}, {100, 28}, 1.5), (std::vector<QPointF>{{0, 25.5}, {50, 2.5}, {100, 14}}));
    // A flat series lies on the bottom inset line.
    for (const QPointF& point : sparkPoints({5, 5, 5}, {100, 28}, 1.5))
        EXPECT_DOUBLE_EQ(point.y(), 28 - 1.5 - 1);
    EXPECT_TRUE(sparkPoints({4}, {100, 28}, 1.5).empty());
    EXPECT_TRUE(sparkPoints({}, {100, 28}, 1.5).empty());
    EXPECT_TRUE(sparkPoints({1, 2}, {0, 28}, 1.5).empty());
    EXPECT_TRUE(sparkPoints({1, 2}, {100, 0}, 1.5).empty());
    // Too little height still leaves one usable point of it.
    for (const QPointF& point : sparkPoints({1, 9, 4}, {100, 4}, 1.5))
        EXPECT_LE(std::abs(point.y() - 2.5), 1.0);
    // Samples that are not numbers are left out, never drawn as NaN.
    EXPECT_EQ(sparkPoints({1, kNaN, 3, INFINITY, 2}, {100, 28}, 1.5), sparkPoints({1, 3, 2}, {100, 28}, 1.5));
    EXPECT_TRUE(sparkPoints({kNaN, 2}, {100, 28}, 1.5).empty());
}

// The sparkline is a picture of figures its card says in words: a screen reader passes it by,
// shown or not, while the gauge beside it is announced.
TEST(Gauges, TheSparklineIsHiddenFromAccessibility)
{
    QWidget card;
    auto* sparkline = new Sparkline({1, 3, 2}, Theme::accent(), 1.5, &card);
    auto* gauge = new RingGauge(0.4, 6, {}, QStringLiteral("Memory"), {}, &card);
    card.show();
    QAccessibleInterface* line = QAccessible::queryAccessibleInterface(sparkline);
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->state().invisible);
    EXPECT_TRUE(line->text(QAccessible::Name).isEmpty());
    EXPECT_EQ(line->role(), QAccessible::NoRole);
    QAccessibleInterface* announced = QAccessible::queryAccessibleInterface(gauge);
    ASSERT_NE(announced, nullptr);
    EXPECT_FALSE(announced->state().invisible);
}

} // namespace
} // namespace gaugestest
