// The storage cleaner's model through deferred fakes: what a scan leaves on show, the mode the
// confirm sheet is offered, what a removal takes out of the results, and a rescan asked by the
// system-data section that waits for the sheets and the running removal.
#include "screens/storage/StorageCleanerViewModel.h"

#include "common/SettingsStore.h"
#include "support/DeferredServices.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using support::settle;

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace storagecleanerviewmodeltest {
namespace {

// Ticked unless told otherwise, so a test that needs to see a tick change starts from a known
// state.
CleanableItem itemAt(fs::path url, qint64 size, bool selected = true)
{
    CleanableItem item;
    item.url = std::move(url);
    // Reads the path from the item, because the parameter has already been moved from.
    item.displayName = QString::fromStdString(item.url.filename().string());
    item.sizeBytes = size;
    item.isSelected = selected;
    return item;
}

// Takes the category's details from the id through lookup and leaves the other fields at their
// defaults, as a stand for what the scanner replies.
CategoryScanResult resultOf(CleanCategoryID id, std::vector<CleanableItem> items)
{
    CategoryScanResult result;
    result.category = CleanCategory::lookup(id);
    result.items = std::move(items);
    return result;
}

// The four categories, two items each.
std::vector<CategoryScanResult> fourResults()
{
    // The sizes add up to 400 + 100 + 30 + 20 + 50 + 9'000 = 9'600, from which the totals in the
    // tests follow. Tests also reach categories by position: 1 is the logs, 2 is the Trash.
    return {resultOf(CleanCategoryID::userCache, {itemAt("/h/.cache/a", 400), itemAt("/h/.cache/b", 100)}),
            resultOf(CleanCategoryID::userLogs, {itemAt("/h/.local/share/xorg/Xorg.0.log", 30)}),
            resultOf(CleanCategoryID::trash,
                     {itemAt("/h/.local/share/Trash/files/old.txt", 20), itemAt("/h/.local/share/Trash/files/dir", 50)}),
            resultOf(CleanCategoryID::downloadsLargeFiles, {itemAt("/h/Downloads/film.mkv", 9'000)})};
}

// The base of the tests here. The fakes record each scan and removal and answer only when a test
// resolves or finishes it, so a test can act while the work is still running.
class StorageModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        model = std::make_unique<StorageCleanerViewModel>(fake.services.get());
        // Set before any test body runs, so removals go to the recording fake.
        model->setEngine(fake.engine.engine());
    }

    // A scan that ran to its end with `results`.
    void scanned(std::vector<CategoryScanResult> results = fourResults())
    {
        model->scan();
        // Answers the latest scan, so the helper also works after earlier ones. The reply reaches
        // the model only once settle has run.
        fake.scanner->calls.back().reply.resolve(std::move(results));
        settle();
        ASSERT_FALSE(model->isScanning());
    }

    // Returns a reference into the model's own results, not a copy. A test that compares before
    // and after a removal has to take a copy first.
    const CategoryScanResult& resultOfCategory(CleanCategoryID id) const
    {
        const CategoryScanResult* found = model->result(id);
        EXPECT_NE(found, nullptr);
        return *found;
    }

    support::DeferredServices fake;
    // Declared after the fakes, so it is destroyed before them: it was given a plain pointer to
    // their services.
    std::unique_ptr<StorageCleanerViewModel> model;
};

// Covers what is asked for, a category missing from the reply, and a rescan that is stopped.
TEST_F(StorageModelTest, AScanAsksForTheFourCategoriesAndARescanKeepsTheOldResultsOnShow)
{
    model->scan();
    ASSERT_EQ(fake.scanner->calls.size(), 1u);
    EXPECT_EQ(fake.scanner->calls[0].categories,
              (std::vector<CleanCategoryID>{CleanCategoryID::userCache, CleanCategoryID::userLogs,
                                            CleanCategoryID::trash, CleanCategoryID::downloadsLargeFiles}));
    // The scanner could not measure the logs: that category has no result at all.
    std::vector<CategoryScanResult> first = fourResults();
    first.erase(first.begin() + 1);
    fake.scanner->calls[0].reply.resolve(first);
    settle();
    EXPECT_EQ(model->results().size(), 3u);
    EXPECT_EQ(model->result(CleanCategoryID::userLogs), nullptr);
    for (const CategoryScanResult& result : model->results())
        EXPECT_TRUE(result.isExpanded);
    // The full 9'600 less the 30 of the missing logs: 9'570.
    EXPECT_EQ(model->totalBytes(), 400 + 100 + 20 + 50 + 9'000);

    model->scan();
    EXPECT_TRUE(model->isScanning());
    EXPECT_EQ(model->results().size(), 3u) << "kept while the rescan runs";
    // Stopped: the previous results stay.
    model->cancelScan();
    // The stopped scan still answers, with an empty list. Were that answer taken, the three
    // results would be wiped.
    fake.scanner->calls[1].reply.resolve({});
    settle();
    EXPECT_EQ(model->results().size(), 3u);
    EXPECT_TRUE(model->wasInterrupted());
}

// Unlike a stopped rescan there is nothing older to fall back on, so the results stay empty even
// though the late reply carries all four categories.
TEST_F(StorageModelTest, AStoppedFirstScanLeavesNothingMeasured)
{
    model->scan();
    fake.scanner->calls[0].progress(ScanProgress{0.5, QStringLiteral("half"), std::nullopt});
    model->cancelScan();
    fake.scanner->calls[0].reply.resolve(fourResults());
    settle();
    EXPECT_TRUE(model->results().empty());
    // A stopped scan counts as having scanned, so this flag does not mean that there are results.
    EXPECT_TRUE(model->hasScanned());
    EXPECT_FALSE(model->isScanning());
    // The phase reported before the stop must not linger on show.
    EXPECT_NE(model->progress().phase, QStringLiteral("half"));
}

// The category and the two settings go in; proposed is the mode the confirm sheet must open with.
struct ModeCase {
    const char* name;
    CleanCategoryID category;
    RemovalMode setting;
    bool advanced;
    RemovalMode proposed;
};

// Combines the fixture with the table's parameter, so each case gets its own model and fakes.
class StorageModeTable : public StorageModelTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(StorageModeTable, TheTrashIsEmptiedForGoodOthersFollowTheSettings)
{
    const ModeCase& c = GetParam();
    // The settings are in place before the review is confirmed, which is when the mode is
    // proposed.
    fake.settings().setRemovalMode(c.setting);
    fake.settings().setAdvancedMode(c.advanced);
    scanned();
    model->review(c.category);
    ASSERT_EQ(model->reviewing(), c.category);
    model->confirmReviewed();
    EXPECT_FALSE(model->reviewing());
    ASSERT_TRUE(model->showConfirm());
    EXPECT_EQ(model->mode(), c.proposed);
    EXPECT_EQ(model->isEmptyingTrash(), c.category == CleanCategoryID::trash);
    // The sheet is handed the ticked items of the reviewed category and nothing from the others.
    EXPECT_EQ(model->pendingItems(), resultOfCategory(c.category).selectedItems());

    // Cancelled: the sheet's state goes, the proposed mode stays until the next proposal.
    model->cancelConfirm();
    // Cancelling must clear both: a leftover would describe a removal that nobody is being asked
    // about any more.
    EXPECT_FALSE(model->isEmptyingTrash());
    EXPECT_TRUE(model->pendingItems().empty());
    EXPECT_EQ(model->mode(), c.proposed);
}

// Outside the Trash, permanentDelete needs both the setting and advanced mode; with either one
// missing the proposal falls back to trash. The Trash itself is proposed for good even with both
// off, since its items are already there.
INSTANTIATE_TEST_SUITE_P(
    Storage, StorageModeTable,
    ::testing::Values(
        ModeCase{"TrashWithEverythingOff", CleanCategoryID::trash, RemovalMode::trash, false, RemovalMode::permanentDelete},
        ModeCase{"TrashWithPermanentSettingButNotAdvanced", CleanCategoryID::trash, RemovalMode::permanentDelete, false,
                 RemovalMode::permanentDelete},
        ModeCase{"CacheWithEverythingOff", CleanCategoryID::userCache, RemovalMode::trash, false, RemovalMode::trash},
        ModeCase{"CacheAdvancedButTrashSetting", CleanCategoryID::userCache, RemovalMode::trash, true,
                 RemovalMode::trash},
        ModeCase{"CachePermanentSettingNotAdvanced", CleanCategoryID::userCache, RemovalMode::permanentDelete, false,
                 RemovalMode::trash},
        ModeCase{"LogsPermanentAndAdvanced", CleanCategoryID::userLogs, RemovalMode::permanentDelete, true,
                 RemovalMode::permanentDelete},
        ModeCase{"DownloadsPermanentAndAdvanced", CleanCategoryID::downloadsLargeFiles, RemovalMode::permanentDelete,
                 true, RemovalMode::permanentDelete}),
    [](const auto& info) { return std::string(info.param.name); });

// Walks through the states in which a call must be ignored: before any scan, during a scan, with
// nothing ticked, and during a removal.
TEST_F(StorageModelTest, RefusedCallsChangeNothing)
{
    model->review(CleanCategoryID::trash);
    EXPECT_FALSE(model->reviewing()) << "nothing measured yet";

    model->scan();
    model->review(CleanCategoryID::userCache);
    EXPECT_FALSE(model->reviewing()) << "while scanning";
    fake.scanner->calls[0].reply.resolve(fourResults());
    settle();

    // Nothing ticked: the review stays open and no sheet opens.
    for (const CleanableItem& item : resultOfCategory(CleanCategoryID::userLogs).items)
        model->setItemSelected(item.id, false);
    model->review(CleanCategoryID::userLogs);
    model->confirmReviewed();
    // The review has to be closed by hand afterwards, as the refused confirmation left it open.
    EXPECT_EQ(model->reviewing(), CleanCategoryID::userLogs);
    EXPECT_FALSE(model->showConfirm());
    model->closeReview();

    model->review(CleanCategoryID::userCache);
    model->confirmReviewed();
    model->performClean();
    ASSERT_TRUE(model->isCleaning());
    // Counted before the three refused calls, so that a scan slipping through would show.
    const std::size_t scans = fake.scanner->calls.size();
    model->scan();
    model->review(CleanCategoryID::trash);
    model->performClean();
    EXPECT_EQ(fake.scanner->calls.size(), scans);
    EXPECT_FALSE(model->reviewing());
    // The second performClean must not hand the engine the same items again.
    EXPECT_EQ(fake.engine.batches.size(), 1u);
}

TEST_F(StorageModelTest, ARemovalDropsWhatWentFromEveryResultAndKeepsWhatFailed)
{
    scanned();
    // A copy, because the removal changes the model's own result and the original items are needed
    // for the comparison later.
    const CategoryScanResult trash = resultOfCategory(CleanCategoryID::trash);
    // The second entry, "dir" with 50 bytes, is made to fail, so only "old.txt" may leave the
    // list.
    fake.engine.failUrls = {trash.items[1].url};
    model->review(CleanCategoryID::trash);
    model->confirmReviewed();
    model->performClean();
    ASSERT_EQ(fake.engine.batches.size(), 1u);
    EXPECT_EQ(fake.engine.batches[0].batch.mode, RemovalMode::permanentDelete);
    EXPECT_EQ(fake.engine.batches[0].batch.scope, RemovalScope::cleaning);
    EXPECT_FALSE(model->showConfirm());

    fake.engine.finish(0);
    settle();
    EXPECT_FALSE(model->isCleaning());
    ASSERT_TRUE(model->lastOutcome());
    EXPECT_EQ(model->lastOutcome()->failures.size(), 1u);
    EXPECT_TRUE(model->pendingItems().empty());
    EXPECT_FALSE(model->isEmptyingTrash());
    // What failed stays in its row, so it can be tried again, as the second half of the test does.
    EXPECT_EQ(resultOfCategory(CleanCategoryID::trash).items, std::vector<CleanableItem>{trash.items[1]});
    EXPECT_EQ(resultOfCategory(CleanCategoryID::userCache).items.size(), 2u);
    EXPECT_EQ(fake.scanner->calls.size(), 1u) << "no rescan after a removal";

    // The last one goes too: the emptied result stays, reading zero.
    fake.engine.failUrls.clear();
    model->review(CleanCategoryID::trash);
    model->confirmReviewed();
    model->performClean();
    // The index counts batches since the start of the test: 1 is the second removal.
    fake.engine.finish(1);
    settle();
    EXPECT_TRUE(resultOfCategory(CleanCategoryID::trash).items.empty());
    EXPECT_EQ(model->results().size(), 4u);
    // 9'600 less the two Trash entries, 20 + 50: 9'530.
    EXPECT_EQ(model->totalBytes(), 400 + 100 + 30 + 9'000);
}

// After a move into the Trash its card is measured again. An entry already there stays the same
// entry for the screen: the tick made on it in a review meanwhile survives the new measure, and
// a confirmed removal of it still takes its row away.
TEST_F(StorageModelTest, TheTrashMeasuredAgainKeepsTheEntriesTicksAndIdentity)
{
    // Unticked, unlike the default, so the only tick in the Trash is the one the test makes
    // itself.
    const auto trashEntry = [](const char* name, qint64 size) {
        return itemAt(fs::path("/h/.local/share/Trash/files") / name, size, false);
    };
    std::vector<CategoryScanResult> results = fourResults();
    results[2] = resultOf(CleanCategoryID::trash, {trashEntry("old.txt", 20), trashEntry("dir", 50)});
    scanned(results);
    const std::size_t scans = fake.scanner->calls.size();

    // A large download goes to the Trash; the Trash is measured again, slowly.
    model->review(CleanCategoryID::downloadsLargeFiles);
    model->confirmReviewed();
    ASSERT_EQ(model->mode(), RemovalMode::trash);
    model->performClean();
    fake.engine.finish(0);
    settle();
    // Moving the download into the Trash starts exactly one more scan, and it asks for the Trash
    // alone. Its reply is held back until the tick below has been made.
    ASSERT_EQ(fake.scanner->calls.size(), scans + 1);
    ASSERT_EQ(fake.scanner->calls.back().categories, std::vector<CleanCategoryID>{CleanCategoryID::trash});

    // Meanwhile one entry is ticked in the Trash's review, and the confirmation is up.
    const CleanableItem old = resultOfCategory(CleanCategoryID::trash).items[0];
    model->review(CleanCategoryID::trash);
    model->setItemSelected(old.id, true);
    model->confirmReviewed();
    ASSERT_TRUE(model->showConfirm());

    // film.mkv comes first, so old.txt moves from position 0 to 1. Carrying ticks over by position
    // would tick the new film instead. The entries are also built anew and unticked, so the tick
    // checked below can only come from the model.
    fake.scanner->calls.back().reply.resolve(
        {resultOf(CleanCategoryID::trash, {trashEntry("film.mkv", 9'000), trashEntry("old.txt", 20), trashEntry("dir", 50)})});
    settle();
    model->cancelConfirm();

    const std::vector<CleanableItem>& items = resultOfCategory(CleanCategoryID::trash).items;
    ASSERT_EQ(items.size(), 3u);
    EXPECT_FALSE(items[0].isSelected) << "the new entry";
    EXPECT_EQ(items[1].url, old.url);
    EXPECT_TRUE(items[1].isSelected);
    // The id must survive too: open reviews and pending removals refer to an item by it.
    EXPECT_EQ(items[1].id, old.id);
    EXPECT_FALSE(items[2].isSelected);

    // Only old.txt is ticked, so this removal takes one row and leaves two of the three.
    model->review(CleanCategoryID::trash);
    model->confirmReviewed();
    model->performClean();
    fake.engine.finish(1);
    settle();
    ASSERT_EQ(resultOfCategory(CleanCategoryID::trash).items.size(), 2u);
    for (const CleanableItem& item : resultOfCategory(CleanCategoryID::trash).items)
        EXPECT_NE(item.url, old.url) << "its row goes with it";
}

// The tick is given without a category, so the model has to find the item across all results, and
// must leave the items of the other three alone.
TEST_F(StorageModelTest, ATickGoesToTheItemWithThatIdWhereverItIs)
{
    scanned();
    const QUuid film = resultOfCategory(CleanCategoryID::downloadsLargeFiles).items[0].id;
    model->setItemSelected(film, false);
    EXPECT_FALSE(resultOfCategory(CleanCategoryID::downloadsLargeFiles).items[0].isSelected);
    for (CleanCategoryID id : {CleanCategoryID::userCache, CleanCategoryID::userLogs, CleanCategoryID::trash})
        for (const CleanableItem& item : resultOfCategory(id).items)
            EXPECT_TRUE(item.isSelected);
}

TEST_F(StorageModelTest, TicksOfOneActionChangeTheResultsOnce)
{
    scanned();
    // Kept as a reference on purpose: the checks below read the new ticks through it, so ticking
    // has to change the items in place.
    const CategoryScanResult& cache = resultOfCategory(CleanCategoryID::userCache);
    const QUuid film = resultOfCategory(CleanCategoryID::downloadsLargeFiles).items[0].id;
    // Created after the scan, so the signals of the scan itself are not counted.
    QSignalSpy changes(model.get(), &StorageCleanerViewModel::resultsChanged);

    // Three real items in two categories plus an id that no item has. The whole list must give one
    // signal, not one per item or category, and the unknown id is skipped.
    model->setItemsSelected({{cache.items[0].id, false}, {cache.items[1].id, false}, {film, false},
                             {QUuid::createUuid(), false}});
    EXPECT_EQ(changes.count(), 1);
    EXPECT_FALSE(cache.items[0].isSelected);
    EXPECT_FALSE(cache.items[1].isSelected);
    EXPECT_FALSE(resultOfCategory(CleanCategoryID::downloadsLargeFiles).items[0].isSelected);
    EXPECT_TRUE(resultOfCategory(CleanCategoryID::trash).items[0].isSelected);

    // Ticks that change nothing (as they are, or unknown) tell nobody.
    model->setItemsSelected({{film, false}, {QUuid::createUuid(), true}});
    EXPECT_EQ(changes.count(), 1);
}

// What stands in the way of a rescan the section asks for when its clean ends.
enum class Obstacle { review, confirm, clean };

// Runs the same story once per obstacle; the parameter says how far towards a removal the model is
// taken.
class StorageDeferredRescan : public StorageModelTest, public ::testing::WithParamInterface<Obstacle> {};

TEST_P(StorageDeferredRescan, WaitsForTheObstacleThenScansOnceWithTheTicksIntact)
{
    scanned();
    // An item outside the Trash, so neither the review nor the removal of the Trash touches its
    // tick.
    const QUuid cache = resultOfCategory(CleanCategoryID::userCache).items[1].id;
    model->review(CleanCategoryID::trash);
    // The steps build on each other: review stops here, confirm goes on to the sheet, and clean
    // goes through the sheet into a running removal.
    if (GetParam() != Obstacle::review)
        model->confirmReviewed();
    if (GetParam() == Obstacle::clean)
        model->performClean();

    // The section's clean ends, twice over: nothing starts yet.
    model->scanWhenIdle();
    // Asked twice to show that the requests are merged: later there must be two scans in all, the
    // first one and a single rescan.
    model->scanWhenIdle();
    EXPECT_EQ(fake.scanner->calls.size(), 1u);
    // Waiting does not lock the results: ticks can still be changed until the scan starts, and
    // beyond.
    model->setItemSelected(cache, false);
    EXPECT_FALSE(resultOfCategory(CleanCategoryID::userCache).items[1].isSelected);

    // Closing the review or the sheet starts the waiting scan at once. The removal has to be
    // finished and its answer delivered by settle first.
    switch (GetParam()) {
    case Obstacle::review:
        model->closeReview();
        break;
    case Obstacle::confirm:
        model->cancelConfirm();
        break;
    case Obstacle::clean:
        fake.engine.finish(0);
        settle();
        break;
    }
    ASSERT_EQ(fake.scanner->calls.size(), 2u);
    EXPECT_TRUE(model->isScanning());
    EXPECT_FALSE(resultOfCategory(CleanCategoryID::userCache).items[1].isSelected) << "kept until the scan ends";
    fake.scanner->calls[1].reply.resolve(fourResults());
    settle();
    // Still two after the scan ended, so the second request was not left over to start another.
    EXPECT_EQ(fake.scanner->calls.size(), 2u);
    EXPECT_FALSE(model->isScanning());
    // A full scan brings its own ticks, here the default of ticked, while a new measure of the
    // Trash alone keeps those already made.
    EXPECT_TRUE(resultOfCategory(CleanCategoryID::userCache).items[1].isSelected) << "the new scan's";
}

// Gives each obstacle a readable test name; the last return is there for a value outside the three
// enumerators.
INSTANTIATE_TEST_SUITE_P(Storage, StorageDeferredRescan,
                         ::testing::Values(Obstacle::review, Obstacle::confirm, Obstacle::clean),
                         [](const auto& info) {
                             switch (info.param) {
                             case Obstacle::review:
                                 return std::string("UnderTheReview");
                             case Obstacle::confirm:
                                 return std::string("UnderTheConfirmSheet");
                             case Obstacle::clean:
                                 return std::string("DuringAStorageClean");
                             }
                             return std::string();
                         });

// Two ways for a model to go: with a removal running, which must go on, and with a scan running,
// which must be cancelled.
TEST_F(StorageModelTest, AGoneModelsScanIsCancelledAndItsConfirmedRemovalStillEnds)
{
    scanned();
    model->review(CleanCategoryID::userCache);
    model->confirmReviewed();
    model->performClean();
    // Leaves a rescan waiting for the removal, which must not start once the model is gone.
    model->scanWhenIdle();
    model.reset();
    ASSERT_EQ(fake.engine.batches.size(), 1u);
    // The removal ends with no model left to tell, so its completion must not reach into the
    // destroyed one.
    fake.engine.finish(0);
    settle();
    EXPECT_EQ(fake.scanner->calls.size(), 1u) << "the deferred rescan went with the model";

    model = std::make_unique<StorageCleanerViewModel>(fake.services.get());
    model->scan();
    // The token is taken before the reset, because it is the only way left to see whether the
    // model cancelled its scan.
    const CancellationTokenPtr cancel = fake.scanner->calls.back().cancel;
    model.reset();
    EXPECT_TRUE(cancel->isCancelled());
}

} // namespace
} // namespace storagecleanerviewmodeltest
