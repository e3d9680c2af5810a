// The developer-caches model driven through deferred fakes: what a scan asks for and when it
// publishes, the review and confirm steps, and what a removal leaves behind.
#include "screens/developer/DeveloperCleanerViewModel.h"

#include "common/SettingsStore.h"
#include "support/DeferredServices.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using support::settle;

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace developercleanerviewmodeltest {
namespace {

CleanableItem itemAt(fs::path url, qint64 size, std::optional<QDateTime> modified = std::nullopt)
{
    CleanableItem item;
    item.url = std::move(url);
    // Reads item.url and not the parameter, which has been moved from by now.
    item.displayName = QString::fromStdString(item.url.filename().string());
    item.sizeBytes = size;
    item.modifiedDate = modified;
    item.isDirectory = true;
    return item;
}

CategoryScanResult resultOf(CleanCategoryID id, std::vector<CleanableItem> items)
{
    return CategoryScanResult{CleanCategory::lookup(id), std::move(items), false};
}

// Builds the model over fake services and a fake engine, so a test decides when a scan, a Docker
// measurement or a removal ends. The prepared results add up to 700 + 300 + 50 for Gradle, 40 for
// Homebrew and nothing for Swift packages: 1090 bytes. Docker's 9000 is kept apart from them.
class DeveloperModelTest : public ::testing::Test {
protected:
    DeveloperModelTest()
    {
        model = std::make_unique<DeveloperCleanerViewModel>(fake.services.get());
        model->setEngine(fake.engine.engine());
        // Two dated items and one without a date: the latest date of the category has to be the
        // 3,000,000 one, whatever the item order, and the undated item must not get in the way.
        gradle = resultOf(CleanCategoryID::gradleCache,
                          {itemAt("/h/.gradle/caches/modules-2", 700, QDateTime::fromSecsSinceEpoch(2'000'000)),
                           itemAt("/h/.gradle/caches/transforms-3", 300, QDateTime::fromSecsSinceEpoch(3'000'000)),
                           itemAt("/h/.gradle/caches/jars-9", 50)});
        homebrew = resultOf(CleanCategoryID::homebrewCache, {itemAt("/h/.cache/Homebrew/downloads", 40)});
        swift = resultOf(CleanCategoryID::swiftPMCache, {});
        fake.developer->displayOnlyBytes = 9000;
    }

    // A scan answered with the three results, Docker at once.
    void scanned()
    {
        // Hands out copies of the prepared results, so what a test ticks or removes in the model
        // leaves the fixture's own results as they were. The answer stays set after this helper; a
        // test that wants a later scan to hang must clear autoAnswer.
        fake.developer->autoAnswer = [this](const auto&) { return std::vector{swift, homebrew, gradle}; };
        model->startScan();
        settle();
        // A fatal failure here leaves only this helper, not the calling test, which then runs on
        // with the scan unfinished.
        ASSERT_FALSE(model->isScanning());
    }

    // Ticks the Gradle items at `rows` and opens the review and the confirm sheet.
    void confirmGradle(std::vector<std::size_t> rows)
    {
        // The review has to be open first, since confirmReviewed acts on the category under
        // review. Needs a published Gradle result and rows within its items. With no rows nothing
        // is ticked, and the review stays open instead of leading to the confirm sheet.
        model->review(CleanCategoryID::gradleCache);
        for (std::size_t row : rows)
            model->setItemSelected(model->result(CleanCategoryID::gradleCache)->items.at(row).id, true);
        model->confirmReviewed();
    }

    // Declared before the model and so destroyed after it: the model holds a plain pointer to
    // these services.
    support::DeferredServices fake;
    std::unique_ptr<DeveloperCleanerViewModel> model;
    CategoryScanResult gradle, homebrew, swift;
};

TEST_F(DeveloperModelTest, ScansOnlyTheCachesThisDesktopHasThenDockerOnTheSameToken)
{
    // The expected order matters too: the fake is asked for the categories in this same order.
    EXPECT_EQ(DeveloperCleanerViewModel::availableCategories(),
              (std::vector{CleanCategoryID::swiftPMCache, CleanCategoryID::homebrewCache, CleanCategoryID::gradleCache}));
    // Holds back Docker's answer, which opens the gap between the two halves of the scan that the
    // checks below look into.
    fake.developer->deferSizes = true;
    model->startScan();
    ASSERT_EQ(fake.developer->calls.size(), 1u);
    EXPECT_EQ(fake.developer->calls[0].categories, DeveloperCleanerViewModel::availableCategories());
    EXPECT_TRUE(fake.developer->sizeCalls.empty()) << "Docker waits for the caches";

    QSignalSpy results(model.get(), &DeveloperCleanerViewModel::resultsChanged);
    fake.developer->calls[0].reply.resolve({swift, homebrew, gradle});
    settle();
    ASSERT_EQ(fake.developer->sizeCalls.size(), 1u);
    EXPECT_EQ(fake.developer->sizeCalls[0].category, CleanCategoryID::dockerData);
    // One shared token means a single cancel stops whichever half is running.
    EXPECT_EQ(fake.developer->sizeCalls[0].cancel, fake.developer->calls[0].cancel);
    EXPECT_EQ(results.count(), 0) << "nothing shows before Docker is measured";
    EXPECT_TRUE(model->isScanning());

    fake.developer->sizeCalls[0].reply.resolve(9000);
    settle();
    EXPECT_FALSE(model->isScanning());
    EXPECT_TRUE(model->hasMeasured());
    EXPECT_EQ(model->dockerSize(), 9000);
    ASSERT_EQ(model->results().size(), 3u);
    for (const CategoryScanResult& result : model->results())
        EXPECT_TRUE(result.isExpanded);
    EXPECT_EQ(model->results()[2].id(), CleanCategoryID::gradleCache);
    // 700 + 300 + 50 + 40; with Docker's 9000 counted it would be 10,090.
    EXPECT_EQ(model->totalBytes(), 1090) << "Docker is not part of the total";
    EXPECT_EQ(model->lastModified(CleanCategoryID::gradleCache), QDateTime::fromSecsSinceEpoch(3'000'000));
    EXPECT_EQ(model->lastModified(CleanCategoryID::homebrewCache), std::nullopt) << "no item has a date";
    EXPECT_EQ(model->lastModified(CleanCategoryID::xcodeArchives), std::nullopt) << "no result";
}

// A second scan is stopped after its caches have answered with an empty Gradle result. Publishing
// that half would shrink the list to one result with a total of 0, so the old three results and
// 1090 bytes prove that it was dropped.
TEST_F(DeveloperModelTest, AStopBetweenTheCachesAndDockerPublishesNeither)
{
    scanned();
    fake.developer->deferSizes = true;
    // Without an automatic answer the next scan waits until the test resolves its reply.
    fake.developer->autoAnswer = nullptr;
    model->startScan();
    fake.developer->calls.back().reply.resolve({resultOf(CleanCategoryID::gradleCache, {})});
    settle();
    // One measurement belongs to the finished scan and one to this one, so back() below is the
    // pending one.
    ASSERT_EQ(fake.developer->sizeCalls.size(), 2u);

    model->cancelScan();
    EXPECT_TRUE(fake.developer->sizeCalls.back().cancel->isCancelled());
    // The answer still arrives after the stop. If the model took it, dockerSize() would read 1
    // instead of 9000.
    fake.developer->sizeCalls.back().reply.resolve(1);
    settle();
    EXPECT_FALSE(model->isScanning());
    EXPECT_TRUE(model->wasInterrupted());
    EXPECT_EQ(model->dockerSize(), 9000);
    ASSERT_EQ(model->results().size(), 3u) << "the last complete scan stays";
    EXPECT_EQ(model->totalBytes(), 1090);
}

TEST_F(DeveloperModelTest, AStoppedFirstScanHasMeasuredNothing)
{
    model->startScan();
    model->cancelScan();
    // The caches answer only after the stop. The reply must neither be published nor lead on to
    // the Docker measurement, so no size call is recorded.
    fake.developer->calls[0].reply.resolve({gradle});
    settle();
    EXPECT_TRUE(model->wasInterrupted());
    EXPECT_FALSE(model->hasMeasured());
    EXPECT_TRUE(model->results().empty());
    EXPECT_TRUE(fake.developer->sizeCalls.empty());
}

// Goes through both busy states in turn. The fake engine holds the batch until finishAll, which is
// not called here, so the model stays in the cleaning state for the second half.
TEST_F(DeveloperModelTest, ReviewIsRefusedWhileScanningOrCleaning)
{
    model->startScan();
    model->review(CleanCategoryID::gradleCache);
    EXPECT_EQ(model->reviewing(), std::nullopt);
    fake.developer->calls[0].reply.resolve({gradle});
    settle();

    confirmGradle({0});
    model->performClean();
    ASSERT_TRUE(model->isCleaning());
    model->review(CleanCategoryID::gradleCache);
    EXPECT_EQ(model->reviewing(), std::nullopt);
    model->startScan();
    EXPECT_EQ(fake.developer->calls.size(), 1u) << "no scan while cleaning";
}

// Ticks live on the items and can be set for a category that is not under review. Confirming must
// therefore filter by the reviewed category: two items are ticked here, one in Homebrew and one in
// Gradle, and only the Gradle one becomes pending.
TEST_F(DeveloperModelTest, ConfirmMovesTheReviewedChoiceIntoTheSheet)
{
    scanned();
    model->review(CleanCategoryID::gradleCache);
    ASSERT_EQ(model->reviewing(), CleanCategoryID::gradleCache);
    model->confirmReviewed();
    EXPECT_EQ(model->reviewing(), CleanCategoryID::gradleCache) << "nothing ticked: the review stays";
    EXPECT_FALSE(model->showConfirm());

    // Another category's tick is not part of this review.
    model->setItemSelected(model->result(CleanCategoryID::homebrewCache)->items[0].id, true);
    model->setItemSelected(model->result(CleanCategoryID::gradleCache)->items[1].id, true);
    model->confirmReviewed();
    EXPECT_EQ(model->reviewing(), std::nullopt);
    EXPECT_TRUE(model->showConfirm());
    ASSERT_EQ(model->pendingItems().size(), 1u);
    EXPECT_EQ(model->pendingItems()[0].url, fs::path("/h/.gradle/caches/transforms-3"));
}

// A stored removal mode and advanced flag, with the mode the confirm sheet should then start from.
struct ModeCase {
    const char* name;
    RemovalMode setting;
    bool advanced;
    RemovalMode proposed;
};

// Takes the prepared model from the fixture and the table row from WithParamInterface;
// TestWithParam would bring in a second ::testing::Test base.
class DeveloperProposedMode : public DeveloperModelTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(DeveloperProposedMode, FollowsTheSettingOnlyInAdvancedMode)
{
    const ModeCase& c = GetParam();
    scanned();
    // Both settings are in place before the sheet opens, and the mode is read once it is open.
    fake.settings().setAdvancedMode(c.advanced);
    fake.settings().setRemovalMode(c.setting);
    confirmGradle({0});
    ASSERT_TRUE(model->showConfirm());
    EXPECT_EQ(model->mode(), c.proposed);
}

// The first row is the one that matters most: a permanent mode left in the settings must not be
// proposed once advanced mode is off.
INSTANTIATE_TEST_SUITE_P(
    Developer, DeveloperProposedMode,
    ::testing::Values(ModeCase{"PermanentWithoutAdvancedModeIsTrash", RemovalMode::permanentDelete, false, RemovalMode::trash},
                      ModeCase{"PermanentInAdvancedMode", RemovalMode::permanentDelete, true, RemovalMode::permanentDelete},
                      ModeCase{"TrashInAdvancedMode", RemovalMode::trash, true, RemovalMode::trash}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DeveloperModelTest, TicksOfOneActionChangeTheResultsOnce)
{
    scanned();
    // A reference into the model, not a copy, so the loop after the call reads the new ticks. It
    // relies on the ticks being changed in place; replacing the result would leave it dangling.
    const std::vector<CleanableItem>& items = model->result(CleanCategoryID::gradleCache)->items;
    QSignalSpy results(model.get(), &DeveloperCleanerViewModel::resultsChanged);
    // Maps each id to the opposite of its present tick, so the first call changes every item. The
    // same map is then already fulfilled, and the second call must stay silent.
    QHash<QUuid, bool> all;
    for (const CleanableItem& item : items)
        all.insert(item.id, !item.isSelected);
    model->setItemsSelected(all);
    EXPECT_EQ(results.count(), 1);
    for (const CleanableItem& item : items)
        EXPECT_EQ(item.isSelected, all.value(item.id));
    model->setItemsSelected(all);   // nothing left to change
    EXPECT_EQ(results.count(), 1);
}

// Three items, three fates: modules-2 is ticked and goes, transforms-3 is ticked but made to fail,
// and jars-9 is never ticked. Two items are left, in their old order, and only the failed one is
// still selected.
TEST_F(DeveloperModelTest, ARemovalDropsWhatWentKeepsWhatFailedAndScansNoMore)
{
    scanned();
    fake.engine.failUrls = {"/h/.gradle/caches/transforms-3"};
    confirmGradle({0, 1});
    model->performClean();
    ASSERT_EQ(fake.engine.batches.size(), 1u);
    EXPECT_EQ(fake.engine.batches[0].batch.scope, RemovalScope::cleaning);
    EXPECT_EQ(fake.engine.batches[0].batch.mode, RemovalMode::trash);
    EXPECT_FALSE(model->showConfirm());
    fake.engine.finishAll();
    settle();

    EXPECT_FALSE(model->isCleaning());
    EXPECT_TRUE(model->pendingItems().empty());
    ASSERT_TRUE(model->lastOutcome());
    ASSERT_EQ(model->lastOutcome()->failures.size(), 1u);
    const CategoryScanResult* left = model->result(CleanCategoryID::gradleCache);
    ASSERT_EQ(left->items.size(), 2u);
    EXPECT_EQ(left->items[0].url, fs::path("/h/.gradle/caches/transforms-3"));
    EXPECT_TRUE(left->items[0].isSelected) << "a failed item stays chosen, to try again";
    EXPECT_EQ(left->items[1].url, fs::path("/h/.gradle/caches/jars-9"));
    EXPECT_EQ(model->dockerSize(), 9000);
    // The one call is the scan made by scanned(): the list is updated from the outcome alone.
    EXPECT_EQ(fake.developer->calls.size(), 1u) << "no rescan";
}

// Homebrew's only item goes, yet its result stays with an empty list. Dropping the result would
// look the same as a category that was not scanned.
TEST_F(DeveloperModelTest, AnEmptiedCategoryKeepsItsResult)
{
    scanned();
    model->review(CleanCategoryID::homebrewCache);
    model->setItemSelected(model->result(CleanCategoryID::homebrewCache)->items[0].id, true);
    model->confirmReviewed();
    model->performClean();
    fake.engine.finishAll();
    settle();
    ASSERT_NE(model->result(CleanCategoryID::homebrewCache), nullptr);
    EXPECT_TRUE(model->result(CleanCategoryID::homebrewCache)->items.empty());
    EXPECT_EQ(model->results().size(), 3u);
}

// Destroys the model at three moments: during a removal, during the cache scan and during the
// Docker measurement. A scan ends with its model, through its token, but a removal the user has
// confirmed is carried through. Each late answer is still delivered, to show that nothing reaches
// into the destroyed model.
TEST_F(DeveloperModelTest, AGoneModelDropsItsScanButItsConfirmedRemovalRuns)
{
    scanned();
    confirmGradle({0});
    model->performClean();
    model->startScan();   // refused while cleaning
    model.reset();
    ASSERT_EQ(fake.engine.batches.size(), 1u);
    // The batch outlived the model; finishing it runs the completion with no model left to receive
    // it.
    fake.engine.finishAll();
    settle();

    model = std::make_unique<DeveloperCleanerViewModel>(fake.services.get());
    fake.developer->autoAnswer = nullptr;
    model->startScan();
    // The token and the progress callback are copied out before the reset, so they can be used
    // once the model is gone.
    const CancellationTokenPtr cancel = fake.developer->calls.back().cancel;
    const auto progress = fake.developer->calls.back().progress;
    model.reset();
    EXPECT_TRUE(cancel->isCancelled());
    progress({0.5, QStringLiteral("late"), std::nullopt});   // a late report reaches nobody
    settle();

    // Gone while Docker is measured: the measurement is stopped too.
    model = std::make_unique<DeveloperCleanerViewModel>(fake.services.get());
    fake.developer->deferSizes = true;
    model->startScan();
    fake.developer->calls.back().reply.resolve({gradle});
    settle();
    ASSERT_FALSE(fake.developer->sizeCalls.empty());
    const CancellationTokenPtr docker = fake.developer->sizeCalls.back().cancel;
    model.reset();
    EXPECT_TRUE(docker->isCancelled());
    // Resolved after the model is gone, as with the progress report above: the continuation must
    // find nobody and do nothing.
    fake.developer->sizeCalls.back().reply.resolve(1);
    settle();
}

} // namespace
} // namespace developercleanerviewmodeltest
