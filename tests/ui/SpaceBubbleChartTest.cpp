/*
 * Drives a bubble chart widget with hand-made mouse, key and accessibility events and checks its
 * layout, animation, hover, selection and painted pixels. A test gives the chart a list through
 * setNodes, then compares restingCircle, where a bubble will end up, with shownFrame, where it is
 * drawn now. Animation time moves only as far as advanceAnimations is told to take it, so a frame
 * in mid-flight can be examined without waiting. Entries keep their identity across lists by URL,
 * which the node helper derives from the name alone. Reduced motion is a setting outside the
 * chart, so the fixture resets it around each test.
 */
#include "ui/SpaceBubbleChart.h"

#include "common/Formatters.h"
#include "ui/Appearance.h"

#include "support/SpokenText.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <optional>
#include <vector>

namespace fs = std::filesystem;

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace spacebubblecharttest {
namespace {

// The URL depends only on the name, so node("a", 0).url finds the entry made as node("a", 400):
// the tests use it as a lookup key with a dummy size. Two nodes in one list therefore need
// different names.
SpaceNode node(const char* name, qint64 bytes, std::optional<qint64> reclaimable = std::nullopt)
{
    SpaceNode n;
    n.url = fs::path("/home/u") / name;
    n.name = QString::fromUtf8(name);
    n.bytes = bytes;
    n.isDirectory = true;
    n.reclaimableBytes = reclaimable;
    return n;
}

// Delivers the event synchronously, so its effect can be checked on the next line. The held
// buttons are set only for a press: a release reports the button that changed but none still down,
// as Qt does for a real one.
void send(QWidget& widget, QEvent::Type type, QPointF at, Qt::MouseButton button = Qt::NoButton)
{
    QMouseEvent event(type, at, widget.mapToGlobal(at), button, type == QEvent::MouseButtonPress ? button : Qt::NoButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &event);
}

// Both halves are needed at the same point, because a bubble is selected only when press and
// release land on it.
void click(QWidget& widget, QPointF at)
{
    send(widget, QEvent::MouseButtonPress, at, Qt::LeftButton);
    send(widget, QEvent::MouseButtonRelease, at, Qt::LeftButton);
}

// Sends the press alone. Return acts on release, so a test that wants a bubble opened has to send
// the KeyRelease itself.
void press(QWidget& widget, int key)
{
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &event);
}

// A chart on screen (offscreen), so lists are animated as a person would see them.
class ChartTest : public ::testing::Test {
protected:
    // Motion is switched on before the chart gets any list, since a list set under reduced motion
    // appears at once. The 412 by 212 size is repeated as plain numbers in the tests that compute
    // expected positions.
    void SetUp() override
    {
        Appearance::setReduceMotion(false);
        chart.resize(412, 212);
        chart.show();
    }
    // Tests that turn reduced motion on rely on this to keep the setting from leaking into the
    // next one, even when an assertion ends them early.
    void TearDown() override { Appearance::setReduceMotion(false); }

    // One step much longer than the animations, so everything reaches its resting place; the tests
    // use steps of 16 and 120 to stop midway.
    void settle() { chart.advanceAnimations(5000); }

    // GoogleTest builds a new fixture for each test, so hover, selection action and the count of
    // painted faces start afresh.
    SpaceBubbleChart chart;
};

struct TierCase {
    qreal radius;
    SpaceBubbleChart::Content content;
};

TEST(SpaceBubbleChartTiers, ContentBadgeAndBadgeFontChangeExactlyAtTheirRadii)
{
    using C = SpaceBubbleChart::Content;
    // Each threshold is probed just below and exactly on it, which fixes the lower bound as
    // inclusive: 13.99 is still a dot, 14 is already a tile.
    const TierCase tiers[] = {{0, C::dot},           {13.99, C::dot},  {14, C::tile},  {29.99, C::tile},
                              {30, C::tileAndSize}, {45.99, C::tileAndSize}, {46, C::full}, {400, C::full}};
    for (const TierCase& c : tiers)
        EXPECT_EQ(SpaceBubbleChart::contentFor(c.radius), c.content) << c.radius;

    struct BadgeCase {
        qreal radius;
        std::optional<qint64> reclaimable;
        bool shown;
    };
    // A badge needs both a radius of at least 26 and a positive reclaimable size: 26 with 5 shows
    // one, 26 with 0 does not, and a million bytes cannot make up for a radius of 13.
    const BadgeCase badges[] = {{25.9, 5, false}, {26, 5, true}, {26, 0, false}, {200, std::nullopt, false},
                                {200, -3, false}, {13, 1'000'000, false}};
    for (const BadgeCase& c : badges)
        EXPECT_EQ(SpaceBubbleChart::showsBadge(c.radius, c.reclaimable), c.shown) << c.radius;

    EXPECT_EQ(SpaceBubbleChart::badgeFontPixelSize(26), 9);
    EXPECT_EQ(SpaceBubbleChart::badgeFontPixelSize(49.9), 9);
    EXPECT_EQ(SpaceBubbleChart::badgeFontPixelSize(50), 10);
}

TEST_F(ChartTest, LaysOutOneBubblePerNodeWithItsTier)
{
    // The empty entry sits in the middle on purpose: index i must keep meaning the i-th node
    // given, whatever the sizes.
    chart.setNodes({node("big", 900'000'000), node("empty", 0), node("small", 4'000'000)});
    ASSERT_EQ(chart.bubbleCount(), 3);
    // The packer's layout, in the chart's own coordinates.
    const std::vector<double> sizes = {900'000'000, 0, 4'000'000};
    const std::vector<PackedCircle> circles = SpaceBubbleChart::restingLayout(sizes, 412, 212);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(chart.restingCircle(i), circles[std::size_t(i)]) << i;
        EXPECT_EQ(chart.contentOf(i), SpaceBubbleChart::contentFor(circles[std::size_t(i)].radius)) << i;
    }
    // An empty entry still gets the smallest bubble.
    EXPECT_NEAR(chart.restingCircle(1).radius, 0.12 * chart.restingCircle(0).radius, 1e-9);

    // Too narrow for any bubble: the chart must then hold none and answer hit tests with -1 rather
    // than keep circles from the old size.
    chart.resize(13, 212);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(chart.bubbleCount(), 0);
    EXPECT_EQ(chart.bubbleAt(QPointF(6, 100)), -1);
}

// The soft shadow under the lowest bubble ends inside the chart instead of being cut off flat
// at its bottom edge, for one bubble filling the chart and for many.
TEST_F(ChartTest, TheLowestShadowEndsInsideTheChart)
{
    // The middle case has seven sizes, which is as many as there are names below; a longer case
    // needs more names.
    const struct {
        std::vector<qint64> sizes;
        QSize size;
    } cases[] = {{{900'000'000}, {412, 212}},
                 {{183'500'000, 46'700'000, 3'500'000, 2'000'000, 2'000'000, 532'000, 160'000}, {520, 340}},
                 {{100, 100}, {300, 500}}};
    for (const auto& c : cases) {
        static const char* const names[] = {"a", "b", "c", "d", "e", "f", "g"};
        std::vector<SpaceNode> nodes;
        for (std::size_t i = 0; i < c.sizes.size(); ++i)
            nodes.push_back(node(names[i], c.sizes[i]));
        chart.resize(c.size);
        chart.setNodes(nodes);
        QCoreApplication::sendPostedEvents();
        ASSERT_EQ(chart.bubbleCount(), int(nodes.size()));
        for (int i = 0; i < chart.bubbleCount(); ++i) {
            const PackedCircle circle = chart.restingCircle(i);
            // Centre, radius and shadow together give the lowest painted point. Half a pixel of
            // overshoot is tolerated for rounding at the bottom; the top edge gets no such
            // allowance.
            EXPECT_LE(circle.center.y() + circle.radius + SpaceBubbleChart::shadowReach(circle.radius), c.size.height() + 0.5)
                << c.sizes.size() << " bubbles, #" << i;
            EXPECT_GE(circle.center.y() - circle.radius, 0.0);
        }
    }
}

TEST_F(ChartTest, MirrorsTheLayoutRightToLeft)
{
    chart.setNodes({node("a", 100), node("b", 100)});
    const PackedCircle first = chart.restingCircle(0);
    chart.setLayoutDirection(Qt::RightToLeft);
    // Mirroring reflects x about the chart's width and leaves y alone: in a chart 412 wide, a
    // centre at 100 moves to 312. The resting circle changes at once, with no new list.
    EXPECT_DOUBLE_EQ(chart.restingCircle(0).center.x(), 412 - first.center.x());
    EXPECT_DOUBLE_EQ(chart.restingCircle(0).center.y(), first.center.y());
}

TEST_F(ChartTest, ClicksSelectByCircleAndTheGapBetweenBubblesHitsNothing)
{
    std::vector<QString> selected;
    chart.setOnSelect([&](const SpaceNode& n) { selected.push_back(n.name); });
    chart.setNodes({node("left", 100), node("right", 100)});
    settle();
    // The gap point averages the left circle's right rim and the right circle's left rim: centres
    // at 100 and 300 with radius 80 give rims at 180 and 220, hence 200.
    const PackedCircle left = chart.restingCircle(0), right = chart.restingCircle(1);
    // Halfway between the two rims, on the line through both centres.
    const QPointF gap((left.center.x() + left.radius + right.center.x() - right.radius) / 2, left.center.y());
    EXPECT_EQ(chart.bubbleAt(gap), -1);
    click(chart, gap);
    // Inside the square around a circle but outside the circle itself.
    const QPointF corner = left.center - QPointF(left.radius * 0.9, left.radius * 0.9);
    // An offset of 0.9 radius on both axes is about 1.27 radii from the centre, so a hit test on
    // bounding squares would wrongly find a bubble here.
    EXPECT_EQ(chart.bubbleAt(corner), -1);
    click(chart, corner);
    EXPECT_TRUE(selected.empty());

    click(chart, right.center);
    EXPECT_EQ(selected, std::vector<QString>{QStringLiteral("right")});

    // Pressing one bubble and letting go over another selects nothing.
    send(chart, QEvent::MouseButtonPress, left.center, Qt::LeftButton);
    send(chart, QEvent::MouseButtonRelease, right.center, Qt::LeftButton);
    // The one entry is still "right" from the click before; the split press and release added
    // nothing.
    EXPECT_EQ(selected.size(), 1u);
}

TEST_F(ChartTest, WithoutASelectionActionBubblesOnlyHover)
{
    chart.setNodes({node("a", 100), node("b", 50)});
    settle();
    // No selection action has been set, so this click must pass without calling one.
    click(chart, chart.restingCircle(0).center);
    send(chart, QEvent::MouseMove, chart.restingCircle(0).center);
    EXPECT_EQ(chart.hoveredUrl(), node("a", 0).url);
    // With nothing to activate the chart is no keyboard stop; setting an action turns the policy
    // into TabFocus, as the accessibility test checks.
    EXPECT_EQ(chart.focusPolicy(), Qt::NoFocus);
}

TEST_F(ChartTest, HoverStaysWithItsEntryAcrossANewList)
{
    chart.setNodes({node("a", 400), node("b", 100), node("c", 50)});
    settle();
    send(chart, QEvent::MouseMove, chart.restingCircle(1).center);
    ASSERT_EQ(chart.hoveredUrl(), node("b", 0).url);
    settle();
    // The growth under the pointer is itself animated, so the scale is read only after settling.
    EXPECT_GT(chart.shownFrame(node("b", 0).url)->scale, 1.0);

    // "b" grows to the top and moves; its bubble stays the hovered one.
    chart.setNodes({node("b", 900), node("a", 400), node("d", 10)});
    // "b" has gone from index 1 to index 0 and no mouse event was sent, so hover must be kept by
    // URL and not by index or position.
    EXPECT_EQ(chart.hoveredUrl(), node("b", 0).url);
    settle();
    EXPECT_GT(chart.shownFrame(node("b", 0).url)->scale, 1.0);

    chart.setNodes({node("a", 400), node("d", 10)});
    // Hover ends as soon as its entry leaves the list, before the animations are advanced.
    EXPECT_EQ(chart.hoveredUrl(), std::nullopt);
    settle();
    send(chart, QEvent::MouseMove, chart.restingCircle(0).center);
    EXPECT_EQ(chart.hoveredUrl(), node("a", 0).url);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&chart, &leave);
    EXPECT_EQ(chart.hoveredUrl(), std::nullopt);
}

TEST_F(ChartTest, ANewListMidAnimationMovesOnFromWhereTheBubblesAre)
{
    const fs::path a = node("a", 0).url;
    chart.setNodes({node("a", 100), node("b", 100)});
    // New bubbles grow from 0.6 of their size, transparent.
    EXPECT_DOUBLE_EQ(chart.shownFrame(a)->scale, 0.6);
    EXPECT_DOUBLE_EQ(chart.shownFrame(a)->opacity, 0.0);
    EXPECT_TRUE(chart.isAnimating());
    settle();
    EXPECT_FALSE(chart.isAnimating());
    const PackedCircle before = chart.restingCircle(0);
    EXPECT_EQ(chart.shownFrame(a)->center, before.center);

    chart.setNodes({node("a", 100), node("b", 1600)});
    chart.advanceAnimations(120);
    // Kept as a copy, because the next setNodes starts a new animation from this very frame.
    const SpaceBubbleChart::Frame midway = *chart.shownFrame(a);
    EXPECT_NE(midway.center, before.center);
    EXPECT_NE(midway.center, chart.restingCircle(0).center);

    // Retargeted: not a jump, neither back to the start nor on to the end.
    chart.setNodes({node("a", 100), node("b", 25), node("c", 400)});
    // Read before time advances again, so any difference from the midway frame would be a visible
    // jump.
    const SpaceBubbleChart::Frame retargeted = *chart.shownFrame(a);
    EXPECT_DOUBLE_EQ(retargeted.center.x(), midway.center.x());
    EXPECT_DOUBLE_EQ(retargeted.center.y(), midway.center.y());
    EXPECT_DOUBLE_EQ(retargeted.radius, midway.radius);
    settle();
    // The centre is compared exactly: an animation has to land on its target, not merely near it.
    EXPECT_EQ(chart.shownFrame(a)->center, chart.restingCircle(0).center);
    EXPECT_DOUBLE_EQ(chart.shownFrame(a)->radius, chart.restingCircle(0).radius);
}

TEST_F(ChartTest, LeavingBubblesFadeAndAreGone)
{
    chart.setNodes({node("a", 100), node("b", 100)});
    settle();
    chart.setNodes({node("a", 100)});
    // The count covers the current list only, while the animation for the change is still running.
    EXPECT_EQ(chart.bubbleCount(), 1);
    EXPECT_TRUE(chart.isAnimating());
    settle();
    EXPECT_FALSE(chart.isAnimating());
    // Once faded, the old entry has no frame at all, which shows that leaving bubbles are dropped
    // and not kept invisible.
    EXPECT_EQ(chart.shownFrame(node("b", 0).url), std::nullopt);
}

TEST_F(ChartTest, ReducedMotionShowsListsAtOnceAndHoverDoesNotGrow)
{
    Appearance::setReduceMotion(true);
    chart.setNodes({node("a", 100), node("b", 100)});
    EXPECT_FALSE(chart.isAnimating());
    // No time has been advanced since setNodes, so the first frame must already be the resting
    // one, fully opaque.
    const SpaceBubbleChart::Frame frame = *chart.shownFrame(node("a", 0).url);
    EXPECT_EQ(frame.center, chart.restingCircle(0).center);
    EXPECT_DOUBLE_EQ(frame.opacity, 1.0);
    send(chart, QEvent::MouseMove, chart.restingCircle(0).center);
    EXPECT_EQ(chart.hoveredUrl(), node("a", 0).url);
    EXPECT_FALSE(chart.isAnimating());
    // Hover is still recorded under reduced motion; only the growth is left out.
    EXPECT_DOUBLE_EQ(chart.shownFrame(node("a", 0).url)->scale, 1.0);
}

TEST_F(ChartTest, EveryBubbleIsAnAccessibleElementReachableByKeyboard)
{
    chart.setNodes({node("Videos", 3'000'000'000), node("Music", 40'000'000)});
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&chart);
    ASSERT_NE(face, nullptr);
    ASSERT_EQ(face->childCount(), 2);
    QAccessibleInterface* first = face->child(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->text(QAccessible::Name), QStringLiteral("Videos, ") + formatBytes(3'000'000'000));
    // Without a selection action a bubble is plain text with no action interface. Once one is set
    // below, the same children report themselves as buttons.
    EXPECT_EQ(first->role(), QAccessible::StaticText);
    EXPECT_EQ(first->actionInterface(), nullptr);
    EXPECT_EQ(chart.toolTipText(1), QStringLiteral("Music — ") + formatBytes(40'000'000));

    std::vector<QString> selected;
    chart.setOnSelect([&](const SpaceNode& n) { selected.push_back(n.name); });
    EXPECT_EQ(face->child(1)->role(), QAccessible::Button);
    ASSERT_NE(face->child(1)->actionInterface(), nullptr);
    face->child(1)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(selected, std::vector<QString>{QStringLiteral("Music")});

    EXPECT_EQ(chart.focusPolicy(), Qt::TabFocus);
    chart.setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    // The checks above need no keyboard focus and have already run; only the rest is skipped.
    if (!chart.hasFocus())
        GTEST_SKIP() << "the platform gives no keyboard focus";
    EXPECT_EQ(chart.currentBubble(), 0);
    EXPECT_TRUE(face->child(0)->state().focused);
    press(chart, Qt::Key_Right);
    EXPECT_EQ(chart.currentBubble(), 1);
    press(chart, Qt::Key_Right);   // stays on the last
    EXPECT_EQ(chart.currentBubble(), 1);
    press(chart, Qt::Key_Home);
    press(chart, Qt::Key_Return);
    // The single entry is "Music" from the accessibility action; the Return press on the first
    // bubble has not selected "Videos" yet.
    EXPECT_EQ(selected.size(), 1u) << "a bubble opens on the key's release";
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(&chart, &release);
    EXPECT_EQ(selected, (std::vector<QString>{QStringLiteral("Music"), QStringLiteral("Videos")}));
}

// Tabbing into the chart, a screen reader hears the bubble the keys now act on, told after the
// toolkit has told of the chart itself.
TEST_F(ChartTest, AScreenReaderHearsTheCurrentBubbleLast)
{
    chart.setNodes({node("Videos", 3'000'000'000), node("Music", 40'000'000)});
    chart.show();
    chart.activateWindow();
    if (!QTest::qWaitForWindowActive(&chart))
        GTEST_SKIP() << "the platform gives no keyboard focus";
    support::FocusAnnouncements reader;
    reader.focus(chart, Qt::TabFocusReason);
    EXPECT_EQ(reader.last(), "Videos, " + formatBytes(3'000'000'000).toStdString());
    // Focus has to leave first, or the second request would change nothing and announce nothing.
    // Coming in backwards starts at the last bubble, hence "Music".
    chart.clearFocus();
    reader.focus(chart, Qt::BacktabFocusReason);
    EXPECT_EQ(reader.last(), "Music, " + formatBytes(40'000'000).toStdString());
}

TEST_F(ChartTest, DrawsEveryTierWithoutLeavingTheWidget)
{
    // A badge, every tier and a hovered bubble, in both schemes: painting must neither fail
    // nor spill its picture cache outside the bubbles' own places.
    chart.resize(700, 450);
    chart.setNodes({node(".cache", 5'000'000'000, 5'000'000'000), node("Videos", 2'000'000'000),
                    node("Music", 300'000'000), node("notes.txt", 20'000'000), node("tiny", 4096)});
    settle();
    send(chart, QEvent::MouseMove, chart.restingCircle(1).center);
    settle();
    QImage picture(chart.size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    // DrawChildren without DrawWindowBackground leaves unpainted pixels transparent, so the alpha
    // checks below can tell what the chart itself drew.
    chart.render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    // The middle of a bubble is its disc, not the background behind it.
    const PackedCircle top = chart.restingCircle(0);
    EXPECT_GT(qAlpha(picture.pixel((top.center + QPointF(0, top.radius * 0.8)).toPoint())), 200);
    // Far from every bubble nothing is drawn.
    EXPECT_EQ(qAlpha(picture.pixel(1, 1)), 0);
}

// A reclaimable badge reaches past its bubble and over the gap, where a small neighbour may sit:
// the badge is drawn over it, whatever the chart's size and direction. Every column of the
// badge keeps some of its red (text and symbol are white, a covering bubble is neither).
TEST_F(ChartTest, ABadgeIsNeverCoveredByANeighbour)
{
    // Lists then show at once, so each grab sees bubbles and badges at their resting places.
    Appearance::setReduceMotion(true);
    std::vector<SpaceNode> nodes{node("Trash", 2'840'000'000, 2'840'000'000), node("Steam", 1'960'000'000),
                                 node("flatpak", 1'020'000'000), node("gnome-shell", 212'000'000),
                                 node("fonts", 96'000'000), node("evolution", 44'000'000), node("icons", 8'400'000),
                                 node("recent", 1'800'000), node("keyrings", 120'000), node("apps", 90'000),
                                 node("nautilus", 40'000), node("sounds", 12'000)};
    int badges = 0;
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        chart.setLayoutDirection(direction);
        // Twelve widths in two directions give 24 layouts, each packing the neighbours differently
        // around the badge.
        for (int width = 400; width <= 620; width += 20) {
            chart.resize(width, 300);
            chart.setNodes(nodes);
            settle();
            const QImage image = chart.grab().toImage();
            for (int i = 0; i < chart.bubbleCount(); ++i) {
                // The rectangle is widened to whole pixels and then trimmed, by 3 at the sides and
                // 2 above and below, to keep blended edge pixels out of the scan. A bubble without
                // a badge ends up empty and is skipped.
                const QRect badge = chart.badgeRect(i).toAlignedRect().adjusted(3, 2, -3, -2);
                if (badge.isEmpty())
                    continue;
                ++badges;
                for (int x = badge.left(); x <= badge.right(); ++x) {
                    bool red = false;
                    for (int y = badge.top(); y <= badge.bottom() && !red; ++y) {
                        const QColor c = image.pixelColor(x, y);
                        // Red must lead green by more than 60 and blue by more than 20. White
                        // fails with no lead at all, while a colour like (220, 40, 60) passes; one
                        // such pixel is enough for its column.
                        red = c.red() > c.green() + 60 && c.red() > c.blue() + 20;
                    }
                    ASSERT_TRUE(red) << "width " << width << (direction == Qt::RightToLeft ? " rtl" : " ltr")
                                     << ", column " << x - badge.left();
                }
            }
        }
    }
    // Guards against passing for nothing: if no layout showed a badge, the loops above would have
    // checked no column.
    EXPECT_GT(badges, 0);
}

TEST_F(ChartTest, AnimationFramesDrawEachFaceFromItsPictureMadeOnce)
{
    chart.resize(700, 450);
    std::vector<SpaceNode> nodes;
    // The temporary string lives until the whole call is done, and node copies the name, so the
    // pointer is not kept past its life.
    for (int i = 0; i < 12; ++i)
        nodes.push_back(node(("entry" + std::to_string(i)).c_str(), 1'000'000'000 / (i + 1)));
    QImage picture(chart.size(), QImage::Format_ARGB32_Premultiplied);
    const auto frame = [&] {
        picture.fill(Qt::transparent);
        chart.render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    };

    // Appearing, then moving to a new list's places: every face is painted once per list.
    chart.setNodes(nodes);
    for (int i = 0; i < 10 && chart.isAnimating(); ++i) {
        frame();
        chart.advanceAnimations(16);
    }
    // The count runs on over the chart's life, so up to ten frames of twelve growing bubbles must
    // have painted each face just once.
    EXPECT_EQ(chart.facesPainted(), 12);
    settle();
    frame();
    EXPECT_EQ(chart.facesPainted(), 12);
    std::reverse(nodes.begin(), nodes.end());
    // After the reversal the last element is entry0, the largest, so this removes it and every
    // remaining bubble gets a new index.
    nodes.resize(11);
    chart.setNodes(nodes);
    frame();
    const int afterNewList = chart.facesPainted();
    // An upper bound: each of the 11 remaining faces may be painted once more for the new list, or
    // its picture may be reused.
    EXPECT_LE(afterNewList, 12 + 11);
    for (int i = 0; i < 10 && chart.isAnimating(); ++i) {
        chart.advanceAnimations(16);
        frame();
    }
    EXPECT_EQ(chart.facesPainted(), afterNewList);

    // A mid-animation frame shows the bubble where its frame says, not a hole.
    chart.setNodes({node("solo", 100)});
    chart.advanceAnimations(120);
    frame();
    const SpaceBubbleChart::Frame solo = *chart.shownFrame(node("solo", 0).url);
    // Makes sure the bubble is still growing, since a settled one would not test drawing from the
    // picture in mid-animation.
    ASSERT_LT(solo.scale, 1.0);
    EXPECT_GT(qAlpha(picture.pixel(solo.center.toPoint())), 0);
}

} // namespace
} // namespace spacebubblecharttest
