#include "ui/CountingFigure.h"

#include "ui/Appearance.h"
#include "ui/Theme.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QTest>

#include <gtest/gtest.h>

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace countingfiguretest {
namespace {

QString bytes(qint64 value)
{
    return QString::number(value) + QStringLiteral(" MB");
}

class MotionScope {
public:
    explicit MotionScope(bool reduce) : m_before(Appearance::reduceMotion()) { Appearance::setReduceMotion(reduce); }
    ~MotionScope() { Appearance::setReduceMotion(m_before); }

private:
    bool m_before;
};

// Every digit takes the widest digit's room: a figure that counts keeps its width.
TEST(TabularFigures, DigitsShareOneWidth)
{
    const QFont font = Theme::font(22, QFont::Bold);
    EXPECT_DOUBLE_EQ(TabularFigures::width(font, QStringLiteral("111.1 MB")),
                     TabularFigures::width(font, QStringLiteral("888.8 MB")));
    EXPECT_DOUBLE_EQ(TabularFigures::width(font, QStringLiteral("\u0661\u0661 KB")),
                     TabularFigures::width(font, QStringLiteral("\u0668\u0668 KB")));
    // The outline is as wide as the figure measures.
    const QRectF drawn = TabularFigures::outline(font, QStringLiteral("888 MB")).boundingRect();
    EXPECT_LE(drawn.right(), TabularFigures::width(font, QStringLiteral("888 MB")) + 1);
    EXPECT_GE(drawn.left(), -1);
}

// A figure with a right-to-left unit reads number first from the right: the unit is on the left.
TEST(TabularFigures, ARightToLeftUnitStandsLeftOfItsNumber)
{
    const QFont font = Theme::font(22, QFont::Bold);
    const QString number = QStringLiteral("\u0661\u066B\u0665");   // ١٫٥
    const QString unit = QStringLiteral("\u0643\u064A\u0644\u0648\u0628\u0627\u064A\u062A");   // كيلوبايت, far wider than the number
    const QPainterPath outline = TabularFigures::outline(font, number + u' ' + unit);
    const QRectF whole = outline.boundingRect();
    const QRectF unitAlone = TabularFigures::outline(font, unit).boundingRect();
    // Drawn from the left the unit comes first, then the space: no ink just after the unit's
    // width (in the wrong order that place lies inside the wide unit).
    const qreal space = QFontMetricsF(font).horizontalAdvance(u' ');
    QPainterPath gap;
    gap.addRect(QRectF(whole.left() + unitAlone.width() + 1, whole.top() - 5, std::max<qreal>(1, space - 2), whole.height() + 10));
    EXPECT_TRUE(outline.intersected(gap).boundingRect().isEmpty());
    EXPECT_FALSE(outline.intersected([&] {
        QPainterPath box;
        box.addRect(QRectF(whole.left(), whole.top() - 5, unitAlone.width(), whole.height() + 10));
        return box;
    }()).boundingRect().isEmpty());
}

struct CountCase {
    const char* name;
    bool reduceMotion;
    bool shown;
    bool counts;
};

class CountingTable : public ::testing::TestWithParam<CountCase> {};

// A change counts up on screen, and lands at once while motion is reduced or off screen.
TEST_P(CountingTable, ChangesCountOnlyWhenMotionIsWelcome)
{
    const CountCase& c = GetParam();
    MotionScope motion(c.reduceMotion);
    CountingFigure figure(Theme::font(22, QFont::Bold), Theme::textPrimary(), bytes);
    if (c.shown)
        figure.show();
    figure.setValue(400);
    EXPECT_EQ(figure.text(), bytes(400));
    EXPECT_EQ(figure.accessibleName(), bytes(400)) << "assistive technology hears the value it settles on";
    EXPECT_EQ(figure.isCounting(), c.counts);
    if (c.counts) {
        EXPECT_LT(figure.shownValue(), 400);
        qint64 last = figure.shownValue();
        bool rising = true;
        QElapsedTimer timer;
        timer.start();
        // Only bounds a fault: a busy machine may take long over the count.
        while (figure.isCounting() && timer.elapsed() < 20'000) {
            QTest::qWait(20);
            rising = rising && figure.shownValue() >= last;
            last = figure.shownValue();
        }
        EXPECT_TRUE(rising) << "counts up, never back";
    }
    EXPECT_EQ(figure.shownValue(), 400);
    EXPECT_EQ(figure.shownText(), bytes(400));
}

INSTANTIATE_TEST_SUITE_P(CountingFigure, CountingTable, ::testing::Values(
    CountCase{"OnScreen", false, true, true},
    CountCase{"MotionReduced", true, true, false},
    CountCase{"OffScreen", false, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace countingfiguretest
