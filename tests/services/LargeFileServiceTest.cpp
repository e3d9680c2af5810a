/*
 * Builds small folder trees in a temporary home, runs LargeFileService over them, and compares the
 * files it lists, their order and the progress it reports with what the tree should give. The
 * fixture's helpers carry the flow: a test writes files, scans with a minimum size and either
 * explicit roots or the default folders, then reduces the items to their paths. Most tests call
 * the blocking scan; the last one goes through the asynchronous one and checks threads as well.
 * Where a size matters as a number it is read back from the disk, since allocation depends on the
 * file system.
 */
#include "services/LargeFileService.h"

#include "ScanServiceTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <fcntl.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace scantest;

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace largefileservicetest {
namespace {

// The recorder is shared by the scans of one test and keeps adding to its reports, so a test that
// compares whole report lists must scan once first or bring its own recorder.
class LargeFileServiceTest : public ::testing::Test {
protected:
    fs::path home() const { return m_dir.path() / "home"; }
    // Takes a path relative to the home folder and returns the full one, ready to compare with an
    // item's url.
    fs::path write(const fs::path& relative, std::size_t bytes) const { return m_dir.writeFile(fs::path("home") / relative, bytes); }

    // Passing nullopt for the roots selects the default folders; a list replaces them.
    std::vector<CleanableItem> scan(std::optional<std::vector<fs::path>> roots, qint64 minimumBytes,
                                    const CancellationToken& cancel = CancellationToken::never())
    {
        // The service is built anew for each call, after the test has written its tree, so a
        // user-dirs.dirs file written beforehand is already in place.
        return LargeFileService(home()).scanSync(roots, minimumBytes, cancel, progress.callback());
    }

    // Keeps the order of the items, so comparing the result checks the sorting as well as the
    // selection.
    static std::vector<fs::path> urls(const std::vector<CleanableItem>& items)
    {
        std::vector<fs::path> out;
        for (const CleanableItem& item : items)
            out.push_back(item.url);
        return out;
    }

    // The regular files below `root` in the order the walk meets them.
    static std::vector<fs::path> walkOrder(const fs::path& root)
    {
        std::vector<fs::path> order;
        platform::WalkOptions options;
        // Both options leave out what the scan is expected to leave out; without them the expected
        // order could hold files the service never lists.
        options.skipHidden = true;
        options.skipPackageContents = true;
        platform::walkDirectory(root, options, [&](const platform::WalkEntry& entry) {
            if (entry.metadata().isRegularFile())
                order.push_back(entry.path());
            return platform::WalkAction::proceed;
        });
        return order;
    }

    // The home is a subfolder of this one, which leaves room beside it for entries that must lie
    // outside the home, such as the alias link in one of the tests.
    TempDir m_dir;
    ProgressRecorder progress;
};

TEST_F(LargeFileServiceTest, KeepsFilesOfExactlyTheMinimumWithTheirFields)
{
    const fs::path file = write("Downloads/nested/deeper/video.mov", 40000);
    // Measured rather than assumed: with 4096-byte blocks, 40000 bytes take ten blocks, or 40960.
    const qint64 exact = allocated(file);

    const std::vector<CleanableItem> at = scan(std::nullopt, exact);
    ASSERT_EQ(at.size(), 1u);
    const CleanableItem& item = at[0];
    EXPECT_EQ(item.url, file);
    EXPECT_EQ(item.displayName, QStringLiteral("video.mov"));
    EXPECT_FALSE(item.detail.has_value());
    EXPECT_EQ(item.sizeBytes, exact);
    EXPECT_TRUE(item.modifiedDate.has_value());
    EXPECT_TRUE(item.accessedDate.has_value());
    EXPECT_EQ(item.safety, SafetyLevel::caution);
    EXPECT_EQ(item.categoryID, CleanCategoryID::largeFile);
    EXPECT_FALSE(item.isDirectory);
    EXPECT_FALSE(item.isSelected);

    // One byte above the allocated size drops the file, so the limit is inclusive.
    EXPECT_TRUE(scan(std::nullopt, exact + 1).empty());
}

TEST_F(LargeFileServiceTest, NeverListsHiddenFilesPackageContentsOrLinks)
{
    // The only file expected back. The others are as large and the minimum is 1, so size cannot be
    // what excludes them.
    const fs::path plain = write("Desktop/plain.bin", 20000);
    write("Desktop/.hidden.bin", 20000);
    write("Desktop/.stash/inside.bin", 20000);
    write("Desktop/Tool.app/Contents/Resources/tool", 20000);
    write("Desktop/Project.xcarchive/Products/app.bin", 20000);
    fs::create_symlink(plain, home() / "Desktop/link-to-plain");

    EXPECT_EQ(urls(scan(std::nullopt, 1)), std::vector<fs::path>{plain});
}

TEST_F(LargeFileServiceTest, SizesAreWhatTheFileTakesOnDiskNotItsLength)
{
    // Twenty megabytes long, one block written: a sparse file takes almost nothing.
    const fs::path sparse = home() / "Documents/sparse.img";
    fs::create_directories(sparse.parent_path());
    const int fd = ::open(sparse.c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    // Writing one byte at offset 20,000,000 makes the file 20,000,001 bytes long and leaves a hole
    // before it.
    ASSERT_EQ(::pwrite(fd, "x", 1, 20'000'000), 1);
    ::close(fd);
    // A precondition: on a file system without sparse files the checks below would prove nothing.
    ASSERT_LT(allocated(sparse), 1'000'000);

    // The length is well over this minimum, so a scan that went by length would list the file.
    EXPECT_TRUE(scan(std::nullopt, 1'000'000).empty());
    const std::vector<CleanableItem> all = scan(std::nullopt, 1);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].sizeBytes, allocated(sparse));
}

TEST_F(LargeFileServiceTest, NoExistingFolderOnlyReportsTheEnd)
{
    // A single report at 1.0 with no phase and no path: folders that do not exist get no report of
    // their own.
    const std::vector<ScanProgress> end{{1.0, QString(), std::nullopt}};

    EXPECT_TRUE(scan(std::nullopt, 1).empty());
    EXPECT_EQ(progress.reports(), end);

    // A fresh recorder, because the fixture's already holds the end report of the first scan.
    ProgressRecorder given;
    const std::vector<CleanableItem> items = LargeFileService(home()).scanSync(
        std::vector<fs::path>{home() / "Nowhere"}, 1, CancellationToken::never(), given.callback());
    EXPECT_TRUE(items.empty());
    EXPECT_EQ(given.reports(), end);
}

TEST_F(LargeFileServiceTest, ProgressNamesEachExistingFolder)
{
    write("Desktop/a", 100);
    write("Downloads/b", 100);
    write("Pictures", 100);  // a file where a folder is expected still counts as existing

    scan(std::nullopt, 1);
    // Fractions count only the folders that exist: with three, the reports start at 0, 1/3 and
    // 2/3, each made before its folder's share is done. The order is that of the default folders,
    // not the order of writing.
    const std::vector<ScanProgress> expected{
        {0.0, QStringLiteral("Downloads"), QString::fromStdString((home() / "Downloads").native())},
        {1.0 / 3.0, QStringLiteral("Desktop"), QString::fromStdString((home() / "Desktop").native())},
        {2.0 / 3.0, QStringLiteral("Pictures"), QString::fromStdString((home() / "Pictures").native())},
        {1.0, QString(), std::nullopt},
    };
    EXPECT_EQ(progress.reports(), expected);
}

// A path ending in a separator has an empty filename(), so the phase cannot come straight from it.
// The path itself is reported as it was given.
TEST_F(LargeFileServiceTest, ProgressNamesARootGivenWithATrailingSeparator)
{
    write("Downloads/a", 100);
    write("Desktop/b", 100);
    const std::string downloads = (home() / "Downloads").native() + "/";
    const std::string desktop = (home() / "Desktop").native() + "/./";
    scan(std::vector<fs::path>{downloads, desktop}, 1);
    const std::vector<ScanProgress> expected{
        {0.0, QStringLiteral("Downloads"), QString::fromStdString(downloads)},
        {0.5, QStringLiteral("Desktop"), QString::fromStdString(desktop)},
        {1.0, QString(), std::nullopt},
    };
    EXPECT_EQ(progress.reports(), expected);
}

// The default folders are the user folders user-dirs.dirs names, here a French desktop's.
TEST_F(LargeFileServiceTest, DefaultFoldersFollowUserDirs)
{
    // The bytes C3 A9 are the UTF-8 form of U+00E9, the letter expected in the phase below.
    m_dir.writeText("home/.config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Bureau\"\n"
                                                   "XDG_VIDEOS_DIR=\"$HOME/Vid\xC3\xA9os\"\n");
    const fs::path film = write("Vid\xC3\xA9os/film.mkv", 40000);
    // Large enough to be listed, but the videos folder is named otherwise above, so this one must
    // not be walked.
    write("Videos/ignored.mkv", 40000);
    write("Bureau/note.txt", 100);

    const std::vector<CleanableItem> items = scan(std::nullopt, 30000);
    EXPECT_EQ(urls(items), std::vector<fs::path>{film});
    const std::vector<ScanProgress> reports = progress.reports();
    // Two folders and the end report; a third folder here would mean Videos was walked too.
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_EQ(reports[0].phase, QStringLiteral("Bureau"));
    EXPECT_EQ(reports[1].phase, QStringLiteral("Vid\u00E9os"));
}

TEST_F(LargeFileServiceTest, KeepsTheFiveHundredLargestAndTiesAtTheCutInWalkOrder)
{
    // 450 files of three blocks and 150 of two: the cut falls among the two-block files.
    for (int i = 0; i < 600; ++i)
        write(fs::path("Videos") / ("d" + std::to_string(i % 7)) / ("f" + std::to_string(i)), i < 450 ? 12000 : 8000);

    const std::vector<CleanableItem> items = scan(std::nullopt, 1);
    ASSERT_EQ(items.size(), LargeFileService::resultLimit);
    const qint64 big = items.front().sizeBytes;
    const qint64 medium = items.back().sizeBytes;
    // Shows that the last item kept is a smaller file, so all the larger ones fit and the cut
    // falls among equals.
    ASSERT_GT(big, medium);

    std::vector<fs::path> expected;
    for (const fs::path& path : walkOrder(home() / "Videos"))
        if (allocated(path) == big)
            expected.push_back(path);
    // With a limit of 500, the 450 larger files leave room for the first 50 of the 150 smaller
    // ones the walk meets.
    for (const fs::path& path : walkOrder(home() / "Videos"))
        if (allocated(path) == medium && expected.size() < LargeFileService::resultLimit)
            expected.push_back(path);
    EXPECT_EQ(urls(items), expected);
}

struct OverlapCase {
    const char* name;
    std::vector<const char*> roots;      // relative to the home folder
    std::vector<const char*> walked;     // the folders the progress names, in order
    std::vector<const char*> listed;     // relative to the home folder, largest first
};

// Adds the parameter to the fixture, so each case gets its own temporary home and recorder.
class LargeFileOverlap : public LargeFileServiceTest, public ::testing::WithParamInterface<OverlapCase> {};

// Files: Documents/a (9 blocks), Documents/Taxes/b (6), Documents/.stash/c (5), Documents/Lib.app/d
// (4) and Music/e (3); Documents/.stash and Documents/Lib.app are what a walk does not enter.
TEST_P(LargeFileOverlap, ListsEachFileOnce)
{
    const OverlapCase& c = GetParam();
    // Every file takes a different number of blocks, so the order by size has no ties.
    write("Documents/a", 9 * 4096);
    write("Documents/Taxes/b", 6 * 4096);
    write("Documents/.stash/c", 5 * 4096);
    write("Documents/Lib.app/d", 4 * 4096);
    write("Music/e", 3 * 4096);
    std::vector<fs::path> roots;
    for (const char* root : c.roots)
        roots.push_back(home() / root);

    const std::vector<CleanableItem> items = scan(roots, 1);
    std::vector<fs::path> expected;
    for (const char* file : c.listed)
        expected.push_back(home() / file);
    EXPECT_EQ(urls(items), expected);
    // The end report has an empty phase and is skipped, which leaves the folder names alone.
    std::vector<QString> walked;
    for (const ScanProgress& report : progress.reports())
        if (!report.phase.isEmpty())
            walked.push_back(report.phase);
    EXPECT_EQ(walked, std::vector<QString>(c.walked.begin(), c.walked.end()));
}

// A root inside another is dropped wherever it stands in the list: Documents/Taxes comes first in
// InnerBeforeOuter, yet only Music and Documents are walked. It stays when the outer walk would
// not reach it, as under .stash or Lib.app. Different spellings of one folder count as one.
INSTANTIATE_TEST_SUITE_P(
    LargeFileService, LargeFileOverlap,
    ::testing::Values(
        OverlapCase{"InnerAfterOuter", {"Documents", "Documents/Taxes"}, {"Documents"}, {"Documents/a", "Documents/Taxes/b"}},
        OverlapCase{"InnerBeforeOuter", {"Documents/Taxes", "Music", "Documents"}, {"Music", "Documents"},
                    {"Documents/a", "Documents/Taxes/b", "Music/e"}},
        OverlapCase{"SameFolderTwice", {"Music", "Music/", "Music/../Music"}, {"Music"}, {"Music/e"}},
        OverlapCase{"InsideAHiddenFolderIsWalkedOnItsOwn", {"Documents", "Documents/.stash"}, {"Documents", ".stash"},
                    {"Documents/a", "Documents/Taxes/b", "Documents/.stash/c"}},
        OverlapCase{"InsideAPackageIsWalkedOnItsOwn", {"Documents/Lib.app", "Documents"}, {"Lib.app", "Documents"},
                    {"Documents/a", "Documents/Taxes/b", "Documents/Lib.app/d"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LargeFileServiceTest, AFolderLinkedInsideAnotherIsWalkedOnce)
{
    const fs::path file = write("Documents/Downloads/film.mkv", 9000);
    fs::create_directory_symlink(home() / "Documents/Downloads", home() / "Downloads");
    // The link as a root is never followed; reached through a link above it, it is the same
    // folder as the one inside Documents.
    fs::create_directory_symlink(home(), m_dir.path() / "alias");
    // The first root is itself a link and yields nothing. The second is the folder that Documents
    // contains, so the file must appear once, under its path in Documents and not under alias.
    const std::vector<CleanableItem> items =
        scan(std::vector<fs::path>{home() / "Downloads", m_dir.path() / "alias/Documents/Downloads", home() / "Documents"}, 1);
    EXPECT_EQ(urls(items), std::vector<fs::path>{file});
}

// Hard links are one file: listed once, and the cut counts files, not names.
TEST_F(LargeFileServiceTest, AHardLinkedFileIsListedOnceBeforeTheCut)
{
    // 300 files with two names each make 600 names, more than the limit of 500. Cutting before
    // merging the names would lose files, and the count below would fall short of 300.
    for (int i = 0; i < 300; ++i) {
        const fs::path file = write(fs::path("Videos") / ("f" + std::to_string(i)), 8000);
        fs::create_directories(home() / "Music");
        fs::create_hard_link(file, home() / "Music" / ("f" + std::to_string(i)));
    }
    const std::vector<CleanableItem> items = scan(std::nullopt, 1);
    ASSERT_EQ(items.size(), 300u);
    for (const CleanableItem& item : items)
        EXPECT_EQ(item.url.parent_path(), home() / "Videos") << "the first folder walked names it";
}

TEST_F(LargeFileServiceTest, AnInterruptedWalkReturnsNothingAfterTheEndReport)
{
    for (int i = 0; i < 20; ++i)
        write(fs::path("Downloads") / ("f" + std::to_string(i)), 5000);
    write("Desktop/g", 5000);

    CancellationToken cancel;
    // Stops the scan partway, while Downloads with its 20 files is being walked.
    cancel.cancelAfterChecks(8);
    EXPECT_TRUE(scan(std::nullopt, 1, cancel).empty());
    // Desktop would have been reported at 0.5; its absence shows that the scan stopped within the
    // first folder, and the end report still came.
    EXPECT_EQ(progress.fractions(), (std::vector<double>{0.0, 1.0}));
    EXPECT_EQ(progress.reports().back().phase, QString());
}

TEST_F(LargeFileServiceTest, AsyncScanWorksOnAWorkerAndDeliversHere)
{
    const fs::path file = write("Music/album.flac", 30000);
    LargeFileService finder(home());

    // The result must arrive on the calling thread, while the progress callback runs on another
    // one.
    const auto got = receive(finder.scan(std::nullopt, 1, nullptr, progress.callback()));
    EXPECT_EQ(got.thread, QThread::currentThread());
    EXPECT_TRUE(progress.allOffThread(QThread::currentThread()));
    EXPECT_EQ(urls(got.value), std::vector<fs::path>{file});

    auto cancelled = std::make_shared<CancellationToken>();
    // Cancelled before the scan starts, so the file that the scan above found must not be
    // returned.
    cancelled->cancel();
    EXPECT_TRUE(receive(finder.scan(std::nullopt, 1, cancelled)).value.empty());
}

} // namespace
} // namespace largefileservicetest
