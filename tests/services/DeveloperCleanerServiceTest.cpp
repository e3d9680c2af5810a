/*
 * Checks a scanner of developer tool caches against a throwaway home folder that the tests fill.
 * Files are written below that home, the service lists the direct children of the requested
 * categories' folders, and the tests compare items, order and recorded progress with what is on
 * disk. Expected sizes and listing orders are worked out from the files at run time, not written
 * as numbers. Categories that are present split the progress range equally, and a category's
 * children split its share. The asynchronous entry points do their work and report progress on
 * another thread, while results arrive on the calling one.
 */
#include "services/DeveloperCleanerService.h"

#include "ScanServiceTestSupport.h"

#include "models/CleanCategory.h"
#include "platform/DesktopLocations.h"
#include "services/CategoryListing.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace fs = std::filesystem;
using namespace scantest;
using ID = CleanCategoryID;

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace developercleanerservicetest {
namespace {

class DeveloperCleanerTest : public ::testing::Test {
protected:
    // The home is a subfolder of the temporary directory, which leaves room beside it for files
    // outside the home, such as the target of the escaping link in the refused-child test.
    fs::path home() const { return m_dir.path() / "home"; }
    fs::path write(const fs::path& relative, std::size_t bytes) const { return m_dir.writeFile(fs::path("home") / relative, bytes); }

    // Builds a new service on every call, over the same home. A service made before the files
    // exist still sees them later, which the Docker size test relies on.
    DeveloperCleanerService service() const { return DeveloperCleanerService(home(), guardFor(home())); }

    // Reports go to the fixture's recorder, so tests read `progress` after this returns.
    // GoogleTest makes a new fixture object for each test, which keeps one test's reports out of
    // the next.
    std::vector<CategoryScanResult> scan(std::vector<ID> categories,
                                         const CancellationToken& cancel = CancellationToken::never())
    {
        return service().scanSync(categories, cancel, progress.callback());
    }

    TempDir m_dir;
    ProgressRecorder progress;
};

// Safety and preselection are separate columns because neither follows from the other: the Gradle
// row is safe and still not selected.
struct FolderCase {
    ID category;
    const char* folder;
    SafetyLevel safety;
    bool selected;
    const char* title;
};

// The base fixture already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second Test base.
class DeveloperCleanerFolders : public DeveloperCleanerTest, public ::testing::WithParamInterface<FolderCase> {};

TEST_P(DeveloperCleanerFolders, ListsEachDirectChildWithTheCatalogueDefaultsAndTitle)
{
    const FolderCase& c = GetParam();
    // The entry is a file placed directly in the category folder, so the item must carry this very
    // path and not be marked as a directory.
    const fs::path child = write(fs::path(c.folder) / "entry", 5000);

    const std::vector<CategoryScanResult> results = scan({c.category});
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].id(), c.category);
    EXPECT_FALSE(results[0].isExpanded);
    ASSERT_EQ(results[0].items.size(), 1u);
    const CleanableItem& item = results[0].items[0];
    EXPECT_EQ(item.url, child);
    EXPECT_EQ(item.displayName, QStringLiteral("entry"));
    EXPECT_EQ(item.detail, QString::fromUtf8(c.title));
    // The size is compared with the allocated one, not with the 5000 bytes written, because a file
    // system hands out space in blocks.
    EXPECT_EQ(item.sizeBytes, allocated(child));
    EXPECT_EQ(item.safety, c.safety);
    EXPECT_EQ(item.isSelected, c.selected);
    EXPECT_EQ(item.categoryID, c.category);
    EXPECT_FALSE(item.isDirectory);
}

INSTANTIATE_TEST_SUITE_P(
    Categories, DeveloperCleanerFolders,
    ::testing::Values(
        FolderCase{ID::swiftPMCache, ".cache/org.swift.swiftpm", SafetyLevel::safe, true, "Swift Package Manager cache"},
        FolderCase{ID::homebrewCache, ".cache/Homebrew", SafetyLevel::safe, true, "Homebrew cache"},
        FolderCase{ID::gradleCache, ".gradle/caches", SafetyLevel::safe, false, "Gradle caches"}),
    [](const auto& info) { return rawValue(info.param.category).toStdString(); });

TEST_F(DeveloperCleanerTest, CategoriesWithoutOrMissingFoldersGetEmptyResultsInRequestOrder)
{
    // The Docker file really exists, so the empty result below cannot be explained by a missing
    // folder.
    write(".docker/desktop/vms/0/data/Docker.raw", 5000);
    write(".cache/org.swift.swiftpm/repo", 100);
    const std::vector<CategoryScanResult> results =
        scan({ID::dockerData, ID::homebrewCache, ID::swiftPMCache, ID::userCache});
    ASSERT_EQ(results.size(), 4u);
    EXPECT_EQ(results[0].id(), ID::dockerData);
    EXPECT_TRUE(results[0].items.empty()) << "Docker is shown, never offered";
    EXPECT_TRUE(results[1].items.empty());
    EXPECT_EQ(results[2].items.size(), 1u);
    EXPECT_EQ(results[3].id(), ID::userCache);
    EXPECT_TRUE(results[3].items.empty());
}

// The IDE folders of the other desktop have no counterpart here: such a category is not present,
// rather than present and empty, even when a folder of the other desktop's name exists.
TEST_F(DeveloperCleanerTest, CategoriesWithNoCounterpartAreLeftOutNotShownEmpty)
{
    write("Library/Developer/Xcode/DerivedData/App-abc/a.o", 100);
    write(".cache/Homebrew/wget", 100);
    const std::vector<CategoryScanResult> results =
        scan({ID::xcodeDerivedData, ID::homebrewCache, ID::simulatorCache, ID::xcodeArchives});
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].id(), ID::homebrewCache);
    // The three categories left out take no share of the range. Homebrew alone fills it: 0.0 at
    // its start, 1.0 after its single child, and 1.0 again with the closing report.
    EXPECT_EQ(progress.fractions(), (std::vector<double>{0.0, 1.0, 1.0}));

    for (ID category : {ID::xcodeDerivedData, ID::xcodeArchives, ID::simulatorCache}) {
        EXPECT_FALSE(DeveloperCleanerService::isAvailable(category));
        EXPECT_FALSE(categoryFolder(category, platform::DesktopLocations::forHome(home())).has_value());
    }
    // Docker counts as available although a scan offers no items for it.
    for (ID category : {ID::swiftPMCache, ID::homebrewCache, ID::gradleCache, ID::dockerData})
        EXPECT_TRUE(DeveloperCleanerService::isAvailable(category));
}

TEST_F(DeveloperCleanerTest, AnEmptyRequestOnlySaysDone)
{
    EXPECT_TRUE(scan({}).empty());
    const std::vector<ScanProgress> expected{{1.0, QStringLiteral("Done"), std::nullopt}};
    EXPECT_EQ(progress.reports(), expected);
}

TEST_F(DeveloperCleanerTest, FolderChildrenMeasureTheirWholeTree)
{
    // Both files lie below modules-2 at different depths, so one item must add them up, while
    // journal.lock is an item of its own.
    const fs::path a = write(".gradle/caches/modules-2/files/a.jar", 30000);
    const fs::path b = write(".gradle/caches/modules-2/metadata/b.bin", 7000);
    const fs::path file = write(".gradle/caches/journal.lock", 200);

    const std::vector<CategoryScanResult> results = scan({ID::gradleCache});
    ASSERT_EQ(results.size(), 1u);
    ASSERT_EQ(results[0].items.size(), 2u);
    // Larger items come first: the folder holds 37,000 bytes in two files, the lock file 200.
    EXPECT_EQ(results[0].items[0].url.filename(), "modules-2");
    EXPECT_EQ(results[0].items[0].sizeBytes, allocated(a) + allocated(b));
    EXPECT_TRUE(results[0].items[0].isDirectory);
    EXPECT_EQ(results[0].items[1].sizeBytes, allocated(file));
    EXPECT_FALSE(results[0].items[1].isDirectory);
}

// A file of a tool's cache is one thing the person looked at; a folder of cache entries is not.
TEST_F(DeveloperCleanerTest, OnlySingleFilesKeepTheEntryTheScanSaw)
{
    write(".gradle/caches/modules-2/files/a.jar", 30000);
    const fs::path file = write(".gradle/caches/journal.lock", 200);

    const std::vector<CategoryScanResult> results = scan({ID::gradleCache});
    ASSERT_EQ(results.size(), 1u);
    ASSERT_EQ(results[0].items.size(), 2u);
    // The folder is the larger item and so comes first; it carries no recorded entry. The lock
    // file's entry must have the inode that is on disk.
    EXPECT_FALSE(results[0].items[0].scannedAs.has_value());
    ASSERT_TRUE(results[0].items[1].scannedAs.has_value());
    EXPECT_EQ(results[0].items[1].scannedAs->inode, platform::readMetadata(file)->inode);
}

TEST_F(DeveloperCleanerTest, EqualSizesKeepListingOrder)
{
    const fs::path folder = ".cache/Homebrew";
    // Five files of one size tie with each other, and the larger llvm added afterwards must still
    // lead the list.
    for (const char* name : {"wget", "curl", "jq", "git", "zstd"})
        write(folder / name, 2000);
    write(folder / "llvm", 80000);

    const std::vector<CategoryScanResult> results = scan({ID::homebrewCache});
    ASSERT_EQ(results.size(), 1u);
    std::vector<std::string> got;
    for (const CleanableItem& item : results[0].items)
        got.push_back(item.url.filename().native());
    std::vector<std::string> expected{"llvm"};
    // Directory order depends on the file system, so the tied names are taken from a real listing.
    // A sort that did not keep equal elements in place could break this match.
    for (const std::string& name : listingOrder(home() / folder))
        if (name != "llvm")
            expected.push_back(name);
    EXPECT_EQ(got, expected);
}

TEST_F(DeveloperCleanerTest, ProgressRisesThroughEachCategorysShare)
{
    for (const char* name : {"a", "b", "c", "d"})
        write(fs::path(".cache/org.swift.swiftpm") / name, 100);
    const fs::path only = write(".cache/Homebrew/x", 100);

    scan({ID::swiftPMCache, ID::homebrewCache});
    const std::vector<ScanProgress> reports = progress.reports();
    // Two categories get half the range each. Four children cut the first half into steps of
    // 0.125, ending at 0.5; the second category then starts at 0.5 and its one child takes it to
    // 1.0, before the closing 1.0.
    EXPECT_EQ(progress.fractions(), (std::vector<double>{0.0, 0.125, 0.25, 0.375, 0.5, 0.5, 1.0, 1.0}));
    ASSERT_EQ(reports.size(), 8u);
    const QString derived = QStringLiteral("Scanning Swift Package Manager cache…");
    EXPECT_EQ(reports[0], (ScanProgress{0.0, derived, std::nullopt}));
    EXPECT_EQ(reports[1].phase, derived);
    EXPECT_TRUE(reports[1].currentPath.has_value());
    EXPECT_EQ(reports[5], (ScanProgress{0.5, QStringLiteral("Scanning Homebrew cache…"), std::nullopt}));
    EXPECT_EQ(reports[6].currentPath, QString::fromStdString(only.native()));
    EXPECT_EQ(reports[7], (ScanProgress{1.0, QStringLiteral("Done"), std::nullopt}));
}

TEST_F(DeveloperCleanerTest, ARefusedChildIsSkippedAndReportsNothing)
{
    const fs::path folder = home() / ".gradle/caches";
    // write() puts the home in front of its argument, so the folder is turned back into a path
    // relative to the home first.
    for (const char* name : {"a", "b", "c"})
        write(folder.lexically_relative(home()) / name, 100);
    // A link leading out of the home folder: the policy refuses it.
    fs::create_symlink(m_dir.writeFile("elsewhere/build", 100), folder / "escape");

    const std::vector<CategoryScanResult> results = scan({ID::gradleCache});
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].items.size(), 3u);

    // Four children share the category: each kept child reports its own position.
    std::vector<double> expected{0.0};
    const std::vector<std::string> order = listingOrder(folder);
    // The refused link keeps its place in the count but sends no report. If it is listed second,
    // the fractions are 0.0, 0.25, 0.75, 1.0 and the closing 1.0.
    for (std::size_t k = 0; k < order.size(); ++k)
        if (order[k] != "escape")
            expected.push_back(static_cast<double>(k + 1) / 4.0);
    expected.push_back(1.0);
    EXPECT_EQ(progress.fractions(), expected);
}

TEST_F(DeveloperCleanerTest, CancellingMidwayKeepsTheCategoryInHandAndStillSaysDone)
{
    for (const char* name : {"a", "b", "c"})
        write(fs::path(".gradle/caches") / name, 100);
    write(".cache/Homebrew/x", 100);

    // Before the first category (1), its first child (2), its second (3): the token trips there.
    CancellationToken cancel;
    cancel.cancelAfterChecks(3);
    const std::vector<CategoryScanResult> results = scan({ID::gradleCache, ID::homebrewCache}, cancel);
    // The second category is not begun, so it has no result at all, while the first keeps the one
    // child already measured.
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].items.size(), 1u);
    // One child of three in the first of two categories gives 1/3 of 1/2, which is 1/6. The
    // closing report then jumps to 1.0 despite the cancellation.
    EXPECT_EQ(progress.fractions(), (std::vector<double>{0.0, 1.0 / 6.0, 1.0}));
    EXPECT_EQ(progress.reports().back().phase, QStringLiteral("Done"));
}

TEST_F(DeveloperCleanerTest, DisplayOnlySizeMeasuresDockerOnly)
{
    const DeveloperCleanerService cleaner = service();
    EXPECT_EQ(cleaner.displayOnlySizeSync(ID::dockerData, CancellationToken::never()), 0) << "no Docker folder yet";

    // The desktop application's folder and the rootless engine's data both count.
    const fs::path a = write(".docker/desktop/vms/0/data/Docker.raw", 50000);
    const fs::path b = write(".local/share/docker/overlay2/l/layer", 300);
    // This file sits in .docker but outside the desktop folder, so its 9000 bytes must not appear
    // in the sum.
    write(".docker/config.json", 9000);
    write(".gradle/caches/modules/m.jar", 9000);
    EXPECT_EQ(cleaner.displayOnlySizeSync(ID::dockerData, CancellationToken::never()), allocated(a) + allocated(b));
    // The Gradle folder has a file in it by now, so its zero shows that the category is turned
    // away, not that nothing was found.
    for (ID other : {ID::gradleCache, ID::xcodeDerivedData, ID::userCache})
        EXPECT_EQ(cleaner.displayOnlySizeSync(other, CancellationToken::never()), 0) << rawValue(other).toStdString();
}

TEST_F(DeveloperCleanerTest, AsyncEntriesWorkOnAWorkerAndDeliverHere)
{
    write(".cache/org.swift.swiftpm/repositories/x", 100);
    const fs::path disk = write(".docker/desktop/Docker.raw", 8000);
    DeveloperCleanerService cleaner = service();

    const auto scanned = receive(cleaner.scan({ID::swiftPMCache}, nullptr, progress.callback()));
    EXPECT_EQ(scanned.thread, QThread::currentThread());
    // Progress callbacks run on the worker, unlike the result, so a callback that touches state of
    // the calling thread needs its own synchronisation.
    EXPECT_TRUE(progress.allOffThread(QThread::currentThread()));
    ASSERT_EQ(scanned.value.size(), 1u);
    EXPECT_EQ(scanned.value[0].items.size(), 1u);

    const auto size = receive(cleaner.displayOnlySize(ID::dockerData, nullptr));
    EXPECT_EQ(size.value, allocated(disk));
    EXPECT_EQ(size.thread, QThread::currentThread());

    // A token cancelled before the start yields no category results, not a list of empty ones. The
    // calls above pass a null token, which is accepted as well.
    auto cancelled = std::make_shared<CancellationToken>();
    cancelled->cancel();
    EXPECT_TRUE(receive(cleaner.scan({ID::swiftPMCache}, cancelled)).value.empty());
}

} // namespace
} // namespace developercleanerservicetest
