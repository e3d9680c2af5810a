// One uninstall as the removal queue runs it, on a fixture home through the real engine: the
// body first, the related files only after it, the running check and the inventory's refusal
// read afresh, and the whole job finishing without the screen that confirmed it.
#include "screens/applications/ApplicationsViewModel.h"
#include "common/WorkPools.h"
#include "screens/applications/Uninstall.h"

#include "common/Localized.h"
#include "common/SafetyGuard.h"
#include "platform/PinnedItem.h"
#include "platform/TrashAction.h"
#include "services/CleanerService.h"
#include "services/RemovalQueue.h"
#include "support/DeferredServices.h"
#include "support/FixtureHome.h"


#include <gtest/gtest.h>

#include <mutex>

namespace fs = std::filesystem;

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace uninstalltest {
namespace {

// Holds one AppImage with its launcher, a settings file and a cache file, plus an app record
// pointing at them. Tests take a job from job() and a cleaner from cleaner(), run them directly
// through uninstallNow or through a view model and the queue, then compare the disk with what
// `trashed` recorded.
class UninstallJobTest : public ::testing::Test {
protected:
    UninstallJobTest()
    {
        image = fixture.appImage("Tool", 4096);
        // Only the path is built here; tests that expect the launcher in the Trash rely on
        // appImage above having put the file there.
        entry = fixture.dataHome() / "applications" / "appimage-Tool.desktop";
        config = fixture.file(".config/tool/settings.ini", 100);
        cache = fixture.file(".cache/tool/blob", 200);
        app.id = QStringLiteral("appimage-Tool.desktop");
        app.name = QStringLiteral("Tool");
        app.bundleURL = image;
        app.origin = AppOrigin::userFolder;
        app.isUserRemovable = true;
        app.desktopEntryURL = entry;
    }

    // A cleaner that trashes into the fixture's Trash, failing the items named in `refuse`.
    std::shared_ptr<const CleanerService> cleaner(std::vector<std::string> refuse = {})
    {
        const fs::path trash = fixture.dataHome() / "Trash";
        // The action copies `trash` and `refuse` but reaches `mutex` and `trashed` through `this`,
        // so a job using this cleaner has to end before the fixture is destroyed. Tests that go
        // through the queue drain it for that reason.
        return std::make_shared<const CleanerService>(
            SafetyGuard(fixture.home(), [] { return std::optional<fs::path>(); }),
            [this, trash, refuse](const platform::PinnedItem& item) -> std::optional<platform::RemovalError> {
                {
                    // The name is recorded before the refusal is looked up, so `trashed` lists
                    // attempts, not successes: a refused item appears in it too.
                    std::lock_guard lock(mutex);
                    trashed.push_back(item.path().filename());
                }
                if (std::find(refuse.begin(), refuse.end(), item.path().filename().native()) != refuse.end())
                    return platform::RemovalError{EACCES};
                return platform::moveToTrash(item, trash);
            });
    }

    // Builds two body items, image then launcher, and one related item. The launcher is
    // dereferenced unchecked, so `app` must keep a desktop entry for which launcherItem gives a
    // value.
    UninstallJob job() const
    {
        UninstallJob job;
        job.app = app;
        job.body = {ApplicationsViewModel::bodyItem(app), *ApplicationsViewModel::launcherItem(app)};
        // Copied from the body item to fill the remaining fields; it then gets its own id and the
        // directory .config/tool, so it shows up in `trashed` as "tool". The cache is left out of
        // the job on purpose.
        CleanableItem related = ApplicationsViewModel::bodyItem(app);
        related.id = QUuid::createUuid();
        related.url = config.parent_path();
        job.related = {related};
        return job;
    }

    bool inTrash(const std::string& name) const { return fs::exists(fixture.trashFiles() / name); }

    FixtureHome fixture;
    fs::path image, entry, config, cache;
    InstalledApp app;
    // Guards appends to `trashed`. Tests read the list without it, which is sound only once
    // uninstallNow has returned or the queue has been drained.
    std::mutex mutex;
    std::vector<fs::path> trashed;   // every item handed to the Trash action, in order
    std::shared_ptr<support::DeferredInventory> inventory = std::make_shared<support::DeferredInventory>();
};

TEST_F(UninstallJobTest, TheBodyAndItsLauncherGoFirstThenTheRelatedFiles)
{
    const CleanOutcome outcome =
        uninstallNow(job(), {cleaner(), inventory, std::make_shared<platform::FixedUserProcesses>()}).removal;
    EXPECT_TRUE(outcome.failures.empty());
    EXPECT_EQ(outcome.removedCount, 3);
    // Strictly more than the 4096 given for the image, so the image alone cannot satisfy it.
    EXPECT_GT(outcome.processedBytes, 4096);
    EXPECT_EQ(trashed, (std::vector<fs::path>{"Tool.AppImage", "appimage-Tool.desktop", "tool"}));
    EXPECT_TRUE(inTrash("Tool.AppImage") && inTrash("appimage-Tool.desktop") && inTrash("tool"));
    EXPECT_TRUE(fs::exists(cache)) << "unticked related files stay";
}

TEST_F(UninstallJobTest, AnAppWhoseBodyStaysKeepsItsRelatedFiles)
{
    // Only the image is refused. The launcher is still tried and goes, giving one failure and one
    // removal, while the related directory is held back.
    const UninstallOutcome result = uninstallNow(
        job(), {cleaner({"Tool.AppImage"}), inventory, std::make_shared<platform::FixedUserProcesses>()});
    EXPECT_FALSE(result.refused) << "the removal was tried";
    const CleanOutcome& outcome = result.removal;
    ASSERT_EQ(outcome.failures.size(), 1u);
    EXPECT_EQ(outcome.failures[0].url, image);
    EXPECT_EQ(outcome.removedCount, 1) << "the launcher went";
    EXPECT_TRUE(fs::exists(image));
    EXPECT_TRUE(fs::exists(config)) << "the settings of an app that stays are kept";
    // Since attempts are recorded even when they fail, a count of 0 shows the related directory
    // was never handed over at all.
    EXPECT_EQ(std::count(trashed.begin(), trashed.end(), fs::path("tool")), 0);
}

TEST_F(UninstallJobTest, ARunningAppOrARefusalRemovesNothing)
{
    const auto running = std::make_shared<platform::FixedUserProcesses>(
        std::vector<platform::UserProcess>{{9, image, std::nullopt}});
    UninstallOutcome outcome = uninstallNow(job(), {cleaner(), inventory, running});
    EXPECT_TRUE(outcome.refused);
    ASSERT_EQ(outcome.removal.failures.size(), 1u);
    EXPECT_EQ(outcome.removal.failures[0].url, image);
    EXPECT_EQ(outcome.removal.failures[0].reason, localized(QStringLiteral("apps.runningError")));

    // The second run has no running process, so the reason can only come from the inventory's
    // refusal, which is set under the app's id.
    inventory->setRefusal(app.id, QStringLiteral("refused"));
    outcome = uninstallNow(job(), {cleaner(), inventory, std::make_shared<platform::FixedUserProcesses>()});
    EXPECT_TRUE(outcome.refused);
    ASSERT_EQ(outcome.removal.failures.size(), 1u);
    EXPECT_EQ(outcome.removal.failures[0].reason, QStringLiteral("refused"));
    EXPECT_EQ(outcome.removal.removedCount, 0);
    // The list is never cleared between the two runs, so this covers both of them.
    EXPECT_TRUE(trashed.empty());
    EXPECT_TRUE(fs::exists(image) && fs::exists(entry) && fs::exists(config));
}

// The app starts between the screen's last look and the job's own: the job refuses it, nothing
// went, so the list stays as it was (no second listing) and only the running state is read again.
TEST_F(UninstallJobTest, AnUninstallTheJobRefusesLeavesTheListAsItIs)
{
    // Two inventories are in play: the one in `fake` answers the model's requests, while the
    // fixture's own is read by the job.
    support::DeferredServices fake;
    ApplicationsViewModel model(fake.services.get());
    // Model and job share this one object. Assigning through the pointer later changes what both
    // see, whereas pointing the variable at a new object would reach neither.
    const auto processes = std::make_shared<platform::FixedUserProcesses>();
    model.setProcesses(processes);
    model.setUninstaller([cleaner = cleaner(), inventory = inventory, processes](UninstallJob job) {
        return uninstallOnQueue(std::move(job), {cleaner, inventory, processes});
    });
    model.load();
    fake.inventory->appsCalls.back().reply.resolve({app});
    WorkPools::waitForDone();
    support::settle();
    model.review(app);
    // An empty reply means no related files are offered for this uninstall.
    fake.inventory->relatedCalls.back().reply.resolve({});
    support::settle();
    model.requestUninstall();
    ASSERT_TRUE(model.showConfirm());

    *processes = platform::FixedUserProcesses({{9, image, std::nullopt}});
    model.performUninstall();
    // The order matters: the queued job has to finish first, then pool work, and only then can
    // settling bring the outcome to the model.
    RemovalQueue::shared().drain();
    WorkPools::waitForDone();
    support::settle();
    ASSERT_FALSE(model.isCleaning());
    ASSERT_TRUE(model.lastOutcome());
    ASSERT_EQ(model.lastOutcome()->failures.size(), 1u);
    EXPECT_EQ(model.lastOutcome()->failures[0].reason, localized(QStringLiteral("apps.runningError")));
    // The single call is the one made by load() above; a reload would make it 2.
    EXPECT_EQ(fake.inventory->appsCalls.size(), 1u) << "nothing went: no reload";
    EXPECT_FALSE(model.isLoading());
    EXPECT_EQ(model.apps(), std::vector<InstalledApp>{app});
    // A second round of waiting, because the running state is read again as work of its own after
    // the outcome has arrived.
    WorkPools::waitForDone();
    support::settle();
    EXPECT_TRUE(model.isRunning(app)) << "the running state is read again";
    EXPECT_TRUE(trashed.empty());
}

TEST_F(UninstallJobTest, AConfirmedUninstallFinishesWithoutItsScreen)
{
    support::DeferredServices fake;
    auto model = std::make_unique<ApplicationsViewModel>(fake.services.get());
    model->setProcesses(std::make_shared<platform::FixedUserProcesses>());
    // The default job on the removal queue, over this fixture's cleaner.
    model->setUninstaller([cleaner = cleaner(), inventory = inventory](UninstallJob job) {
        return uninstallOnQueue(std::move(job),
                                {cleaner, inventory, std::make_shared<platform::FixedUserProcesses>()});
    });
    model->review(app);
    fake.inventory->relatedCalls.back().reply.resolve({});
    support::settle();
    model->requestUninstall();
    ASSERT_TRUE(model->showConfirm());
    model->performUninstall();
    // Destroys the model before the queue is drained, so the job has to complete with nobody left
    // to receive its outcome.
    model.reset();
    RemovalQueue::shared().drain();
    WorkPools::waitForDone();
    support::settle();
    EXPECT_TRUE(inTrash("Tool.AppImage"));
    EXPECT_TRUE(inTrash("appimage-Tool.desktop"));
    // The related reply was empty, so the job carried only the image and launcher.
    EXPECT_TRUE(fs::exists(config)) << "not ticked";
}

} // namespace
} // namespace uninstalltest
