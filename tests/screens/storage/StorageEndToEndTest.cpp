// The storage screen through the real engine on a home laid out as a Linux desktop lays it out:
// emptying the Trash through the review and confirm sheets deletes the entries and their
// descriptions and nothing else; a clean in the system-data section moves a cache into the
// Trash and the categories are scanned once more; a card's clean leaves the section's report.
#include "screens/storage/StorageCleanerView.h"

#include "common/Formatters.h"
#include "common/Localized.h"
#include "common/PermissionManager.h"
#include "common/SettingsStore.h"
#include "platform/PinnedItem.h"
#include "platform/RunningApplications.h"
#include "platform/TrashAction.h"
#include "platform/UserDefaults.h"
#include "screens/common/CleaningPresenter.h"
#include "screens/storage/SystemDataSection.h"
#include "services/AppServices.h"
#include "services/CleanerService.h"
#include "services/RemovalQueue.h"
#include "support/FixtureHome.h"
#include "support/TreeSnapshot.h"
#include "ui/CapsuleButton.h"
#include "ui/CategoryReviewSheet.h"
#include "ui/ConfirmCleanSheet.h"
#include "ui/StorageCategoryCard.h"
#include "ui/ThemedLabel.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <span>

namespace fs = std::filesystem;

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace storageendtoendtest {
namespace {

class StorageEndToEnd : public ::testing::Test {
protected:
    StorageEndToEnd()
    {
        trashedFile = fixture.trashed("a.txt", 3'000);
        trashedFolder = fixture.file(fixture.trashFiles() / "dir" / "sub" / "deep.bin", 5'000).parent_path().parent_path();
        fixture.file(trashedFolder / "inner.txt", 700);
        fixture.text(fixture.trashInfo() / "dir.trashinfo",
                     "[Trash Info]\nPath=/tmp/dir\nDeletionDate=2024-01-02T03:04:05\n");
        cache = fixture.cacheEntry("app", 64 * 1024);
        film = fixture.file(fixture.downloads() / "film.mkv", 12'000'000);
        fixture.file("Documents/keep.odt", 4'000);

        AppServices::Parts parts = AppServices::standardParts(fixture.home(), defaults);
        CleanerService::Facilities facilities;
        facilities.runningApplications = std::make_shared<platform::FixedRunningApplications>();
        const fs::path trash = fixture.dataHome() / "Trash";
        parts.cleaner = std::make_shared<const CleanerService>(
            parts.safety, [trash](const platform::PinnedItem& item) { return platform::moveToTrash(item, trash); },
            std::move(facilities));
        parts.settings->setDownloadsThresholdMB(10);
        services = std::make_unique<AppServices>(std::move(parts));
        view = std::make_unique<StorageCleanerView>(std::make_unique<StorageCleanerViewModel>(services.get()),
                                                    *services->permissions);
        view->resize(900, 800);
    }

    StorageCleanerViewModel& vm() const { return view->model(); }

    void waitForScan()
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !vm().isScanning(); }, 60'000));
    }

    FixtureHome fixture;
    platform::MemoryUserDefaults defaults;
    fs::path trashedFile, trashedFolder, cache, film;
    std::unique_ptr<AppServices> services;
    std::unique_ptr<StorageCleanerView> view;
};

TEST_F(StorageEndToEnd, EmptyingTheTrashDeletesEntriesAndDescriptionsThenTheSectionsCleanRescansOnce)
{
    view->show();
    waitForScan();
    const CategoryScanResult* trash = vm().result(CleanCategoryID::trash);
    ASSERT_NE(trash, nullptr);
    ASSERT_EQ(trash->items.size(), 2u);
    ASSERT_NE(vm().result(CleanCategoryID::downloadsLargeFiles), nullptr);
    EXPECT_EQ(vm().result(CleanCategoryID::downloadsLargeFiles)->items.size(), 1u);

    // Review the Trash, tick everything, confirm the permanent deletion the sheet insists on.
    view->cards()[2]->reviewButton()->click();
    CategoryReviewSheet* review = view->presenter().reviewSheet();
    ASSERT_NE(review, nullptr);
    if (!review->selectAll()->isChecked())
        review->selectAll()->click();
    ASSERT_TRUE(review->cleanButton()->isEnabled());
    review->cleanButton()->click();
    QCoreApplication::processEvents();
    ConfirmCleanSheet* confirm = view->presenter().confirmSheet();
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->mode(), RemovalMode::permanentDelete);
    EXPECT_FALSE(confirm->canConfirm()) << "not before the acknowledgement";
    ASSERT_NE(confirm->acknowledgement(), nullptr);
    confirm->acknowledgement()->click();
    ASSERT_TRUE(confirm->canConfirm());

    const fs::path trashFolder = fixture.dataHome() / "Trash";
    const TreeSnapshot before = TreeSnapshot::of(fixture.home());
    confirm->confirmButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return vm().lastOutcome().has_value(); }, 60'000));
    RemovalQueue::shared().drain();

    const CleanOutcome& outcome = *vm().lastOutcome();
    EXPECT_TRUE(outcome.failures.empty()) << outcome.failures.front().reason.toStdString();
    EXPECT_EQ(outcome.removedCount, 2);
    EXPECT_EQ(outcome.mode, RemovalMode::permanentDelete);
    for (const fs::path& gone : {trashedFile, trashedFolder, fixture.trashInfo() / "a.txt.trashinfo",
                                 fixture.trashInfo() / "dir.trashinfo"})
        EXPECT_FALSE(fs::exists(fs::symlink_status(gone))) << gone;
    EXPECT_TRUE(fs::is_directory(fixture.trashFiles()));
    EXPECT_TRUE(fs::is_directory(fixture.trashInfo()));
    const std::vector<fs::path> removed{trashedFile, trashedFolder, fixture.trashInfo() / "a.txt.trashinfo",
                                        fixture.trashInfo() / "dir.trashinfo"};
    const TreeSnapshot after = TreeSnapshot::of(fixture.home());
    EXPECT_EQ(after, before.without(removed)) << TreeSnapshot::difference(before.without(removed), after);
    EXPECT_TRUE(vm().result(CleanCategoryID::trash)->items.empty()) << "taken out without a rescan";
    EXPECT_FALSE(vm().isScanning());

    // The section measures, and its caches row offers ~/.cache/app.
    SystemDataViewModel& sd = view->section().model();
    sd.analyze(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sd.isAnalyzing(); }, 60'000));
    ASSERT_TRUE(sd.report());
    const SystemDataGroup* caches = nullptr;
    for (const SystemDataGroup& group : sd.report()->groups)
        if (group.categoryID == CleanCategoryID::userCache)
            caches = &group;
    ASSERT_NE(caches, nullptr);
    const auto app = std::find_if(caches->items.begin(), caches->items.end(),
                                  [&](const CleanableItem& item) { return item.url == cache; });
    ASSERT_NE(app, caches->items.end());
    const QUuid appId = app->id;
    sd.review(*caches);
    sd.setItemSelected(appId, true);
    sd.confirmReviewed();
    ASSERT_TRUE(sd.showConfirm());
    EXPECT_EQ(sd.mode(), RemovalMode::trash);

    QSignalSpy scans(&vm(), &CleaningViewModel::isScanningChanged);
    const TreeSnapshot beforeSection = TreeSnapshot::of(fixture.home()).without({trashFolder});
    sd.performClean();
    ASSERT_TRUE(QTest::qWaitFor([&] { return sd.lastOutcome().has_value() && !sd.isCleaning(); }, 60'000));
    waitForScan();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sd.isAnalyzing(); }, 60'000));
    RemovalQueue::shared().drain();

    EXPECT_TRUE(sd.lastOutcome()->failures.empty());
    EXPECT_EQ(sd.lastOutcome()->removedCount, 1);
    EXPECT_TRUE(fs::exists(fixture.trashFiles() / "app"));
    EXPECT_TRUE(fs::exists(fixture.trashInfo() / "app.trashinfo"));
    const TreeSnapshot afterSection = TreeSnapshot::of(fixture.home()).without({trashFolder});
    EXPECT_EQ(afterSection, beforeSection.without({cache}))
        << TreeSnapshot::difference(beforeSection.without({cache}), afterSection);

    // Exactly one rescan of the categories: started, then ended.
    EXPECT_EQ(scans.count(), 2);
    const CategoryScanResult* trashNow = vm().result(CleanCategoryID::trash);
    ASSERT_NE(trashNow, nullptr);
    ASSERT_EQ(trashNow->items.size(), 1u);
    EXPECT_EQ(trashNow->items[0].url, fixture.trashFiles() / "app");
    for (const CleanableItem& item : vm().result(CleanCategoryID::userCache)->items)
        EXPECT_NE(item.url, cache);
}

// Trash rows say where each entry came from and when; a clean that moves items into the Trash
// shows them in its card at once; emptying the Trash also takes the descriptions of entries
// that are no longer there.
TEST_F(StorageEndToEnd, TrashRowsNameTheirOriginTheCardFollowsACleanAndEmptyingSweepsOrphans)
{
    const fs::path orphan = fixture.text(fixture.trashInfo() / "pip.2.trashinfo",
                                         "[Trash Info]\nPath=/home/ann/.cache/pip\nDeletionDate=2024-05-06T07:08:09\n");
    fs::last_write_time(orphan, fs::file_time_type::clock::now() - std::chrono::hours(2));
    const fs::path justWritten = fixture.text(fixture.trashInfo() / "moving.trashinfo", "[Trash Info]\nPath=/tmp/moving\n");

    view->show();
    waitForScan();
    const CategoryScanResult* trash = vm().result(CleanCategoryID::trash);
    ASSERT_NE(trash, nullptr);
    const auto row = [&](const fs::path& url) -> const CleanableItem* {
        const CategoryScanResult* now = vm().result(CleanCategoryID::trash);
        for (const CleanableItem& item : now->items)
            if (item.url == url)
                return &item;
        return nullptr;
    };
    ASSERT_NE(row(trashedFile), nullptr);
    EXPECT_EQ(row(trashedFile)->detail,
              localizedFormat(QStringLiteral("stor.trashOrigin"),
                              {QString::fromStdString((fixture.home() / "Documents/a.txt").native()),
                               formatDate(QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5)))}));
    ASSERT_NE(row(trashedFolder), nullptr);
    EXPECT_TRUE(row(trashedFolder)->detail->contains(QStringLiteral("/tmp/dir")));

    // The caches' entry goes to the Trash; the Trash card shows it without a rescan.
    vm().review(CleanCategoryID::userCache);
    const CategoryScanResult* caches = vm().result(CleanCategoryID::userCache);
    ASSERT_NE(caches, nullptr);
    for (const CleanableItem& item : caches->items)
        vm().setItemSelected(item.id, item.url == cache);
    vm().confirmReviewed();
    ASSERT_TRUE(vm().showConfirm());
    ASSERT_EQ(vm().mode(), RemovalMode::trash);
    vm().performClean();
    ASSERT_TRUE(QTest::qWaitFor([&] { return vm().lastOutcome().has_value() && !vm().isCleaning(); }, 60'000));
    RemovalQueue::shared().drain();
    ASSERT_EQ(vm().lastOutcome()->removedCount, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return row(fixture.trashFiles() / "app") != nullptr; }, 60'000));
    EXPECT_FALSE(vm().isScanning());
    EXPECT_TRUE(row(fixture.trashFiles() / "app")->detail->contains(QString::fromStdString(cache.native())));

    // Empty it: entries, their descriptions and the stale orphan go; a description written a
    // moment ago may belong to a move under way and stays.
    vm().review(CleanCategoryID::trash);
    for (const CleanableItem& item : vm().result(CleanCategoryID::trash)->items)
        vm().setItemSelected(item.id, true);
    vm().confirmReviewed();
    ASSERT_TRUE(vm().showConfirm());
    ASSERT_EQ(vm().mode(), RemovalMode::permanentDelete);
    vm().performClean();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !vm().isCleaning(); }, 60'000));
    RemovalQueue::shared().drain();
    EXPECT_TRUE(vm().lastOutcome()->failures.empty());
    EXPECT_FALSE(fs::exists(orphan));
    EXPECT_TRUE(fs::exists(justWritten));
    EXPECT_TRUE(fs::is_empty(fixture.trashFiles()));
}

// The page shows one figure for one name: the User logs card and the section's User logs row
// count the same files, the session's error logs included. A card's clean takes what it
// removed out of the section's report at once: its review no longer offers pip and the
// thumbnails, and its figures no longer count them.
TEST_F(StorageEndToEnd, ACardsCleanLeavesTheSectionsReviewAndTheLogsReadOneFigure)
{
    const fs::path pip = fixture.cacheEntry("pip", 40'000);
    const fs::path thumbnails = fixture.cacheEntry("thumbnails", 24'000);
    const fs::path fonts = fixture.cacheEntry("fontconfig", 8'000);
    fixture.xorgLog("Xorg.0.log", 12'000);
    fixture.file(".xsession-errors", 20'000);
    fixture.file(".xsession-errors.old", 6'000);

    view->show();
    waitForScan();
    SystemDataViewModel& sd = view->section().model();
    view->section().analyzeButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sd.isAnalyzing(); }, 60'000));
    ASSERT_TRUE(sd.report());
    SystemDataResults* results = view->section().results();
    ASSERT_NE(results, nullptr);
    const auto row = [&](CleanCategoryID category) -> std::size_t {
        for (std::size_t i = 0; i < sd.report()->groups.size(); ++i)
            if (sd.report()->groups[i].categoryID == category)
                return i;
        ADD_FAILURE() << "no row";
        return 0;
    };

    // User logs: the card's figure and count, and the row's.
    const std::size_t logs = row(CleanCategoryID::userLogs);
    const CategoryScanResult* logResult = vm().result(CleanCategoryID::userLogs);
    ASSERT_NE(logResult, nullptr);
    EXPECT_EQ(logResult->items.size(), 3u);
    EXPECT_EQ(sd.report()->groups[logs].items.size(), 3u);
    EXPECT_EQ(sd.report()->groups[logs].sizeBytes, CategoryScanResult::totalBytes(std::span(logResult, 1)));
    EXPECT_EQ(results->sizeLabels()[logs]->text(), view->cards()[1]->sizeText());

    // The caches card cleans pip and the thumbnails.
    const std::size_t caches = row(CleanCategoryID::userCache);
    const qint64 cachesBefore = sd.report()->groups[caches].sizeBytes;
    const QString foundBefore = results->foundText();
    qint64 goneBytes = 0;
    for (const CleanableItem& item : sd.report()->groups[caches].items)
        if (item.url == pip || item.url == thumbnails)
            goneBytes += item.sizeBytes;
    ASSERT_GT(goneBytes, 0);
    vm().review(CleanCategoryID::userCache);
    for (const CleanableItem& item : vm().result(CleanCategoryID::userCache)->items)
        vm().setItemSelected(item.id, item.url == pip || item.url == thumbnails);
    vm().confirmReviewed();
    ASSERT_TRUE(vm().showConfirm());
    vm().performClean();
    ASSERT_TRUE(QTest::qWaitFor([&] { return vm().lastOutcome().has_value() && !vm().isCleaning(); }, 60'000));
    RemovalQueue::shared().drain();
    ASSERT_EQ(vm().lastOutcome()->removedCount, 2);
    EXPECT_FALSE(fs::exists(pip));
    EXPECT_FALSE(fs::exists(thumbnails));
    EXPECT_TRUE(fs::exists(fixture.trashFiles() / "pip"));

    // The section's review offers neither, and its figures count neither, with no analysis.
    EXPECT_FALSE(sd.isAnalyzing());
    ASSERT_TRUE(sd.report());
    EXPECT_EQ(sd.report()->groups[caches].sizeBytes, cachesBefore - goneBytes);
    results = view->section().results();
    ASSERT_NE(results, nullptr);
    EXPECT_EQ(results->sizeLabels()[caches]->text(), formatBytes(cachesBefore - goneBytes));
    EXPECT_NE(results->foundText(), foundBefore);
    ASSERT_NE(results->reviewButtons()[caches], nullptr);
    results->reviewButtons()[caches]->click();
    ASSERT_EQ(sd.reviewing(), CleanCategoryID::userCache);
    const std::optional<CategoryScanResult> reviewed = sd.reviewedResult();
    ASSERT_TRUE(reviewed);
    std::vector<fs::path> offered;
    for (const CleanableItem& item : reviewed->items)
        offered.push_back(item.url);
    EXPECT_EQ(std::count(offered.begin(), offered.end(), pip), 0);
    EXPECT_EQ(std::count(offered.begin(), offered.end(), thumbnails), 0);
    EXPECT_EQ(std::count(offered.begin(), offered.end(), fonts), 1);
    sd.closeReview();
}

} // namespace
} // namespace storageendtoendtest
