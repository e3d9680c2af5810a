// The browser-data cleaner's model: the refresh, ticks by id, the pending removal items, the
// running-browser refusals and the banner's names, driven through deferred fakes.
#include "screens/browser/BrowserViewModel.h"

#include "common/LanguageState.h"
#include "common/Localized.h"
#include "common/SettingsStore.h"
#include "models/BrowserDataKind.h"
#include "support/DeferredServices.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using support::settle;

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace browserviewmodeltest {
namespace {

// The item's id isn't set here: the tests find items by ids such as "chrome.cookies", made up of
// the browser and the kind, so two items with the same pair would share one id.
BrowserDataItem dataOf(BrowserKind browser, BrowserDataKind kind, std::vector<fs::path> paths, qint64 size = 100,
                       bool selected = false)
{
    BrowserDataItem item;
    item.browser = browser;
    item.kind = kind;
    item.paths = std::move(paths);
    item.sizeBytes = size;
    item.isSelected = selected;
    return item;
}

// Application ids as the running-applications fake reports them. The model has to match these to
// its browser kinds before it can refuse a clean.
const QString kChromeId = QStringLiteral("com.google.Chrome");
const QString kFirefoxId = QStringLiteral("org.mozilla.firefox");

class BrowserModel : public ::testing::Test {
protected:
    // The engine and the running applications are both fakes the test holds, so a removal ends
    // only when the test finishes it, and a browser starts running when the test says so.
    BrowserModel()
    {
        model = std::make_unique<BrowserViewModel>(fake.services.get());
        model->setEngine(fake.engine.engine());
        model->setRunningApplications(fake.running);
    }

    // Plays one whole load. The request for data is made only once the installed browsers have
    // been answered and settled, so the two replies can't be resolved together. The model must be
    // idle on entry: a refused refresh makes no new call, and back() would then pick an old one or
    // read an empty list.
    void refreshWith(std::vector<BrowserKind> browsers, std::vector<BrowserDataItem> items)
    {
        model->refresh();
        fake.browser->installedCalls.back().reply.resolve(std::move(browsers));
        settle();
        fake.browser->dataCalls.back().reply.resolve(std::move(items));
        settle();
    }

    // The two caches come ticked, 500 + 700 = 1200 bytes. The login data is the one item that the
    // list drops while risky items are hidden, leaving three of the four.
    std::vector<BrowserDataItem> standardItems() const
    {
        return {dataOf(BrowserKind::chrome, BrowserDataKind::cache, {"/h/.cache/google-chrome/Default/Cache"}, 500, true),
                dataOf(BrowserKind::chrome, BrowserDataKind::cookies, {"/h/.config/google-chrome/Default/Cookies"}, 30),
                dataOf(BrowserKind::chrome, BrowserDataKind::loginData,
                       {"/h/.config/google-chrome/Default/Login Data"}, 20),
                dataOf(BrowserKind::firefox, BrowserDataKind::cache, {"/h/.cache/mozilla/firefox/p/cache2"}, 700, true)};
    }

    // Declared before the model so that it is destroyed after it, since the model is built on a
    // raw pointer to these services.
    support::DeferredServices fake;
    // Held by pointer so that a test can destroy the model early, while a removal is still open.
    std::unique_ptr<BrowserViewModel> model;
};

TEST_F(BrowserModel, RefreshListsTheItemsWithoutLoginDataUnlessRiskyItemsShow)
{
    model->requestScan();
    EXPECT_TRUE(model->isLoading());
    model->refresh();   // refused while loading
    ASSERT_EQ(fake.browser->installedCalls.size(), 1u);
    fake.browser->installedCalls[0].reply.resolve({BrowserKind::chrome, BrowserKind::firefox});
    settle();
    ASSERT_EQ(fake.browser->dataCalls.size(), 1u);
    EXPECT_EQ(fake.browser->dataCalls[0].browsers, (std::vector<BrowserKind>{BrowserKind::chrome, BrowserKind::firefox}));
    fake.browser->dataCalls[0].reply.resolve(standardItems());
    settle();
    EXPECT_FALSE(model->isLoading());
    EXPECT_EQ(model->items().size(), 3u);
    EXPECT_EQ(model->items(BrowserKind::chrome).size(), 2u);
    // The ticked caches, 500 + 700; the unticked cookies add nothing.
    EXPECT_EQ(model->selectedBytes(), 1200);

    // The list is loaded again after the setting changes, and the login data then appears as the
    // fourth item.
    fake.settings().setShowRiskyItems(true);
    refreshWith({BrowserKind::chrome, BrowserKind::firefox}, standardItems());
    EXPECT_EQ(model->items().size(), 4u);
    model->requestScan();
    EXPECT_EQ(fake.browser->installedCalls.size(), 2u) << "browsers are listed already";
}

TEST_F(BrowserModel, ATickFollowsItsItemThroughAReorderingRefresh)
{
    refreshWith({BrowserKind::chrome, BrowserKind::firefox}, standardItems());
    model->refresh();
    // Reversed, the order is Firefox cache, Chrome login data, Chrome cookies, Chrome cache, so
    // index 1 is the login data.
    std::vector<BrowserDataItem> reordered = standardItems();
    std::reverse(reordered.begin(), reordered.end());
    reordered.erase(reordered.begin() + 1);   // Chrome's login data, hidden anyway
    fake.browser->installedCalls.back().reply.resolve({BrowserKind::chrome, BrowserKind::firefox});
    settle();
    fake.browser->dataCalls.back().reply.resolve(reordered);
    settle();
    ASSERT_EQ(model->items().front().id(), QStringLiteral("firefox.cache"));

    model->setItemSelected(QStringLiteral("chrome.cookies"), true);
    model->setItemSelected(QStringLiteral("firefox.cache"), false);
    model->setItemSelected(QStringLiteral("edge.cache"), true);   // no such item now
    std::vector<QString> selected;
    for (const BrowserDataItem& item : model->selectedItems())
        selected.push_back(item.id());
    // The order is that of the refreshed list, not of the ticking: the cookies were ticked by id,
    // and the Chrome cache arrived ticked.
    EXPECT_EQ(selected, (std::vector<QString>{QStringLiteral("chrome.cookies"), QStringLiteral("chrome.cache")}));
}

// The size is known for the item as a whole, not per path. Putting 900 on the first path and 0 on
// the others keeps the total at 900, where repeating it would give 2700.
TEST(BrowserRemovalItems, OneItemPerPathWithTheSizeOnTheFirst)
{
    const std::vector<CleanableItem> items = BrowserViewModel::removalItems(
        {dataOf(BrowserKind::firefox, BrowserDataKind::cookies, {"/h/a/cookies.sqlite", "/h/a/cookies.sqlite-wal", "/h/b"},
                900)});
    ASSERT_EQ(items.size(), 3u);
    const std::vector<qint64> sizes{items[0].sizeBytes, items[1].sizeBytes, items[2].sizeBytes};
    EXPECT_EQ(sizes, (std::vector<qint64>{900, 0, 0}));
    for (const CleanableItem& item : items) {
        EXPECT_EQ(item.categoryID, CleanCategoryID::browserCache);
        // Holds for each path, even for one named like a plain file.
        EXPECT_TRUE(item.isDirectory);
        EXPECT_EQ(item.safety, SafetyLevel::caution);
        EXPECT_EQ(item.detail, QStringLiteral("Firefox"));
    }
    EXPECT_EQ(items[1].displayName, QStringLiteral("cookies.sqlite-wal"));
}

// Only browsers with a ticked item count. Firefox keeps running throughout, yet once its cache is
// unticked the request for Chrome's cache goes through.
TEST_F(BrowserModel, ASelectionOfARunningBrowserCannotBeRequested)
{
    refreshWith({BrowserKind::chrome, BrowserKind::firefox}, standardItems());
    fake.running->set({kFirefoxId});
    model->requestClean();
    EXPECT_FALSE(model->showConfirm());
    EXPECT_TRUE(model->pendingItems().empty());
    EXPECT_EQ(model->runningSelectedBrowsers(), QSet<BrowserKind>{BrowserKind::firefox});

    model->setItemSelected(QStringLiteral("firefox.cache"), false);   // rows stay usable
    model->requestClean();
    ASSERT_TRUE(model->showConfirm());
    EXPECT_EQ(model->pendingBrowsers(), QSet<BrowserKind>{BrowserKind::chrome});
}

// The running browsers are checked again when the clean is performed, because one can start while
// the confirm sheet is open. One blocked browser stops the whole batch, and a single failure
// stands for both pending items.
TEST_F(BrowserModel, BrowsersStartedAfterTheRequestRefuseTheWholeClean)
{
    refreshWith({BrowserKind::chrome, BrowserKind::firefox}, standardItems());
    model->requestClean();
    ASSERT_TRUE(model->showConfirm());
    // Copied before the clean, which empties the pending items; front() on the empty list would be
    // undefined.
    const fs::path first = model->pendingItems().front().url;
    fake.running->set({kChromeId, kFirefoxId});
    model->performClean();
    settle();
    EXPECT_TRUE(fake.engine.batches.empty());
    ASSERT_TRUE(model->lastOutcome());
    EXPECT_EQ(model->lastOutcome()->removedCount, 0);
    ASSERT_EQ(model->lastOutcome()->failures.size(), 1u);
    EXPECT_EQ(model->lastOutcome()->failures[0].url, first);
    // Chrome's cache is listed first, but "Firefox" sorts before "Google Chrome", so Firefox is
    // the one named.
    EXPECT_EQ(model->lastOutcome()->failures[0].reason,
              localizedFormat(QStringLiteral("browser.runningError"), {QStringLiteral("Firefox")}))
        << "the first blocking browser by name";
    EXPECT_TRUE(model->pendingItems().empty());
    EXPECT_FALSE(model->isCleaning());
    EXPECT_EQ(fake.browser->installedCalls.size(), 1u) << "no refresh";
}

TEST_F(BrowserModel, AConfirmedCleanGoesToTheTrashAndRefreshes)
{
    refreshWith({BrowserKind::chrome, BrowserKind::firefox}, standardItems());
    model->requestClean();
    model->performClean();
    EXPECT_TRUE(model->isCleaning());
    model->refresh();   // refused while cleaning
    EXPECT_FALSE(model->isLoading());
    ASSERT_EQ(fake.engine.batches.size(), 1u);
    EXPECT_EQ(fake.engine.batches[0].batch.scope, RemovalScope::browserData);
    EXPECT_EQ(fake.engine.batches[0].batch.mode, RemovalMode::trash);
    // One for each ticked cache, as each has a single path.
    EXPECT_EQ(fake.engine.batches[0].batch.items.size(), 2u);
    fake.engine.finish(0);
    settle();
    ASSERT_TRUE(model->lastOutcome());
    EXPECT_EQ(model->lastOutcome()->processedBytes, 1200);
    EXPECT_FALSE(model->isCleaning());
    EXPECT_TRUE(model->isLoading());
    // One call from the first load and one from the refresh after the removal. The refresh tried
    // during the clean made none.
    EXPECT_EQ(fake.browser->installedCalls.size(), 2u);
}

TEST_F(BrowserModel, ADestroyedModelGetsNothingAndItsCleanFinishes)
{
    refreshWith({BrowserKind::chrome}, standardItems());
    model->requestClean();
    model->performClean();
    model->refresh();
    // The spy keeps its own record, so its count can still be read once the model is gone.
    QSignalSpy items(model.get(), &BrowserViewModel::itemsChanged);
    model.reset();
    fake.engine.finishAll();
    settle();
    ASSERT_EQ(fake.engine.batches.size(), 1u) << "the batch was handed over before the model went";
    EXPECT_EQ(items.count(), 0);
}

// ---- the running banner's names ----

struct BannerCase {
    const char* name;
    Lang lang;
    // UTF-8 text, because the Arabic and Japanese separators are outside ASCII.
    const char* expected;
};

class BrowserBanner : public ::testing::TestWithParam<BannerCase> {
protected:
    // The language is shared by the whole process, so it is put back to English for the tests that
    // run after this one.
    void TearDown() override { LanguageState::shared().setValue(Lang::en); }
};

// The browsers are passed out of order and come back sorted by display name. A single name gets no
// separator.
TEST_P(BrowserBanner, NamesTheBrowsersSortedWithTheLanguagesSeparator)
{
    LanguageState::shared().setValue(GetParam().lang);
    EXPECT_EQ(BrowserViewModel::joinedNames({BrowserKind::safari, BrowserKind::chrome, BrowserKind::firefox}),
              QString::fromUtf8(GetParam().expected));
    EXPECT_EQ(BrowserViewModel::joinedNames({BrowserKind::firefox}), QStringLiteral("Firefox"));
}

// The Arabic comma is followed by a space, the Japanese one is not. The lambda turns each case's
// name into the test's suffix, which GoogleTest requires to be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Browser, BrowserBanner,
                         ::testing::Values(BannerCase{"English", Lang::en, "Firefox, Google Chrome, Safari"},
                                           BannerCase{"Arabic", Lang::ar, "Firefox، Google Chrome، Safari"},
                                           BannerCase{"Japanese", Lang::ja, "Firefox、Google Chrome、Safari"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace browserviewmodeltest
