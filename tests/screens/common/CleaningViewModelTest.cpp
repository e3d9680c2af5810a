// The common cleaning view model, driven headless through deferred fakes: which scan's result
// and progress apply, what a refused call leaves alone, how a removal's outcome is put
// together, and what survives the model.
#include "screens/common/CleaningViewModel.h"

#include "common/SafetyGuard.h"
#include "services/CleanerService.h"
#include "services/RemovalQueue.h"
#include "support/DeferredServices.h"
#include "support/TempDir.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <thread>

namespace fs = std::filesystem;
using support::settle;

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace cleaningviewmodeltest {
namespace {

// Puts all items in one user cache category, because the tests that use this look at the items and
// never at the category.
CategoryScanResult resultOf(std::vector<CleanableItem> items)
{
    CategoryScanResult result;
    result.category = CleanCategory::lookup(CleanCategoryID::userCache);
    result.items = std::move(items);
    return result;
}

// Sets no id itself, so a test that matches by id builds an item once and passes copies of it,
// while two calls with the same url describe two separate items. Items start selected, which the
// selection test needs in order to see a change.
CleanableItem itemAt(fs::path url, qint64 size = 100)
{
    CleanableItem item;
    item.url = std::move(url);
    // Reads the name from item.url because the parameter has been moved from by now.
    // "/home/u/.cache/a" gives "a".
    item.displayName = QString::fromStdString(item.url.filename().string());
    item.sizeBytes = size;
    item.isSelected = true;
    return item;
}

// A screen's model reduced to what the base needs: one scan of the fake scanner, its results
// kept, and counters of every step the base hands to the screen.
class ProbeModel : public CleaningViewModel {
public:
    // Held through a shared_ptr by both the test and the model, so the counts can still be read
    // after the model has been destroyed.
    struct Probe {
        int delivered = 0;
        int steps = 0;
        int scans = 0;
        int cleared = 0;
    };

    // Inside the initializer, probe names the parameter, which hides the member of the same name.
    ProbeModel(AppServices& services, std::shared_ptr<Probe> probe)
        : CleaningViewModel(&services), probe(std::move(probe)) {}

    // The same run ties the parts together: its cancel token goes to the scanner, its progress
    // sink takes the reports, and finishScan ends that run and no other. Does nothing when
    // beginScan refuses.
    void scan(bool preserveOutcome = false)
    {
        const std::optional<ScanRun> run = beginScan(preserveOutcome);
        if (!run)
            return;
        // Counted only after beginScan has agreed, so a refused scan leaves the number alone. The
        // refusal tests compare it before and after.
        ++probe->scans;
        // The callback copies the run, because the reply is deferred and this function's local is
        // gone by the time it arrives.
        receive(*run, services().scanner->scan({CleanCategoryID::userCache}, run->cancel, progressSink(*run)),
                [this, run = *run](std::vector<CategoryScanResult> found) {
                    // Counted inside the callback, so a result that receive() drops shows up as a
                    // missing delivery.
                    ++probe->delivered;
                    results = std::move(found);
                    // Comes after the results are stored, so whatever reacts to the end of the
                    // scan reads the new ones.
                    finishScan(run);
                });
    }

    // The base cannot call scan() itself, which is not virtual, so a scan put off by
    // scanWhenIdle() arrives here. It runs with preserveOutcome false.
    void requestScan() override { scan(); }

    // Offers the id to every category, since the caller does not say which one holds the item. An
    // id found in none of them changes nothing.
    void setItemSelected(const QUuid& id, bool selected) override
    {
        for (CategoryScanResult& result : results)
            setSelectedById(result.items, id, selected);
    }

    // Plain data with no signal: after clearing it a test has to call idleMaybeReached() itself,
    // or a waiting scan stays waiting.
    bool ownSheet = false;
    // Picks which of the two kinds of screen removalFinished() imitates: one that scans again, or
    // one that edits its results in place.
    bool rescanAfterRemoval = false;
    std::vector<CategoryScanResult> results;
    std::shared_ptr<Probe> probe;
    // Starts true, so a test that reads false knows both that removalFinished() ran and that
    // cleaning had already ended by then.
    bool cleaningDuringStep = true;

    using CleaningViewModel::idleMaybeReached;

protected:
    void clearPendingState() override { ++probe->cleared; }
    bool hasOwnSheetOpen() const override { return ownSheet; }
    // Either starts a fresh scan, whose results will replace the list, or takes the removed items
    // out of the list by id. Items that failed stay, because removedIds() leaves them out.
    void removalFinished(const std::vector<RemovalBatch>& sent, const CleanOutcome& outcome) override
    {
        ++probe->steps;
        cleaningDuringStep = isCleaning();
        if (rescanAfterRemoval) {
            // Passes true so the new scan keeps the outcome of the removal that has just ended;
            // the user has yet to see it.
            scan(true);
            return;
        }
        const QSet<QUuid> removed = removedIds(sent, outcome);
        for (CategoryScanResult& result : results)
            std::erase_if(result.items, [&](const CleanableItem& item) { return removed.contains(item.id); });
    }
};

// Nothing completes by itself here: scans wait for a test to resolve their reply and batches wait
// for finish(), unless a test turns on autoFinish. Each test thereby chooses the order in which
// answers arrive.
class CleaningViewModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The model is built on the fake services and given the fake engine before any test body
        // runs, so no removal in these tests touches the disk.
        model = std::make_unique<ProbeModel>(*fake.services, probe);
        model->setEngine(fake.engine.engine());
    }

    // Pending items for the confirm sheet, chosen from a finished scan.
    void confirmOver(std::vector<CleanableItem> items)
    {
        // A failed ASSERT leaves only this helper, not the test that called it. The sheet always
        // opens in trash mode; a test that needs another calls setMode() afterwards.
        ASSERT_TRUE(model->openConfirm(std::move(items), RemovalMode::trash));
    }

    // Declared before the model, so it is destroyed after it and the services pointer the model
    // holds stays valid to the end.
    support::DeferredServices fake;
    std::shared_ptr<ProbeModel::Probe> probe = std::make_shared<ProbeModel::Probe>();
    std::unique_ptr<ProbeModel> model;
};

// A second scan is not refused while the first runs. It overtakes it: the first token is cancelled
// and the first reply is ignored even though it still arrives.
TEST_F(CleaningViewModelTest, ARestartAppliesOnlyItsOwnResult)
{
    model->scan();
    model->scan();
    ASSERT_EQ(fake.scanner->calls.size(), 2u);
    EXPECT_TRUE(fake.scanner->calls[0].cancel->isCancelled());
    EXPECT_FALSE(fake.scanner->calls[1].cancel->isCancelled());

    // The newer answer first, then the older one: only the newer applies, and only it ends the scan.
    fake.scanner->calls[1].reply.resolve({resultOf({itemAt("/second")})});
    fake.scanner->calls[0].reply.resolve({resultOf({itemAt("/first")})});
    settle();
    EXPECT_EQ(probe->delivered, 1);
    ASSERT_EQ(model->results.size(), 1u);
    EXPECT_EQ(model->results[0].items.at(0).url, fs::path("/second"));
    EXPECT_FALSE(model->isScanning());
    EXPECT_TRUE(model->hasScanned());
}

TEST_F(CleaningViewModelTest, AfterAStopALateResultOrProgressChangesNothing)
{
    model->scan();
    // The copy refers to the same cancel token as the scanner's record, so the cancellation made
    // by stopScan() is visible through it.
    const auto call = fake.scanner->calls.at(0);
    call.progress(ScanProgress{0.25, QStringLiteral("caches"), std::nullopt});
    settle();
    // 0.25 has an exact binary form, so the plain comparison holds. The same value is checked
    // again below to show that the late 0.9 was dropped.
    EXPECT_EQ(model->progress().fractionCompleted, 0.25);

    QSignalSpy interrupted(model.get(), &CleaningViewModel::wasInterruptedChanged);
    model->stopScan();
    EXPECT_TRUE(call.cancel->isCancelled());
    EXPECT_FALSE(model->isScanning());
    EXPECT_TRUE(model->wasInterrupted());
    EXPECT_EQ(interrupted.count(), 1);

    // These spies are created after the stop, which itself ends the scan, so they count only what
    // the late report and the late result cause.
    QSignalSpy progress(model.get(), &CleaningViewModel::progressChanged);
    QSignalSpy scanning(model.get(), &CleaningViewModel::isScanningChanged);
    call.progress(ScanProgress{0.9, QStringLiteral("late"), std::nullopt});
    call.reply.resolve({resultOf({itemAt("/late")})});
    settle();
    EXPECT_EQ(probe->delivered, 0);
    EXPECT_TRUE(model->results.empty());
    EXPECT_EQ(progress.count(), 0);
    EXPECT_EQ(scanning.count(), 0);
    EXPECT_EQ(model->progress().fractionCompleted, 0.25);

    // A second stop finds nothing running; the next scan starts clean.
    model->stopScan();
    EXPECT_EQ(interrupted.count(), 1);
    model->scan();
    // Beginning a scan clears both leftovers of the stopped one: the interrupted flag and the
    // progress that had stayed at 0.25.
    EXPECT_FALSE(model->wasInterrupted());
    EXPECT_EQ(model->progress(), ScanProgress{});
}

// Reports come from another thread and are merged, so a fast scanner cannot flood the screen with
// one signal per report.
TEST_F(CleaningViewModelTest, AWorkersBurstOfProgressArrivesAsItsLatestReport)
{
    model->scan();
    const auto sink = fake.scanner->calls.at(0).progress;
    std::thread worker([&] {
        for (int i = 1; i <= 500; ++i)
            sink(ScanProgress{i / 500.0, QStringLiteral("step %1").arg(i), std::nullopt});
    });
    // After the join all 500 reports have been made, and none has been handled on this thread yet.
    // The spy created next therefore still sees the single signal that settle() lets through.
    worker.join();
    QSignalSpy progress(model.get(), &CleaningViewModel::progressChanged);
    settle();
    EXPECT_EQ(progress.count(), 1);
    EXPECT_EQ(model->progress().phase, QStringLiteral("step 500"));

    // An overtaken scan's worker cannot put its report over the current scan's.
    model->scan();
    const auto current = fake.scanner->calls.at(1).progress;
    current(ScanProgress{0.1, QStringLiteral("current"), std::nullopt});
    // Sent after the current scan's report on purpose: a model that simply kept the latest report
    // would now show "stale" at 0.99.
    sink(ScanProgress{0.99, QStringLiteral("stale"), std::nullopt});
    settle();
    EXPECT_EQ(model->progress().phase, QStringLiteral("current"));
}

// Each row puts the model in a state, makes one call the state refuses, and expects no signal.
struct RefusalCase {
    // Becomes part of the generated test's name, so it must be unique among the rows and free of
    // spaces and punctuation.
    const char* name;
    std::function<void(ProbeModel&, support::DeferredServices&)> setUp;
    std::function<bool(ProbeModel&)> call;   // false when the call reports a refusal
};

// Takes the parameter through WithParamInterface because the shared fixture already derives from
// Test, and TestWithParam would bring in a second copy of it.
class CleaningRefusals : public CleaningViewModelTest, public ::testing::WithParamInterface<RefusalCase> {};

// Leaves the model in the middle of a removal. The sheet has to be opened first, since
// runRemoval() refuses when nothing is pending, and the fake engine holds the batch until told to
// finish.
void cleaning(ProbeModel& model, support::DeferredServices&)
{
    model.openConfirm({itemAt("/a")}, RemovalMode::trash);
    model.runRemoval({RemovalBatch{{itemAt("/a")}, RemovalMode::trash, RemovalScope::cleaning}});
}

// A refused call must be invisible: it returns false, emits none of the listed signals, starts no
// scan and sends no batch.
TEST_P(CleaningRefusals, ChangeNothing)
{
    const RefusalCase& c = GetParam();
    c.setUp(*model, fake);
    // Read after setUp, which may itself have started a scan or sent a batch. The "cleaning"
    // state, for example, already accounts for one batch.
    const auto scans = probe->scans;
    const auto batches = fake.engine.batches.size();
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    // The braced list has a single element type, so a signal can be added here only if its
    // signature matches the others.
    for (const auto signal : {&CleaningViewModel::isScanningChanged, &CleaningViewModel::hasScannedChanged,
                              &CleaningViewModel::showConfirmChanged, &CleaningViewModel::pendingItemsChanged,
                              &CleaningViewModel::modeChanged, &CleaningViewModel::lastOutcomeChanged,
                              &CleaningViewModel::isCleaningChanged, &CleaningViewModel::progressChanged})
        spies.push_back(std::make_unique<QSignalSpy>(model.get(), signal));

    EXPECT_FALSE(c.call(*model));
    for (const auto& spy : spies)
        EXPECT_EQ(spy->count(), 0) << spy->signal().constData();
    EXPECT_EQ(probe->scans, scans);
    EXPECT_EQ(fake.engine.batches.size(), batches);
}

INSTANTIATE_TEST_SUITE_P(
    Model, CleaningRefusals,
    ::testing::Values(
        RefusalCase{"ScanWhileCleaning", cleaning,
                    [](ProbeModel& m) {
                        // scan() returns nothing, so the row reports whether a scan is running
                        // afterwards; false means it was refused.
                        m.scan();
                        return m.isScanning();
                    }},
        RefusalCase{"ConfirmWithNothingChosen", [](ProbeModel&, support::DeferredServices&) {},
                    [](ProbeModel& m) { return m.openConfirm({}, RemovalMode::permanentDelete); }},
        RefusalCase{"ConfirmWhileScanning", [](ProbeModel& m, support::DeferredServices&) { m.scan(); },
                    [](ProbeModel& m) { return m.openConfirm({itemAt("/a")}, RemovalMode::permanentDelete); }},
        RefusalCase{"ConfirmWhileCleaning", cleaning,
                    [](ProbeModel& m) { return m.openConfirm({itemAt("/b")}, RemovalMode::permanentDelete); }},
        RefusalCase{"RemovalWithNothingPending", [](ProbeModel&, support::DeferredServices&) {},
                    [](ProbeModel& m) {
                        // The batch itself is not empty, so the refusal can only come from there
                        // being no pending items behind it.
                        return m.runRemoval({RemovalBatch{{itemAt("/a")}, RemovalMode::trash, RemovalScope::cleaning}});
                    }},
        RefusalCase{"RemovalWhileCleaning", cleaning,
                    [](ProbeModel& m) {
                        // Uses a different path from the running removal, so a second batch
                        // accepted by mistake would be new work and not a repeat.
                        return m.runRemoval({RemovalBatch{{itemAt("/b")}, RemovalMode::trash, RemovalScope::cleaning}});
                    }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CleaningViewModelTest, AnOutcomeListsOwnRefusalsFirstThenEachBatchInOrder)
{
    // The three sizes differ so that the total tells which items were counted: 300 + 5000 = 5300
    // with the failed 7 left out.
    const CleanableItem cache = itemAt("/home/u/.cache/a", 300);
    const CleanableItem big = itemAt("/home/u/Downloads/big", 5000);
    const CleanableItem stuck = itemAt("/home/u/Downloads/stuck", 7);
    confirmOver({cache, big, stuck});
    // Set differently from the batches, which all say trash, to show below which of the two the
    // outcome reports.
    model->setMode(RemovalMode::permanentDelete);
    fake.engine.failUrls = {stuck.url};
    // A refusal made by the screen before anything is sent. It is handed to runRemoval() beside
    // the batches and must come out first in the list of failures.
    const CleanFailure refusal{QUuid::createUuid(), "/home/u/.config/google-chrome/Default", QStringLiteral("running")};

    QSignalSpy finished(model.get(), &CleaningViewModel::cleanFinished);
    ASSERT_TRUE(model->runRemoval({RemovalBatch{{cache}, RemovalMode::trash, RemovalScope::cleaning},
                                   RemovalBatch{},
                                   RemovalBatch{{big, stuck}, RemovalMode::trash, RemovalScope::userFiles}},
                                  {refusal}));
    // Checked without settle(): the sheet closes and the cleaning state begins before runRemoval()
    // returns.
    EXPECT_TRUE(model->isCleaning());
    EXPECT_FALSE(model->showConfirm());
    // Both non-empty batches are with the engine before either has ended; the empty one is not sent.
    ASSERT_EQ(fake.engine.batches.size(), 2u);
    EXPECT_EQ(fake.engine.batches[0].finishedBefore, 0u);
    EXPECT_EQ(fake.engine.batches[1].finishedBefore, 0u);
    EXPECT_EQ(fake.engine.batches[1].batch.scope, RemovalScope::userFiles);

    // The later batch ends first; the outcome still follows batch order.
    fake.engine.finish(1);
    settle();
    // One of two batches has ended, and no partial outcome is published. The model waits for the
    // last one.
    EXPECT_TRUE(model->isCleaning());
    EXPECT_FALSE(model->lastOutcome());
    fake.engine.finish(0);
    settle();

    ASSERT_TRUE(model->lastOutcome());
    const CleanOutcome& outcome = *model->lastOutcome();
    EXPECT_EQ(outcome.removedCount, 2);
    // 300 from the first batch and 5000 from the second; the stuck item adds neither to the bytes
    // nor to the count of 2.
    EXPECT_EQ(outcome.processedBytes, 5300);
    ASSERT_EQ(outcome.failures.size(), 2u);
    EXPECT_EQ(outcome.failures[0], refusal);
    EXPECT_EQ(outcome.failures[1].url, stuck.url);
    // Taken from the batches that were sent, not from the model's own mode, which was
    // permanentDelete.
    EXPECT_EQ(outcome.mode, RemovalMode::trash);
    EXPECT_FALSE(model->isCleaning());
    // The screen's step runs after cleaning has ended. If it ran earlier, a step that rescans
    // would have its scan refused, as ScanWhileCleaning shows.
    EXPECT_FALSE(model->cleaningDuringStep);
    EXPECT_TRUE(model->pendingItems().empty());
    EXPECT_EQ(probe->steps, 1);
    EXPECT_EQ(probe->cleared, 1);
    EXPECT_EQ(finished.count(), 1);
}

// With only an empty batch there is nothing to wait for, yet the removal still counts as accepted
// and goes through every closing step.
TEST_F(CleaningViewModelTest, RefusalsAloneEndTheRemovalWithoutTheEngine)
{
    confirmOver({itemAt("/a")});
    const CleanFailure refusal{QUuid::createUuid(), "/a", QStringLiteral("running")};
    ASSERT_TRUE(model->runRemoval({RemovalBatch{}}, {refusal}));
    EXPECT_TRUE(fake.engine.batches.empty());
    // Read without settle(), because with no batch sent the outcome is complete before
    // runRemoval() returns.
    ASSERT_TRUE(model->lastOutcome());
    EXPECT_EQ(model->lastOutcome()->removedCount, 0);
    EXPECT_EQ(model->lastOutcome()->failures, std::vector<CleanFailure>{refusal});
    EXPECT_FALSE(model->isCleaning());
    EXPECT_EQ(probe->steps, 1);
}

// The items in the results and those in the batch are copies that share an id. The failure names
// /c/kept by url, removedIds() turns that into the id of "gone" alone, and the other two stay in
// their order.
TEST_F(CleaningViewModelTest, ARemovalDropsWhatWentAndKeepsWhatFailedById)
{
    const CleanableItem kept = itemAt("/c/kept");
    const CleanableItem gone = itemAt("/c/gone");
    const CleanableItem untouched = itemAt("/c/untouched");
    model->results = {resultOf({kept, gone, untouched})};
    confirmOver({kept, gone});
    fake.engine.failUrls = {kept.url};
    // Batches now finish without a call to finish(), so settle() is enough to bring the outcome
    // in.
    fake.engine.autoFinish = true;
    model->runRemoval({RemovalBatch{{kept, gone}, RemovalMode::trash, RemovalScope::cleaning}});
    settle();
    ASSERT_EQ(model->results[0].items.size(), 2u);
    EXPECT_EQ(model->results[0].items[0].id, kept.id);
    EXPECT_EQ(model->results[0].items[1].id, untouched.id);
}

TEST_F(CleaningViewModelTest, AModelDestroyedMidRemovalLetsEveryBatchFinishAndHearsNothing)
{
    confirmOver({itemAt("/a"), itemAt("/b")});
    model->runRemoval({RemovalBatch{{itemAt("/a")}, RemovalMode::trash, RemovalScope::cleaning},
                       RemovalBatch{{itemAt("/b")}, RemovalMode::trash, RemovalScope::userFiles}});
    ASSERT_EQ(fake.engine.batches.size(), 2u);
    // Destroyed with both batches still open. Their replies then resolve with no model to receive
    // them, which must neither crash nor run the screen's step.
    model.reset();
    fake.engine.finishAll();
    settle();
    EXPECT_TRUE(fake.engine.batches[0].reply.isResolved());
    EXPECT_TRUE(fake.engine.batches[1].reply.isResolved());
    // Readable only because the test shares ownership of the probe with the model that is gone.
    EXPECT_EQ(probe->steps, 0);
}

TEST(CleaningViewModelLifetime, TheRealEngineFinishesEveryBatchOfAGoneModel)
{
    TempDir home;
    // parent_path() makes the item the folder .cache/app, so the whole folder is expected to go
    // and not just the blob in it.
    const fs::path cache = home.writeFile(".cache/app/blob", 4096).parent_path();
    const fs::path big = home.writeFile("Downloads/big.iso", 4096);
    // Belongs to no batch, so it has to survive while its neighbours are deleted.
    const fs::path sentinel = home.writeFile("Documents/keep.txt", 10);
    const SafetyGuard safety(home.path(), [] { return std::optional<fs::path>(); });
    // Deleted for good, so nothing lands in the sandbox's Trash.
    const auto engine = std::make_shared<const CleanerService>(safety, &CleanerService::defaultMoveToTrash);

    support::DeferredServices fake;
    auto model = std::make_unique<ProbeModel>(*fake.services, std::make_shared<ProbeModel::Probe>());
    // Captures the engine's shared_ptr by value, so each copy of this function keeps the engine
    // alive by itself.
    model->setEngine([engine](const RemovalBatch& batch) { return engine->clean(batch.items, batch.mode, batch.scope); });
    model->openConfirm({itemAt(cache), itemAt(big)}, RemovalMode::permanentDelete);
    model->runRemoval({RemovalBatch{{itemAt(cache)}, RemovalMode::permanentDelete, RemovalScope::cleaning},
                       RemovalBatch{{itemAt(big)}, RemovalMode::permanentDelete, RemovalScope::userFiles}});
    model.reset();
    // A destroyed model cannot announce the end of its removal, so the test waits on the queue
    // before it looks at the disk.
    RemovalQueue::shared().drain();
    EXPECT_FALSE(fs::exists(cache));
    EXPECT_FALSE(fs::exists(big));
    EXPECT_TRUE(fs::exists(sentinel));
}

// One call of removedIds() in plain data: the urls sent, the urls reported as failed, and the
// positions expected to count as removed.
struct RemovedCase {
    const char* name;
    std::vector<const char*> sent;
    std::vector<const char*> failed;
    std::vector<int> removed;   // indexes into `sent`
};

class RemovedIds : public ::testing::TestWithParam<RemovedCase> {};

TEST_P(RemovedIds, CountEverySentItemWithoutAFailureOfItsUrl)
{
    const RemovedCase& c = GetParam();
    std::vector<CleanableItem> sent;
    // Every entry gets its own item, so a repeated url yields two ids and the expected set can
    // tell them apart by position.
    for (const char* url : c.sent)
        sent.push_back(itemAt(url));
    CleanOutcome outcome;
    // Each failure carries a fresh id that matches no sent item, so a match is possible only by
    // url. The outcome's counts are left unset, which shows the answer rests on the failures
    // alone.
    for (const char* url : c.failed)
        outcome.failures.push_back(CleanFailure{QUuid::createUuid(), url, QStringLiteral("no")});
    QSet<QUuid> expected;
    for (int index : c.removed)
        expected.insert(sent[std::size_t(index)].id);
    EXPECT_EQ(CleaningViewModel::removedIds(sent, outcome), expected);
}

// Urls are compared whole. With /a, /a and /b sent and /a failed, both copies of /a are kept and
// only index 2 is removed, whereas a failure of /a does not hold back /a/inner.
INSTANTIATE_TEST_SUITE_P(
    Model, RemovedIds,
    ::testing::Values(RemovedCase{"AllWent", {"/a", "/b"}, {}, {0, 1}},
                      RemovedCase{"FailedIsKeptByUrl", {"/a", "/b"}, {"/b"}, {0}},
                      // Skipped as already gone, or dropped inside another: no failure, so removed.
                      RemovedCase{"VanishedAndNested", {"/a", "/a/inner", "/gone"}, {}, {0, 1, 2}},
                      RemovedCase{"RepeatedUrlFailsTogether", {"/a", "/a", "/b"}, {"/a"}, {2}},
                      RemovedCase{"RepeatedUrlGoesTogether", {"/a", "/a"}, {}, {0, 1}},
                      RemovedCase{"FailureOfAnUnsentUrl", {"/a"}, {"/elsewhere"}, {0}},
                      RemovedCase{"ParentFailureKeepsNoChild", {"/a/inner"}, {"/a"}, {0}}),
    [](const auto& info) { return std::string(info.param.name); });

// Cancelling also calls clearPendingState() once, so a screen can drop whatever it kept for the
// sheet.
TEST_F(CleaningViewModelTest, CancellingTheConfirmSheetForgetsWhatWasPending)
{
    confirmOver({itemAt("/a")});
    model->setMode(RemovalMode::permanentDelete);
    model->cancelConfirm();
    EXPECT_FALSE(model->showConfirm());
    EXPECT_TRUE(model->pendingItems().empty());
    EXPECT_EQ(probe->cleared, 1);
    // The proposed mode is the next request's to set.
    EXPECT_EQ(model->mode(), RemovalMode::permanentDelete);
}

TEST_F(CleaningViewModelTest, SelectionGoesByIdAndIgnoresUnknownIds)
{
    const CleanableItem a = itemAt("/a");
    model->results = {resultOf({a})};
    // The item starts selected, so an unknown id that wrongly matched it would show as a
    // deselection.
    model->setItemSelected(QUuid::createUuid(), false);
    EXPECT_TRUE(model->results[0].items[0].isSelected);
    model->setItemSelected(a.id, false);
    EXPECT_FALSE(model->results[0].items[0].isSelected);
}

TEST_F(CleaningViewModelTest, AScanAskedWhileBusyStartsOnceWhenTheLastObstacleEnds)
{
    // Nothing in the way: at once.
    model->scanWhenIdle();
    EXPECT_EQ(probe->scans, 1);
    // The scan has to end before the next step, since opening the confirm sheet is refused while
    // one runs.
    fake.scanner->calls.back().reply.resolve({});
    settle();

    // Confirm sheet open and the screen's own sheet open: waits for both.
    confirmOver({itemAt("/a")});
    model->ownSheet = true;
    model->scanWhenIdle();
    // Asked twice while blocked, yet the count rises only from 1 to 2: requests are remembered as
    // one, not queued.
    model->scanWhenIdle();
    // Removes one obstacle of two. The screen's own sheet is still open, so the count must not
    // move yet.
    model->cancelConfirm();
    EXPECT_EQ(probe->scans, 1);
    model->ownSheet = false;
    // The base is not told when a screen's own sheet closes, so the screen has to call this to
    // release the waiting scan.
    model->idleMaybeReached();
    EXPECT_EQ(probe->scans, 2);
    fake.scanner->calls.back().reply.resolve({});
    settle();

    // During a removal: once, after it.
    confirmOver({itemAt("/a")});
    model->runRemoval({RemovalBatch{{itemAt("/a")}, RemovalMode::trash, RemovalScope::cleaning}});
    model->scanWhenIdle();
    EXPECT_EQ(probe->scans, 2);
    fake.engine.finishAll();
    settle();
    EXPECT_EQ(probe->scans, 3);

    // A screen that rescans after every removal answers the request with that one scan.
    fake.scanner->calls.back().reply.resolve({});
    settle();
    model->rescanAfterRemoval = true;
    confirmOver({itemAt("/a")});
    model->runRemoval({RemovalBatch{{itemAt("/a")}, RemovalMode::trash, RemovalScope::cleaning}});
    // Two causes for a scan now meet, this request and the rescan in removalFinished(). The count
    // goes from 3 to 4, not to 5.
    model->scanWhenIdle();
    fake.engine.finishAll();
    settle();
    EXPECT_EQ(probe->scans, 4);
    EXPECT_TRUE(model->lastOutcome()) << "the rescan after a removal keeps its outcome";
}

} // namespace
} // namespace cleaningviewmodeltest
