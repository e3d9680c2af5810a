// The smart scan's model: how its phases turn service results into entries, the merge of
// paths across groups, the group edits and the clean, driven through deferred fakes.
#include "screens/smartscan/SmartScanViewModel.h"

#include "common/Localized.h"
#include "common/SettingsStore.h"
#include "platform/DesktopLocations.h"
#include "support/DeferredServices.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using support::settle;

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace smartscanviewmodeltest {
namespace {

// Builds a ticked entry named after its first path. The name is read before urls is moved away. No
// paths give "none", and the root gives an empty name because "/" has no file name; the merge
// table relies on both.
SmartEntry entryAt(std::vector<fs::path> urls, qint64 size = 10)
{
    SmartEntry entry;
    entry.name = QString::fromStdString(urls.empty() ? std::string("none") : urls.front().filename().string());
    entry.urls = std::move(urls);
    entry.sizeBytes = size;
    entry.isSelected = true;
    return entry;
}

// The url is moved in first and the name is then read from item.url, since the parameter is
// empty-handed by that point.
CleanableItem itemAt(fs::path url, qint64 size, SafetyLevel safety = SafetyLevel::safe)
{
    CleanableItem item;
    item.url = std::move(url);
    item.displayName = QString::fromStdString(item.url.filename().string());
    item.sizeBytes = size;
    item.safety = safety;
    return item;
}

// The category is looked up by id, so the result carries the real title that entries show as their
// detail.
CategoryScanResult resultOf(CleanCategoryID id, std::vector<CleanableItem> items)
{
    CategoryScanResult result;
    result.category = CleanCategory::lookup(id);
    result.items = std::move(items);
    return result;
}

// One item may hold several paths while size is the total for all of them, as with a cookie store
// and its side files.
BrowserDataItem dataOf(BrowserKind browser, BrowserDataKind kind, std::vector<fs::path> paths, qint64 size = 100)
{
    BrowserDataItem item;
    item.browser = browser;
    item.kind = kind;
    item.paths = std::move(paths);
    item.sizeBytes = size;
    return item;
}

// ---- the merge ----

struct MergeCase {
    // Becomes part of the test's name, so it must be unique and made of letters and digits only.
    const char* name;
    // Per group id, the entries' paths.
    std::vector<std::pair<QString, std::vector<std::vector<const char*>>>> groups;
    // Per group id, the names (first path's file name) of the kept entries.
    std::vector<std::pair<QString, std::vector<const char*>>> kept;
};

class SmartMerge : public ::testing::TestWithParam<MergeCase> {};

// Builds one group per row of the case, merges them and compares the names left in each. The merge
// returns as many groups as it was given, in the same order, even when it has emptied some.
TEST_P(SmartMerge, KeepsEachPathForTheFirstClaim)
{
    const MergeCase& c = GetParam();
    std::vector<SmartGroup> groups;
    for (const auto& [id, entries] : c.groups) {
        SmartGroup group = SmartScanViewModel::makeGroup(id);
        for (const auto& paths : entries) {
            std::vector<fs::path> urls(paths.begin(), paths.end());
            group.entries.push_back(entryAt(std::move(urls)));
        }
        groups.push_back(std::move(group));
    }
    const std::vector<SmartGroup> merged = SmartScanViewModel::mergeGroups(groups);
    ASSERT_EQ(merged.size(), groups.size());
    for (std::size_t i = 0; i < merged.size(); ++i) {
        EXPECT_EQ(merged[i].id, groups[i].id) << "groups keep their order";
        // A group not mentioned in kept is expected to end up empty, so the wanted names stay
        // empty when nothing is found here.
        const auto expected = std::find_if(c.kept.begin(), c.kept.end(), [&](const auto& k) { return k.first == merged[i].id; });
        std::vector<std::string> names;
        for (const SmartEntry& entry : merged[i].entries)
            names.push_back(entry.name.toStdString());
        std::vector<std::string> want;
        if (expected != c.kept.end())
            want.assign(expected->second.begin(), expected->second.end());
        EXPECT_EQ(names, want) << merged[i].id.toStdString();
    }
}

const QString sys = SmartScanViewModel::kSystem;
const QString dev = SmartScanViewModel::kDeveloper;
const QString large = SmartScanViewModel::kLarge;
const QString web = SmartScanViewModel::kBrowser;

// Browser entries claim first, then developer, then system, whatever the order of the groups. An
// overlap counts both ways: a system folder above a browser path is dropped, and so is a developer
// path below one. One overlapping path drops the whole entry, so "/h/other" goes along with the
// cookies listed beside it. Paths are normalized and compared by whole components: "/x/a/../a/b"
// lies inside "/x/a", while "/x/ab" does not.
INSTANTIATE_TEST_SUITE_P(
    SmartScan, SmartMerge,
    ::testing::Values(
        MergeCase{"BrowserCacheWinsOverTheCacheFolder",
                  {{sys, {{"/h/.cache/google-chrome"}, {"/h/.cache/app"}}},
                   {web, {{"/h/.cache/google-chrome/Default"}}}},
                  {{sys, {"app"}}, {web, {"Default"}}}},
        MergeCase{"DeveloperInsideBrowserDataIsDropped",
                  {{dev, {{"/h/.config/google-chrome/Default/x"}}}, {web, {{"/h/.config/google-chrome/Default"}}}},
                  {{web, {"Default"}}}},
        MergeCase{"SystemEqualToDeveloperIsDropped",
                  {{sys, {{"/h/.cache/Homebrew"}, {"/h/.cache/b"}}}, {dev, {{"/h/.cache/Homebrew"}}}},
                  {{sys, {"b"}}, {dev, {"Homebrew"}}}},
        MergeCase{"LaterBrowserEntryOverlappingAnEarlierOneGoesWhole",
                  {{web, {{"/h/c/Default"}, {"/h/other", "/h/c/Default/Cookies"}, {"/h/more"}}}},
                  {{web, {"Default", "more"}}}},
        MergeCase{"ComponentsCompareWhole", {{sys, {{"/x/ab"}, {"/x/a"}}}}, {{sys, {"ab", "a"}}}},
        MergeCase{"StandardizedBeforeComparing", {{dev, {{"/x/a"}}}, {sys, {{"/x/a/../a/b"}}}}, {{dev, {"a"}}}},
        MergeCase{"CaseMatters", {{dev, {{"/x/Cache"}}}, {sys, {{"/x/cache"}}}}, {{dev, {"Cache"}}, {sys, {"cache"}}}},
        MergeCase{"AnEntryWithoutPathsClaimsNothing", {{web, {{}}}, {sys, {{"/a"}}}}, {{web, {"none"}}, {sys, {"a"}}}},
        MergeCase{"TheRootClaimsEverything", {{web, {{"/"}}}, {sys, {{"/a"}}}, {large, {{"/b/c"}}}},
                  {{web, {""}}}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the entries ----

TEST(SmartEntries, ScannedItemsAreSortedAndTickedBySafety)
{
    // The sizes 5, 9, 5 and 1 are spread over two categories, so the order has to come from one
    // sort across both, and the tie has to keep the building order.
    const std::vector<SmartEntry> entries = SmartScanViewModel::entriesFromResults(
        {resultOf(CleanCategoryID::userCache, {itemAt("/c/a", 5), itemAt("/c/b", 9, SafetyLevel::caution)}),
         resultOf(CleanCategoryID::userLogs, {itemAt("/l/x", 5), itemAt("/l/y", 1)})});
    std::vector<std::string> order;
    for (const SmartEntry& entry : entries)
        order.push_back(entry.urls.at(0).string());
    // Largest first; the two of 5 bytes in the order they were built.
    EXPECT_EQ(order, (std::vector<std::string>{"/c/b", "/c/a", "/l/x", "/l/y"}));
    // The caution item of 9 bytes comes first and is not ticked; the safe one after it is.
    EXPECT_FALSE(entries[0].isSelected);
    EXPECT_TRUE(entries[1].isSelected);
    // Index 2 is "/l/x", so the detail is the title of the category it came from, kept through the
    // sort.
    EXPECT_EQ(entries[2].detail, localized(QStringLiteral("cat.userLogs.title")));
}

TEST(SmartEntries, ALargeFileIsACautionAndUnticked)
{
    // The item goes in as safe on purpose: the entry must turn it into a caution, so that a user's
    // own file is never ticked beforehand. The detail is the name of the folder that holds the
    // file.
    const SmartEntry entry = SmartScanViewModel::largeFileEntry(itemAt("/h/Downloads/Videos/film.mkv", 9, SafetyLevel::safe));
    EXPECT_EQ(entry.safety, SafetyLevel::caution);
    EXPECT_FALSE(entry.isSelected);
    EXPECT_EQ(entry.detail, QStringLiteral("Videos"));
    // The setting counts in millions of bytes and has a floor: 7 is raised to 10,000,000, while
    // 250 gives 250,000,000.
    EXPECT_EQ(SmartScanViewModel::largeFileMinimum(7), 10'000'000);
    EXPECT_EQ(SmartScanViewModel::largeFileMinimum(250), 250'000'000);
}

// One row pairs a kind of data and whether the browser runs with the safety level and tick the
// entry should get.
struct BrowserEntryCase {
    const char* name;
    BrowserDataKind kind;
    bool running;
    SafetyLevel safety;
    bool selected;
};

class SmartBrowserEntry : public ::testing::TestWithParam<BrowserEntryCase> {};

// A running browser disables the entry, takes its tick and adds a detail text, but leaves the
// safety level as the kind sets it.
TEST_P(SmartBrowserEntry, FollowsTheKindAndWhetherTheBrowserRuns)
{
    const BrowserEntryCase& c = GetParam();
    // The id is that of the beta channel, which must count as Chrome running too.
    const QSet<QString> running = c.running ? QSet<QString>{QStringLiteral("com.google.Chrome.beta")} : QSet<QString>{};
    const SmartEntry entry = SmartScanViewModel::browserEntry(dataOf(BrowserKind::chrome, c.kind, {"/p/a", "/p/b"}), running);
    EXPECT_EQ(entry.safety, c.safety);
    EXPECT_EQ(entry.isSelected, c.selected);
    EXPECT_EQ(entry.isEnabled, !c.running);
    EXPECT_EQ(entry.detail.has_value(), c.running);
    EXPECT_EQ(entry.browser, BrowserKind::chrome);
    EXPECT_EQ(entry.urls.size(), 2u);
    EXPECT_TRUE(entry.name.startsWith(QStringLiteral("Google Chrome \u00B7 ")));
}

// With the browser closed, only the safe kinds come ticked. RunningCache shows that the tick goes
// while the level stays safe.
INSTANTIATE_TEST_SUITE_P(
    SmartScan, SmartBrowserEntry,
    ::testing::Values(BrowserEntryCase{"Cache", BrowserDataKind::cache, false, SafetyLevel::safe, true},
                      BrowserEntryCase{"Downloads", BrowserDataKind::downloads, false, SafetyLevel::safe, true},
                      BrowserEntryCase{"Cookies", BrowserDataKind::cookies, false, SafetyLevel::caution, false},
                      BrowserEntryCase{"Session", BrowserDataKind::session, false, SafetyLevel::caution, false},
                      BrowserEntryCase{"LoginData", BrowserDataKind::loginData, false, SafetyLevel::risky, false},
                      BrowserEntryCase{"RunningCache", BrowserDataKind::cache, true, SafetyLevel::safe, false},
                      BrowserEntryCase{"RunningHistory", BrowserDataKind::history, true, SafetyLevel::caution, false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the model ----

class SmartScanModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The model keeps working on the fake services, and the fake engine is put in before any
        // clean, so the invented paths below never reach a real removal.
        model = std::make_unique<SmartScanViewModel>(fake.services.get());
        model->setEngine(fake.engine.engine());
    }

    // Every service answers at once with what the fields below hold.
    void answerEverything()
    {
        // The lambdas read the fields when a call is answered, not when they are set up. A test
        // can therefore change a field first and then scan, and the rescan after a clean gets the
        // same data again.
        fake.scanner->autoAnswer = [this](const auto&) { return system; };
        fake.developer->autoAnswer = [this](const auto&) { return developer; };
        fake.largeFiles->autoAnswer = [this](const auto&) { return largeFiles; };
        fake.browser->autoInstalled = [] { return std::vector<BrowserKind>{BrowserKind::chrome}; };
        fake.browser->autoData = [this](const auto&) { return browserData; };
    }

    // Installs the automatic answers again on every call, which also restores any that a test had
    // taken away. settle then delivers what is pending, and a scan still running after it is a
    // failure.
    void scanToTheEnd()
    {
        answerEverything();
        model->startScan(false);
        settle();
        ASSERT_FALSE(model->isScanning());
    }

    const SmartEntry& entryNamed(const QString& group, const QString& name)
    {
        for (const SmartEntry& entry : model->group(group)->entries)
            if (entry.name == name)
                return entry;
        ADD_FAILURE() << name.toStdString();
        static const SmartEntry none;
        return none;
    }

    // Declared before the model so that it is destroyed after it, since the model holds a pointer
    // to its services.
    support::DeferredServices fake;
    std::unique_ptr<SmartScanViewModel> model;
    // The google-chrome folder lies above the browser's cache path below, so the merge drops it
    // and its 50 bytes appear in no total.
    std::vector<CategoryScanResult> system{
        resultOf(CleanCategoryID::userCache, {itemAt("/h/.cache/app", 300), itemAt("/h/.cache/google-chrome", 50)})};
    std::vector<CategoryScanResult> developer{
        resultOf(CleanCategoryID::gradleCache, {itemAt("/h/.gradle/caches/modules-2", 700)})};
    std::vector<CleanableItem> largeFiles{itemAt("/h/Downloads/film.mkv", 12'000'000, SafetyLevel::caution)};
    // Three entries: a safe cache, a caution of three paths with 30 bytes in all, and login data
    // that is risky and hidden by default.
    std::vector<BrowserDataItem> browserData{
        dataOf(BrowserKind::chrome, BrowserDataKind::cache, {"/h/.cache/google-chrome/Default"}, 40),
        dataOf(BrowserKind::chrome, BrowserDataKind::cookies,
               {"/h/.config/google-chrome/Default/Cookies", "/h/.config/google-chrome/Default/Cookies-wal",
                "/h/.config/google-chrome/Default/Network/Cookies"},
               30),
        dataOf(BrowserKind::chrome, BrowserDataKind::loginData, {"/h/.config/google-chrome/Default/Login Data"}, 20)};
};

TEST_F(SmartScanModelTest, AScanWalksTheFourSourcesAndPublishesOnce)
{
    fake.settings().setDownloadsThresholdMB(250);
    // Connected before the scan, so a publication after each phase would show up as a count above
    // one.
    QSignalSpy published(model.get(), &SmartScanViewModel::groupsChanged);
    scanToTheEnd();

    ASSERT_EQ(fake.scanner->calls.size(), 1u);
    EXPECT_EQ(fake.scanner->calls[0].categories,
              (std::vector<CleanCategoryID>{CleanCategoryID::userCache, CleanCategoryID::userLogs}));
    // Only the last developer category is pinned here, so the ones before it can change without
    // touching this test.
    EXPECT_EQ(fake.developer->calls.at(0).categories.back(), CleanCategoryID::gradleCache);
    const auto& large = fake.largeFiles->calls.at(0);
    EXPECT_EQ(large.minimumBytes, 250'000'000);
    const platform::DesktopLocations locations = fake.services->safety.locations();
    // The roots come from the same locations object the services use, so the check holds wherever
    // those folders are.
    EXPECT_EQ(large.roots, (std::vector<fs::path>{locations.downloads(), locations.desktop()}));
    EXPECT_EQ(fake.browser->dataCalls.at(0).browsers, std::vector<BrowserKind>{BrowserKind::chrome});

    EXPECT_EQ(published.count(), 1);
    std::vector<QString> ids;
    for (const SmartGroup& group : model->groups())
        ids.push_back(group.id);
    EXPECT_EQ(ids, (std::vector<QString>{SmartScanViewModel::kSystem, SmartScanViewModel::kDeveloper,
                                         SmartScanViewModel::kLarge, SmartScanViewModel::kBrowser}));
    // Chrome's cache folder shows once, in the browser group; login data only on request.
    EXPECT_EQ(model->group(SmartScanViewModel::kSystem)->entries.size(), 1u);
    EXPECT_EQ(model->group(SmartScanViewModel::kBrowser)->entries.size(), 2u);
    // The progress stays at its end state after the scan: full, with the last phase's text.
    EXPECT_EQ(model->progress().fractionCompleted, 1.0);
    EXPECT_EQ(model->progress().phase, localized(QStringLiteral("smart.phase.browser")));
    // Left out are the 50 bytes of Chrome's cache folder, claimed by the browser group, and the 20
    // bytes of login data, which is hidden.
    EXPECT_EQ(model->totalBytes(), 300 + 700 + 12'000'000 + 40 + 30);
    // Safe entries come ticked: the cache folder, the Gradle cache, Chrome's cache.
    EXPECT_EQ(model->selectedCount(), 3);
    // The film and the cookies are cautions, so their 12,000,000 and 30 bytes are in the total but
    // not in the selection.
    EXPECT_EQ(model->selectedBytes(), 300 + 700 + 40);
}

TEST_F(SmartScanModelTest, RiskyItemsShowOnlyWhenAskedFor)
{
    // Set before the scan, because it decides which entries the scan publishes.
    fake.settings().setShowRiskyItems(true);
    scanToTheEnd();
    // At 20 bytes the login data is the smallest browser entry and also the last one supplied.
    // Showing it must not tick it.
    const SmartEntry& login = model->group(SmartScanViewModel::kBrowser)->entries.back();
    EXPECT_EQ(login.safety, SafetyLevel::risky);
    EXPECT_FALSE(login.isSelected);
}

// Every source answers with nothing. The scan still counts as done and not interrupted, which
// tells this state apart from one where no scan ran or one was stopped.
TEST_F(SmartScanModelTest, NothingFoundPublishesNoGroups)
{
    system.clear();
    developer.clear();
    largeFiles.clear();
    browserData.clear();
    scanToTheEnd();
    EXPECT_TRUE(model->groups().empty());
    EXPECT_TRUE(model->hasScanned());
    EXPECT_FALSE(model->wasInterrupted());
}

// The merge keeps every group; a group it emptied is left out only when the scan publishes.
TEST_F(SmartScanModelTest, AGroupWhoseEntriesWereAllClaimedElsewhereIsLeftOut)
{
    system = {resultOf(CleanCategoryID::userCache, {itemAt("/h/.cache/google-chrome", 50)})};
    // Equal to one of the cookie paths, so the browser entry claims it. The system folder above
    // lies over the browser's cache and goes the same way, which empties both groups.
    developer = {resultOf(CleanCategoryID::gradleCache, {itemAt("/h/.config/google-chrome/Default/Cookies", 9)})};
    QSignalSpy published(model.get(), &SmartScanViewModel::groupsChanged);
    scanToTheEnd();
    QStringList ids;
    for (const SmartGroup& group : model->groups())
        ids << group.id;
    EXPECT_EQ(ids, (QStringList{SmartScanViewModel::kLarge, SmartScanViewModel::kBrowser}));
    EXPECT_EQ(published.count(), 1);
    // Neither the 50 nor the 9 bytes of the dropped entries are counted.
    EXPECT_EQ(model->totalBytes(), 12'000'000 + 40 + 30);
}

// No automatic answers are installed, so each phase waits until its call is resolved by hand and
// the stop can fall exactly between two phases.
TEST_F(SmartScanModelTest, StoppingInTheDeveloperPhaseLeavesAnInterruptedEmptyScan)
{
    model->startScan(false);
    fake.scanner->calls.at(0).reply.resolve(system);
    settle();
    ASSERT_EQ(fake.developer->calls.size(), 1u);
    model->stopScan();
    EXPECT_TRUE(fake.developer->calls[0].cancel->isCancelled());
    // The answer still arrives after the stop, as it can from a service already at work. It must
    // be ignored.
    fake.developer->calls[0].reply.resolve(developer);
    settle();
    EXPECT_TRUE(fake.largeFiles->calls.empty()) << "no phase runs after the stop";
    // The system results had already come in, but groups are published only at the end of a full
    // scan.
    EXPECT_TRUE(model->groups().empty());
    EXPECT_FALSE(model->isScanning());
    EXPECT_TRUE(model->wasInterrupted());
    // One of the four phases was finished, hence a quarter, and the text stays on the phase that
    // was stopped.
    EXPECT_EQ(model->progress().fractionCompleted, 0.25);
    EXPECT_EQ(model->progress().phase, localized(QStringLiteral("smart.phase.developer")));
}

TEST_F(SmartScanModelTest, ARestartedScanNeverShowsTheOldResults)
{
    model->startScan(false);
    // Overtakes the first scan while its scanner call is still open, so two calls are waiting.
    model->startScan(false);
    ASSERT_EQ(fake.scanner->calls.size(), 2u);
    fake.scanner->calls[0].reply.resolve(system);
    settle();
    EXPECT_TRUE(fake.developer->calls.empty()) << "the overtaken scan goes no further";
    // Covers the phases still to come. The scanner call already waiting has to be resolved by
    // hand.
    answerEverything();
    // An empty answer makes the check clear: a system group could only come from the first scan's
    // results.
    fake.scanner->calls[1].reply.resolve({});
    settle();
    EXPECT_FALSE(model->isScanning());
    EXPECT_EQ(model->group(SmartScanViewModel::kSystem), nullptr);
    EXPECT_NE(model->group(SmartScanViewModel::kDeveloper), nullptr);
}

TEST_F(SmartScanModelTest, GroupEditsGoByIdAndSpareDisabledEntries)
{
    // Set before the scan, so the browser entries are published disabled.
    fake.running->set({QStringLiteral("com.google.Chrome")});
    scanToTheEnd();
    const QString web = SmartScanViewModel::kBrowser;
    // A copy, so that it keeps the state from before the edits.
    const SmartGroup before = *model->group(web);
    EXPECT_FALSE(before.allSelected()) << "no enabled entry";
    model->toggleGroupSelection(web);
    EXPECT_EQ(model->group(web)->entries, before.entries);
    // Ticking a disabled entry directly is refused as well, not only through its group.
    model->setEntrySelected(web, before.entries[0].id, true);
    EXPECT_FALSE(model->group(web)->entries[0].isSelected);

    // Select all ticks the enabled ones, and a second time unticks them.
    const QString sys = SmartScanViewModel::kSystem;
    // The group starts with its only entry ticked. Unticking it first lets the next toggle show
    // the select-all half and the one after it the untick half.
    model->setEntrySelected(sys, model->group(sys)->entries[0].id, false);
    model->toggleGroupSelection(sys);
    EXPECT_TRUE(model->group(sys)->allSelected());
    model->toggleGroupSelection(sys);
    EXPECT_EQ(model->group(sys)->selectedEntries().size(), 0u);

    model->toggleExpanded(sys);
    EXPECT_FALSE(model->group(sys)->isExpanded);
    // Ids that match nothing must be ignored without a crash; there is no result to check.
    model->setEntrySelected(QStringLiteral("nowhere"), before.entries[0].id, true);
    model->setItemSelected(QUuid::createUuid(), true);
    model->toggleExpanded(QStringLiteral("nowhere"));
}

// A ticked but disabled entry counts for nothing: alone it does not make the group fully selected,
// and selectedEntries leaves it out. Adding one enabled, ticked entry is enough to make
// allSelected true.
TEST_F(SmartScanModelTest, AllSelectedNeedsAnEnabledEntryAndIgnoresDisabledOnes)
{
    SmartGroup group = SmartScanViewModel::makeGroup(SmartScanViewModel::kBrowser);
    EXPECT_FALSE(group.allSelected());
    SmartEntry disabledTicked = entryAt({"/a"});
    disabledTicked.isEnabled = false;
    group.entries = {disabledTicked};
    EXPECT_FALSE(group.allSelected());
    EXPECT_TRUE(group.selectedEntries().empty());
    SmartEntry enabled = entryAt({"/b"});
    group.entries.push_back(enabled);
    EXPECT_TRUE(group.allSelected());
    EXPECT_EQ(group.selectedEntries().size(), 1u);
}

TEST_F(SmartScanModelTest, ACleanIsAskedOnlyWithChosenEntriesAndNothingRunning)
{
    // Nothing has been scanned yet, so there is nothing chosen to ask about.
    model->requestClean();
    EXPECT_FALSE(model->showConfirm());
    scanToTheEnd();
    // The answers are automatic but are delivered only by settle, so the model is still scanning
    // when the clean is asked for.
    model->startScan(false);
    model->requestClean();
    EXPECT_FALSE(model->showConfirm()) << "while scanning";
    settle();

    model->requestClean();
    ASSERT_TRUE(model->showConfirm());
    EXPECT_EQ(model->mode(), RemovalMode::trash);
    // The three safe entries: the app cache, the Gradle cache and Chrome's cache.
    ASSERT_EQ(model->pendingItems().size(), 3u);
    const CleanableItem& first = model->pendingItems()[0];
    EXPECT_EQ(first.url, fs::path("/h/.cache/app"));
    EXPECT_EQ(first.categoryID, CleanCategoryID::userCache);
    EXPECT_TRUE(first.isDirectory);
    EXPECT_FALSE(first.isSelected);

    // Cancel forgets the snapshot; the selection stays.
    model->cancelConfirm();
    EXPECT_TRUE(model->pendingItems().empty());
    EXPECT_EQ(model->selectedCount(), 3);
    // With the snapshot gone there is nothing to send, although three entries are still ticked.
    model->performClean();
    EXPECT_TRUE(fake.engine.batches.empty());
}

// Four entries are chosen and go out as one batch per removal scope, three in all. One path is
// made to fail, to see that the outcome joins the batches' results into one.
TEST_F(SmartScanModelTest, ALargeFileAndACacheGoAsTwoBatchesAtOnce)
{
    scanToTheEnd();
    const QString large = SmartScanViewModel::kLarge;
    model->setEntrySelected(large, model->group(large)->entries[0].id, true);
    model->requestClean();
    fake.largeFiles->autoAnswer = nullptr;   // the rescan waits, so the outcome can be read meanwhile
    fake.engine.failUrls = {"/h/.gradle/caches/modules-2"};
    model->performClean();
    EXPECT_TRUE(model->isCleaning());
    EXPECT_FALSE(model->showConfirm());

    ASSERT_EQ(fake.engine.batches.size(), 3u);
    std::map<RemovalScope, std::vector<fs::path>> sent;
    for (const auto& batch : fake.engine.batches) {
        // No batch had finished when this one was sent, which shows that they go out together and
        // not one after another.
        EXPECT_EQ(batch.finishedBefore, 0u);
        EXPECT_EQ(batch.batch.mode, RemovalMode::trash);
        for (const CleanableItem& item : batch.batch.items)
            sent[batch.batch.scope].push_back(item.url);
    }
    EXPECT_EQ(sent[RemovalScope::cleaning],
              (std::vector<fs::path>{"/h/.cache/app", "/h/.gradle/caches/modules-2"}));
    EXPECT_EQ(sent[RemovalScope::userFiles], std::vector<fs::path>{"/h/Downloads/film.mkv"});
    EXPECT_EQ(sent[RemovalScope::browserData], std::vector<fs::path>{"/h/.cache/google-chrome/Default"});

    fake.engine.finishAll();
    settle();
    ASSERT_TRUE(model->lastOutcome());
    // Four were chosen and the Gradle cache failed, so three count as removed and its 700 bytes
    // are missing from the sum.
    EXPECT_EQ(model->lastOutcome()->removedCount, 3);
    EXPECT_EQ(model->lastOutcome()->processedBytes, 300 + 12'000'000 + 40);
    EXPECT_EQ(model->lastOutcome()->failures.size(), 1u);
    EXPECT_FALSE(model->isCleaning());
    // The rescan runs and keeps the outcome for the banner, through its end.
    EXPECT_TRUE(model->isScanning());
    // Answers the call that held the rescan in its large-file phase; the browser phase after it
    // answers by itself.
    fake.largeFiles->calls.back().reply.resolve({});
    settle();
    EXPECT_FALSE(model->isScanning());
    EXPECT_TRUE(model->lastOutcome());
    model->startScan(false);
    EXPECT_FALSE(model->lastOutcome()) << "a scan from the start button clears it";
}

TEST_F(SmartScanModelTest, ABrowserStartedAfterTheScanIsRefusedByName)
{
    scanToTheEnd();
    const QString web = SmartScanViewModel::kBrowser;
    // A copy, because the rescan after the clean replaces the model's groups while the test still
    // needs these paths.
    const SmartEntry cookies = model->group(web)->entries[1];
    model->setEntrySelected(web, cookies.id, true);
    model->requestClean();
    // Chrome starts after the confirmation was opened, so the refusal can only come from a check
    // made when the clean is performed.
    fake.running->set({QStringLiteral("com.google.Chrome")});
    model->performClean();

    // Nothing below Chrome's profile, neither its cache nor its cookies, may reach the engine.
    for (const auto& batch : fake.engine.batches)
        for (const CleanableItem& item : batch.batch.items)
            EXPECT_FALSE(item.url.string().find("google-chrome/Default") != std::string::npos) << item.url;
    fake.engine.finishAll();
    settle();
    ASSERT_TRUE(model->lastOutcome());
    const std::vector<CleanFailure>& failures = model->lastOutcome()->failures;
    // The cookie entry has three paths but yields one failure, reported under its first path.
    ASSERT_EQ(failures.size(), 2u) << "one per chosen entry, names never joined";
    EXPECT_EQ(failures[0].url, fs::path("/h/.cache/google-chrome/Default"));
    EXPECT_EQ(failures[1].url, cookies.urls.front());
    EXPECT_TRUE(failures[0].reason.contains(QStringLiteral("Google Chrome")));
    EXPECT_EQ(model->lastOutcome()->mode, RemovalMode::trash);
}

TEST_F(SmartScanModelTest, ABrowserEntrysPathsGoAsItemsSizedOnce)
{
    scanToTheEnd();
    const QString web = SmartScanViewModel::kBrowser;
    // Only the cache is ticked at first, so this toggle ticks the cookies too and the next one
    // unticks both.
    model->toggleGroupSelection(web);
    model->toggleGroupSelection(web);   // both unticked
    model->setEntrySelected(web, model->group(web)->entries[1].id, true);
    // The large file is never ticked by default, so the cookies are now the only choice left.
    for (const QString& other : {SmartScanViewModel::kSystem, SmartScanViewModel::kDeveloper})
        model->setEntrySelected(other, model->group(other)->entries[0].id, false);
    model->requestClean();
    model->performClean();
    ASSERT_EQ(fake.engine.batches.size(), 1u);
    const std::vector<CleanableItem>& items = fake.engine.batches[0].batch.items;
    ASSERT_EQ(items.size(), 3u);
    // The entry's 30 bytes sit on its first path and the others carry zero. Giving each path the
    // full size would make the sum 90.
    EXPECT_EQ(items[0].sizeBytes, 30);
    EXPECT_EQ(items[1].sizeBytes, 0);
    EXPECT_EQ(items[2].sizeBytes, 0);
}

// The outcome counts what the confirmation counted: entries, not the paths an entry stands for;
// an entry counts once none of its paths stayed.
TEST_F(SmartScanModelTest, TheOutcomeCountsTheConfirmedEntriesThatWent)
{
    const std::vector<fs::path> cookies{"/h/.config/google-chrome/Default/Cookies",
                                        "/h/.config/google-chrome/Default/Cookies-wal",
                                        "/h/.config/google-chrome/Default/Network/Cookies"};
    struct Case {
        // The paths the engine is told to fail, then how many paths it should take and how many
        // entries the outcome should count.
        std::vector<fs::path> failing;
        qint64 paths, entries;
    };
    // Six paths go out for four entries: the two caches, Chrome's cache and three cookie paths. If
    // one cookie path fails, five paths go but the cookie entry does not count, leaving three. If
    // another cookie path and the app cache fail, four paths go and two entries count.
    for (const Case& c : {Case{{}, 6, 4}, Case{{cookies[1]}, 5, 3}, Case{{cookies[0], "/h/.cache/app"}, 4, 2}}) {
        // Each round scans afresh, which brings back the same entries with their default ticks.
        scanToTheEnd();
        const QString web = SmartScanViewModel::kBrowser;
        model->setEntrySelected(web, model->group(web)->entries[1].id, true);
        ASSERT_EQ(model->group(web)->entries[1].urls, cookies);
        model->requestClean();
        ASSERT_EQ(model->pendingItems().size(), 4u);
        fake.engine.failUrls = c.failing;
        // Drops the batches of the round before, so that sent counts this round only.
        fake.engine.batches.clear();
        model->performClean();
        qint64 sent = 0;
        for (const auto& batch : fake.engine.batches)
            sent += qint64(batch.batch.items.size());
        fake.engine.finishAll();
        settle();
        ASSERT_TRUE(model->lastOutcome());
        EXPECT_EQ(sent - qint64(c.failing.size()), c.paths) << "what the engine took";
        EXPECT_EQ(model->lastOutcome()->removedCount, c.entries);
        EXPECT_EQ(model->lastOutcome()->failures.size(), c.failing.size());
    }
}

TEST_F(SmartScanModelTest, WhenEveryChoiceIsRefusedTheEngineIsNotCalledAndTheRescanStillRuns)
{
    scanToTheEnd();
    // Leaves Chrome's cache as the only choice, so one refusal is enough to empty the whole clean.
    for (const QString& other : {SmartScanViewModel::kSystem, SmartScanViewModel::kDeveloper})
        model->setEntrySelected(other, model->group(other)->entries[0].id, false);
    model->requestClean();
    // Again an id of another channel, here set between the confirmation and the clean.
    fake.running->set({QStringLiteral("com.google.Chrome.canary")});
    const std::size_t scans = fake.scanner->calls.size();
    model->performClean();
    EXPECT_TRUE(fake.engine.batches.empty());
    // Read without settle: with no batch to wait for, the outcome is already there when
    // performClean returns.
    ASSERT_TRUE(model->lastOutcome());
    EXPECT_EQ(model->lastOutcome()->removedCount, 0);
    EXPECT_EQ(model->lastOutcome()->failures.size(), 1u);
    // The rescan has started too, which shows as one more scanner call.
    EXPECT_EQ(fake.scanner->calls.size(), scans + 1);
    // A scan asked while cleaning changes nothing; after it, the model is free again.
    EXPECT_FALSE(model->isCleaning());
}

// While a clean runs, asking again (another tick, the clean button, a second confirmation)
// opens nothing and sends nothing: only the first clean's batches reach the engine.
TEST_F(SmartScanModelTest, ACleanAskedWhileOneRunsDoesNothing)
{
    scanToTheEnd();
    model->requestClean();
    model->performClean();
    ASSERT_TRUE(model->isCleaning());
    const std::size_t sent = fake.engine.batches.size();
    // One batch for the two cache entries and one for the browser data; the film is not ticked
    // yet.
    ASSERT_EQ(sent, 2u);

    // Connected after the first clean has begun, so any signal they record comes from the second
    // attempt.
    QSignalSpy sheet(model.get(), &CleaningViewModel::showConfirmChanged);
    QSignalSpy pending(model.get(), &CleaningViewModel::pendingItemsChanged);
    const QString large = SmartScanViewModel::kLarge;
    // Adds a choice the running clean does not hold. If it slipped in, it would show as a further
    // batch or as the film's 12,000,000 bytes in the outcome.
    model->setEntrySelected(large, model->group(large)->entries[0].id, true);
    model->requestClean();
    EXPECT_FALSE(model->showConfirm());
    model->performClean();
    EXPECT_EQ(sheet.count(), 0);
    EXPECT_EQ(pending.count(), 0);
    EXPECT_EQ(fake.engine.batches.size(), sent);

    fake.engine.finishAll();
    settle();
    // Checked again after the first clean has ended, since a request that had been queued would be
    // sent only now.
    EXPECT_EQ(fake.engine.batches.size(), sent) << "the second ask left nothing waiting either";
    ASSERT_TRUE(model->lastOutcome());
    EXPECT_EQ(model->lastOutcome()->removedCount, 3);
    EXPECT_EQ(model->lastOutcome()->processedBytes, 300 + 700 + 40);
    EXPECT_FALSE(model->showConfirm());
}

TEST_F(SmartScanModelTest, AScanAskedWhileCleaningIsRefused)
{
    scanToTheEnd();
    model->requestClean();
    model->performClean();
    ASSERT_TRUE(model->isCleaning());
    QSignalSpy groups(model.get(), &SmartScanViewModel::groupsChanged);
    // Counted after the clean has begun, so an increase could only come from the refused scan.
    const std::size_t scans = fake.scanner->calls.size();
    model->startScan(false);
    EXPECT_EQ(fake.scanner->calls.size(), scans);
    EXPECT_EQ(groups.count(), 0);
    // The refused scan must not clear the list either: the entries stay visible while the clean
    // runs.
    EXPECT_FALSE(model->groups().empty());
}

} // namespace
} // namespace smartscanviewmodeltest
