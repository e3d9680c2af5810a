// The developer-caches screen: what each card says for the model's state, and the screen over
// deferred fakes through a first scan that is stopped and one that runs to its end.
#include "screens/developer/DeveloperCleanerView.h"

#include "common/Localized.h"
#include "common/SettingsStore.h"
#include "screens/common/CleaningPresenter.h"
#include "screens/common/ScanTotalCard.h"
#include "screens/KeyboardDriving.h"
#include "support/DeferredServices.h"
#include "support/KeyStrokes.h"
#include "ui/CategoryReviewSheet.h"
#include "ui/CapsuleButton.h"
#include "ui/ConfirmCleanSheet.h"
#include "ui/EmptyStateView.h"
#include "ui/KeyboardAccess.h"
#include "ui/SegmentedControl.h"

#include <QCheckBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using support::settle;

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace developercleanerviewtest {
namespace {

// Makes one item for each size and numbers the paths by position: {700, 300} gives x0 and x1, 1000
// bytes together. An empty list gives a measured category with nothing in it, which is not the
// same as having no result.
CategoryScanResult gradleOf(std::vector<qint64> sizes)
{
    CategoryScanResult result{CleanCategory::lookup(CleanCategoryID::gradleCache), {}, true};
    for (qint64 size : sizes) {
        CleanableItem item;
        item.url = "/h/.gradle/caches/x" + std::to_string(result.items.size());
        item.sizeBytes = size;
        result.items.push_back(item);
    }
    return result;
}

// The model's state (hasResult, isScanning) and what the card should make of it. The size is 1000
// with a result and 0 without.
struct CardCase {
    const char* name;
    bool hasResult;
    bool isScanning;
    bool scanningShown;
    bool notMeasuredShown;
    qint64 size;
};

class DeveloperCard : public ::testing::TestWithParam<CardCase> {};

// Feeds cardFields directly, with no widget and no scan. A null result stands for a category
// without one.
TEST_P(DeveloperCard, ShowsScanningOnlyWithoutAResultAndNotMeasuredOnlyWhenIdle)
{
    const CardCase& c = GetParam();
    const CategoryScanResult result = gradleOf({700, 300});
    const DeveloperToolCard::Fields fields = DeveloperCleanerView::cardFields(
        CleanCategoryID::gradleCache, c.hasResult ? &result : nullptr, std::nullopt, c.isScanning);
    EXPECT_EQ(fields.isScanning, c.scanningShown);
    // A card shows "not measured" only when it is neither measured nor scanning, so the test joins
    // the two flags in the same way.
    EXPECT_EQ(!fields.isMeasured && !fields.isScanning, c.notMeasuredShown);
    EXPECT_EQ(fields.sizeBytes, c.size);
    EXPECT_FALSE(fields.displayOnly);
    EXPECT_EQ(fields.icon, QStringLiteral("square.stack.3d.up.fill"));
    EXPECT_EQ(fields.level, SafetyLevel::safe);
    EXPECT_EQ(fields.title, localized(QStringLiteral("cat.gradleCache.title")));
}

// All four pairs of the two inputs. A result wins over a running scan, so Rescan keeps its 1000
// bytes without a spinner; only with no result does the scan flag choose between scanning and not
// measured.
INSTANTIATE_TEST_SUITE_P(Developer, DeveloperCard,
                         ::testing::Values(CardCase{"FirstScan", false, true, true, false, 0},
                                           CardCase{"Rescan", true, true, false, false, 1000},
                                           CardCase{"Measured", true, false, false, false, 1000},
                                           CardCase{"NeverOrStoppedFirstScan", false, false, false, true, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// The arguments are the size, whether a scan is running and whether one has finished. Docker
// differs from the cache cards in a rescan: it reports scanning even though it has a size. The
// last two checks show that a running scan alone is enough to count as measured, which keeps "not
// measured" for the idle state.
TEST(DeveloperDockerCard, IsDisplayOnlyRiskyAndMeasuredOnlyByAFinishedScan)
{
    const DeveloperToolCard::Fields measured = DeveloperCleanerView::dockerFields(5000, false, true);
    EXPECT_TRUE(measured.displayOnly);
    EXPECT_EQ(measured.level, SafetyLevel::risky);
    // No review action is set, so the card offers no way into a removal.
    EXPECT_FALSE(measured.onReview);
    EXPECT_TRUE(measured.isMeasured);
    EXPECT_EQ(measured.sizeBytes, 5000);
    EXPECT_EQ(measured.icon, QStringLiteral("cube.transparent.fill"));
    EXPECT_TRUE(DeveloperCleanerView::dockerFields(5000, true, true).isScanning) << "a rescan measures it again";
    EXPECT_FALSE(DeveloperCleanerView::dockerFields(0, false, false).isMeasured);
    EXPECT_TRUE(DeveloperCleanerView::dockerFields(0, true, false).isMeasured);
}

class DeveloperViewTest : public ::testing::Test {
protected:
    DeveloperViewTest()
    {
        auto model = std::make_unique<DeveloperCleanerViewModel>(fake.services.get());
        model->setEngine(fake.engine.engine());
        view = std::make_unique<DeveloperCleanerView>(std::move(model));
        vm = &view->model();
    }

    // Declared first and so destroyed last: the view owns a model that points at these services.
    support::DeferredServices fake;
    std::unique_ptr<DeveloperCleanerView> view;
    // Borrowed from the view, which took over the model; valid only as long as the view is.
    DeveloperCleanerViewModel* vm = nullptr;
};

// Looks at the screen before any scan. isVisibleTo asks whether a widget would show if the view
// did, so the view need not be shown, which would start a scan.
TEST_F(DeveloperViewTest, OneCardPerCacheOfThisDesktopThenDocker)
{
    // Three caches and Docker. The other tests rely on this order: 0 is Swift packages, 2 is
    // Gradle and 3 is Docker.
    ASSERT_EQ(view->cards().size(), 4u);
    EXPECT_EQ(view->cards()[0]->fields().title, localized(QStringLiteral("cat.swiftPMCache.title")));
    EXPECT_EQ(view->cards()[2]->fields().title, localized(QStringLiteral("cat.gradleCache.title")));
    EXPECT_TRUE(view->cards()[3]->fields().displayOnly);
    EXPECT_TRUE(view->emptyState()->isVisibleTo(view.get()));
    EXPECT_EQ(view->headerScanButton()->text(), localized(QStringLiteral("common.scan")));
}

TEST_F(DeveloperViewTest, AStoppedFirstScanSaysNotMeasuredEverywhere)
{
    view->show();   // the first show scans
    ASSERT_EQ(fake.developer->calls.size(), 1u);
    EXPECT_FALSE(view->emptyState()->isVisibleTo(view.get()));
    EXPECT_EQ(view->headerScanButton()->text(), localized(QStringLiteral("common.stop")));
    for (const DeveloperToolCard* card : view->cards())
        EXPECT_TRUE(card->showsSpinner());

    // The same button starts and stops, so while the scan runs this click is a stop.
    view->headerScanButton()->click();
    // Gradle's answer comes after the stop. Taking it would turn one card into a measured one, so
    // the loop below asks every card.
    fake.developer->calls[0].reply.resolve({gradleOf({1})});
    settle();
    for (const DeveloperToolCard* card : view->cards()) {
        EXPECT_FALSE(card->showsSpinner());
        EXPECT_TRUE(card->showsNotMeasured()) << card->fields().title.toStdString();
    }
    EXPECT_EQ(view->header()->totalText(), QStringLiteral("\u2014"));
    EXPECT_EQ(view->header()->statusText(), localized(QStringLiteral("dev.stopped.none")));
    EXPECT_EQ(view->headerScanButton()->text(), localized(QStringLiteral("common.scan")));
}

// Follows one Gradle card through a full scan, a stopped rescan and a review. The fake answers for
// Gradle alone, so the Swift packages card stays unmeasured even though the scan ran to its end.
TEST_F(DeveloperViewTest, ARescanKeepsTheSizesAndTheReviewLeadsToTheConfirmSheet)
{
    fake.developer->autoAnswer = [](const auto&) { return std::vector{gradleOf({700, 300})}; };
    fake.developer->displayOnlyBytes = 4000;
    vm->startScan();
    settle();
    // Kept across both scans and clicked at the end, so the cards must be updated in place and not
    // built anew.
    DeveloperToolCard* gradle = view->cards()[2];
    EXPECT_FALSE(gradle->showsNotMeasured());
    EXPECT_EQ(gradle->fields().sizeBytes, 1000);
    EXPECT_EQ(view->cards()[3]->fields().sizeBytes, 4000);
    EXPECT_TRUE(view->cards()[0]->showsNotMeasured()) << "no result for Swift packages from this scan";

    // Leaves the rescan pending, so the cards can be looked at while it runs.
    fake.developer->autoAnswer = nullptr;
    vm->startScan();
    EXPECT_FALSE(gradle->showsSpinner()) << "a rescan keeps the sizes it has";
    EXPECT_TRUE(view->cards()[3]->showsSpinner());
    // Also needed for the next step: the model refuses a review while it scans. The status text
    // differs from that of a stopped first scan, as there are sizes to keep.
    vm->cancelScan();
    EXPECT_EQ(view->header()->statusText(), localized(QStringLiteral("dev.stopped.kept")));

    gradle->reviewButton()->click();
    ASSERT_NE(view->presenter().reviewSheet(), nullptr);
    // Ticks through the model while the sheet is open; confirmReviewed with nothing ticked would
    // leave the review where it is.
    vm->setItemSelected(vm->result(CleanCategoryID::gradleCache)->items[0].id, true);
    vm->confirmReviewed();
    settle();
    EXPECT_EQ(view->presenter().reviewSheet(), nullptr);
    ASSERT_NE(view->presenter().confirmSheet(), nullptr);
    ASSERT_NE(view->presenter().confirmSheet()->modePicker(), nullptr);
    EXPECT_EQ(view->presenter().confirmSheet()->modePicker()->titles().size(), 1) << "advanced mode is off: Trash only";
}

TEST_F(DeveloperViewTest, TheKeyboardAloneReviewsACacheAndReachesTheConfirmSheet)
{
    fake.developer->autoAnswer = [](const auto&) { return std::vector{gradleOf({700, 300})}; };
    keyboard::showActive(*view);   // the first show scans
    settle();
    // Each button is named after its card. Otherwise a screen reader would read out the same label
    // four times.
    for (const DeveloperToolCard* card : view->cards())
        EXPECT_EQ(card->reviewButton()->accessibleName(),
                  localizedFormat(QStringLiteral("comp.card.reviewLabel"), {card->fields().title}));

    QPushButton* review = view->cards()[2]->reviewButton();
    ASSERT_TRUE(review->isEnabled());
    ASSERT_TRUE(keyboard::tabTo(*view, review));
    QTest::keyClick(review, Qt::Key_Return);
    CategoryReviewSheet* sheet = view->presenter().reviewSheet();
    ASSERT_NE(sheet, nullptr);

    // In the sheet: Tab to Select all and tick it, then Tab to Clean and press it.
    QCheckBox* all = sheet->findChild<QCheckBox*>();
    ASSERT_NE(all, nullptr);
    ASSERT_TRUE(keyboard::tabTo(*sheet, all));
    QTest::keyClick(all, Qt::Key_Space);
    // Lets the tick take effect before Tab moves on; Qt leaves disabled widgets out of the tab
    // order.
    support::settleKeys();
    ASSERT_TRUE(keyboard::tabTo(*sheet, sheet->cleanButton()));
    QTest::keyClick(sheet->cleanButton(), Qt::Key_Space);
    support::settleKeys();
    settle();
    EXPECT_EQ(view->presenter().reviewSheet(), nullptr);
    ASSERT_NE(view->presenter().confirmSheet(), nullptr);
    // Select all took both Gradle items, yet the engine has no batch: reaching the confirm sheet
    // removes nothing.
    EXPECT_EQ(vm->pendingItems().size(), 2u);
    EXPECT_TRUE(fake.engine.batches.empty());
}

// The result banner shows above the cards once a clean ends: the page follows the place the
// keyboard rests on (the card, or its Review) as the banner pushes it down, so it stays wholly in
// sight.
TEST_F(DeveloperViewTest, TheBannerOfACleanByKeyboardLeavesTheKeyboardsCardInSight)
{
    fake.developer->autoAnswer = [](const auto&) { return std::vector{gradleOf({700, 300})}; };
    fake.settings().setAdvancedMode(false);
    KeyboardAccess::keepFocusInSight();   // as the window does
    // Low enough that the Gradle card lies below the fold. The check for a scrolled page further
    // down fails if that stops being so.
    view->resize(900, 560);
    keyboard::showActive(*view);   // the first show scans
    settle();
    auto* page = view->findChild<QScrollArea*>();
    ASSERT_NE(page, nullptr);
    DeveloperToolCard* gradle = view->cards()[2];
    QPushButton* review = gradle->reviewButton();
    // Maps the widget's rectangle into the viewport's coordinates and asks for all of it, so a
    // widget cut off at an edge does not count as in sight.
    const auto wholly = [&](QWidget* widget) {
        const QRect shown(widget->mapTo(page->viewport(), QPoint()), widget->size());
        return page->viewport()->rect().contains(shown);
    };
    ASSERT_TRUE(keyboard::tabTo(*view, review));
    settle();
    ASSERT_TRUE(wholly(review));
    // Without a scrolled page the final check could pass with no scrolling done at all, so the
    // test stops here.
    ASSERT_GT(page->verticalScrollBar()->value(), 0) << "the page scrolled down to the card";

    QTest::keyClick(review, Qt::Key_Return);
    CategoryReviewSheet* sheet = view->presenter().reviewSheet();
    ASSERT_NE(sheet, nullptr);
    QCheckBox* all = sheet->findChild<QCheckBox*>();
    ASSERT_NE(all, nullptr);
    ASSERT_TRUE(keyboard::tabTo(*sheet, all));
    QTest::keyClick(all, Qt::Key_Space);
    support::settleKeys();
    ASSERT_TRUE(keyboard::tabTo(*sheet, sheet->cleanButton()));
    QTest::keyClick(sheet->cleanButton(), Qt::Key_Space);
    support::settleKeys();
    settle();
    ConfirmCleanSheet* confirm = view->presenter().confirmSheet();
    ASSERT_NE(confirm, nullptr);
    ASSERT_TRUE(keyboard::tabTo(*confirm, confirm->confirmButton()));
    QTest::keyClick(confirm->confirmButton(), Qt::Key_Return);
    // The files go, and the next scan ends, before the window is active again after the sheet.
    fake.developer->autoAnswer = [](const auto&) { return std::vector{gradleOf({})}; };
    // The confirmed batch waits in the fake engine until finishAll, which leaves time to swap the
    // scan answer first.
    ASSERT_EQ(fake.engine.batches.size(), 1u);
    fake.engine.finishAll();
    settle();
    ASSERT_NE(view->outcomeBanner(), nullptr);
    // The banner already exists at this point, so focus comes back to a page whose cards have
    // moved down.
    view->activateWindow();
    ASSERT_TRUE(keyboard::waitActive(*view));
    settle();
    QWidget* focused = QApplication::focusWidget();
    // Either place is accepted, since the test is about the page following the focus, not about
    // which of the two has it.
    ASSERT_TRUE(focused == review || focused == gradle)
        << "the keyboard rests on " << focused->metaObject()->className();
    EXPECT_TRUE(wholly(focused)) << "the page stayed at " << page->verticalScrollBar()->value();
}

} // namespace
} // namespace developercleanerviewtest
