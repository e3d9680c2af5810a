// The large-files model driven through deferred fakes: the threshold it scans with, which
// scan's list it keeps, the refusals of a clean, and what a removal leaves behind.
#include "screens/largefiles/LargeFilesViewModel.h"

#include "common/SettingsStore.h"
#include "support/DeferredServices.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using support::settle;

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace largefilesviewmodeltest {
namespace {

// Exercises the large-files model without a real disk: scans are recorded in fake.largeFiles and
// removal batches in fake.engine, and neither ends until a test answers it. The fixture gives the
// model three made-up files, and scanned() puts them in its list. Tests then tick rows, ask for a
// clean with requestClean and start it with performClean. The model works from the pending items
// that requestClean takes, so performClean without that step has nothing to remove. Replies reach
// the model through the event loop, which is why settle() follows them.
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

class LargeFilesModelTest : public ::testing::Test {
protected:
    LargeFilesModelTest()
    {
        model = std::make_unique<LargeFilesViewModel>(fake.services.get());
        model->setEngine(fake.engine.engine());
        // Largest first, adding up to 3'820'000'000 bytes; the tests below refer to these files by
        // row number.
        files = {fileAt("/h/Videos/film.mkv", 3'000'000'000), fileAt("/h/Downloads/disk.iso", 700'000'000),
                 fileAt("/h/Music/set.flac", 120'000'000)};
    }

    void scanned()
    {
        // The automatic answer serves this one scan and is then taken away, so that a later
        // startScan stays open until the test resolves its call by index.
        fake.largeFiles->autoAnswer = [this](const auto&) { return files; };
        model->startScan();
        settle();
        fake.largeFiles->autoAnswer = nullptr;
    }

    // Takes positions in the model's current list and turns them into ids, so it needs a finished
    // scan; at() throws on a row that is not there.
    void tick(std::initializer_list<std::size_t> rows)
    {
        for (std::size_t row : rows)
            model->setItemSelected(model->files().at(row).id, true);
    }

    support::DeferredServices fake;
    std::unique_ptr<LargeFilesViewModel> model;
    std::vector<CleanableItem> files;
};

struct ThresholdCase {
    qint64 megabytes;
    qint64 minimum;
};

class LargeFilesThreshold : public LargeFilesModelTest, public ::testing::WithParamInterface<ThresholdCase> {};

TEST_P(LargeFilesThreshold, ScansTheDefaultFoldersWithTheMinimumOfTheSetting)
{
    // The setting is changed after the model was built, so the model has to read it when the scan
    // starts.
    fake.settings().setDownloadsThresholdMB(GetParam().megabytes);
    model->startScan();
    ASSERT_EQ(fake.largeFiles->calls.size(), 1u);
    EXPECT_FALSE(fake.largeFiles->calls[0].roots.has_value()) << "the finder's own folders";
    EXPECT_EQ(fake.largeFiles->calls[0].minimumBytes, GetParam().minimum);
    // Asks the conversion directly with the raw number, past the store's limits: 250 gives
    // 250'000'000, while 7 is raised to 10'000'000.
    EXPECT_EQ(LargeFilesViewModel::minimumBytes(GetParam().megabytes), GetParam().minimum);
}

// The store keeps the setting within 10 to 5000; 7 still reaches the model through minimumBytes.
INSTANTIATE_TEST_SUITE_P(LargeFiles, LargeFilesThreshold,
                         ::testing::Values(ThresholdCase{7, 10'000'000}, ThresholdCase{10, 10'000'000},
                                           ThresholdCase{250, 250'000'000}, ThresholdCase{5000, 5'000'000'000}));

TEST_F(LargeFilesModelTest, OnlyTheCurrentScanReplacesTheList)
{
    // This scan is call 0 and already answered, so the two started below are calls 1 and 2.
    scanned();
    tick({1});
    model->startScan();
    model->startScan();
    ASSERT_EQ(fake.largeFiles->calls.size(), 3u);
    EXPECT_TRUE(fake.largeFiles->calls[1].cancel->isCancelled());
    // A cancelled scan can still deliver. Its late answer must neither replace the list nor end
    // the scanning state, which now belongs to call 2.
    fake.largeFiles->calls[1].reply.resolve({fileAt("/h/old", 1)});
    settle();
    EXPECT_TRUE(model->isScanning());
    EXPECT_EQ(model->files().size(), 3u) << "the overtaken scan's list is dropped";

    // The same late answer again, this time with no newer scan running: the stop alone has to be
    // enough to shut it out.
    model->cancelScan();
    fake.largeFiles->calls[2].reply.resolve({fileAt("/h/new", 1)});
    settle();
    EXPECT_FALSE(model->isScanning());
    EXPECT_TRUE(model->wasInterrupted());
    ASSERT_EQ(model->files().size(), 3u) << "a stopped scan keeps the list it had";
    // The tick on row 1 outlives both the overtaken scan and the stopped one.
    EXPECT_EQ(model->selectedFiles().size(), 1u);

    model->startScan();
    fake.largeFiles->calls[3].reply.resolve({fileAt("/h/new", 1)});
    settle();
    ASSERT_EQ(model->files().size(), 1u);
    EXPECT_EQ(model->files()[0].url, fs::path("/h/new"));
    EXPECT_FALSE(model->wasInterrupted());
}

TEST_F(LargeFilesModelTest, SumsFollowTheTicks)
{
    scanned();
    EXPECT_EQ(model->totalBytes(), 3'820'000'000);
    EXPECT_EQ(model->selectedBytes(), 0);
    tick({0, 2});
    // Rows 0 and 2: 3'000'000'000 + 120'000'000.
    EXPECT_EQ(model->selectedBytes(), 3'120'000'000);
    model->setItemSelected(model->files()[0].id, false);
    // An id that belongs to no file is ignored, so only row 2 stays ticked.
    model->setItemSelected(QUuid::createUuid(), true);
    ASSERT_EQ(model->selectedFiles().size(), 1u);
    EXPECT_EQ(model->selectedFiles()[0].url, fs::path("/h/Music/set.flac"));
}

// What is going on when the clean is requested; the flags are set up in the order cleaning, tick,
// scanning.
struct RefusalCase {
    const char* name;
    bool tick;
    bool scanning;
    bool cleaning;
};

class LargeFilesRefusal : public LargeFilesModelTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(LargeFilesRefusal, RequestCleanChangesNothing)
{
    const RefusalCase& c = GetParam();
    scanned();
    // The running clean comes first and takes row 2, so the later tick on row 0 is something new
    // that a second request could wrongly pick up.
    if (c.cleaning) {
        tick({2});
        model->requestClean();
        model->performClean();
        ASSERT_TRUE(model->isCleaning());
    }
    if (c.tick)
        tick({0});
    if (c.scanning) {
        model->startScan();
        ASSERT_TRUE(model->isScanning());
    }
    // Compared with a copy rather than with an empty list, as a clean under way may still hold its
    // items.
    const std::vector<CleanableItem> pending = model->pendingItems();
    model->requestClean();
    EXPECT_FALSE(model->showConfirm());
    EXPECT_EQ(model->pendingItems(), pending);
}

INSTANTIATE_TEST_SUITE_P(LargeFiles, LargeFilesRefusal,
                         ::testing::Values(RefusalCase{"NothingTicked", false, false, false},
                                           RefusalCase{"WhileScanning", true, true, false},
                                           RefusalCase{"WhileCleaning", true, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LargeFilesModelTest, TheSettingsChooseTheProposedModeAndTheSheetMayChangeIt)
{
    scanned();
    // Permanent deletion in the settings counts only together with advanced mode, so the sheet
    // first proposes the Trash.
    fake.settings().setRemovalMode(RemovalMode::permanentDelete);
    tick({1});
    model->requestClean();
    ASSERT_TRUE(model->showConfirm());
    EXPECT_EQ(model->mode(), RemovalMode::trash) << "advanced mode is off";
    model->cancelConfirm();
    EXPECT_TRUE(model->pendingItems().empty());

    fake.settings().setAdvancedMode(true);
    // No new tick is needed: cancelling emptied the pending items but left the selection.
    model->requestClean();
    EXPECT_EQ(model->mode(), RemovalMode::permanentDelete);
    // The choice made on the sheet wins over the setting, and the batch carries it.
    model->setMode(RemovalMode::trash);
    model->performClean();
    ASSERT_EQ(fake.engine.batches.size(), 1u);
    EXPECT_EQ(fake.engine.batches[0].batch.mode, RemovalMode::trash);
    EXPECT_EQ(fake.engine.batches[0].batch.scope, RemovalScope::userFiles);
}

TEST_F(LargeFilesModelTest, AFailedFileIsTheOnlyPendingOneLeftStillTicked)
{
    scanned();
    tick({0, 1, 2});
    // The fake engine fails this path and removes the other two, hence a removedCount of 2.
    fake.engine.failUrls = {"/h/Downloads/disk.iso"};
    model->requestClean();
    model->performClean();
    fake.engine.finishAll();
    settle();
    ASSERT_EQ(model->files().size(), 1u);
    EXPECT_EQ(model->files()[0].url, fs::path("/h/Downloads/disk.iso"));
    EXPECT_TRUE(model->files()[0].isSelected);
    EXPECT_EQ(model->selectedBytes(), 700'000'000);
    EXPECT_EQ(model->totalBytes(), 700'000'000);
    ASSERT_TRUE(model->lastOutcome());
    EXPECT_EQ(model->lastOutcome()->removedCount, 2);
    // The one call is the scan from scanned(): the model drops the removed files from its own
    // list.
    EXPECT_EQ(fake.largeFiles->calls.size(), 1u) << "no rescan";
}

TEST_F(LargeFilesModelTest, PerformCleanWithNothingPendingDoesNothing)
{
    scanned();
    // A file list alone starts nothing: no row was ticked and no clean was requested.
    model->performClean();
    EXPECT_FALSE(model->isCleaning());
    EXPECT_TRUE(fake.engine.batches.empty());
}

} // namespace
} // namespace largefilesviewmodeltest
