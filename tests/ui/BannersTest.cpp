/*
 * Builds the message widgets directly and reads their accessors: a banner with its optional
 * button, an empty state, a report on a clean-up with a failure list behind a toggle, the layout
 * slot that holds one such report, and a zone that opens and closes. The reports with figures in
 * them come from outcomeWith(), which numbers its failure paths so that a test can tell the rows
 * apart. Tests that ask about visibility show the widget first, since a Qt child is visible only
 * while its ancestors are. The reduced-motion setting outlives a single widget: one zone test
 * turns it on and off again, and the animation test needs it off.
 */
#include "common/Formatters.h"
#include "common/Localized.h"
#include "ui/Appearance.h"
#include "ui/CleanOutcomeBanner.h"
#include "ui/DangerZone.h"
#include "ui/DisclosureButton.h"
#include "ui/EmptyStateView.h"
#include "ui/InfoBanner.h"
#include "ui/TextButton.h"
#include "ui/Theme.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QListView>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace bannerstest {
namespace {

TEST(Banners, ActionButtonNeedsTitleAndAction)
{
    // Both callbacks count here, so the 1 expected after the click belongs to the one banner that
    // has a button.
    int calls = 0;
    InfoBanner titleOnly(InfoBanner::Kind::info, QStringLiteral("m"), QStringLiteral("Go"));
    InfoBanner actionOnly(InfoBanner::Kind::info, QStringLiteral("m"), std::nullopt, [&] { ++calls; });
    InfoBanner both(InfoBanner::Kind::danger, QStringLiteral("m"), QStringLiteral("Go"), [&] { ++calls; });
    // A title or an action alone gives no button at all, so callers of actionButton() have to
    // expect null.
    EXPECT_EQ(titleOnly.actionButton(), nullptr);
    EXPECT_EQ(actionOnly.actionButton(), nullptr);
    ASSERT_NE(both.actionButton(), nullptr);
    both.actionButton()->click();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(InfoBanner::tintFor(InfoBanner::Kind::danger), Theme::danger());
}

// A banner is as tall as its lines of text: a window with height to spare gives it none, at
// any width its text wraps to.
TEST(Banners, InfoBannerTakesOnlyTheHeightOfItsText)
{
    // The narrower the window, the more lines the message wraps to, while the window's 600 stays
    // far more than the text needs.
    for (int width : {320, 560, 900}) {
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* banner = new InfoBanner(InfoBanner::Kind::warning,
                                      QStringLiteral("These files were matched by the app's name and identifier. "
                                                     "Deselect anything that another app may still need."));
        column->addWidget(banner);
        auto* below = new QWidget;
        // Being fixed at 40, this widget can take none of the spare height, so a banner willing to
        // stretch would be given it and fail the check.
        below->setFixedHeight(40);
        column->addWidget(below);
        window.resize(width, 600);
        window.show();
        // Runs the layout now instead of when its posted event is handled, so that the heights
        // read next are those of this width.
        column->activate();
        ASSERT_TRUE(banner->hasHeightForWidth());
        // One pixel of leeway for rounding; the streamed width tells which of the three sizes
        // failed.
        EXPECT_LE(banner->height(), banner->heightForWidth(banner->width()) + 1) << width;
    }
}

TEST(Banners, EmptyStateMessageIsOptional)
{
    EmptyStateView titleOnly(QStringLiteral("folder"), QStringLiteral("Nothing here"));
    EXPECT_FALSE(titleOnly.hasMessage());
    EmptyStateView withMessage(QStringLiteral("folder"), QStringLiteral("Nothing here"), QStringLiteral("Scan first."));
    EXPECT_EQ(withMessage.message(), QStringLiteral("Scan first."));
}

// The counts of removed files and bytes stay the same whatever the number of failures. Failure i
// gets the path /tmp/x/i, so outcomeWith(2) holds /tmp/x/0 and /tmp/x/1.
CleanOutcome outcomeWith(int failures)
{
    CleanOutcome outcome;
    outcome.removedCount = 3;
    outcome.processedBytes = 2'000'000;
    for (int i = 0; i < failures; ++i)
        outcome.failures.push_back({QUuid::createUuid(), std::filesystem::path("/tmp/x") / std::to_string(i), QStringLiteral("busy")});
    return outcome;
}

TEST(Banners, OutcomeWithoutFailuresIsInformation)
{
    CleanOutcomeBanner banner(outcomeWith(0));
    EXPECT_EQ(banner.banner()->kind(), InfoBanner::Kind::info);
    EXPECT_EQ(banner.failureToggle(), nullptr);
    EXPECT_EQ(banner.banner()->message(),
              localizedFormat(QStringLiteral("stor.outcomeSuccess"), {formatBytes(2'000'000), 3}));
    // Nothing removed still reports, with zeros.
    CleanOutcomeBanner nothing{CleanOutcome{}};
    EXPECT_EQ(nothing.banner()->message(), localizedFormat(QStringLiteral("stor.outcomeSuccess"), {formatBytes(0), 0}));
}

TEST(Banners, OutcomeWithFailuresWarnsAndListsThem)
{
    CleanOutcomeBanner banner(outcomeWith(40));
    EXPECT_EQ(banner.banner()->kind(), InfoBanner::Kind::warning);
    ASSERT_NE(banner.failureToggle(), nullptr);
    EXPECT_EQ(banner.failureToggle()->text(), localizedFormat(QStringLiteral("clean.failures"), {40}));
    QListView* list = banner.failureList();
    EXPECT_EQ(list->model()->rowCount(), 40);
    // Forty rows in 180 pixels would leave 4.5 pixels a row, so the list has to scroll rather than
    // grow with the failures.
    EXPECT_LE(list->height(), 180);
    // Without this the list would count as invisible because of its hidden parent, and the check
    // for the collapsed state would prove nothing.
    banner.show();
    EXPECT_FALSE(list->isVisible());   // starts collapsed
    banner.failureToggle()->click();
    EXPECT_TRUE(list->isVisible());

    // Row 2 is selected before row 1 on purpose: the copied text must follow the order of the
    // rows, not that of the selection.
    list->selectionModel()->select(list->model()->index(2, 0), QItemSelectionModel::Select);
    list->selectionModel()->select(list->model()->index(1, 0), QItemSelectionModel::Select);
    ASSERT_FALSE(list->actions().isEmpty());
    list->actions().first()->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("/tmp/x/1\n/tmp/x/2"));
}

TEST(Banners, OutcomeSlotHoldsOnlyTheLatestOutcome)
{
    QWidget page;
    auto* slot = new CleanOutcomeSlot;
    auto* column = new QVBoxLayout(&page);
    // The slot is itself a layout; adding it here gives it an owner and ties its banners to the
    // page.
    column->addLayout(slot);
    EXPECT_EQ(slot->banner(), nullptr);
    EXPECT_EQ(slot->count(), 0);

    slot->setOutcome(outcomeWith(0));
    // A QPointer turns null when its object is destroyed, so the old banner can be asked about
    // after it was replaced.
    const QPointer<CleanOutcomeBanner> first = slot->banner();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->parentWidget(), &page);
    // A second run replaces the report of the first rather than stacking under it.
    slot->setOutcome(outcomeWith(2));
    // No events are processed in between, so the old banner has to be deleted within setOutcome()
    // and not later by the event loop.
    EXPECT_TRUE(first.isNull());
    ASSERT_NE(slot->banner(), nullptr);
    EXPECT_EQ(slot->banner()->banner()->kind(), InfoBanner::Kind::warning);
    EXPECT_EQ(slot->count(), 1);

    slot->setOutcome(std::nullopt);
    EXPECT_EQ(slot->banner(), nullptr);
    EXPECT_EQ(slot->count(), 0);
}

TEST(Banners, DangerZoneBuildsItsContentOnFirstOpen)
{
    // With motion reduced the content is shown and hidden within the call, which lets the checks
    // below follow at once without waiting.
    Appearance::setReduceMotion(true);
    int builds = 0;
    DangerZone zone(QStringLiteral("Quit processes"), QStringLiteral("Careful."), [&] {
        ++builds;
        return new QWidget;
    });
    zone.resize(500, zone.sizeHint().height());
    zone.show();
    EXPECT_FALSE(zone.isExpanded());
    EXPECT_EQ(builds, 0);
    EXPECT_EQ(zone.content(), nullptr);
    EXPECT_EQ(zone.chevronSymbol(), QStringLiteral("chevron.down"));

    // A click in the empty middle of the header row opens it.
    QAbstractButton* header = zone.header();
    QTest::mouseClick(header, Qt::LeftButton, {}, QPoint(header->width() * 2 / 3, header->height() / 2));
    EXPECT_TRUE(zone.isExpanded());
    EXPECT_EQ(builds, 1);
    ASSERT_NE(zone.content(), nullptr);
    EXPECT_TRUE(zone.content()->isVisible());
    EXPECT_EQ(zone.chevronSymbol(), QStringLiteral("chevron.up"));

    // Closing hides the content but keeps it: the second toggle shows the same widget, so the
    // builder has still run once.
    zone.toggle();
    EXPECT_FALSE(zone.content()->isVisible());
    zone.toggle();
    EXPECT_EQ(builds, 1);
    // Put back for the tests that run after this one in the same process.
    Appearance::setReduceMotion(false);
}

TEST(Banners, DangerZoneAnimatesWhenMotionIsAllowed)
{
    DangerZone zone(QStringLiteral("t"), QStringLiteral("m"), [] {
        auto* content = new QWidget;
        content->setFixedHeight(40);
        return content;
    });
    zone.show();
    // Taken while closed, as the base that the opened height is measured against: 12 + 1 + 12 + 40
    // makes it 65 taller in the end.
    const int collapsed = zone.sizeHint().height();
    zone.toggle();
    EXPECT_TRUE(zone.isExpanded());
    // Growing, not there at once.
    EXPECT_LT(zone.sizeHint().height(), collapsed + 40);
    // Divider, spacing and content once the easing is over.
    EXPECT_TRUE(QTest::qWaitFor([&] { return zone.sizeHint().height() == collapsed + 12 + 1 + 12 + 40; }, 5000))
        << zone.sizeHint().height() << " from " << collapsed;
    EXPECT_TRUE(zone.content()->isVisible());
}

} // namespace
} // namespace bannerstest
