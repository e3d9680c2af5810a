// The common screen part: sheets that follow the model's state, every way out routed to the
// model, review ticks going back by id, and the first show's scan.
#include "screens/common/CleaningPresenter.h"

#include "screens/common/CleaningViewModel.h"
#include "support/DeferredServices.h"
#include "support/SheetHost.h"
#include "ui/CategoryReviewSheet.h"
#include "ui/CleanableItemModel.h"
#include "ui/ConfirmCleanSheet.h"
#include "ui/SegmentedControl.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

using support::settle;

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace cleaningpresentertest {
namespace {

CleanableItem item(const char* url, bool selected = true)
{
    CleanableItem made;
    made.url = url;
    made.displayName = QString::fromUtf8(url);
    made.sizeBytes = 1000;
    made.isSelected = selected;
    return made;
}

// A model with one reviewable result and counters for what the screen would do.
class ReviewModel : public CleaningViewModel {
public:
    using CleaningViewModel::CleaningViewModel;

    void requestScan() override
    {
        ++scansAsked;
        beginScan(false);
    }
    void setItemSelected(const QUuid& id, bool selected) override
    {
        ++ticks;
        setSelectedById(result.items, id, selected);
    }
    void setItemsSelected(const QHash<QUuid, bool>& batch) override
    {
        ++batches;
        ticks += int(batch.size());
        setSelectedByIds(result.items, batch);
    }

    CategoryScanResult result;
    bool reviewing = false;
    int scansAsked = 0;
    int ticks = 0;
    int batches = 0;
};

class CleaningPresenterTest : public ::testing::Test {
protected:
    CleaningPresenterTest()
    {
        model.result.category = CleanCategory::lookup(CleanCategoryID::userLogs);
        model.result.items = {item("/l/a"), item("/l/b", false), item("/l/c")};
        presenter = new CleaningPresenter(model, &screen, CleaningPresenter::Confirm{[this] { ++confirms; }});
    }

    support::DeferredServices fake;
    ReviewModel model{fake.services.get()};
    QWidget screen;
    CleaningPresenter* presenter = nullptr;
    int confirms = 0;
};

TEST_F(CleaningPresenterTest, BothSheetsSitOnTheScreensWindow)
{
    support::SheetHost host(&screen);
    model.stopScan();   // the one its first show started
    ASSERT_TRUE(model.openConfirm({item("/l/a")}, RemovalMode::trash));
    ASSERT_NE(presenter->confirmSheet(), nullptr);
    support::expectSeatedOn(presenter->confirmSheet(), host.window());
    model.cancelConfirm();
    presenter->setReview(CleaningPresenter::Review{[this] { return std::optional(model.result); }, [] {}, [] {}});
    ASSERT_NE(presenter->reviewSheet(), nullptr);
    support::expectSeatedOn(presenter->reviewSheet(), host.window());
    presenter->setReview({});
}

TEST_F(CleaningPresenterTest, TheFirstShowScansOnlyWhileNothingWasScanned)
{
    screen.show();
    EXPECT_EQ(model.scansAsked, 1);
    screen.hide();
    screen.show();
    EXPECT_EQ(model.scansAsked, 1);

    QWidget other;
    ReviewModel scanned(fake.services.get());
    scanned.requestScan();
    new CleaningPresenter(scanned, &other, {});
    other.show();
    EXPECT_EQ(scanned.scansAsked, 1);
}

TEST_F(CleaningPresenterTest, TheConfirmSheetFollowsShowConfirmAndRoutesEveryWayOut)
{
    EXPECT_EQ(presenter->confirmSheet(), nullptr);
    ASSERT_TRUE(model.openConfirm({item("/l/a")}, RemovalMode::trash));
    QPointer<ConfirmCleanSheet> sheet = presenter->confirmSheet();
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->summary().count, 1);

    // Confirm goes to the screen; the sheet stays until the model clears the flag.
    sheet->confirmButton()->click();
    EXPECT_EQ(confirms, 1);
    EXPECT_TRUE(sheet);

    // Escape is the cancel action, which closes the sheet through the model.
    QTest::keyClick(sheet, Qt::Key_Escape);
    EXPECT_FALSE(model.showConfirm());
    EXPECT_TRUE(model.pendingItems().empty());
    settle();
    EXPECT_FALSE(sheet);
    EXPECT_EQ(presenter->confirmSheet(), nullptr);

    // Reopened, its Cancel button does the same.
    model.openConfirm({item("/l/b")}, RemovalMode::trash);
    sheet = presenter->confirmSheet();
    ASSERT_TRUE(sheet);
    sheet->cancelButton()->click();
    EXPECT_FALSE(model.showConfirm());
    settle();
    EXPECT_FALSE(sheet);
}

TEST_F(CleaningPresenterTest, TheSheetsModeAndTheModelsModeFollowEachOther)
{
    CleaningPresenter::Confirm confirm;
    confirm.allowPermanent = [] { return true; };
    QWidget host;
    ReviewModel permanent(fake.services.get());
    auto* allowing = new CleaningPresenter(permanent, &host, confirm);
    permanent.openConfirm({item("/l/a")}, RemovalMode::trash);
    ConfirmCleanSheet* sheet = allowing->confirmSheet();
    ASSERT_TRUE(sheet && sheet->modePicker());

    sheet->modePicker()->setCurrentIndex(1);
    EXPECT_EQ(permanent.mode(), RemovalMode::permanentDelete);
    permanent.setMode(RemovalMode::trash);
    EXPECT_EQ(sheet->mode(), RemovalMode::trash);

    // A sheet that may only move to the Trash corrects a permanent proposal when it shows.
    model.openConfirm({item("/l/a")}, RemovalMode::permanentDelete);
    ASSERT_TRUE(presenter->confirmSheet());
    EXPECT_EQ(model.mode(), RemovalMode::trash);
}

TEST_F(CleaningPresenterTest, TheReviewSheetEditsACopyAndSendsTicksBackById)
{
    presenter->setReview(CleaningPresenter::Review{
        [this] { return model.reviewing ? std::optional(model.result) : std::nullopt; },
        [] {},
        [this] {
            model.reviewing = false;
            presenter->syncReview();
        }});
    EXPECT_EQ(presenter->reviewSheet(), nullptr);
    model.reviewing = true;
    presenter->syncReview();
    QPointer<CategoryReviewSheet> sheet = presenter->reviewSheet();
    ASSERT_TRUE(sheet);
    ASSERT_NE(presenter->reviewCopy(), &model.result);

    // The model's list changes under the open sheet (a late removal): ticks still find their items.
    const CleanableItem second = model.result.items[1];
    model.result.items.erase(model.result.items.begin());
    sheet->model()->setSelected(1, true);
    EXPECT_EQ(model.ticks, 1);
    EXPECT_TRUE(model.result.items[0].isSelected);
    EXPECT_EQ(model.result.items[0].id, second.id);

    // Select-all (every item ticked now, so it unticks) sends its changes together, by id.
    sheet->selectAll()->click();
    EXPECT_EQ(model.batches, 1);
    EXPECT_EQ(model.ticks, 4);
    EXPECT_FALSE(model.result.items[0].isSelected);
    EXPECT_FALSE(model.result.items[1].isSelected);

    // A second sync for the same category keeps the sheet; Close closes it through the screen.
    presenter->syncReview();
    EXPECT_EQ(presenter->reviewSheet(), sheet.data());
    sheet->closeButton()->click();
    settle();
    EXPECT_FALSE(sheet);
    EXPECT_EQ(presenter->reviewCopy(), nullptr);
}

TEST_F(CleaningPresenterTest, AScreenGoingWithItsSheetsOpenCallsNothingBack)
{
    auto* host = new QWidget;
    ReviewModel owned(fake.services.get());
    auto* shown = new CleaningPresenter(owned, host, {});
    owned.openConfirm({item("/l/a")}, RemovalMode::trash);
    QPointer<ConfirmCleanSheet> sheet = shown->confirmSheet();
    ASSERT_TRUE(sheet);
    delete host;
    EXPECT_FALSE(sheet);
    EXPECT_TRUE(owned.showConfirm());
}

} // namespace
} // namespace cleaningpresentertest
