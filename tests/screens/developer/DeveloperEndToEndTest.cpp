// The developer-caches screen through the real engine on a home laid out as a Linux desktop
// lays it out: what a scan measures, what a reviewed and confirmed clean moves to the Trash,
// and that nothing else changes.
#include "screens/developer/DeveloperCleanerView.h"

#include "common/Localized.h"
#include "platform/FileMetadata.h"
#include "platform/PinnedItem.h"
#include "platform/TrashAction.h"
#include "platform/UserDefaults.h"
#include "screens/common/CleaningPresenter.h"
#include "services/AppServices.h"
#include "services/CleanerService.h"
#include "services/RemovalQueue.h"
#include "support/FixtureHome.h"
#include "support/TreeSnapshot.h"
#include "ui/CategoryReviewSheet.h"
#include "ui/CleanableItemModel.h"

#include <QTest>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace developerendtoendtest {
namespace {

// Runs scan, review, confirm and clean with the real services on a temporary home, then compares
// the whole tree before and after. Ticking one of two Gradle items shows that the choice is kept
// to inside a category as well as between categories.
TEST(DeveloperEndToEnd, AReviewedCacheGoesToTheTrashAndTheRestStays)
{
    FixtureHome fixture;
    // Two steps up from lib.jar: first files-2.1, then modules-2. That folder is the item the scan
    // lists, a direct child of caches.
    const fs::path modules = fixture.file(".gradle/caches/modules-2/files-2.1/lib.jar", 96 * 1024).parent_path().parent_path();
    fixture.file(".gradle/caches/transforms-3/abc/out.bin", 32 * 1024);
    fixture.file(".cache/Homebrew/downloads/pkg.tar.gz", 16 * 1024);
    const fs::path vm = fixture.file(".docker/desktop/vm.raw", 256 * 1024);

    // Keeps the settings in memory, apart from those of the user running the tests.
    platform::MemoryUserDefaults defaults;
    AppServices::Parts parts = AppServices::standardParts(fixture.home(), defaults);
    const fs::path trash = fixture.dataHome() / "Trash";
    // Swaps in a cleaner that moves items to the fixture's own Trash, while the standard safety
    // part stays in use. This has to happen before the parts are moved into AppServices. The
    // lambda holds its own copy of the path.
    parts.cleaner = std::make_shared<const CleanerService>(
        parts.safety, [trash](const platform::PinnedItem& item) { return platform::moveToTrash(item, trash); });
    AppServices services(std::move(parts));
    DeveloperCleanerView view(std::make_unique<DeveloperCleanerViewModel>(&services));
    // The test starts its own scan, so the view must not add one.
    view.presenter().setScanOnFirstShow(false);
    DeveloperCleanerViewModel& model = view.model();

    model.startScan();
    // qWaitFor keeps the event loop running, which queued results need in order to arrive; a plain
    // sleep would block them.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.isScanning(); }, 60'000));
    ASSERT_EQ(model.results().size(), 3u) << "Swift packages, Homebrew and Gradle";
    // A lower bound taken from the file's size on disk, as the measurement may cover more than
    // this one file.
    EXPECT_GE(model.dockerSize(), platform::readMetadata(vm)->sizeOnDisk());
    const CategoryScanResult* gradle = model.result(CleanCategoryID::gradleCache);
    ASSERT_NE(gradle, nullptr);
    ASSERT_EQ(gradle->items.size(), 2u);
    const qint64 gradleBefore = CategoryScanResult::totalBytes(std::span(gradle, 1));
    const DeveloperToolCard* gradleCard = view.cards()[2];
    EXPECT_EQ(gradleCard->fields().title, localized(QStringLiteral("cat.gradleCache.title")));
    const QString sizeBefore = gradleCard->sizeText();

    // Tick modules-2 in the Gradle review, as the sheet does.
    model.review(CleanCategoryID::gradleCache);
    CategoryReviewSheet* sheet = view.presenter().reviewSheet();
    ASSERT_NE(sheet, nullptr);
    int row = 0;
    // Searches by path, so the test does not depend on how the sheet sorts its rows. A missing
    // item ends the loop at rowCount and fails the assertion below.
    while (row < sheet->model()->rowCount() && sheet->model()->item(row)->url != modules)
        ++row;
    ASSERT_LT(row, sheet->model()->rowCount());
    sheet->model()->setSelected(row, true);
    model.confirmReviewed();
    ASSERT_TRUE(model.showConfirm());
    ASSERT_EQ(model.pendingItems().size(), 1u);
    EXPECT_EQ(model.mode(), RemovalMode::trash);

    // Taken after the scan and the ticks, so the comparison covers the removal alone. The Trash is
    // left out because it is meant to change.
    const TreeSnapshot before = TreeSnapshot::of(fixture.home()).without({trash});
    model.performClean();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.isCleaning(); }, 60'000));
    // Waits for the removal queue to empty before the disk is looked at.
    RemovalQueue::shared().drain();

    ASSERT_TRUE(model.lastOutcome());
    EXPECT_TRUE(model.lastOutcome()->failures.empty());
    EXPECT_EQ(model.lastOutcome()->removedCount, 1);
    EXPECT_TRUE(fs::exists(fixture.trashFiles() / "modules-2"));
    EXPECT_TRUE(fs::exists(fixture.trashInfo() / "modules-2.trashinfo"));
    const TreeSnapshot after = TreeSnapshot::of(fixture.home()).without({trash});
    // Equality works both ways: a further file lost and a stray file left behind would each fail
    // it.
    EXPECT_EQ(after, before.without({modules})) << TreeSnapshot::difference(before.without({modules}), after);

    // The card is smaller without a rescan; Docker keeps its size.
    EXPECT_FALSE(model.isScanning());
    // Fetched again, since the clean has changed the results and the earlier pointer may no longer
    // hold. Of the two items only transforms-3 is left.
    gradle = model.result(CleanCategoryID::gradleCache);
    ASSERT_EQ(gradle->items.size(), 1u);
    EXPECT_LT(CategoryScanResult::totalBytes(std::span(gradle, 1)), gradleBefore);
    EXPECT_NE(gradleCard->sizeText(), sizeBefore);
    EXPECT_TRUE(fs::exists(vm));
}

} // namespace
} // namespace developerendtoendtest
