// The smart scan through the real engine on a home laid out as a Linux desktop lays it out:
// what it finds, what a confirmed clean moves to the Trash, and that nothing else changes.
#include "screens/smartscan/SmartScanViewModel.h"

#include "common/Localized.h"
#include "common/SettingsStore.h"
#include "platform/FileMetadata.h"
#include "platform/PinnedItem.h"
#include "platform/RunningApplications.h"
#include "platform/TrashAction.h"
#include "platform/UserDefaults.h"
#include "services/AppServices.h"
#include "services/CleanerService.h"
#include "services/RemovalQueue.h"
#include "support/FixtureHome.h"
#include "support/TreeSnapshot.h"

#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace fs = std::filesystem;

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace smartscanendtoendtest {
namespace {

// Each test plants known files in a temporary home, runs the real services over it and compares
// what the model lists or removes with the paths the constructor kept. A test scans, asks for the
// clean, confirms it, then waits for the outcome and for the rescan that follows. The removal
// queue is shared by the process, so tests drain it before they read the disk.
class SmartScanEndToEnd : public ::testing::Test {
protected:
    SmartScanEndToEnd()
    {
        // Set before film and small are made, since both are placed under fixture.downloads(). The
        // folder has a localized name, so code that assumed an English one would not find them.
        fixture.setUserFolders({{platform::UserFolder::download, "Téléchargements"}});
        cache = fixture.cacheEntry("app", 64 * 1024);
        log = fixture.xorgLog("Xorg.0.log", 32 * 1024);
        gradle = fixture.gradleCache("modules-2", 128 * 1024);
        film = fixture.file(fixture.downloads() / "film.mkv", 12'000'000);
        small = fixture.file(fixture.downloads() / "notes.txt", 2'000);
        chrome = fixture.chromeProfile("Default", 256 * 1024);
        // Belongs to none of the scanned sources. It is there for the tree comparison, which would
        // show it missing or changed.
        fixture.file("Documents/keep.odt", 4'000);

        AppServices::Parts parts = AppServices::standardParts(fixture.home(), defaults);
        CleanerService::Facilities facilities;
        // Keeps the result independent of the machine: a Chrome really open during the test run
        // must not disable the browser entries.
        facilities.runningApplications = std::make_shared<platform::FixedRunningApplications>();
        const fs::path trash = fixture.dataHome() / "Trash";
        // Replaces the standard cleaner so that removals land in the fixture's own Trash. The
        // lambda copies the path because the cleaner outlives this constructor, and parts.safety
        // has to be read before parts is moved into the services below.
        parts.cleaner = std::make_shared<const CleanerService>(
            parts.safety, [trash](const platform::PinnedItem& item) { return platform::moveToTrash(item, trash); },
            std::move(facilities));
        // Ten megabytes lies between the two downloads: film has 12,000,000 bytes and is listed,
        // small has 2,000 and is not.
        parts.settings->setDownloadsThresholdMB(10);
        services = std::make_unique<AppServices>(std::move(parts));
        model = std::make_unique<SmartScanViewModel>(services.get());
    }

    // Spins the event loop until the scan ends. It returns at once if no scan is under way, so it
    // belongs after a call that starts one. A timeout fails the test but leaves only this helper,
    // and the caller goes on.
    void scanToTheEnd()
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !model->isScanning(); }, 60'000));
    }

    // Every url of every entry now listed.
    std::set<fs::path> listed() const
    {
        // A set hides a path listed twice, so a test that cares about duplicates has to look at
        // the groups themselves.
        std::set<fs::path> urls;
        for (const SmartGroup& group : model->groups())
            for (const SmartEntry& entry : group.entries)
                urls.insert(entry.urls.begin(), entry.urls.end());
        return urls;
    }

    // Members are destroyed from the last to the first: the model goes before the services it
    // points to, and those before the defaults and the home they were built on.
    FixtureHome fixture;
    platform::MemoryUserDefaults defaults;
    fs::path cache, log, gradle, film, small;
    FixtureHome::BrowserProfile chrome;
    std::unique_ptr<AppServices> services;
    std::unique_ptr<SmartScanViewModel> model;
};

TEST_F(SmartScanEndToEnd, FindsTheFourSourcesAndTrashesOnlyWhatWasChosen)
{
    model->startScan(false);
    scanToTheEnd();

    // The browser entry stands for the folder above the profile's cache, so this is the path
    // expected in the listing and later in the Trash.
    const fs::path chromeCache = chrome.cache.parent_path();   // ~/.cache/google-chrome
    const std::set<fs::path> found = listed();
    for (const fs::path& expected : {cache, log, gradle, film, chromeCache, chrome.cookies.front()})
        EXPECT_TRUE(found.contains(expected)) << expected;
    EXPECT_FALSE(found.contains(small)) << "below the threshold";
    // Chrome's cache shows once, in the browser group.
    const SmartGroup* system = model->group(SmartScanViewModel::kSystem);
    ASSERT_NE(system, nullptr);
    for (const SmartEntry& entry : system->entries)
        EXPECT_NE(entry.urls.front(), chromeCache);

    // Tick the large file; the safe entries come ticked already.
    const SmartGroup* large = model->group(SmartScanViewModel::kLarge);
    ASSERT_NE(large, nullptr);
    // Only film passes the threshold, which makes entries[0] safe to take as film below.
    ASSERT_EQ(large->entries.size(), 1u);
    model->setEntrySelected(SmartScanViewModel::kLarge, large->entries[0].id, true);
    std::vector<fs::path> chosen;
    for (const SmartGroup& group : model->groups())
        for (const SmartEntry& entry : group.selectedEntries())
            chosen.insert(chosen.end(), entry.urls.begin(), entry.urls.end());
    // The paths come group by group, so they are sorted to match the expected list. The cookies
    // are missing from it because their entry is listed but not ticked.
    std::sort(chosen.begin(), chosen.end());
    EXPECT_EQ(chosen, (std::vector<fs::path>{cache, chromeCache, gradle, log, film}));

    const fs::path trash = fixture.dataHome() / "Trash";
    // Taken after the scan, so the comparison covers only the clean and its rescan. The Trash is
    // left out because the clean is meant to fill it.
    const TreeSnapshot before = TreeSnapshot::of(fixture.home()).without({trash});
    model->requestClean();
    ASSERT_TRUE(model->showConfirm());
    model->performClean();
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->lastOutcome().has_value(); }, 60'000));
    // The outcome arrives before the rescan has ended, so both are waited for, and the queue is
    // drained before the tree is read.
    scanToTheEnd();
    RemovalQueue::shared().drain();

    const CleanOutcome& outcome = *model->lastOutcome();
    // The message is built only when the check fails, that is when there is a first failure to
    // read.
    EXPECT_TRUE(outcome.failures.empty()) << outcome.failures.front().reason.toStdString();
    EXPECT_EQ(outcome.removedCount, 5);
    EXPECT_EQ(outcome.mode, RemovalMode::trash);
    for (const fs::path& path : chosen) {
        // symlink_status does not follow links, so even a dangling link left at the path would
        // count as still there.
        EXPECT_FALSE(fs::exists(fs::symlink_status(path))) << path;
        const fs::path name = path.filename();
        // The five chosen paths have different file names, so each is expected in the Trash under
        // its own name, with its .trashinfo record beside it.
        EXPECT_TRUE(fs::exists(fixture.trashFiles() / name)) << name;
        EXPECT_TRUE(fs::exists(fixture.trashInfo() / (name.native() + ".trashinfo"))) << name;
    }
    const TreeSnapshot after = TreeSnapshot::of(fixture.home()).without({trash});
    EXPECT_EQ(after, before.without(chosen)) << TreeSnapshot::difference(before.without(chosen), after);

    // The rescan that follows lists none of them and keeps the outcome.
    const std::set<fs::path> relisted = listed();
    for (const fs::path& path : chosen)
        EXPECT_FALSE(relisted.contains(path)) << path;
    EXPECT_TRUE(relisted.contains(chrome.cookies.front()));
    EXPECT_TRUE(model->lastOutcome());
}

// A browser's entry stands for the caches of every profile: the confirmation counts it once,
// and so does the outcome after it, while every one of its folders goes.
TEST_F(SmartScanEndToEnd, TheOutcomeCountsTheEntriesTheConfirmationCounted)
{
    const FixtureHome::BrowserProfile second = fixture.chromeProfile("Profile 1", 128 * 1024);
    // The file only gives the folder some content. The entry lists the GPUCache folder, hence
    // parent_path.
    const fs::path gpu = fixture.file(chrome.profile / "GPUCache" / "data_0", 32 * 1024).parent_path();
    const fs::path secondGpu = fixture.file(second.profile / "GPUCache" / "data_0", 32 * 1024).parent_path();
    model->startScan(false);
    scanToTheEnd();

    std::size_t chosenEntries = 0;
    std::vector<fs::path> chosen;
    for (const SmartGroup& group : model->groups())
        for (const SmartEntry& entry : group.selectedEntries()) {
            ++chosenEntries;
            chosen.insert(chosen.end(), entry.urls.begin(), entry.urls.end());
        }
    for (const fs::path& folder : {gpu, secondGpu})
        ASSERT_EQ(std::count(chosen.begin(), chosen.end(), folder), 1) << folder;
    // Guards the point of the test: if every entry had a single path, counting paths and counting
    // entries would give the same number.
    ASSERT_GT(chosen.size(), chosenEntries) << "an entry of several folders";

    model->requestClean();
    ASSERT_TRUE(model->showConfirm());
    // Read while the confirmation is open, as the number the outcome must repeat.
    const std::size_t confirmed = model->pendingItems().size();
    EXPECT_EQ(confirmed, chosenEntries);
    model->performClean();
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->lastOutcome().has_value(); }, 60'000));
    scanToTheEnd();
    RemovalQueue::shared().drain();

    const CleanOutcome& outcome = *model->lastOutcome();
    EXPECT_TRUE(outcome.failures.empty()) << outcome.failures.front().reason.toStdString();
    EXPECT_EQ(outcome.removedCount, qint64(confirmed));
    for (const fs::path& path : chosen)
        EXPECT_FALSE(fs::exists(fs::symlink_status(path))) << path;
}

TEST_F(SmartScanEndToEnd, AGoneModelsConfirmedCleanStillRunsToItsEnd)
{
    model->startScan(false);
    scanToTheEnd();
    model->requestClean();
    model->performClean();
    // Destroys the model straight after the confirmation. There is no outcome left to wait for, so
    // draining the queue is how the test learns that the removals are done.
    model.reset();
    RemovalQueue::shared().drain();
    EXPECT_FALSE(fs::exists(cache));
    EXPECT_FALSE(fs::exists(gradle));
    EXPECT_TRUE(fs::exists(film)) << "never chosen";
    EXPECT_TRUE(fs::exists(fixture.trashFiles() / "app"));
}

TEST_F(SmartScanEndToEnd, ALargeFileSavedOverAfterTheScanStaysAndTheRestGoes)
{
    model->startScan(false);
    scanToTheEnd();
    const SmartGroup* large = model->group(SmartScanViewModel::kLarge);
    ASSERT_NE(large, nullptr);
    ASSERT_EQ(large->entries.size(), 1u);
    model->setEntrySelected(SmartScanViewModel::kLarge, large->entries[0].id, true);
    model->requestClean();
    ASSERT_TRUE(model->showConfirm());

    // The replacement gets the same length, so the size alone cannot give the change away.
    const auto length = fs::file_size(film);
    fixture.file(fs::path(film).replace_filename("film.saving"), length);
    // Saves the way many editors do: write a new file beside the old one, then rename it over. The
    // path stays the same but now leads to another inode.
    fs::rename(fs::path(film).replace_filename("film.saving"), film);
    // Read after the rename, to prove at the end that the file still there is the replacement
    // itself.
    const auto inode = platform::readMetadata(film)->inode;

    model->performClean();
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->lastOutcome().has_value(); }, 60'000));
    scanToTheEnd();
    RemovalQueue::shared().drain();

    const CleanOutcome& outcome = *model->lastOutcome();
    ASSERT_EQ(outcome.failures.size(), 1u);
    EXPECT_EQ(outcome.failures[0].url, film);
    EXPECT_EQ(outcome.failures[0].reason, localized(QStringLiteral("removal.changedSinceScan")));
    ASSERT_TRUE(platform::readMetadata(film));
    EXPECT_EQ(platform::readMetadata(film)->inode, inode);
    EXPECT_FALSE(fs::exists(fixture.trashFiles() / film.filename()));
    EXPECT_FALSE(fs::exists(cache)) << "the other chosen entries still go";
}

} // namespace
} // namespace smartscanendtoendtest
