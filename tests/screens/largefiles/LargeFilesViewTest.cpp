// The large-files screen: the results area it chooses, the row's badge and last-use line, and
// the screen over deferred fakes through a stopped scan, a list, ticks and the clean bar.
#include "screens/largefiles/LargeFilesView.h"

#include "common/Formatters.h"
#include "common/Localized.h"
#include "models/NavItem.h"
#include "common/SettingsStore.h"
#include "screens/common/CleaningPresenter.h"
#include "screens/common/ScanTotalCard.h"
#include "screens/largefiles/LargeFileRow.h"
#include "screens/KeyboardDriving.h"
#include "support/DeferredServices.h"
#include "support/KeyStrokes.h"
#include "support/SizeRequests.h"
#include "support/SpokenText.h"
#include "ui/CapsuleButton.h"
#include "ui/CleanableItemModel.h"
#include "ui/ConfirmCleanSheet.h"
#include "ui/EmptyStateView.h"
#include "ui/RevealService.h"
#include "ui/SegmentedControl.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using support::settle;
using Area = LargeFilesView::ResultsArea;

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace largefilesviewtest {
namespace {

// Checks the screen from its pure choices up to real key presses and mouse clicks, with the
// finder, the removal engine and the reveal service replaced by fakes. The view owns its model,
// and ticks travel both ways between the model and the rows. Showing the view for the first time
// starts a scan, while some tests start one themselves through the model. A clean goes from the
// ticked rows to the confirm sheet and from there to a batch in fake.engine, which stays open
// until the test finishes it. That pause lets the tests look at the screen in the middle of a
// removal.
CleanableItem fileAt(fs::path url, qint64 size)
{
    CleanableItem item;
    item.url = std::move(url);
    item.displayName = QString::fromStdString(item.url.filename().string());
    item.sizeBytes = size;
    item.safety = SafetyLevel::caution;
    item.categoryID = CleanCategoryID::largeFile;
    return item;
}

// One combination of the four model states and the area it must lead to. Files win over the rest:
// a list already there stays on show during a rescan and after a stop. hasScanned is already true
// while the first scan runs, so that case shows nothing rather than the invitation to scan.
struct AreaCase {
    const char* name;
    bool hasScanned, hasFiles, isScanning, wasInterrupted;
    Area area;
};

class LargeFilesArea : public ::testing::TestWithParam<AreaCase> {};

TEST_P(LargeFilesArea, ChoosesTheFirstThatApplies)
{
    const AreaCase& c = GetParam();
    // A static function of four flags, so the table needs neither a widget nor a model.
    EXPECT_EQ(LargeFilesView::resultsArea(c.hasScanned, c.hasFiles, c.isScanning, c.wasInterrupted), c.area);
}

INSTANTIATE_TEST_SUITE_P(
    LargeFiles, LargeFilesArea,
    ::testing::Values(AreaCase{"NeverScanned", false, false, false, false, Area::neverScanned},
                      AreaCase{"Files", true, true, false, false, Area::files},
                      AreaCase{"FilesKeptWhileRescanning", true, true, true, false, Area::files},
                      AreaCase{"FilesKeptAfterAStop", true, true, false, true, Area::files},
                      AreaCase{"FirstScanRunning", true, false, true, false, Area::nothing},
                      AreaCase{"StoppedWithoutAList", true, false, false, true, Area::stopped},
                      AreaCase{"NoneFound", true, false, false, false, Area::noneFound}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LargeFileRowText, BadgeFromADecimalGigabyteAndADashForNoLastUse)
{
    // The limit is inclusive and decimal: one byte under 1'000'000'000 has no badge, the exact
    // figure has one.
    EXPECT_FALSE(LargeFileRow::showsBigBadge(999'999'999));
    EXPECT_TRUE(LargeFileRow::showsBigBadge(1'000'000'000));
    // fileAt sets no last-use date, which is what brings out the dash.
    const CleanableItem undated = fileAt("/h/x", 1);
    EXPECT_EQ(LargeFileRow::accessedText(undated, QDateTime::currentDateTime()),
              localizedFormat(QStringLiteral("large.accessed"), {QStringLiteral("\u2014")}));
}

// Notes the paths in the order they were asked for and opens nothing, so a test can also see a
// repeated reveal.
struct Reveals : RevealService {
    void reveal(const fs::path& path, QWidget*) override { revealed.push_back(path); }
    std::vector<fs::path> revealed;
};

class LargeFilesViewTest : public ::testing::Test {
protected:
    LargeFilesViewTest()
    {
        auto model = std::make_unique<LargeFilesViewModel>(fake.services.get());
        model->setEngine(fake.engine.engine());
        view = std::make_unique<LargeFilesView>(std::move(model), &reveals);
        // The view has taken over the model by now; this plain pointer is good only as long as the
        // view lives.
        vm = &view->model();
        view->resize(860, 700);
    }

    // Members are destroyed in reverse order, so the view and its model go before the fakes they
    // point to. Keep the view declared after both.
    support::DeferredServices fake;
    Reveals reveals;
    std::unique_ptr<LargeFilesView> view;
    LargeFilesViewModel* vm = nullptr;
};

TEST_F(LargeFilesViewTest, AStoppedFirstScanSaysSoAndCountsNothing)
{
    view->show();
    // The test never calls startScan: the first show did it.
    ASSERT_EQ(fake.largeFiles->calls.size(), 1u);
    // Half done and inside Videos; the call itself stays unanswered, so the scan is still running
    // at the click below.
    fake.largeFiles->calls[0].progress({0.5, QStringLiteral("Videos"), std::nullopt});
    settle();
    EXPECT_TRUE(view->header()->showsProgress());
    EXPECT_EQ(view->header()->phaseText(), localizedFormat(QStringLiteral("large.scanningRoot"), {QStringLiteral("Videos")}));
    EXPECT_EQ(view->shownArea(), Area::nothing);

    // While a scan runs, the header's scan button stops it.
    view->headerScanButton()->click();
    settle();
    EXPECT_EQ(view->shownArea(), Area::stopped);
    ASSERT_NE(view->emptyState(), nullptr);
    EXPECT_EQ(view->emptyState()->title(), localized(QStringLiteral("large.stopped.title")));
    EXPECT_FALSE(view->header()->showsStatus()) << "no \"Files: 0\" after a stop";
    // A dash, not zero bytes: an unfinished scan has no total to give.
    EXPECT_EQ(view->header()->totalText(), QStringLiteral("\u2014"));
    EXPECT_FALSE(view->bottomBar()->isVisibleTo(view.get()));
}

TEST_F(LargeFilesViewTest, TicksGoToTheModelAndTheBarCleansTheTickedFiles)
{
    // Needed for the two choices expected on the confirm sheet further down.
    fake.settings().setAdvancedMode(true);
    fake.largeFiles->autoAnswer = [](const auto&) {
        return std::vector{fileAt("/h/Videos/a.mkv", 3'000'000'000), fileAt("/h/Music/b.flac", 20'000'000),
                           fileAt("/h/Pictures/c.tif", 12'000'000)};
    };
    vm->startScan();
    settle();
    EXPECT_EQ(view->shownArea(), Area::files);
    EXPECT_EQ(view->rows()->rowCount(), 3);
    // The view has not been shown yet, so isVisible() would be false whatever the bar's state.
    // isVisibleTo() tells whether the bar would appear along with the view.
    EXPECT_TRUE(view->bottomBar()->isVisibleTo(view.get()));
    EXPECT_FALSE(view->cleanButton()->isEnabled()) << "nothing ticked";
    // The bar counts the ticked files and the header counts the whole list, so they differ here: 0
    // files against 3 files of 3'032'000'000 bytes.
    EXPECT_EQ(view->selectionText(), localizedFormat(QStringLiteral("large.found"), {qint64(0), formatBytes(0)}));
    EXPECT_EQ(view->header()->statusText(),
              localizedFormat(QStringLiteral("large.found"), {qint64(3), formatBytes(3'032'000'000)}));

    // From the row to the model, and then with row 0 from the model back to the row. Both
    // directions are needed for the two ticks to end up in one clean.
    view->rows()->setSelected(2, true);
    EXPECT_TRUE(vm->files()[2].isSelected);
    EXPECT_TRUE(view->cleanButton()->isEnabled());
    vm->setItemSelected(vm->files()[0].id, true);
    EXPECT_TRUE(view->rows()->item(0)->isSelected) << "the model's ticks show in the rows";

    // Return cleans, as the bar's button does.
    view->show();
    view->activateWindow();
    // Keyboard focus takes effect only in an active window, so the test stops here if the window
    // never becomes active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    view->list()->setFocus();
    QTest::keyClick(view->list(), Qt::Key_Return);
    ASSERT_TRUE(vm->showConfirm());
    // Rows 0 and 2; b.flac was never ticked and must not come along.
    EXPECT_EQ(vm->pendingItems().size(), 2u);
    ConfirmCleanSheet* sheet = view->presenter().confirmSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->modePicker()->titles().size(), 2) << "advanced mode offers permanent deletion";

    // Of the two pending files only c.tif goes, which leaves a.mkv still ticked and b.flac
    // unticked: two rows, and a Clean button that is enabled again.
    fake.engine.failUrls = {"/h/Videos/a.mkv"};
    vm->performClean();
    EXPECT_FALSE(view->cleanButton()->isEnabled()) << "not while cleaning";
    fake.engine.finishAll();
    settle();
    EXPECT_EQ(view->rows()->rowCount(), 2);
    EXPECT_TRUE(view->rows()->item(0)->isSelected) << "the failed file stays ticked";
    EXPECT_TRUE(view->cleanButton()->isEnabled());
    EXPECT_NE(view->outcomeBanner(), nullptr);
}

// A tick, the user's or the model's, repaints its row; only a change that may move rows lays the
// list out again.
TEST_F(LargeFilesViewTest, TicksRepaintTheRowsWithoutLayingTheListOutAgain)
{
    // Static storage is not needed for the lambdas below to use this constant without a capture,
    // as they only read its value.
    constexpr int kFiles = 60;
    fake.largeFiles->autoAnswer = [](const auto&) {
        std::vector<CleanableItem> files;
        // Sizes fall by one byte per file, from 500'000'000 to 499'999'941, so the list is largest
        // first with no ties.
        for (int i = 0; i < kFiles; ++i)
            files.push_back(fileAt(fs::path("/h/Videos") / (std::to_string(i) + ".mkv"), 500'000'000 - i));
        return files;
    };
    view->show();
    vm->startScan();
    settle();
    ASSERT_EQ(view->rows()->rowCount(), kFiles);
    auto* counted = new support::SizeRequests(*view->list());
    // A forced layout proves that the counter sees the size requests, at least one per row.
    // Without it, a count of zero after a tick would mean nothing.
    view->list()->doItemsLayout();
    ASSERT_GE(counted->asked, kFiles);

    CleanableItemModel* rows = view->rows();
    // The flag at the end says whether the change may lay the list out. A tick cannot alter a
    // row's height, but a new text can, so the last entry announces a changed display role for the
    // whole list.
    const std::vector<support::ListChange> changes{
        {"one tick", [&] { rows->toggle(5); }, false},
        {"a tick from the model", [&] { vm->setItemSelected(vm->files()[6].id, true); }, false},
        {"a name changed", [&] { emit rows->dataChanged(rows->index(0), rows->index(kFiles - 1), {Qt::DisplayRole}); }, true},
    };
    support::expectLayouts(*counted, changes, kFiles);
    // Checked after the counts, since a tick that was simply lost would cause no layout either.
    EXPECT_TRUE(vm->files()[5].isSelected) << "the tick reached the model";
    EXPECT_TRUE(rows->item(6)->isSelected) << "the model's tick shows in its row";
}

TEST_F(LargeFilesViewTest, RevealLeavesTheTickAlone)
{
    fake.largeFiles->autoAnswer = [](const auto&) { return std::vector{fileAt("/h/Videos/a.mkv", 30'000'000)}; };
    vm->startScan();
    settle();
    view->show();
    // The row's rectangle is read next and has to come from a window that is really on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    const QRect row = view->list()->visualRect(view->rows()->index(0));
    ASSERT_FALSE(row.isEmpty());
    const CleanableItem& item = *view->rows()->item(0);
    // Uses the row's own geometry function with the rectangle the list gives it, so the click
    // finds the reveal button even if the row's layout changes.
    const CleanableItemRow::Geometry g =
        CleanableItemRow::geometry(QRectF(row.left(), row.top(), row.width(), CleanableItemRow::heightFor(item, row.width())),
                                   item, Qt::LeftToRight);
    // The click goes to the viewport, as visualRect is in its coordinates and an item view gets
    // its mouse events there.
    QTest::mouseClick(view->list()->viewport(), Qt::LeftButton, {}, g.reveal.center().toPoint());
    EXPECT_EQ(reveals.revealed, std::vector<fs::path>{"/h/Videos/a.mkv"});
    EXPECT_FALSE(vm->files()[0].isSelected);
}

TEST_F(LargeFilesViewTest, TheKeyboardAloneTicksRevealsAndReachesTheConfirmSheet)
{
    fake.largeFiles->autoAnswer = [](const auto&) {
        return std::vector{fileAt("/h/Videos/a.mkv", 3'000'000'000), fileAt("/h/Music/b.flac", 20'000'000)};
    };
    keyboard::showActive(*view);   // the first show scans
    settle();
    ASSERT_EQ(view->rows()->rowCount(), 2);
    // A screen reader gets the row's name through this role.
    EXPECT_EQ(view->rows()->index(0).data(Qt::AccessibleTextRole).toString(), QStringLiteral("a.mkv"));

    // Arrives by Tab rather than setFocus, which also proves that the list can be reached without
    // a mouse.
    ASSERT_TRUE(keyboard::tabTo(*view, view->list()));
    // Space ticks the current row, which is row 0 on arrival, and Down moves on to row 1.
    QTest::keyClick(view->list(), Qt::Key_Space);
    QTest::keyClick(view->list(), Qt::Key_Down);
    QTest::keyClick(view->list(), Qt::Key_Space);
    EXPECT_TRUE(vm->files()[0].isSelected);
    EXPECT_TRUE(vm->files()[1].isSelected);

    // Right puts the ring on the row's reveal button, where Return and Space reveal and tick nothing.
    QTest::keyClick(view->list(), Qt::Key_Right);
    QTest::keyClick(view->list(), Qt::Key_Return);
    QTest::keyClick(view->list(), Qt::Key_Space);
    // Two keys, two reveals of the current row's file. The tick on that row and the closed confirm
    // sheet show that neither key did its usual work.
    EXPECT_EQ(reveals.revealed, (std::vector<fs::path>{"/h/Music/b.flac", "/h/Music/b.flac"}));
    EXPECT_TRUE(vm->files()[1].isSelected);
    EXPECT_FALSE(vm->showConfirm());

    // Back on the tick, Return is the screen's Clean: the confirm sheet, nothing removed yet.
    QTest::keyClick(view->list(), Qt::Key_Left);
    QTest::keyClick(view->list(), Qt::Key_Return);
    ASSERT_TRUE(vm->showConfirm());
    EXPECT_EQ(vm->pendingItems().size(), 2u);
    EXPECT_NE(view->presenter().confirmSheet(), nullptr);
    // The sheet only asks: no batch exists until it is confirmed.
    EXPECT_TRUE(fake.engine.batches.empty());
}

// Clean waits for its own removal with the keyboard on it: no key reaches a row or the header
// meanwhile, and Clean has it back when a file that could not go keeps it offered.
TEST_F(LargeFilesViewTest, CleanKeepsTheKeyboardThroughItsRemoval)
{
    fake.largeFiles->autoAnswer = [](const auto&) {
        return std::vector{fileAt("/h/Videos/a.mkv", 3'000'000'000), fileAt("/h/Music/b.flac", 20'000'000)};
    };
    // One file has to fail. If both went, no ticked file would remain and Clean would not be
    // enabled to take the keyboard back.
    fake.engine.failUrls = {"/h/Music/b.flac"};
    view->setAccessibleName(localized(titleKey(NavItem::largeFiles)));   // as the window names its screen
    keyboard::showActive(*view);   // the first show scans
    settle();
    ASSERT_EQ(view->rows()->rowCount(), 2);
    ASSERT_TRUE(keyboard::tabTo(*view, view->list()));
    QTest::keyClick(view->list(), Qt::Key_Space);
    QTest::keyClick(view->list(), Qt::Key_Down);
    QTest::keyClick(view->list(), Qt::Key_Space);
    ASSERT_TRUE(vm->files()[0].isSelected && vm->files()[1].isSelected);

    QWidget* clean = view->cleanButton();
    ASSERT_TRUE(keyboard::tabTo(*view, clean));
    // The clean is started and confirmed by keys alone, because where the focus goes afterwards
    // depends on where it was before.
    QTest::keyClick(clean, Qt::Key_Return);
    ConfirmCleanSheet* sheet = view->presenter().confirmSheet();
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(keyboard::tabTo(*sheet, sheet->confirmButton()));
    QTest::keyClick(sheet->confirmButton(), Qt::Key_Return);
    support::settleKeys();
    settle();
    ASSERT_EQ(fake.engine.batches.size(), 1u);
    ASSERT_TRUE(vm->isCleaning());
    // The sheet was a window of its own with the keyboard in it, so the view is made active again
    // before the focus is examined.
    view->activateWindow();
    ASSERT_TRUE(keyboard::waitActive(*view));

    QWidget* waiting = QApplication::focusWidget();
    ASSERT_NE(waiting, nullptr);
    EXPECT_NE(waiting, view->list());
    // Return or Space on a focused button would press it, so the keyboard must wait on something
    // else, and not on the list either.
    EXPECT_EQ(qobject_cast<QAbstractButton*>(waiting), nullptr) << "on no button while Clean works";
    EXPECT_FALSE(support::heardAtFocus().isEmpty()) << "a screen reader says nothing where the keyboard waits";
    // On the list these keys would tick a row, ask for a clean and move to the reveal button; here
    // they must do none of that.
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Right})
        QTest::keyClick(waiting, key);
    settle();
    EXPECT_TRUE(reveals.revealed.empty());
    EXPECT_TRUE(vm->files()[0].isSelected && vm->files()[1].isSelected);

    // Ends the only batch: a.mkv goes and b.flac fails.
    fake.engine.finish(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !vm->isCleaning(); }, 10'000));
    settle();
    ASSERT_EQ(vm->files().size(), 1u) << "the file that could not go stays, ticked";
    // Comes before the focus check because a disabled button cannot hold the keyboard.
    ASSERT_TRUE(clean->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), clean);
}

} // namespace
} // namespace largefilesviewtest
