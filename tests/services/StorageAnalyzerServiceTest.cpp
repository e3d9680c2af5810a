/*
 * Tests the storage analyzer's two results: a snapshot of the home folder's volume and an estimate
 * of what cleaning would free. The snapshot cases feed it a canned volume answer through an
 * injected interface and compare names and numbers; a further test asks the real disk. The
 * estimate tests build a small home in a temporary folder and expect sums of the files' allocated
 * sizes, not of the lengths written. The plain sum, the list by folder and their asynchronous
 * forms are then checked against each other and against a cleaning scan.
 */
#include "services/StorageAnalyzerService.h"

#include "ScanServiceTestSupport.h"

#include "platform/DiskVolume.h"
#include "platform/TrashFolder.h"
#include "services/ScanService.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using namespace scantest;

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace storageanalyzerservicetest {
namespace {

// Gives the same answer for whatever path it is asked about and keeps the last path, so a test can
// check both the result and which folder was looked up.
class FixedVolumes final : public platform::DiskVolumes {
public:
    explicit FixedVolumes(std::optional<platform::VolumeInfo> info) : m_info(std::move(info)) {}
    std::optional<platform::VolumeInfo> volumeInfo(const fs::path& path) const override
    {
        asked = path;
        return m_info;
    }
    // Mutable because the interface's query is const. The test shares ownership of this object
    // with the analyzer and reads the path after the call.
    mutable fs::path asked;

private:
    std::optional<platform::VolumeInfo> m_info;
};

struct SnapshotCase {
    const char* name;
    // Without a value the whole volume is unreadable; with one, single fields may still be
    // missing.
    std::optional<platform::VolumeInfo> volume;
    DiskSnapshot expected;
};

class StorageSnapshot : public ::testing::TestWithParam<SnapshotCase> {};

TEST_P(StorageSnapshot, TakesTheVolumeOfTheHomeFolderWithItsFallbacks)
{
    auto volumes = std::make_shared<FixedVolumes>(GetParam().volume);
    const StorageAnalyzerService analyzer("/srv/people/ana", volumes);
    EXPECT_EQ(analyzer.diskSnapshot(), GetParam().expected);
    EXPECT_EQ(volumes->asked, fs::path("/srv/people/ana"));
}

// Expected when the volume has neither a label nor a mount point other than the root, and whenever
// the figures are dropped.
const QString kDefault = QStringLiteral("Home disk");
const QString kData = QStringLiteral("Data");
const QString kHome = QStringLiteral("/home");
const QString kRoot = QStringLiteral("/");

// The fields of VolumeInfo are, in order, name, total, space for important usage, plain available
// space and mount point. A missing figure differs from a zero: total 1000 with plain space 0 stays
// {1000, 0}, while total 1000 with both free figures missing becomes {0, 0} and loses the label
// too.
INSTANTIATE_TEST_SUITE_P(
    Volumes, StorageSnapshot,
    ::testing::Values(
        SnapshotCase{"Unreadable", std::nullopt, {kDefault, 0, 0}},
        SnapshotCase{"ImportantUsagePreferred", platform::VolumeInfo{kData, 1000, 700, 400}, {kData, 1000, 700}},
        SnapshotCase{"PlainAvailableWhenImportantMissing", platform::VolumeInfo{kData, 1000, std::nullopt, 400},
                     {kData, 1000, 400}},
        SnapshotCase{"NoTotalDropsEverything", platform::VolumeInfo{kData, std::nullopt, 700, 400}, {kDefault, 0, 0}},
        SnapshotCase{"NoFreeSpaceDropsTheKnownTotal", platform::VolumeInfo{kData, 1000, std::nullopt, std::nullopt},
                     {kDefault, 0, 0}},
        SnapshotCase{"NamelessKeepsItsNumbers", platform::VolumeInfo{std::nullopt, 1000, std::nullopt, 0},
                     {kDefault, 1000, 0}},
        SnapshotCase{"LabelBeforeMountPoint", platform::VolumeInfo{kData, 1000, std::nullopt, 10, kHome}, {kData, 1000, 10}},
        SnapshotCase{"UnlabelledIsNamedByItsMountPoint", platform::VolumeInfo{std::nullopt, 1000, std::nullopt, 10, kHome},
                     {kHome, 1000, 10}},
        SnapshotCase{"UnlabelledRootIsTheHomeDisk", platform::VolumeInfo{std::nullopt, 1000, std::nullopt, 10, kRoot},
                     {kDefault, 1000, 10}}),
    [](const auto& info) { return std::string(info.param.name); });

// The real figures differ by machine, so the test asserts just the relations between them.
TEST(StorageSnapshotOnThisMachine, ReadsTheVolumeOfTheHomeFolder)
{
    TempDir home;
    const DiskSnapshot snapshot = StorageAnalyzerService(home.path()).diskSnapshot();
    EXPECT_GT(snapshot.totalBytes, 0);
    EXPECT_GE(snapshot.freeBytes, 0);
    EXPECT_LE(snapshot.freeBytes, snapshot.totalBytes);
    EXPECT_FALSE(snapshot.volumeName.isEmpty());
}

class StorageEstimate : public ::testing::Test {
protected:
    fs::path home() const { return m_dir.path() / "home"; }
    fs::path write(const fs::path& relative, std::size_t bytes) const { return m_dir.writeFile(fs::path("home") / relative, bytes); }
    // The estimates need no volume, so the lookup answers nothing. Each call builds a new
    // analyzer, so none of its state carries over between two estimates.
    StorageAnalyzerService analyzer() const { return StorageAnalyzerService(home(), std::make_shared<FixedVolumes>(std::nullopt)); }

    TempDir m_dir;
};

TEST_F(StorageEstimate, SumsTheCacheLogAndTrashFoldersWholeWithoutAnyFilter)
{
    // This path is absolute, but writeFile takes one below the temporary folder;
    // lexically_relative cuts the prefix by text alone, so the folder need not exist yet.
    const fs::path trash = platform::trashFilesDirectory(home());
    const qint64 expected = allocated(write(".cache/app/blob", 30000))
        + allocated(write(".cache/mozilla/firefox/cache2/entry", 7000))  // browser data counts here
        + allocated(write(".local/share/xorg/Xorg.0.log", 5000))
        + allocated(m_dir.writeFile(trash.lexically_relative(m_dir.path()) / "old.zip", 12000));
    // The other desktop's build products have no counterpart here, so its folder counts for nothing.
    write("Library/Developer/Xcode/DerivedData/App/Build/a.o", 9000);
    // Decoys larger than the counted files: the trash's info records and ordinary downloads must
    // stay out of the sum.
    write(".local/share/Trash/info/old.zip.trashinfo", 90000);
    write("Downloads/elsewhere.bin", 90000);

    EXPECT_EQ(analyzer().estimateReclaimableSync(CancellationToken::never()), expected);
}

TEST_F(StorageEstimate, MissingFoldersAddNothing)
{
    // No trash is written, so a location is absent here; below, the home itself does not exist and
    // the estimate is 0.
    const qint64 caches = allocated(write(".cache/app/blob", 30000));
    const qint64 logs = allocated(write(".local/share/xorg/Xorg.0.log", 5000));
    EXPECT_EQ(analyzer().estimateReclaimableSync(CancellationToken::never()), caches + logs);
    EXPECT_EQ(StorageAnalyzerService(m_dir.path() / "nobody").estimateReclaimableSync(CancellationToken::never()), 0);
}

TEST_F(StorageEstimate, CancellingReturnsAPartialSum)
{
    for (int i = 0; i < 10; ++i)
        write(fs::path(".cache/app") / ("f" + std::to_string(i)), 3000);
    write(".local/share/xorg/Xorg.0.log", 5000);
    const qint64 full = analyzer().estimateReclaimableSync(CancellationToken::never());

    // Before the caches (1), then one check per entry of their walk: the sixth comes before
    // the fifth entry, so the app folder and three files are counted.
    CancellationToken cancel;
    cancel.cancelAfterChecks(6);
    const qint64 partial = analyzer().estimateReclaimableSync(cancel);
    // The ten files have equal length, so f0 stands for whichever three the walk reached, in
    // whatever order the folder lists them.
    EXPECT_EQ(partial, 3 * allocated(home() / ".cache/app/f0"));
    EXPECT_LT(partial, full);

    CancellationToken before;
    before.cancel();
    EXPECT_EQ(analyzer().estimateReclaimableSync(before), 0);
}

TEST_F(StorageEstimate, ByFolderNamesEachFolderWithTheCategoryThatCleansItAndAddsUpToTheSum)
{
    const fs::path trash = platform::trashFilesDirectory(home());
    const qint64 caches = allocated(write(".cache/app/blob", 30000));
    const qint64 trashed = allocated(m_dir.writeFile(trash.lexically_relative(m_dir.path()) / "old.zip", 12000));
    // No session logs: a missing folder is left out rather than listed at 0.
    const std::vector<FolderEstimate> expected{
        {home() / ".cache", CleanCategoryID::userCache, caches},
        {trash, CleanCategoryID::trash, trashed},
    };
    const std::vector<FolderEstimate> got = analyzer().estimateByFolderSync(CancellationToken::never());
    // Order counts in this comparison: the caches come before the trash, and the logs go between
    // them once they exist.
    EXPECT_EQ(got, expected);
    qint64 sum = 0;
    for (const FolderEstimate& folder : got)
        sum += folder.bytes;
    // The two totals agree because this home has no browser cache: the plain sum would include
    // one, the list by folder would not.
    EXPECT_EQ(sum, analyzer().estimateReclaimableSync(CancellationToken::never()));

    write(".local/share/xorg/Xorg.0.log", 5000);
    const auto delivered = receive(analyzer().estimateByFolder(nullptr));
    ASSERT_EQ(delivered.value.size(), 3u);
    EXPECT_EQ(delivered.value[1].category, CleanCategoryID::userLogs);
    EXPECT_EQ(delivered.thread, QThread::currentThread());

    CancellationToken before;
    before.cancel();
    // A cancelled list is empty, just as the cancelled sum above is 0.
    EXPECT_TRUE(analyzer().estimateByFolderSync(before).empty());
}

// The figure the dashboard's Clean button shows comes from here: it must be what the cleaning
// scan of the same home lists, browsers' caches left out and the session's logs taken in.
TEST_F(StorageEstimate, ByFolderGivesCachesAndLogsAsTheirCleaningScanListsThem)
{
    const qint64 app = allocated(write(".cache/app/blob", 30000));
    write(".cache/google-chrome/Default/Cache/data_1", 50000);
    write(".cache/mozilla/firefox/abcd.default/cache2/entry", 7000);
    // Both places, the X server's folder and the file directly in the home, end up in the single
    // logs entry.
    const qint64 logs = allocated(write(".local/share/xorg/Xorg.0.log", 5000))
        + allocated(write(".xsession-errors", 3000));

    const std::vector<FolderEstimate> got = analyzer().estimateByFolderSync(CancellationToken::never());
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].category, CleanCategoryID::userCache);
    EXPECT_EQ(got[0].bytes, app);
    EXPECT_EQ(got[1].category, CleanCategoryID::userLogs);
    EXPECT_EQ(got[1].bytes, logs);

    const ScanService scanner(SafetyGuard(home()), [] { return qint64{100}; });
    for (const CategoryScanResult& result :
         scanner.scanSync(std::vector{CleanCategoryID::userCache, CleanCategoryID::userLogs}, 0, CancellationToken::never())) {
        qint64 listed = 0;
        for (const CleanableItem& item : result.items)
            listed += item.sizeBytes;
        // Just two categories are requested, so a result that is not the caches is the logs.
        EXPECT_EQ(listed, result.category.id == CleanCategoryID::userCache ? got[0].bytes : got[1].bytes);
    }
}

TEST_F(StorageEstimate, AsyncEstimateDeliversHere)
{
    const qint64 expected = allocated(write(".local/share/xorg/Xorg.0.log", 5000));
    const auto got = receive(analyzer().estimateReclaimable(nullptr));
    EXPECT_EQ(got.value, expected);
    EXPECT_EQ(got.thread, QThread::currentThread());
}

} // namespace
} // namespace storageanalyzerservicetest
