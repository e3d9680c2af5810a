// The dashboard's quick clean through the real engine on a home laid out as a Linux desktop lays
// it out: what the Clean button offers, what the confirmation lists, what a confirmed clean moves
// to the Trash, and that nothing else changes.
#include "app/NavigationModel.h"
#include "common/Formatters.h"
#include "common/Localized.h"
#include "common/WorkPools.h"
#include "platform/PinnedItem.h"
#include "platform/RunningApplications.h"
#include "platform/TrashAction.h"
#include "platform/UserDefaults.h"
#include "screens/dashboard/DashboardView.h"
#include "screens/dashboard/DashboardViewModel.h"
#include "services/AppServices.h"
#include "services/CleanerService.h"
#include "services/RemovalQueue.h"
#include "support/FixtureHome.h"
#include "support/TempDir.h"
#include "support/TreeSnapshot.h"
#include "ui/CapsuleButton.h"
#include "ui/CleanOutcomeBanner.h"
#include "ui/ConfirmCleanSheet.h"
#include "ui/InfoBanner.h"
#include "ui/ThemedLabel.h"

#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace dashboardendtoendtest {
namespace {

// Compares whole path components, so /h/.cachet is not under /h/.cache although the text begins
// the same. A folder counts as under itself, and ".." is not resolved.
bool under(const fs::path& path, const fs::path& folder)
{
    // Both end iterators are given, so a path shorter than the folder stops the comparison instead
    // of running past its end.
    const auto [end, _] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
    return end == folder.end();
}

// The cleaner is real and works on real files, but the Trash, the running applications, the
// protection report and the startup items are supplied here, so the machine running the test
// cannot affect the result.
class DashboardEndToEnd : public ::testing::Test {
protected:
    DashboardEndToEnd()
    {
        cache = fixture.cacheEntry("thumbnails", 200 * 1024);
        fixture.cacheEntry("pip", 64 * 1024);
        log = fixture.xorgLog("Xorg.0.log", 32 * 1024);
        oldTrash = fixture.trashed("old-backup.tar", 3'000'000);
        chrome = fixture.chromeProfile("Default", 128 * 1024);
        firefox = fixture.firefoxProfile();
        fixture.file("Documents/thesis.odt", 40'000);
        // Lies next to the home, outside what the tree snapshots cover, to show that the clean
        // does not reach beyond it.
        sentinel = fixture.home().parent_path() / (fixture.home().filename().native() + "-sentinel");
        std::ofstream(sentinel) << "beside the home";

        AppServices::Parts parts = AppServices::standardParts(fixture.home(), defaults);
        CleanerService::Facilities facilities;
        // A fixed list replaces the machine's real processes, so a browser open during the test
        // makes no difference.
        facilities.runningApplications = std::make_shared<platform::FixedRunningApplications>();
        // The Trash lies inside the fixture, so nothing lands in the Trash of the user running the
        // tests.
        const fs::path trash = fixture.dataHome() / "Trash";
        // Replaced before the parts are handed over, and built with the same safety guard as the
        // standard ones.
        parts.cleaner = std::make_shared<const CleanerService>(
            parts.safety, [trash](const platform::PinnedItem& item) { return platform::moveToTrash(item, trash); },
            std::move(facilities));
        services = std::make_unique<AppServices>(std::move(parts));

        DashboardViewModel::Sources sources;
        ProtectionReport report;
        ProtectionCheck passed, failed;
        passed.state = ProtectionCheck::State::on;
        passed.weight = 3;
        failed.state = ProtectionCheck::State::off;
        failed.weight = 2;
        report.checks = {passed, failed};
        // One check of weight 3 is on and one of weight 2 is off, so the score is 3 of 5, the 60
        // expected below.
        report.score = protectionScore(report.checks);
        sources.protectionReport = [report] { return QtFuture::makeReadyFuture(report); };
        // Two default items are enough, since only their number is checked.
        sources.startupItems = [] { return QtFuture::makeReadyFuture(std::vector<StartupItem>(2)); };
        // No need to wait out the real pause between the processor reads.
        sources.pause = [](std::chrono::milliseconds, QObject* context, std::function<void()> then) {
            QTimer::singleShot(0, context, std::move(then));
        };
        sources.home = fixture.home();
        // The callback refers to the navigation member, which is declared before the view and so
        // outlives it.
        view = std::make_unique<DashboardView>(*services, [&](NavItem item) { navigation.setSelection(item); }, false,
                                               std::make_unique<DashboardViewModel>(services.get(), sources));
    }
    // The order matters: the view goes first so that it starts no more work, then background work
    // and removals run out, and only afterwards do the members they may use disappear.
    ~DashboardEndToEnd() override
    {
        view.reset();
        WorkPools::waitForDone();
        RemovalQueue::shared().drain();
        // The error is swallowed so that a failed delete cannot throw out of the destructor.
        std::error_code ignored;
        fs::remove(sentinel, ignored);
    }

    DashboardViewModel& model() const { return view->model(); }

    FixtureHome fixture;
    platform::MemoryUserDefaults defaults;
    fs::path cache, log, oldTrash, sentinel;
    FixtureHome::BrowserProfile chrome, firefox;
    std::unique_ptr<AppServices> services;
    NavigationModel navigation;
    std::unique_ptr<DashboardView> view;
};

TEST_F(DashboardEndToEnd, CleanOffersCachesAndLogsAndTrashesThemAlone)
{
    view->scanNowButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return model().lastScan() && !model().isLoading(); }, 60'000));
    // The app count and the space nodes get a wait of their own, as the end of loading is not
    // taken to mean they have arrived.
    ASSERT_TRUE(QTest::qWaitFor([&] { return model().appCount().has_value() && !model().spaceNodes().empty(); }, 60'000));
    EXPECT_EQ(model().startupCount(), 2);
    EXPECT_EQ(model().protectionScore(), 60);

    // The headline counts what already sits in the Trash; the Clean button does not.
    const qint64 trashed = model().reclaimable() - model().quickCleanBytes();
    EXPECT_GE(trashed, 3'000'000);
    // The thumbnails folder alone holds 200 KiB; the pip cache and the log must push the figure
    // above it.
    EXPECT_GT(model().quickCleanBytes(), 200 * 1024);
    EXPECT_EQ(view->cleanButtonSize(), formatBytes(model().quickCleanBytes()));
    // Kept from before the click, to compare with what the sheet holds and with what is left after
    // the clean.
    const qint64 quickBefore = model().quickCleanBytes();
    EXPECT_EQ(model().trashBytes(), trashed);
    EXPECT_TRUE(view->trashNote()->isVisibleTo(view.get()));
    EXPECT_EQ(view->trashNote()->text(), localizedFormat(QStringLiteral("home.inTrash"), {formatBytes(trashed)}));

    view->cleanButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->confirmSheet() != nullptr; }, 60'000));
    const std::vector<CleanableItem> pending = model().pendingItems();
    ASSERT_FALSE(pending.empty());
    bool sawCache = false, sawLog = false;
    for (const CleanableItem& item : pending) {
        // Every pending item must lie in one of these two places, so nothing from Documents or the
        // Trash can slip in.
        EXPECT_TRUE(under(item.url, fixture.cacheHome()) || under(item.url, fixture.xorgLogs())) << item.url;
        sawCache |= item.url == cache;
        sawLog |= item.url == log;
    }
    EXPECT_TRUE(sawCache && sawLog);
    EXPECT_EQ(view->confirmSheet()->summary().totalBytes, model().pendingBytes());
    // The button promised exactly what the sheet holds: the browsers' caches under the cache
    // home belong to their own screen and are in neither.
    EXPECT_EQ(quickBefore, model().pendingBytes());

    const fs::path trash = fixture.dataHome() / "Trash";
    std::vector<fs::path> moved;
    for (const CleanableItem& item : pending)
        moved.push_back(item.url);
    // Taken with the sheet already open, just before confirming, so the two snapshots differ only
    // by what the clean does.
    const TreeSnapshot before = TreeSnapshot::of(fixture.home());
    view->confirmSheet()->confirmButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return model().lastOutcome().has_value() && !model().isCleaning(); }, 60'000));
    // Lets the queue run out before the disk is examined and the second snapshot is taken.
    RemovalQueue::shared().drain();

    const CleanOutcome& outcome = *model().lastOutcome();
    EXPECT_TRUE(outcome.failures.empty()) << outcome.failures.front().reason.toStdString();
    EXPECT_EQ(outcome.removedCount, qint64(pending.size()));
    EXPECT_EQ(outcome.mode, RemovalMode::trash);
    for (const fs::path& path : moved) {
        // Looks at the entry itself without following links, so a dangling symlink left behind
        // would still count as present.
        EXPECT_FALSE(fs::exists(fs::symlink_status(path))) << path;
        // Both halves of a trashed entry must exist: "thumbnails" among the files and
        // "thumbnails.trashinfo" among the records.
        EXPECT_TRUE(fs::exists(fixture.trashFiles() / path.filename())) << path;
        EXPECT_TRUE(fs::exists(fixture.trashInfo() / (path.filename().native() + ".trashinfo"))) << path;
    }
    // The moved paths and the whole Trash are left out of both snapshots, and all the rest must be
    // equal, the browser profiles and the thesis included. The earlier Trash content is therefore
    // checked separately.
    std::vector<fs::path> untouched = moved;
    untouched.push_back(trash);
    const TreeSnapshot after = TreeSnapshot::of(fixture.home());
    EXPECT_EQ(after.without(untouched), before.without(untouched))
        << TreeSnapshot::difference(before.without(untouched), after.without(untouched));
    EXPECT_TRUE(fs::exists(oldTrash));
    std::ifstream besideHome(sentinel);
    std::stringstream kept;
    kept << besideHome.rdbuf();
    EXPECT_EQ(kept.str(), "beside the home");

    ASSERT_NE(view->outcomeBanner(), nullptr);
    EXPECT_EQ(view->outcomeBanner()->banner()->message(),
              localizedFormat(QStringLiteral("stor.outcomeSuccess"),
                              {formatBytes(outcome.processedBytes), qint64(pending.size())}));
    // The clean's figure drops by what went (the browsers' caches stay for their own screen);
    // the headline keeps the Trash, which now holds what went too.
    EXPECT_EQ(model().quickCleanBytes(), quickBefore - outcome.processedBytes);
    // The sheet held exactly the promised bytes and nothing failed, so the subtraction above comes
    // to zero.
    EXPECT_EQ(model().quickCleanBytes(), 0) << "nothing is left that the clean could take";
    EXPECT_EQ(view->cleanButtonSize(), formatBytes(0));
    // The bytes have moved, not vanished: the Trash grows by exactly what the clean processed.
    EXPECT_EQ(model().trashBytes(), trashed + outcome.processedBytes);
    EXPECT_EQ(view->trashNote()->text(),
              localizedFormat(QStringLiteral("home.inTrash"), {formatBytes(trashed + outcome.processedBytes)}));
    // The clean adjusts the figures in place and does not discard the scan they came from.
    EXPECT_TRUE(model().lastScan());
}

} // namespace
} // namespace dashboardendtoendtest
