// The browser-data screen: the empty state after a first load that finds nothing, the
// selection bar (the chosen amount in counting tabular digits, the Clean button as the large
// control), and the confirm sheet's cancel and confirm with the outcome they leave.
#include "screens/browser/BrowserView.h"

#include "common/Formatters.h"
#include "common/Localized.h"
#include "models/BrowserDataKind.h"
#include "models/NavItem.h"
#include "screens/common/CleaningPresenter.h"
#include "screens/KeyboardDriving.h"
#include "support/DeferredServices.h"
#include "support/KeyStrokes.h"
#include "support/SpokenText.h"
#include "ui/Appearance.h"
#include "ui/CapsuleButton.h"
#include "ui/Card.h"
#include "ui/CleanOutcomeBanner.h"
#include "ui/ConfirmCleanSheet.h"
#include "ui/CountingFigure.h"
#include "ui/EmptyStateView.h"
#include "ui/InfoBanner.h"
#include "ui/PrimaryGradientButton.h"
#include "ui/ReadingOrder.h"
#include "ui/SoftCapsuleButton.h"

#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

using support::settle;

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace browserviewtest {
namespace {

BrowserDataItem dataOf(BrowserDataKind kind, const char* path, qint64 size, bool selected)
{
    BrowserDataItem item;
    item.browser = BrowserKind::firefox;
    item.kind = kind;
    item.paths = {path};
    item.sizeBytes = size;
    item.isSelected = selected;
    return item;
}

TEST(BrowserViewSelection, TheAmountCountsUpBesideTheLargeCleanButton)
{
    const bool reduced = Appearance::reduceMotion();
    Appearance::setReduceMotion(false);
    support::DeferredServices fake;
    auto model = std::make_unique<BrowserViewModel>(fake.services.get());
    model->setEngine(fake.engine.engine());
    model->setRunningApplications(fake.running);
    BrowserViewModel* vm = model.get();
    BrowserView view(std::move(model));
    view.resize(860, 700);
    view.show();
    if (fake.browser->installedCalls.empty())
        vm->refresh();
    fake.browser->installedCalls.back().reply.resolve(std::vector<BrowserKind>{BrowserKind::firefox});
    settle();
    fake.browser->dataCalls.back().reply.resolve(std::vector<BrowserDataItem>{
        dataOf(BrowserDataKind::cache, "/h/.cache/mozilla/firefox/p/cache2", 700'000, true),
        dataOf(BrowserDataKind::cookies, "/h/.mozilla/firefox/p/cookies.sqlite", 300'000, false)});
    settle();

    CountingFigure* amount = view.selectedSizeFigure();
    ASSERT_NE(amount, nullptr);
    EXPECT_EQ(view.selectedSizeText(), formatBytes(700'000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !amount->isCounting(); }, 2000));

    vm->setItemSelected(dataOf(BrowserDataKind::cookies, "", 0, false).id(), true);
    settle();
    EXPECT_EQ(view.selectedSizeText(), formatBytes(1'000'000)) << "the figure settles on the new amount";
    EXPECT_TRUE(amount->isCounting());
    EXPECT_LT(amount->shownValue(), 1'000'000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !amount->isCounting(); }, 2000));
    EXPECT_EQ(amount->shownText(), formatBytes(1'000'000));

    const PrimaryGradientButton regular(QStringLiteral("Clean"), QStringLiteral("trash"));
    EXPECT_GT(view.cleanButton()->sizeHint().height(), regular.sizeHint().height());
    EXPECT_GT(view.cleanButton()->font().pixelSize(), regular.font().pixelSize());
    Appearance::setReduceMotion(reduced);
}

// A shown screen over deferred fakes, whose first load the test answers.
class BrowserScreen : public ::testing::Test {
protected:
    BrowserScreen()
    {
        auto owned = std::make_unique<BrowserViewModel>(fake.services.get());
        owned->setEngine(fake.engine.engine());
        owned->setRunningApplications(fake.running);
        model = owned.get();
        view = std::make_unique<BrowserView>(std::move(owned));
        view->resize(860, 700);
        view->show();
        if (fake.browser->installedCalls.empty())
            model->refresh();
    }

    // Answers the latest load: Firefox is installed and has `items`.
    void answerLoad(std::vector<BrowserDataItem> items)
    {
        fake.browser->installedCalls.back().reply.resolve(std::vector<BrowserKind>{BrowserKind::firefox});
        settle();
        fake.browser->dataCalls.back().reply.resolve(std::move(items));
        settle();
    }

    support::DeferredServices fake;
    BrowserViewModel* model = nullptr;
    std::unique_ptr<BrowserView> view;
};

// Every browser's card lists the same kinds of data under the same labels: a screen reader hears
// which browser a tick belongs to by the card around it, named after the browser.
TEST_F(BrowserScreen, TheSameKindsInTwoBrowsersAreHeardApartByTheirBrowser)
{
    const auto of = [](BrowserKind browser, BrowserDataKind kind, const char* path) {
        BrowserDataItem item = dataOf(kind, path, 100'000, false);
        item.browser = browser;
        return item;
    };
    fake.browser->installedCalls.back().reply.resolve(std::vector<BrowserKind>{BrowserKind::firefox, BrowserKind::chrome});
    settle();
    fake.browser->dataCalls.back().reply.resolve(std::vector<BrowserDataItem>{
        of(BrowserKind::firefox, BrowserDataKind::cache, "/h/.cache/mozilla/firefox/p/cache2"),
        of(BrowserKind::firefox, BrowserDataKind::cookies, "/h/.mozilla/firefox/p/cookies.sqlite"),
        of(BrowserKind::chrome, BrowserDataKind::cache, "/h/.cache/google-chrome/Default/Cache"),
        of(BrowserKind::chrome, BrowserDataKind::cookies, "/h/.config/google-chrome/Default/Cookies")});
    settle();
    ASSERT_EQ(view->cards().size(), 2u);
    const QList<QWidget*> stops = ReadingOrder::stops(view.get());
    EXPECT_EQ(support::spokenFaults(std::vector<QWidget*>(stops.begin(), stops.end())), std::vector<std::string>{});
}

// Login data is left out while risky items are hidden, so a browser that has only that gets no
// card: the screen shows its empty state, not an empty card.
TEST_F(BrowserScreen, AFirstLoadThatFindsNothingShowsProgressThenTheEmptyState)
{
    EXPECT_EQ(view->contentState(), BrowserView::ContentState::loading);
    EXPECT_TRUE(view->emptyState()->isHidden());
    answerLoad({dataOf(BrowserDataKind::loginData, "/h/.mozilla/firefox/p/logins.json", 4000, false)});

    EXPECT_EQ(view->contentState(), BrowserView::ContentState::empty);
    EXPECT_TRUE(view->emptyState()->isVisible());
    EXPECT_EQ(view->emptyState()->title(), localized(QStringLiteral("browser.empty.title")));
    EXPECT_EQ(view->emptyState()->message(), localized(QStringLiteral("browser.empty.message")));
    EXPECT_TRUE(view->cards().empty());
    EXPECT_TRUE(view->rows().empty());
    EXPECT_TRUE(view->selectionBar()->isHidden());
    EXPECT_TRUE(view->refreshButton()->isEnabled());
}

// Cancel forgets what the sheet held; Confirm closes it at once, holds the buttons while the
// removal runs, then reports above the cards, which show the list as it is now.
TEST_F(BrowserScreen, CancelForgetsTheRequestAndAConfirmedCleanReportsAboveTheCards)
{
    const char* cache = "/h/.cache/mozilla/firefox/p/cache2";
    answerLoad({dataOf(BrowserDataKind::cache, cache, 700'000, true),
                dataOf(BrowserDataKind::cookies, "/h/.mozilla/firefox/p/cookies.sqlite", 300'000, false)});
    ASSERT_EQ(view->contentState(), BrowserView::ContentState::cards);
    EXPECT_EQ(view->outcomeBanner(), nullptr);

    view->cleanButton()->click();
    QPointer<ConfirmCleanSheet> sheet = view->presenter().confirmSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(model->pendingBrowsers(), QSet<BrowserKind>{BrowserKind::firefox});
    sheet->cancelButton()->click();
    EXPECT_FALSE(model->showConfirm());
    EXPECT_TRUE(model->pendingItems().empty());
    EXPECT_TRUE(model->pendingBrowsers().empty());
    settle();
    EXPECT_FALSE(sheet);
    EXPECT_TRUE(fake.engine.batches.empty());
    EXPECT_EQ(model->selectedItems().size(), 1u) << "the ticks stay";

    view->cleanButton()->click();
    sheet = view->presenter().confirmSheet();
    ASSERT_TRUE(sheet);
    sheet->confirmButton()->click();
    EXPECT_FALSE(model->showConfirm());
    settle();
    EXPECT_FALSE(sheet);
    ASSERT_EQ(fake.engine.batches.size(), 1u);
    EXPECT_EQ(fake.engine.batches[0].batch.items.at(0).url, std::filesystem::path(cache));
    EXPECT_FALSE(view->cleanButton()->isEnabled());
    EXPECT_FALSE(view->refreshButton()->isEnabled());
    EXPECT_EQ(view->outcomeBanner(), nullptr);

    fake.engine.finishAll();
    settle();
    ASSERT_NE(view->outcomeBanner(), nullptr);
    EXPECT_EQ(view->outcomeBanner()->banner()->message(),
              localizedFormat(QStringLiteral("stor.outcomeSuccess"), {formatBytes(700'000), qint64(1)}));
    // The refresh that follows keeps the cards until its list arrives.
    EXPECT_EQ(view->contentState(), BrowserView::ContentState::cards);
    answerLoad({dataOf(BrowserDataKind::cookies, "/h/.mozilla/firefox/p/cookies.sqlite", 300'000, false)});
    ASSERT_EQ(view->rows().size(), 1u);
    ASSERT_EQ(view->cards().size(), 1u);
    ASSERT_NE(view->outcomeBanner(), nullptr);
    QCoreApplication::processEvents();
    const int bannerBottom = view->outcomeBanner()->mapTo(view.get(), QPoint(0, view->outcomeBanner()->height())).y();
    EXPECT_LE(bannerBottom, view->cards()[0].second->mapTo(view.get(), QPoint(0, 0)).y());
    EXPECT_TRUE(view->selectionBar()->isHidden());
    EXPECT_TRUE(view->refreshButton()->isEnabled());
}

// A clean by the keyboard: Clean waits for the removal and then goes with the bar, and the
// keyboard stays in the screen where no key acts, not on a row or anywhere the window hands it.
TEST_F(BrowserScreen, AfterACleanByKeyboardTheKeyboardRestsInTheScreen)
{
    const char* cache = "/h/.cache/mozilla/firefox/p/cache2";
    const char* cookies = "/h/.mozilla/firefox/p/cookies.sqlite";
    answerLoad({dataOf(BrowserDataKind::cache, cache, 700'000, true),
                dataOf(BrowserDataKind::cookies, cookies, 300'000, false)});
    view->setAccessibleName(localized(titleKey(NavItem::browser)));   // as the window names its screen
    keyboard::showActive(*view);
    ASSERT_TRUE(keyboard::tabTo(*view, view->cleanButton()));
    QTest::keyClick(view->cleanButton(), Qt::Key_Return);
    support::settleKeys();
    QPointer<ConfirmCleanSheet> sheet = view->presenter().confirmSheet();
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(keyboard::tabTo(*sheet, sheet->confirmButton()));
    QTest::keyClick(sheet->confirmButton(), Qt::Key_Return);
    support::settleKeys();
    settle();
    ASSERT_FALSE(sheet);
    ASSERT_EQ(fake.engine.batches.size(), 1u);
    fake.engine.finishAll();
    settle();
    answerLoad({dataOf(BrowserDataKind::cookies, cookies, 300'000, false)});
    ASSERT_TRUE(view->selectionBar()->isHidden());
    view->activateWindow();
    ASSERT_TRUE(keyboard::waitActive(*view));

    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    EXPECT_TRUE(view->isAncestorOf(focused) || focused == view.get());
    EXPECT_NE(focused->focusPolicy() & Qt::TabFocus, Qt::TabFocus)
        << focused->metaObject()->className() << " " << focused->accessibleName().toStdString();
    EXPECT_FALSE(support::heardAtFocus().isEmpty()) << "a screen reader says nothing where the keyboard rests";
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return}) {
        QTest::keyClick(QApplication::focusWidget(), key);
        support::settleKeys();
        settle();
    }
    EXPECT_TRUE(model->selectedItems().empty()) << "a key ticked a row";
    EXPECT_EQ(view->presenter().confirmSheet(), nullptr);
    EXPECT_EQ(fake.engine.batches.size(), 1u);
}

} // namespace
} // namespace browserviewtest
