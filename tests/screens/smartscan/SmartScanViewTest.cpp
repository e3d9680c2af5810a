// The smart-scan screen over deferred fakes: which header shows when, the cards' controls,
// the confirm sheet, and the orb's geometry.
#include "screens/smartscan/SmartScanView.h"

#include "common/Formatters.h"
#include "common/Localized.h"
#include "models/NavItem.h"
#include "screens/common/CleaningPresenter.h"
#include "screens/smartscan/ScanOrb.h"
#include "screens/smartscan/SmartGroupCard.h"
#include "screens/KeyboardDriving.h"
#include "support/DeferredServices.h"
#include "support/FocusRings.h"
#include "support/KeyStrokes.h"
#include "support/SpokenText.h"
#include "ui/Appearance.h"
#include "ui/CapsuleButton.h"
#include "ui/ConfirmCleanSheet.h"
#include "ui/CountingFigure.h"
#include "ui/EmptyStateView.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QCheckBox>
#include <QListView>
#include <QPointer>
#include <QTest>
#include <QVariantAnimation>

#include <gtest/gtest.h>

#include <cmath>

namespace fs = std::filesystem;
using support::settle;

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace smartscanviewtest {
namespace {

// The display name is the last path component, so "/h/.cache/a" is shown as "a", the text the
// keyboard test expects from the first row. The path is only taken apart as text, so no such file
// has to exist.
CleanableItem itemAt(const char* url, qint64 size, SafetyLevel safety = SafetyLevel::safe)
{
    CleanableItem item;
    item.url = url;
    item.displayName = QString::fromStdString(fs::path(url).filename().string());
    item.sizeBytes = size;
    item.safety = safety;
    return item;
}

// Each test starts with fresh fakes and a view that has not been shown. Showing the view is what
// starts the scan, so a test either installs its answers before show() or leaves them out to hold
// the scan in its first phase.
class SmartScanViewTest : public ::testing::Test {
protected:
    SmartScanViewTest()
    {
        // The engine is set before the view is built, because the view takes the model over; from
        // then on tests reach it through view->model().
        auto model = std::make_unique<SmartScanViewModel>(fake.services.get());
        model->setEngine(fake.engine.engine());
        view = std::make_unique<SmartScanView>(std::move(model));
        view->resize(860, 700);
    }

    // Makes every service reply by itself, so one show() and one settle() bring a whole scan to
    // its results. A test that wants to stop part way must not call this first.
    void answerEverything()
    {
        fake.scanner->autoAnswer = [](const auto&) {
            CategoryScanResult result;
            result.category = CleanCategory::lookup(CleanCategoryID::userCache);
            // One safe and one cautious entry, in this order: the scan ticks the first and leaves
            // the second unticked. Tests rely on both facts when they index entries 0 and 1 or
            // expect "1 of 2".
            result.items = {itemAt("/h/.cache/a", 300), itemAt("/h/.cache/b", 200, SafetyLevel::caution)};
            return std::vector<CategoryScanResult>{result};
        };
        // An empty answer still completes this phase, but yields no card. That is why a full scan
        // gives three cards here: system, large files and browser.
        fake.developer->autoAnswer = [](const auto&) { return std::vector<CategoryScanResult>{}; };
        fake.largeFiles->autoAnswer = [](const auto&) {
            return std::vector<CleanableItem>{itemAt("/h/Downloads/film.mkv", 12'000'000)};
        };
        fake.browser->autoInstalled = [] { return std::vector<BrowserKind>{BrowserKind::firefox}; };
        fake.browser->autoData = [](const auto&) {
            BrowserDataItem cache;
            cache.browser = BrowserKind::firefox;
            cache.kind = BrowserDataKind::cache;
            cache.paths = {"/h/.cache/mozilla/firefox"};
            cache.sizeBytes = 50;
            return std::vector<BrowserDataItem>{cache};
        };
    }

    // Searches the cards the view has now and returns null when none carries the id, as is the
    // case until a scan has delivered results.
    SmartGroupCard* card(const QString& id) const
    {
        for (SmartGroupCard* card : view->cards())
            if (card->groupId() == id)
                return card;
        return nullptr;
    }

    // Declared before the view so that it is destroyed after it: the view's model was built on a
    // pointer to these services.
    support::DeferredServices fake;
    std::unique_ptr<SmartScanView> view;
};

TEST_F(SmartScanViewTest, TheFirstShowScansAndTheHeaderFollowsTheScan)
{
    using State = SmartScanView::HeaderState;
    EXPECT_EQ(view->headerState(), State::introduction);
    // No answers are installed yet, so the scanner's call stays open and the scan waits in its
    // system phase while the header is examined.
    view->show();
    EXPECT_EQ(view->headerState(), State::scanning);
    ASSERT_EQ(fake.scanner->calls.size(), 1u);
    ASSERT_NE(view->orb(), nullptr);
    // Zero, not an absent fraction: the orb draws a small dot for a scan that has got nowhere yet,
    // whereas no fraction at all would make it a spinner.
    EXPECT_EQ(view->orb()->fraction(), 0.0);
    EXPECT_EQ(view->phaseText(), localized(QStringLiteral("smart.phase.system")));
    EXPECT_EQ(view->headerScanButton(), view->headerActions());
    EXPECT_EQ(view->headerScanButton()->text(), localized(QStringLiteral("common.stop")));
    EXPECT_EQ(view->headerScanButton()->symbol(), HeaderFace::scanOrStop(true).symbol) << "as every screen's Stop";

    // Stopped: the header says so and offers a new scan; no total, chips or empty state.
    view->stopButton()->click();
    EXPECT_EQ(view->headerState(), State::interrupted);
    // The token belongs to the call that is still unanswered, so this shows that Stop reaches the
    // work under way and does not merely change the header.
    EXPECT_TRUE(fake.scanner->calls[0].cancel->isCancelled());
    EXPECT_FALSE(view->interruptedRescanButton()->isHidden());
    EXPECT_TRUE(view->emptyState() == nullptr || !view->emptyState()->isVisibleTo(view.get()));
    EXPECT_TRUE(view->cards().empty());

    // A second show of the same screen scans nothing by itself.
    view->hide();
    view->show();
    EXPECT_EQ(fake.scanner->calls.size(), 1u);

    // Installed only now, since answers present at the first show would have finished the scan
    // before it could be stopped.
    answerEverything();
    view->interruptedRescanButton()->click();
    settle();
    EXPECT_EQ(view->headerState(), State::results);
    // Four services were asked, but the developer one found nothing, and a group without entries
    // gets neither a card nor a chip.
    EXPECT_EQ(view->cards().size(), 3u);
    EXPECT_EQ(view->chips().size(), 3u);
    EXPECT_EQ(view->headerScanButton()->text(), localized(QStringLiteral("smart.rescan")));
}

TEST_F(SmartScanViewTest, NothingFoundShowsTheEmptyState)
{
    // Every service has to answer, even with nothing: one call left open would keep the header at
    // scanning and the empty state would never be due.
    fake.scanner->autoAnswer = [](const auto&) { return std::vector<CategoryScanResult>{}; };
    fake.developer->autoAnswer = [](const auto&) { return std::vector<CategoryScanResult>{}; };
    fake.largeFiles->autoAnswer = [](const auto&) { return std::vector<CleanableItem>{}; };
    fake.browser->autoInstalled = [] { return std::vector<BrowserKind>{}; };
    fake.browser->autoData = [](const auto&) { return std::vector<BrowserDataItem>{}; };
    view->show();
    settle();
    ASSERT_NE(view->emptyState(), nullptr);
    EXPECT_TRUE(view->emptyState()->isVisibleTo(view.get()));
    EXPECT_EQ(view->emptyState()->title(), localized(QStringLiteral("smart.empty.title")));
    EXPECT_TRUE(view->chips().empty());
    EXPECT_FALSE(view->cleanButton()->isEnabled());
}

TEST_F(SmartScanViewTest, TheCardsEditTheirGroupThroughTheModel)
{
    // Set before the scan, so that the browser group arrives with its only entry already barred
    // from being ticked.
    fake.running->set({QStringLiteral("org.mozilla.firefox")});
    answerEverything();
    view->show();
    settle();
    const QString sys = SmartScanViewModel::kSystem;
    const QString web = SmartScanViewModel::kBrowser;
    SmartGroupCard* system = card(sys);
    SmartGroupCard* browser = card(web);
    ASSERT_TRUE(system && browser);
    EXPECT_EQ(system->countText(), localizedFormat(QStringLiteral("comp.review.selectedCount"), {1, 2}));

    // A group whose only entry is a running browser's: the box stays unticked whatever is clicked.
    EXPECT_FALSE(browser->selectAll()->isChecked());
    browser->selectAll()->click();
    EXPECT_FALSE(browser->selectAll()->isChecked());
    // The box and the model are checked separately, because a click could alter one and leave the
    // other behind.
    EXPECT_FALSE(view->model().group(web)->entries[0].isSelected);

    // With nothing chosen the clean button is off; one tick turns it on.
    system->selectAll()->click();
    // The group starts with one of two ticked, so the first click completes it and the second
    // clears it. A box that simply cleared a partly ticked group would fail here.
    EXPECT_TRUE(system->selectAll()->isChecked());
    system->selectAll()->click();
    // Zero for the model as a whole also means that the scan did not tick the large file, although
    // it is marked safe.
    EXPECT_EQ(view->model().selectedCount(), 0);
    EXPECT_FALSE(view->cleanButton()->isEnabled());
    // Changed in the model, not through the card. The button and the count text must follow at
    // once, as no event loop runs before they are read. The count is again one of two, now with
    // the other entry ticked.
    view->model().setItemSelected(view->model().group(sys)->entries[1].id, true);
    EXPECT_TRUE(view->cleanButton()->isEnabled());
    EXPECT_EQ(system->countText(), localizedFormat(QStringLiteral("comp.review.selectedCount"), {1, 2}));

    // Only the last row has no divider below it.
    SmartEntryModel* entries = system->entries();
    EXPECT_FALSE(entries->index(0).data(SmartEntryModel::IsLastRole).toBool());
    EXPECT_TRUE(entries->index(1).data(SmartEntryModel::IsLastRole).toBool());

    // Collapsing hides the rows; the header row, totals and box stay.
    system->expandButton()->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !system->list()->isVisibleTo(system); }, 2000));
    EXPECT_FALSE(system->selectAll()->isHidden());
    system->expandButton()->click();
    // Closing needed a wait, opening does not: the rows must be visible as soon as the click
    // returns, even when the opening is animated.
    EXPECT_TRUE(system->list()->isVisibleTo(system));
}

// A group opens and closes with an ease-in-out of 0.18 s; with motion reduced it changes at once.
TEST_F(SmartScanViewTest, GroupsOpenAndCloseWithEaseInOutUnlessMotionIsReduced)
{
    // The setting is shared by the whole process, so its value is kept here and put back at the
    // end for the tests that follow.
    const bool reduced = Appearance::reduceMotion();
    answerEverything();
    view->show();
    settle();
    SmartGroupCard* system = card(SmartScanViewModel::kSystem);
    ASSERT_NE(system, nullptr);
    ASSERT_TRUE(system->list()->isVisibleTo(system));

    Appearance::setReduceMotion(false);
    system->expandButton()->click();
    ASSERT_NE(system->expandAnimation(), nullptr);
    EXPECT_EQ(system->expandAnimation()->state(), QAbstractAnimation::Running);
    EXPECT_EQ(system->expandAnimation()->duration(), 180);
    const QEasingCurve curve = system->expandAnimation()->easingCurve();
    // A straight line gives exactly 0.25 and 0.75 at these points and fails both checks. A
    // quadratic ease-in-out, for example, gives 0.125 and 0.875. The midpoint check then asks that
    // both halves be balanced.
    EXPECT_LT(curve.valueForProgress(0.25), 0.25) << "eases in";
    EXPECT_GT(curve.valueForProgress(0.75), 0.75) << "eases out";
    EXPECT_NEAR(curve.valueForProgress(0.5), 0.5, 0.01);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !system->list()->isVisibleTo(system); }, 2000));
    system->expandButton()->click();
    EXPECT_TRUE(system->list()->isVisibleTo(system));
    // The opening must have ended before motion is reduced, or the last check for a running
    // animation could be looking at this one.
    EXPECT_TRUE(QTest::qWaitFor([&] { return system->expandAnimation()->state() == QAbstractAnimation::Stopped; }, 2000));

    Appearance::setReduceMotion(true);
    system->expandButton()->click();
    // Read straight after the click with no event loop between, so even a very short animation
    // would fail.
    EXPECT_FALSE(system->list()->isVisibleTo(system)) << "no motion: closed at once";
    EXPECT_NE(system->expandAnimation()->state(), QAbstractAnimation::Running);
    Appearance::setReduceMotion(reduced);
}

// The total counts up to each new sum in heavy tabular digits; the orb says nothing to assistive
// technology, whose users hear the phase text and the buttons instead.
TEST_F(SmartScanViewTest, TheTotalCountsUpAndTheOrbIsHiddenFromAssistiveTechnology)
{
    ASSERT_NE(view->orb(), nullptr);
    QAccessibleInterface* orb = QAccessible::queryAccessibleInterface(view->orb());
    ASSERT_NE(orb, nullptr);
    EXPECT_TRUE(orb->state().invisible);
    EXPECT_TRUE(orb->text(QAccessible::Name).isEmpty());
    EXPECT_EQ(orb->childCount(), 0);

    const bool reduced = Appearance::reduceMotion();
    Appearance::setReduceMotion(false);
    answerEverything();
    view->show();
    settle();
    CountingFigure* total = view->totalFigure();
    EXPECT_EQ(total->font().weight(), QFont::ExtraBold);
    // totalText() is the sum being counted towards and is right at once; shownText() is what the
    // digits have reached. The two are compared only after the counting has ended.
    EXPECT_EQ(view->totalText(), formatBytes(view->model().totalBytes()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !total->isCounting(); }, 2000));
    EXPECT_EQ(total->shownText(), view->totalText());
    Appearance::setReduceMotion(reduced);
}

TEST_F(SmartScanViewTest, CleanOpensTheTrashOnlySheetAndConfirmStartsTheClean)
{
    answerEverything();
    view->show();
    settle();
    view->cleanButton()->click();
    // A guarded pointer, because the sheet is deleted after it is confirmed; the pointer then
    // turns null, which is how the test sees that the sheet is gone.
    QPointer<ConfirmCleanSheet> sheet = view->presenter().confirmSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->mode(), RemovalMode::trash);
    // The sheet may either have no acknowledgement box or keep it hidden; both mean that the user
    // is not asked to accept a permanent removal.
    EXPECT_TRUE(!sheet->acknowledgement() || !sheet->acknowledgement()->isVisibleTo(sheet))
        << "no permanent deletion is offered";
    sheet->confirmButton()->click();
    EXPECT_TRUE(view->model().isCleaning());
    // The fake engine keeps the batch open until finishAll(), so the cleaning state can be
    // observed and the sheet can be seen to close before the removal ends.
    EXPECT_FALSE(fake.engine.batches.empty());
    settle();
    EXPECT_FALSE(sheet);
    fake.engine.finishAll();
    settle();
    EXPECT_NE(view->outcomeBanner(), nullptr);
    EXPECT_EQ(view->headerState(), SmartScanView::HeaderState::results) << "the rescan answers at once here";
}

// With results, every stop of the screen shows the keyboard on it, the groups' chevrons too.
TEST_F(SmartScanViewTest, WithResultsEveryStopShowsTheFocus)
{
    answerEverything();
    keyboard::showActive(*view);
    settle();
    ASSERT_FALSE(view->cards().empty());
    // Collected after the results are in, since the cards and their buttons do not exist before
    // that.
    const QList<QWidget*> stops = ReadingOrder::stops(view.get());
    EXPECT_TRUE(stops.contains(card(SmartScanViewModel::kSystem)->expandButton()));
    // Compared with an empty list instead of by its size, so that a failure prints which stops
    // show no focus.
    EXPECT_EQ(support::stopsShowingNoFocus(*view, stops), std::vector<std::string>{});
}

TEST_F(SmartScanViewTest, LeavingTheScreenDropsItsScan)
{
    view->show();
    // A copy, so the token and the reply can still be used once the view is gone.
    const auto call = fake.scanner->calls.at(0);
    view.reset();
    EXPECT_TRUE(call.cancel->isCancelled());
    // The answer comes after the view was destroyed. It must neither touch the dead view nor start
    // the developer phase, which would follow the system one.
    call.reply.resolve({});
    settle();
    EXPECT_TRUE(fake.developer->calls.empty());
}

// One row of the table: the fraction and spin go in, the start and sweep in degrees are expected
// back. A missing fraction stands for progress that is not known.
struct OrbCase {
    const char* name;
    std::optional<double> fraction;
    qreal spin;
    qreal start;
    qreal sweep;
};

class ScanOrbGeometryTable : public ::testing::TestWithParam<OrbCase> {};

TEST_P(ScanOrbGeometryTable, CoversTheRightShareOfTheCircle)
{
    const OrbCase& c = GetParam();
    const ScanOrbGeometry g = ScanOrbGeometry::compute(QSizeF(190, 190), c.fraction, c.spin);
    EXPECT_NEAR(g.startDegrees, c.start, 1e-9);
    EXPECT_NEAR(g.sweepDegrees, c.sweep, 1e-9);
    // From the outside in: the halo surrounds the disc, and the track lies within the disc. A
    // change of proportions that let one spill over the next would fail for every row.
    EXPECT_TRUE(g.halo.contains(g.disc));
    EXPECT_TRUE(g.disc.contains(g.track));
}

// Without a fraction the arc is 0.28 of the circle, 100.8 degrees, and starts at the spin wrapped
// to one turn: 450 becomes 90. With a fraction the spin is ignored, so 0.5 with a spin of 33 still
// starts at 0 and covers 180. The sweep is kept between 0.02 of the circle, 7.2 degrees, and 360:
// a fraction of 0 gives the 7.2 degree dot, 1.5 gives the full circle, and NaN counts as 0.
INSTANTIATE_TEST_SUITE_P(SmartScan, ScanOrbGeometryTable,
                         ::testing::Values(OrbCase{"Spinner", std::nullopt, 0, 0, 0.28 * 360},
                                           OrbCase{"SpinnerTurned", std::nullopt, 450, 90, 0.28 * 360},
                                           OrbCase{"NothingYetIsADot", 0.0, 0, 0, 0.02 * 360},
                                           OrbCase{"Half", 0.5, 33, 0, 180},
                                           OrbCase{"BeyondTheEnd", 1.5, 0, 0, 360},
                                           OrbCase{"NotANumber", std::nan(""), 0, 0, 0.02 * 360}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ScanOrb, TheSpinnerStandsStillWhileMotionIsReduced)
{
    const bool reduced = Appearance::reduceMotion();
    Appearance::setReduceMotion(true);
    ScanOrb still(std::nullopt, 150);
    still.show();
    EXPECT_FALSE(still.isSpinning());
    Appearance::setReduceMotion(false);
    // A second orb, built after the setting changed: the test covers what an orb does when it is
    // shown, not how one already on screen reacts to the setting.
    ScanOrb moving(std::nullopt, 150);
    moving.show();
    EXPECT_TRUE(moving.isSpinning());
    // A known fraction ends the spinning, because the arc now stands for real progress and starts
    // at a fixed point.
    moving.setFraction(0.4);
    EXPECT_FALSE(moving.isSpinning());
    Appearance::setReduceMotion(reduced);
}

TEST_F(SmartScanViewTest, TheKeyboardAloneTicksEntriesAndReachesTheConfirmSheet)
{
    answerEverything();
    keyboard::showActive(*view);
    settle();
    SmartGroupCard* system = card(SmartScanViewModel::kSystem);
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->selectAll()->accessibleName(), localized(QStringLiteral("common.selectAll")));
    EXPECT_FALSE(system->expandButton()->accessibleName().isEmpty());
    EXPECT_EQ(system->entries()->index(0).data(Qt::AccessibleTextRole).toString(), QStringLiteral("a"));
    // The group's list goes by the group's title, and each entry is heard as ticked or not.
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(system->list());
    EXPECT_EQ(list->text(QAccessible::Name), QAccessible::queryAccessibleInterface(system)->text(QAccessible::Name));
    // Two missing names would also be equal, so the comparison above needs this check to mean
    // anything.
    EXPECT_FALSE(list->text(QAccessible::Name).isEmpty());
    for (int row = 0; row < 2; ++row) {
        QAccessibleInterface* entry = list->tableInterface()->cellAt(row, 0);
        ASSERT_NE(entry, nullptr);
        EXPECT_TRUE(entry->state().checkable) << row;
        // Row 0 is ticked and row 1 is not at this point, so both states are covered and a fixed
        // value would fail on one row.
        EXPECT_EQ(entry->state().checked, view->model().group(SmartScanViewModel::kSystem)->entries[row].isSelected) << row;
    }

    // The box ticks the whole group (one of two was ticked); Space on the second entry unticks it.
    ASSERT_FALSE(view->model().group(SmartScanViewModel::kSystem)->entries[1].isSelected);
    // Getting there by Tab is part of the test: a control that can only be focused by code would
    // fail here.
    ASSERT_TRUE(keyboard::tabTo(*view, system->selectAll()));
    QTest::keyClick(system->selectAll(), Qt::Key_Space);
    EXPECT_TRUE(view->model().group(SmartScanViewModel::kSystem)->entries[1].isSelected);
    ASSERT_TRUE(keyboard::tabTo(*view, system->list()));
    // The list takes the focus with its first row current, so one Down lands on the second. Entry
    // 0 staying ticked shows that Space acted on the current row alone.
    QTest::keyClick(system->list(), Qt::Key_Down);
    QTest::keyClick(system->list(), Qt::Key_Space);
    EXPECT_FALSE(view->model().group(SmartScanViewModel::kSystem)->entries[1].isSelected);
    EXPECT_TRUE(view->model().group(SmartScanViewModel::kSystem)->entries[0].isSelected);

    // Return on the expand button folds the rows away and back.
    ASSERT_TRUE(keyboard::tabTo(*view, system->expandButton()));
    QTest::keyClick(system->expandButton(), Qt::Key_Return);
    // Folding away takes the group's short animation.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !system->list()->isVisibleTo(system); }, 5'000));
    QTest::keyClick(system->expandButton(), Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return system->list()->isVisibleTo(system); }, 5'000));

    ASSERT_TRUE(keyboard::tabTo(*view, view->cleanButton()));
    QTest::keyClick(view->cleanButton(), Qt::Key_Return);
    settle();
    ASSERT_NE(view->presenter().confirmSheet(), nullptr);
    EXPECT_FALSE(view->model().isCleaning());
    EXPECT_TRUE(fake.engine.batches.empty()) << "nothing goes before the confirm sheet is answered";
}

// Space on an entry ticks it as its box would: once for a clean stroke on that entry; never for a
// held key, however its repeats arrive, or a press released after the focus moved. Return is the
// screen's, not the entry's.
class SmartEntryStrokes : public SmartScanViewTest, public ::testing::WithParamInterface<support::KeyStroke> {};

// Runs once for each stroke in the shared table. The stroke is sent after the second entry has
// become current, and the model tells whether it counted.
TEST_P(SmartEntryStrokes, SpaceTicksTheCurrentEntryOnlyOnACleanStroke)
{
    answerEverything();
    keyboard::showActive(*view);
    settle();
    SmartGroupCard* system = card(SmartScanViewModel::kSystem);
    ASSERT_NE(system, nullptr);
    ASSERT_TRUE(keyboard::tabTo(*view, system->list()));
    QTest::keyClick(system->list(), Qt::Key_Down);
    // The entry must start unticked, so that one tick leaves it on; a clean stroke that counted
    // twice would end unticked and fail.
    ASSERT_FALSE(view->model().group(SmartScanViewModel::kSystem)->entries[1].isSelected);
    support::sendStroke(view.get(), GetParam());
    // Return strokes that would press a button are in the table too, so the key is part of the
    // expectation: they must leave the entry as it was.
    EXPECT_EQ(view->model().group(SmartScanViewModel::kSystem)->entries[1].isSelected,
              GetParam().answers && GetParam().key == Qt::Key_Space);
    EXPECT_TRUE(view->model().group(SmartScanViewModel::kSystem)->entries[0].isSelected);
}

// The strokes are those that buttons are tested with, which holds a list entry to the same rules
// as a real check box.
INSTANTIATE_TEST_SUITE_P(SmartScanViewTest, SmartEntryStrokes, ::testing::ValuesIn(support::buttonKeyStrokes()),
                         support::strokeName);

// A clean by the keyboard: Clean waits for the removal and the rescan that follows, and the
// keyboard stays in the screen, back on Clean or waiting where no key acts.
TEST_F(SmartScanViewTest, AfterACleanByKeyboardTheKeyboardStaysInTheScreen)
{
    answerEverything();
    view->setAccessibleName(localized(titleKey(NavItem::smartScan)));   // as the window names its screen
    keyboard::showActive(*view);
    settle();
    ASSERT_TRUE(keyboard::tabTo(*view, view->cleanButton()));
    QTest::keyClick(view->cleanButton(), Qt::Key_Return);
    support::settleKeys();
    settle();
    QPointer<ConfirmCleanSheet> sheet = view->presenter().confirmSheet();
    ASSERT_TRUE(sheet);
    // Tabbing within the sheet, not the view: the sheet has the keyboard while it is open.
    ASSERT_TRUE(keyboard::tabTo(*sheet, sheet->confirmButton()));
    QTest::keyClick(sheet->confirmButton(), Qt::Key_Return);
    support::settleKeys();
    settle();
    ASSERT_FALSE(sheet);
    // Qt reports no focus widget while none of its windows is active, so the view must be active
    // again after the sheet closes and before the focus is examined.
    view->activateWindow();
    ASSERT_TRUE(keyboard::waitActive(*view));
    // Checks where the keyboard rests. The focus must be in the view, either on Clean or on
    // something Tab does not stop at, and there must be something to be heard there. A failed
    // ASSERT leaves only this lambda, and the test goes on to its next step.
    const auto expectResting = [&](const char* when) {
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr) << when;
        EXPECT_TRUE(view->isAncestorOf(focused) || focused == view.get()) << when;
        // The focus policy is a set of bits, and StrongFocus contains TabFocus, so the bits are
        // masked and not compared with a single policy.
        EXPECT_TRUE(focused == view->cleanButton() || (focused->focusPolicy() & Qt::TabFocus) != Qt::TabFocus)
            << when << ": " << focused->metaObject()->className() << " " << focused->accessibleName().toStdString();
        EXPECT_FALSE(support::heardAtFocus().isEmpty()) << when << ": a screen reader says nothing there";
    };
    // The engine has not finished its batch yet, so this is the state in the middle of the
    // removal.
    expectResting("while the files move");
    // The rescan that follows waits for the test, so the screen shows its progress meanwhile.
    fake.scanner->autoAnswer = {};
    // An emptied handler leaves the next call unanswered. All of them are cleared before
    // finishAll(), because finishing the removal is what sets off the rescan.
    fake.developer->autoAnswer = {};
    fake.largeFiles->autoAnswer = {};
    fake.browser->autoInstalled = {};
    fake.browser->autoData = {};
    fake.engine.finishAll();
    settle();
    ASSERT_TRUE(view->model().isScanning());
    expectResting("while it scans again");
}

} // namespace
} // namespace smartscanviewtest
