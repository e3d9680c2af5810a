/*
 * Runs the space map's view model against a fake service whose measurements stay pending until a
 * test reports on them or finishes them. A test starts or navigates the model, waits until the
 * service has received the call, answers it by its zero-based index, and then lets the event loop
 * deliver the answer. Nothing a worker sends shows in the model before that last step, so checks
 * come after it. The cases cover progress, stopping, navigation, the cache of complete listings,
 * the volume and the crumb titles.
 */
#include "screens/spacemap/SpaceMapViewModel.h"

#include "SpaceMapFakes.h"

#include "common/Localized.h"
#include "common/WorkPools.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <memory>

namespace fs = std::filesystem;
using namespace spacemaptest;

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace spacemapviewmodeltest {
namespace {

const fs::path kRoot = "/home/ana";

class SpaceMapModel : public ::testing::Test {
protected:
    // The model goes first, so nothing released afterwards can reach it. A test may therefore end
    // with a measurement still pending.
    void TearDown() override
    {
        model.reset();
        service->releaseAll();
        QCoreApplication::processEvents();
    }

    // Starts the screen's first measurement and waits for its worker.
    void startAndWait(int calls = 1)
    {
        model->start();
        ASSERT_TRUE(service->waitForCalls(calls));
    }
    // Lets the posted progress jobs and results run.
    void settle() { QCoreApplication::processEvents(); }
    void finishAndApply(int call, SpaceListing result)
    {
        service->finish(call, std::move(result));
        // The result arrives through the event loop, and the end of loading is the sign that it
        // was applied. The model must be loading when this is called, or the condition would
        // already hold.
        ASSERT_TRUE(waitUntil([&] { return !model->isLoading(); }));
    }
    // Measures and completes the current folder with `nodes`.
    void measure(int call, std::vector<SpaceNode> nodes)
    {
        // `call` is an index while waitForCalls takes a count: index 1 needs two calls.
        ASSERT_TRUE(service->waitForCalls(call + 1));
        finishAndApply(call, listingOf(std::move(nodes)));
    }

    std::shared_ptr<DeferredSpaceMap> service = std::make_shared<DeferredSpaceMap>();
    // The added "." gives "/home/ana/.", which the model has to reduce to kRoot. The 12 comes back
    // as the limit of each measurement call.
    std::unique_ptr<SpaceMapViewModel> model = std::make_unique<SpaceMapViewModel>(service, kRoot / ".", 12);
};

TEST_F(SpaceMapModel, StartsEmptyAtTheStandardizedRoot)
{
    EXPECT_EQ(model->path(), std::vector<fs::path>{kRoot});
    EXPECT_EQ(model->currentURL(), kRoot);
    EXPECT_EQ(model->listing(), SpaceListing::empty());
    EXPECT_FALSE(model->isLoading());
    EXPECT_EQ(model->volume(), std::nullopt);
    EXPECT_EQ(model->lastMeasured(), std::nullopt);
    // Construction alone asks the service for nothing; start() does.
    EXPECT_EQ(service->callCount(), 0);
}

TEST_F(SpaceMapModel, FirstShowReadsTheRootsVolumeAndMeasuresWithProgress)
{
    startAndWait();
    EXPECT_EQ(service->volumePaths(), std::vector<fs::path>{kRoot});
    EXPECT_EQ(model->volume()->name, QStringLiteral("Home"));
    EXPECT_TRUE(model->isLoading());
    const DeferredSpaceMap::Call call = service->call(0);
    EXPECT_EQ(call.folder, kRoot);
    EXPECT_EQ(call.limit, 12);
    EXPECT_EQ(call.budget, 4'000'000);

    // One of three entries is done, so its node is already listed, but the listing counts as
    // partial until the result replaces it.
    service->report(0, progressOf(1, 3, {spaceNode(kRoot / "Videos", 900)}));
    settle();
    EXPECT_EQ(model->measured(), 1);
    EXPECT_EQ(model->total(), 3);
    EXPECT_EQ(model->listing().nodes.size(), 1u);
    EXPECT_TRUE(model->listing().isPartial);
    EXPECT_TRUE(model->isLoading());

    finishAndApply(0, listingOf({spaceNode(kRoot / "Videos", 900), spaceNode(kRoot / "Music", 300)}));
    EXPECT_EQ(model->listing().nodes.size(), 2u);
    EXPECT_FALSE(model->listing().isPartial);
    ASSERT_TRUE(model->lastMeasured().has_value());

    // Shown again with nodes listed: only the volume is read again.
    model->start();
    EXPECT_EQ(service->volumePaths().size(), 2u);
    EXPECT_EQ(service->callCount(), 1);
    EXPECT_FALSE(model->isLoading());
}

TEST_F(SpaceMapModel, ABurstOfReportsIsAppliedOncePerPassAndNeverBackwards)
{
    startAndWait();
    QSignalSpy progress(model.get(), &SpaceMapViewModel::progressChanged);
    // No event runs between these fifty reports, so they are all waiting when settle() comes. One
    // signal follows, carrying the last values, 50 measured and 50 bytes.
    for (int measured = 1; measured <= 50; ++measured)
        service->report(0, progressOf(measured, 50, {spaceNode(kRoot / "a", measured)}));
    settle();
    EXPECT_EQ(progress.count(), 1);
    EXPECT_EQ(model->measured(), 50);
    EXPECT_EQ(model->listing().nodes.front().bytes, 50);

    // An older report arriving after a newer one changes nothing.
    service->report(0, progressOf(7, 50, {spaceNode(kRoot / "old", 7)}));
    settle();
    EXPECT_EQ(model->measured(), 50);
    EXPECT_EQ(model->listing().nodes.front().name, QStringLiteral("a"));

    // Nor does one that comes after the result.
    finishAndApply(0, listingOf({spaceNode(kRoot / "a", 50), spaceNode(kRoot / "b", 20)}));
    // 51 is more than the 50 already shown, so the count alone would let this report through. It
    // must be dropped because its run has ended.
    service->lateReport(0, progressOf(51, 52, {spaceNode(kRoot / "late", 1)}));
    settle();
    EXPECT_EQ(model->listing().nodes.size(), 2u);
    EXPECT_FALSE(model->listing().isPartial);
    EXPECT_FALSE(model->isLoading());
}

TEST_F(SpaceMapModel, StopKeepsWhatIsShownMarkedPartialAndDropsWhatFollows)
{
    startAndWait();
    service->report(0, progressOf(1, 4, {spaceNode(kRoot / "Videos", 900)}));
    settle();
    model->stop();
    EXPECT_FALSE(model->isLoading());
    EXPECT_TRUE(model->listing().isPartial);
    EXPECT_EQ(model->listing().nodes.size(), 1u);
    EXPECT_TRUE(service->isCancelled(0));

    service->report(0, progressOf(2, 4, {spaceNode(kRoot / "Videos", 900), spaceNode(kRoot / "x", 5)}));
    service->finish(0, listingOf({spaceNode(kRoot / "complete", 1)}));
    // The worker has to hand over its result before the events are run; otherwise the checks below
    // could pass merely because nothing had arrived yet.
    WorkPools::waitForDone();
    settle();
    settle();
    EXPECT_EQ(model->listing().nodes.size(), 1u);
    EXPECT_EQ(model->measured(), 1);
    // A stopped run leaves no time of measurement, even though its nodes stay listed.
    EXPECT_EQ(model->lastMeasured(), std::nullopt);

    // Nothing was cached: showing the folder again measures it.
    model->load();
    EXPECT_TRUE(service->waitForCalls(2));
}

TEST_F(SpaceMapModel, NavigatingMidRunCancelsTheOldMeasurementAndIgnoresIt)
{
    startAndWait();
    // The trailing slash matters: as paths, "Videos/" and "Videos" compare unequal, so the model
    // must drop it for the path below to match.
    model->open(kRoot / "Videos/");
    ASSERT_TRUE(service->waitForCalls(2));
    EXPECT_EQ(model->path(), (std::vector<fs::path>{kRoot, kRoot / "Videos"}));
    EXPECT_EQ(service->call(1).folder, kRoot / "Videos");
    EXPECT_TRUE(service->isCancelled(0));
    EXPECT_FALSE(service->isCancelled(1));

    // The old run claims 3 measured and the new one only 1. Ending at 1 shows that reports are
    // told apart by their run, not by the higher count.
    service->report(0, progressOf(3, 3, {spaceNode(kRoot / "stale", 1)}));
    service->finish(0, listingOf({spaceNode(kRoot / "stale", 1)}));
    service->report(1, progressOf(1, 2, {spaceNode(kRoot / "Videos/film.mkv", 70, false)}));
    settle();
    settle();
    EXPECT_EQ(model->measured(), 1);
    EXPECT_EQ(model->listing().nodes.front().name, QStringLiteral("film.mkv"));
    EXPECT_TRUE(model->isLoading());

    finishAndApply(1, listingOf({spaceNode(kRoot / "Videos/film.mkv", 70, false)}));
    EXPECT_EQ(model->listing().totalBytes, 70);
}

TEST_F(SpaceMapModel, DestroyedMidRunTripsItsMeasurementAndNothingArrives)
{
    startAndWait();
    model.reset();
    // No event has run since the reset, so the destructor itself must have cancelled the call.
    EXPECT_TRUE(service->isCancelled(0));
    // Neither a late report nor the result finds anything to change (nor crashes).
    service->report(0, progressOf(1, 1, {spaceNode(kRoot / "a", 1)}));
    service->finish(0, listingOf({spaceNode(kRoot / "a", 1)}));
    WorkPools::waitForDone();
    settle();
}

TEST_F(SpaceMapModel, WalkingBackServesCompleteListingsFromTheCache)
{
    startAndWait();
    finishAndApply(0, listingOf({spaceNode(kRoot / "a", 5)}));
    // Kept to show that a cached listing returns with the time it was measured, not the time it
    // was revisited.
    const std::optional<QDateTime> rootMeasured = model->lastMeasured();
    model->open(kRoot / "a");
    measure(1, {spaceNode(kRoot / "a/b", 4)});
    model->open(kRoot / "a/b");
    measure(2, {spaceNode(kRoot / "a/b/c", 3)});
    // c ends partial (the budget ran out, say): shown, never cached.
    model->open(kRoot / "a/b/c");
    ASSERT_TRUE(service->waitForCalls(4));
    finishAndApply(3, listingOf({spaceNode(kRoot / "a/b/c/d", 1)}, true));
    ASSERT_EQ(model->path().size(), 4u);

    // The index counts from the root, so 0 cuts the four-element path to one.
    model->goTo(0);
    EXPECT_EQ(model->path(), std::vector<fs::path>{kRoot});
    EXPECT_FALSE(model->isLoading());
    EXPECT_EQ(model->listing().nodes.front().name, QStringLiteral("a"));
    EXPECT_EQ(model->lastMeasured(), rootMeasured);
    EXPECT_EQ(service->callCount(), 4);

    // Both folders come from the cache, so the count stays at 4. Only c, whose listing was
    // partial, needs a fifth call.
    model->open(kRoot / "a");
    model->open(kRoot / "a/b");
    EXPECT_EQ(service->callCount(), 4);
    model->open(kRoot / "a/b/c");
    EXPECT_TRUE(service->waitForCalls(5));
    EXPECT_TRUE(model->isLoading());
}

TEST_F(SpaceMapModel, RefreshMeasuresTheCurrentFolderAgainAndKeepsTheOthers)
{
    startAndWait();
    finishAndApply(0, listingOf({spaceNode(kRoot / "a", 5)}));
    model->open(kRoot / "a");
    measure(1, {spaceNode(kRoot / "a/b", 4)});

    model->refresh();
    EXPECT_TRUE(service->waitForCalls(3));
    EXPECT_EQ(service->call(2).folder, kRoot / "a");
    // One read came from start() and one from refresh(); opening a folder reads no volume.
    EXPECT_EQ(service->volumePaths().size(), 2u);
    finishAndApply(2, listingOf({spaceNode(kRoot / "a/b", 6)}));

    model->goUp();
    EXPECT_EQ(service->callCount(), 3);
    // The root still shows its first 5 bytes without a new call, so refreshing "a" left the root's
    // cached listing alone.
    EXPECT_EQ(model->listing().nodes.front().bytes, 5);
}

TEST_F(SpaceMapModel, NavigationOutsideThePathDoesNothing)
{
    startAndWait();
    finishAndApply(0, listingOf({spaceNode(kRoot / "a", 5)}));
    QSignalSpy path(model.get(), &SpaceMapViewModel::pathChanged);
    QSignalSpy listing(model.get(), &SpaceMapViewModel::listingChanged);
    model->goUp();
    // The path holds only the root: 0 is the current folder, 1 the first index past the end, and
    // -1 and 7 lie further outside.
    for (int index : {-1, 0, 1, 7})
        model->goTo(index);
    EXPECT_EQ(path.count(), 0);
    EXPECT_EQ(listing.count(), 0);
    EXPECT_EQ(service->callCount(), 1);
}

TEST_F(SpaceMapModel, NoVolumeFiguresLeaveTheVolumeAbsent)
{
    // Must come before start(), which is when the model reads the volume.
    service->setVolume(std::nullopt);
    startAndWait();
    EXPECT_EQ(model->volume(), std::nullopt);
}

struct CrumbCase {
    const char* path;
    const char* title;   // nullptr: the home text
};

// Each spelling of the root gives the home text. Only a lower-case ".app" ending is removed:
// "Tools.APP" and "archive.tar.gz" keep theirs.
TEST_F(SpaceMapModel, CrumbTitles)
{
    const CrumbCase cases[] = {
        {"/home/ana", nullptr},
        {"/home/ana/.", nullptr},
        {"/home/ana/", nullptr},
        {"/home/ana/Tools.app", "Tools"},
        {"/home/ana/Tools.APP", "Tools.APP"},
        {"/home/ana/Videos/holiday", "holiday"},
        {"/home/ana/archive.tar.gz", "archive.tar.gz"},
    };
    for (const CrumbCase& c : cases)
        EXPECT_EQ(model->crumbTitle(c.path),
                  c.title ? QString::fromUtf8(c.title) : localized(QStringLiteral("spacemap.home")))
            << c.path;
}

} // namespace
} // namespace spacemapviewmodeltest
