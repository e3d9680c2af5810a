/*
 * Runs category scans over small folder trees written to disk and checks the rows, sizes, order,
 * progress and threads that come out. Most tests go through a fixture whose scan() builds a fresh
 * scanner on a temporary home and calls it synchronously; a few use the asynchronous scan() of the
 * scanner itself, with receive() handing back the result and the thread it arrived on. The
 * fixture's threshold reader and progress recorder note how they were called. Expected sizes come
 * from measuring the written files, not from the byte counts asked for. The last test instead uses
 * the process-wide service container, and so has to put back what it changes.
 */
#include "services/ScanService.h"

#include "ScanServiceTestSupport.h"

#include "common/SettingsStore.h"
#include "models/CleanCategory.h"
#include "platform/CurrentExecutable.h"
#include "platform/HomeFolder.h"
#include "platform/TrashFolder.h"
#include "services/AppServices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <utility>

namespace fs = std::filesystem;
using namespace scantest;
using ID = CleanCategoryID;

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace scanservicetest {
namespace {

// A fixture home in a temporary folder, and a scanner over it.
class ScanServiceTest : public ::testing::Test {
protected:
    fs::path home() const { return m_dir.path() / "home"; }
    fs::path write(const fs::path& relative, std::size_t bytes) const { return m_dir.writeFile(fs::path("home") / relative, bytes); }
    fs::path makeDir(const fs::path& relative) const { return m_dir.makeDir(fs::path("home") / relative); }

    // The reader lambda captures the fixture, so the scanner must not outlive the test. It takes
    // the threshold in millions of bytes, as the setting does, and records each call so that a
    // test can tell how often and on which thread the setting was read.
    ScanService service(qint64 thresholdMB = 100)
    {
        return ScanService(guardFor(home()), [this, thresholdMB] {
            ++thresholdReads;
            thresholdThread = QThread::currentThread();
            return thresholdMB;
        });
    }

    // Takes the threshold in bytes, unlike service(), so a test can place it exactly on a file's
    // size or one byte above.
    std::vector<CategoryScanResult> scan(std::vector<ID> categories, qint64 thresholdBytes = 100'000'000,
                                         const CancellationToken& cancel = CancellationToken::never())
    {
        return service().scanSync(categories, thresholdBytes, cancel, progress.callback());
    }

    // Keeps the order of the result's rows, so comparing the names also checks the sorting; a test
    // that does not care about order sorts them first.
    static std::vector<std::string> names(const CategoryScanResult& result)
    {
        std::vector<std::string> out;
        for (const CleanableItem& item : result.items)
            out.push_back(item.url.filename().native());
        return out;
    }

    TempDir m_dir;
    ProgressRecorder progress;
    // Atomic because the scanner decides which thread calls the reader, and the test reads these
    // values from its own.
    std::atomic<int> thresholdReads{0};
    std::atomic<QThread*> thresholdThread{nullptr};
};

// Zero and negative settings both fall back to 100 million. The last case, 5000, gives
// 5,000,000,000 bytes, which would not fit in 32 bits.
TEST(ScanServiceThreshold, IsTheSettingInMillionsOfBytesWithAHundredBelowOne)
{
    const struct {
        qint64 megabytes;
        qint64 bytes;
    } cases[] = {{-5, 100'000'000}, {0, 100'000'000}, {1, 1'000'000}, {10, 10'000'000}, {50, 50'000'000},
                 {5000, 5'000'000'000}};
    for (const auto& c : cases)
        EXPECT_EQ(ScanService::downloadsThresholdBytes(c.megabytes), c.bytes) << c.megabytes;
}

// With nothing left to scan there is not even a final "Done" report, whereas a supported request
// that is cancelled before it starts still sends one.
TEST_F(ScanServiceTest, OnlyUnsupportedCategoriesFinishAtOnceWithoutReadingTheSettingOrReporting)
{
    const Delivered<std::vector<CategoryScanResult>> got =
        receive(service().scan({ID::xcodeDerivedData, ID::largeFile}, nullptr, progress.callback()));
    EXPECT_TRUE(got.value.empty());
    EXPECT_TRUE(progress.reports().empty());
    EXPECT_EQ(thresholdReads.load(), 0);
}

// Four categories are asked for and three results come back: the unsupported one leaves no empty
// place, and trash, asked for twice, is answered twice at its own positions.
TEST_F(ScanServiceTest, ResultsFollowTheRequestDroppingUnsupportedAndRepeatingDuplicates)
{
    write(".cache/app/blob", 10);
    const std::vector<CategoryScanResult> results =
        scan({ID::trash, ID::xcodeDerivedData, ID::userCache, ID::trash});
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(results[0].id(), ID::trash);
    EXPECT_EQ(results[1].id(), ID::userCache);
    EXPECT_EQ(results[2].id(), ID::trash);
    for (const CategoryScanResult& result : results) {
        EXPECT_FALSE(result.isExpanded);
        EXPECT_EQ(result.category.defaultSafety, CleanCategory::lookup(result.id()).defaultSafety);
    }
    EXPECT_EQ(results[1].items.size(), 1u);
}

TEST_F(ScanServiceTest, MissingFoldersGiveResultsWithoutItems)
{
    // The cache folder exists but is empty, while the other three categories have no folder at
    // all; both cases must give a result with an empty list rather than no result.
    makeDir(".cache");
    const std::vector<CategoryScanResult> results =
        scan({ID::userCache, ID::userLogs, ID::trash, ID::downloadsLargeFiles});
    ASSERT_EQ(results.size(), 4u);
    for (const CategoryScanResult& result : results)
        EXPECT_TRUE(result.items.empty()) << rawValue(result.id()).toStdString();
}

TEST_F(ScanServiceTest, DirectChildrenAreMeasuredWholeAndCarryTheCategoryDefaults)
{
    const fs::path a = write(".cache/com.example.app/a", 5000);
    const fs::path b = write(".cache/com.example.app/nested/b", 20000);
    const fs::path c = write(".cache/com.example.app/.hidden", 300);
    const fs::path loose = write(".cache/loose.db", 70000);
    const fs::path dotted = write(".cache/.dotted", 100);
    // A link inside a child adds nothing, whatever it points at.
    fs::create_symlink(loose, home() / ".cache/com.example.app/link");

    const std::vector<CategoryScanResult> results = scan({ID::userCache});
    ASSERT_EQ(results.size(), 1u);
    const auto& items = results[0].items;
    // The folder, the loose file and the dotted file: only direct children become rows, however
    // deep the files below them lie.
    ASSERT_EQ(items.size(), 3u);

    const auto find = [&](const char* name) {
        return std::find_if(items.begin(), items.end(), [&](const CleanableItem& i) { return i.url.filename() == name; });
    };
    const auto folder = find("com.example.app");
    ASSERT_NE(folder, items.end());
    // The nested file and the hidden one both count. The sum leaves no room for the link, whose
    // target of 70000 bytes would show at once if it were followed.
    EXPECT_EQ(folder->sizeBytes, allocated(a) + allocated(b) + allocated(c));
    EXPECT_TRUE(folder->isDirectory);
    EXPECT_EQ(folder->url, home() / ".cache/com.example.app");
    EXPECT_EQ(folder->displayName, QStringLiteral("com.example.app"));
    EXPECT_FALSE(folder->detail.has_value());
    EXPECT_EQ(folder->safety, SafetyLevel::safe);
    EXPECT_TRUE(folder->isSelected);
    EXPECT_EQ(folder->categoryID, ID::userCache);
    EXPECT_TRUE(folder->modifiedDate.has_value());
    EXPECT_TRUE(folder->accessedDate.has_value());

    const auto file = find("loose.db");
    ASSERT_NE(file, items.end());
    EXPECT_EQ(file->sizeBytes, allocated(loose));
    EXPECT_FALSE(file->isDirectory);
    EXPECT_NE(find(".dotted"), items.end()) << "hidden children are listed like any other";
    EXPECT_NE(items.front().id, items.back().id);
}

TEST_F(ScanServiceTest, ChildrenThePolicyRefusesAreLeftOut)
{
    write(".cache/google-chrome/Default/Cache/data", 1000);  // a browser's cache
    // The browser's folder lies one level below the child that would be listed, so the whole
    // "mozilla" row has to go: removing it would take the browser's cache along.
    write(".cache/mozilla/firefox/cache2/entry", 1000);     // holds a browser's cache
    write(".cache/com.example.app/blob", 1000);
    // The link itself is in the cache folder but leads outside the home.
    fs::create_symlink(m_dir.writeFile("outside/secret", 10), home() / ".cache/escape");

    const std::vector<CategoryScanResult> results = scan({ID::userCache});
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(names(results[0]), std::vector<std::string>{"com.example.app"});
}

TEST_F(ScanServiceTest, AProgramRunFromACopyInTheHomeProtectsItselfAndNothingAroundIt)
{
    write(".cache/com.example.app/blob", 1000);
    write(".local/share/xorg/Xorg.0.log", 500);
    // A copy in the home, one in the cache home, and a build folder inside the cache home.
    for (const char* copy : {"fernsby", ".cache/fernsby", ".cache/build/bin/fernsby"}) {
        // The guard is told where the running program lives through this callback. For the copy
        // directly in the home, protecting its whole parent folder would refuse every row below;
        // for the one in the build folder, the "build" child must disappear from the caches while
        // its neighbour stays.
        const fs::path exe = write(copy, 100);
        const ScanService scanner(SafetyGuard(home(), [exe] { return std::optional(platform::applicationLocationFor(exe)); }),
                                  [] { return qint64{100}; });
        const std::vector<ID> categories{ID::userCache, ID::userLogs};
        const std::vector<CategoryScanResult> results =
            scanner.scanSync(categories, 100'000'000, CancellationToken::never());
        ASSERT_EQ(results.size(), 2u);
        EXPECT_EQ(names(results[0]), std::vector<std::string>{"com.example.app"}) << copy;
        EXPECT_EQ(names(results[1]), std::vector<std::string>{"Xorg.0.log"}) << copy;
        // Removed before the next round, where another copy is the running program: a leftover
        // ".cache/fernsby" would then be an ordinary child and appear among the caches.
        fs::remove(exe);
    }
}

// Each entry's size takes in its description, which goes with it; an entry without one is
// measured alone.
TEST_F(ScanServiceTest, TrashListsTheDesktopTrashFolderWithEachEntrysDescription)
{
    const fs::path trash = platform::trashFilesDirectory(home());
    // The trash path is absolute, while writeFile() takes one relative to the temporary folder,
    // hence the conversion.
    const fs::path report = m_dir.writeFile(trash.lexically_relative(m_dir.path()) / "old-report.pdf", 4000);
    const fs::path bare = m_dir.writeFile(trash.lexically_relative(m_dir.path()) / "bare.txt", 100);
    const fs::path info = m_dir.writeFile(platform::trashInfoFile(home(), "old-report.pdf").lexically_relative(m_dir.path()), 5000);
    const std::vector<CategoryScanResult> results = scan({ID::trash});
    ASSERT_EQ(results.size(), 1u);
    ASSERT_EQ(results[0].items.size(), 2u);
    // The report comes first because rows are sorted by size, and with its description it is by
    // far the larger.
    const CleanableItem& item = results[0].items[0];
    EXPECT_EQ(item.url, report);
    EXPECT_EQ(item.sizeBytes, allocated(report) + allocated(info));
    EXPECT_EQ(item.safety, SafetyLevel::caution);
    EXPECT_FALSE(item.isSelected);
    EXPECT_EQ(results[0].items[1].sizeBytes, allocated(bare));
}

// Rows that stand for one entry the person looked at carry the entry the scan saw, so the
// removal can refuse whatever replaces it; the folders of caches do not.
TEST_F(ScanServiceTest, TrashAndDownloadsRowsKeepTheEntryTheScanSawCachesDoNot)
{
    // One file and one folder, so both kinds of trash entry are checked for the record of what was
    // scanned.
    m_dir.writeFile(platform::trashFilesDirectory(home()).lexically_relative(m_dir.path()) / "pip", 100);
    m_dir.makeDir(platform::trashFilesDirectory(home()).lexically_relative(m_dir.path()) / "pip.2");
    const fs::path download = write("Downloads/disk.iso", 3000);
    write(".cache/app/blob", 100);
    write(".cache/loose.bin", 100);

    const std::vector<CategoryScanResult> results = scan({ID::trash, ID::downloadsLargeFiles, ID::userCache}, 1000);
    ASSERT_EQ(results.size(), 3u);
    for (const CleanableItem& item : results[0].items) {
        ASSERT_TRUE(item.scannedAs.has_value()) << item.url;
        // Compared with metadata read again now: nothing has touched the entry since the scan, so
        // the two must agree.
        EXPECT_TRUE(item.scannedAs->matches(*platform::readMetadata(item.url))) << item.url;
        EXPECT_EQ(item.scannedAs->inode, platform::readMetadata(item.url)->inode);
    }
    EXPECT_EQ(results[0].items.size(), 2u);
    ASSERT_EQ(results[1].items.size(), 1u);
    EXPECT_EQ(results[1].items[0].url, download);
    ASSERT_TRUE(results[1].items[0].scannedAs.has_value());
    EXPECT_EQ(results[1].items[0].scannedAs->fileSize, 3000);
    // A folder and a loose file; being a single file does not give a cache row a record either.
    ASSERT_EQ(results[2].items.size(), 2u);
    for (const CleanableItem& item : results[2].items)
        EXPECT_FALSE(item.scannedAs.has_value()) << item.url;
}

// The display session's logs in the home folder join the user logs; anything else in the home
// folder, or a log that is a link, does not.
TEST_F(ScanServiceTest, UserLogsAlsoHoldTheSessionsLogsInTheHomeFolder)
{
    const fs::path xorg = write(".local/share/xorg/Xorg.0.log", 3000);
    const fs::path errors = write(".xsession-errors", 7000);
    const fs::path old = write(".xsession-errors.old", 5000);
    // Close in name to the session's logs, and larger than them, but only the two exact names are
    // taken from the home folder.
    write(".xsession-errors.bak", 9000);
    write(".bash_history", 9000);
    const std::vector<CategoryScanResult> results = scan({ID::userLogs});
    ASSERT_EQ(results.size(), 1u);
    std::vector<fs::path> urls;
    for (const CleanableItem& item : results[0].items) {
        urls.push_back(item.url);
        EXPECT_EQ(item.categoryID, ID::userLogs);
        EXPECT_TRUE(item.isSelected);
        EXPECT_EQ(item.sizeBytes, allocated(item.url));
    }
    // Rows from both places are sorted together, so the small Xorg log comes last although it lies
    // in the category's own folder.
    EXPECT_EQ(urls, (std::vector<fs::path>{errors, old, xorg}));

    // Where a distribution links the log to /dev/null, there is nothing to offer.
    fs::remove(errors);
    fs::create_symlink("/dev/null", errors);
    EXPECT_EQ(scan({ID::userLogs})[0].items.size(), 2u);
}

// A French desktop names its Downloads folder in user-dirs.dirs; the English name means nothing.
TEST_F(ScanServiceTest, DownloadsIsTheFolderUserDirsNames)
{
    // The letter c is written as \x63 because a hex escape runs on through every hex digit that
    // follows: \xA9 with a plain c after it would be read as one longer number.
    m_dir.writeText("home/.config/user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"$HOME/T\xC3\xA9l\xC3\xA9\x63hargements\"\n");
    const fs::path french = write("T\xC3\xA9l\xC3\xA9\x63hargements/film.mkv", 40000);
    // As large as the other file and over the threshold of 30000, so only its folder can be the
    // reason it is missing.
    write("Downloads/stale.iso", 40000);

    const std::vector<CategoryScanResult> results = scan({ID::downloadsLargeFiles}, 30000);
    ASSERT_EQ(results.size(), 1u);
    ASSERT_EQ(results[0].items.size(), 1u);
    EXPECT_EQ(results[0].items[0].url, french);
    EXPECT_EQ(progress.reports().front().currentPath, QString::fromStdString(french.parent_path().native()));
}

TEST_F(ScanServiceTest, DownloadsKeepFilesAtTheThresholdAnywhereBelowButNeverInsidePackages)
{
    const fs::path nested = write("Downloads/deep/er/disk-image.iso", 40000);
    const fs::path hidden = write("Downloads/.partial", 40000);
    // Well above the threshold used below, so it is left out for lying inside a package and not
    // for its size.
    write("Downloads/Tool.app/Contents/Resources/huge.bin", 200000);
    write("Downloads/small.txt", 100);
    const qint64 exact = allocated(nested);
    // One threshold serves for both files only if they measure the same, so the test stops here if
    // they do not.
    ASSERT_EQ(allocated(hidden), exact);

    const std::vector<CategoryScanResult> atSize = scan({ID::downloadsLargeFiles}, exact);
    ASSERT_EQ(atSize.size(), 1u);
    std::vector<std::string> kept = names(atSize[0]);
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, (std::vector<std::string>{".partial", "disk-image.iso"}));
    for (const CleanableItem& item : atSize[0].items) {
        EXPECT_EQ(item.sizeBytes, exact);
        EXPECT_FALSE(item.isDirectory);
        EXPECT_EQ(item.safety, SafetyLevel::caution);
        EXPECT_FALSE(item.isSelected);
        EXPECT_EQ(item.categoryID, ID::downloadsLargeFiles);
        EXPECT_TRUE(item.modifiedDate.has_value());
    }
    EXPECT_TRUE(std::any_of(atSize[0].items.begin(), atSize[0].items.end(),
                            [&](const CleanableItem& item) { return item.url == nested; }));

    // One byte more drops both files, which shows that the threshold itself is included.
    const std::vector<CategoryScanResult> aboveSize = scan({ID::downloadsLargeFiles}, exact + 1);
    ASSERT_EQ(aboveSize.size(), 1u);
    EXPECT_TRUE(aboveSize[0].items.empty());
}

TEST_F(ScanServiceTest, ItemsAreLargestFirstAndEqualSizesKeepListingOrder)
{
    for (const char* name : {"k", "c", "x", "a", "q", "m"})
        write(fs::path(".local/share/xorg") / name, 3000);
    write(".local/share/xorg/big", 90000);
    write(".local/share/xorg/tiny", 0);

    const std::vector<CategoryScanResult> results = scan({ID::userLogs});
    ASSERT_EQ(results.size(), 1u);
    std::vector<std::string> expected{"big"};
    // The order in which a folder lists its entries depends on the file system, so the expected
    // order of the six equal files is read from the disk instead of being written down.
    for (const std::string& name : listingOrder(home() / ".local/share/xorg"))
        if (name != "big" && name != "tiny")
            expected.push_back(name);
    expected.push_back("tiny");
    EXPECT_EQ(names(results[0]), expected);
}

TEST_F(ScanServiceTest, ProgressAnnouncesEachCategoryThenDone)
{
    scan({ID::userCache, ID::xcodeArchives, ID::userLogs});
    // The unsupported category is dropped before the fractions are worked out: two remain, so they
    // start at 0/2 and 1/2. Neither folder exists here, yet each is still announced with its path.
    const std::vector<ScanProgress> expected{
        {0.0, QStringLiteral("Scanning User caches…"), QString::fromStdString((home() / ".cache").native())},
        {0.5, QStringLiteral("Scanning User logs…"), QString::fromStdString((home() / ".local/share/xorg").native())},
        {1.0, QStringLiteral("Done"), std::nullopt},
    };
    EXPECT_EQ(progress.reports(), expected);
}

TEST_F(ScanServiceTest, CancellingInTheSecondCategoryKeepsWhatWasFoundAndStillSaysDone)
{
    write(".cache/one", 100);
    for (const char* name : {"a", "b", "c"})
        write(fs::path(".local/share/xorg") / name, 100);

    // Checks: before category 1 (1), its one file (2), before category 2 (3), its first child
    // (4), its second child (5): the token trips there.
    CancellationToken cancel;
    cancel.cancelAfterChecks(5);
    const std::vector<CategoryScanResult> results =
        scan({ID::userCache, ID::userLogs, ID::trash, ID::downloadsLargeFiles}, 100'000'000, cancel);
    // The category being scanned when the token trips keeps its one finished row, and the two
    // after it give no result at all. The fractions still count four categories: 0/4, 1/4, then
    // straight to 1.
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].items.size(), 1u);
    EXPECT_EQ(results[1].id(), ID::userLogs);
    EXPECT_EQ(results[1].items.size(), 1u);
    EXPECT_EQ(progress.fractions(), (std::vector<double>{0.0, 0.25, 1.0}));
    EXPECT_EQ(progress.reports().back().phase, QStringLiteral("Done"));
}

TEST_F(ScanServiceTest, CancellingInsideAFolderKeepsItsPartialSize)
{
    std::vector<fs::path> files;
    for (int i = 0; i < 10; ++i)
        files.push_back(write(fs::path(".cache/big") / ("f" + std::to_string(i)), 3000));

    // Before the category (1), before the child (2), then one check per entry of its walk: the
    // sixth check comes before the fourth file, so three are counted.
    CancellationToken cancel;
    cancel.cancelAfterChecks(6);
    const std::vector<CategoryScanResult> results = scan({ID::userCache}, 100'000'000, cancel);
    ASSERT_EQ(results.size(), 1u);
    ASSERT_EQ(results[0].items.size(), 1u);
    // Which three files were reached depends on the listing order, but all ten are the same size,
    // so the first can stand for any of them.
    EXPECT_EQ(results[0].items[0].sizeBytes, 3 * allocated(files[0]));
    EXPECT_EQ(progress.reports().back().fractionCompleted, 1.0);
}

struct ThresholdCase {
    const char* name;
    qint64 settingMB;
    bool twoMegabyteFileListed;
};

// Adds a parameter to the existing fixture, whose base is the plain Test class, so the parameter
// interface has to be mixed in separately.
class ScanServiceAsync : public ScanServiceTest, public ::testing::WithParamInterface<ThresholdCase> {};

TEST_P(ScanServiceAsync, ReadsTheSettingOnTheCallingThreadAndWorksOnAWorker)
{
    write("Downloads/two-megabytes.bin", 2'000'000);
    write("Downloads/half-a-megabyte.bin", 500'000);
    write(".cache/blob", 10);

    ScanService scanner = service(GetParam().settingMB);
    const Delivered<std::vector<CategoryScanResult>> got =
        receive(scanner.scan({ID::userCache, ID::downloadsLargeFiles}, nullptr, progress.callback()));

    // One read serves the whole scan, although two categories were asked for.
    EXPECT_EQ(thresholdReads.load(), 1);
    EXPECT_EQ(thresholdThread.load(), QThread::currentThread());
    EXPECT_EQ(got.thread, QThread::currentThread());
    EXPECT_TRUE(progress.allOffThread(QThread::currentThread()));
    ASSERT_EQ(got.value.size(), 2u);
    // The file of 2,000,000 bytes meets the thresholds of 1 and 2 million but not 3 million, nor
    // the 100 million that a setting of 0 stands for. The smaller file is below all of them, so
    // the count never reaches 2.
    EXPECT_EQ(got.value[1].items.size(), GetParam().twoMegabyteFileListed ? 1u : 0u);
    EXPECT_EQ(progress.fractions(), (std::vector<double>{0.0, 0.5, 1.0}));
}

INSTANTIATE_TEST_SUITE_P(Setting, ScanServiceAsync,
                         ::testing::Values(ThresholdCase{"OneMegabyte", 1, true}, ThresholdCase{"TwoMegabytes", 2, true},
                                           ThresholdCase{"ThreeMegabytes", 3, false},
                                           ThresholdCase{"ZeroMeansAHundred", 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScanServiceTest, AsyncScanStopsWhenTheCallersTokenIsCancelled)
{
    write(".cache/blob", 10);
    auto cancel = std::make_shared<CancellationToken>();
    // Cancelled before the scan begins, so the check ahead of the first category already stops it:
    // no category is announced or returned, and "Done" is the only report.
    cancel->cancel();
    const Delivered<std::vector<CategoryScanResult>> got =
        receive(service().scan({ID::userCache, ID::userLogs}, cancel, progress.callback()));
    EXPECT_TRUE(got.value.empty());
    ASSERT_EQ(progress.reports().size(), 1u);
    EXPECT_EQ(progress.reports()[0].phase, QStringLiteral("Done"));
}

} // namespace

namespace {

// The container's scanner reads the container's own settings store. The test executable's home
// is a temporary folder of its own, so the scan sees only what is written here.
TEST(ScanServiceInContainer, ReadsTheThresholdFromTheContainersSettings)
{
    AppServices& services = AppServices::shared();
    EXPECT_EQ(&services, &AppServices::shared());
    EXPECT_EQ(services.safety.home(), platform::standardizedHomeDirectory());
    ASSERT_TRUE(services.scanner && services.developer && services.storage && services.largeFiles);

    const fs::path downloads = platform::standardizedHomeDirectory() / "Downloads";
    // Checked before the cleanup object exists, so a Downloads folder that was already there is
    // never deleted by this test.
    ASSERT_FALSE(fs::exists(downloads));
    // A failed ASSERT returns from the test at once; a destructor removes the folder on that path
    // too.
    struct Cleanup {
        fs::path folder;
        ~Cleanup() { fs::remove_all(folder); }
    } cleanup{downloads};
    fs::create_directories(downloads);
    const std::string twoMegabytes(2'000'000, 'x');
    FILE* out = std::fopen((downloads / "file.bin").c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fwrite(twoMegabytes.data(), 1, twoMegabytes.size(), out);
    std::fclose(out);

    const qint64 saved = services.settings->downloadsThresholdMB();
    // The same scanner is used for both settings, so the second round passes only if the setting
    // is read again for each scan: 1 lists the file of 2,000,000 bytes, 3 does not.
    for (const auto& [setting, listed] : {std::pair<qint64, std::size_t>{1, 1}, {3, 0}}) {
        services.settings->setDownloadsThresholdMB(setting);
        const auto got = receive(services.scanner->scan({ID::downloadsLargeFiles}, nullptr));
        ASSERT_EQ(got.value.size(), 1u);
        EXPECT_EQ(got.value[0].items.size(), listed) << setting;
    }
    // The container is shared by the whole process, so a changed setting would carry over into
    // other tests.
    services.settings->setDownloadsThresholdMB(saved);
}

} // namespace
} // namespace scanservicetest
