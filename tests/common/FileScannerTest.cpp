/*
 * Checks the metadata and the disk usage that FileScanner reports, against block counts read
 * straight from the file system. Sizes mean allocated space, not file length, so the expected
 * values come from blocksOf() instead of the number of bytes written. The tests cover single
 * entries, sums over folders containing links and hidden files, and a scan that is cancelled
 * partway.
 */
#include "common/FileScanner.h"

#include "platform/CancellationToken.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace fs = std::filesystem;

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace filescannertest {
namespace {

// Allocated bytes of the entry itself. lstat does not follow links, so a link reports its own
// size, and st_blocks counts units of 512 bytes on Linux whatever the file system's block size. A
// failed call gives -1, which no real size can equal.
qint64 blocksOf(const fs::path& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 ? static_cast<qint64>(st.st_blocks) * 512 : -1;
}

} // namespace

TEST(FileScannerMetadata, ReadsTheItemsOwnEntry)
{
    TempDir dir;
    const fs::path file = dir.writeText("note.txt", "x");
    const fs::path bundle = dir.makeDir("Tool.app/Contents");

    const FileScanner::Metadata m = FileScanner::metadata(file);
    EXPECT_EQ(m.sizeBytes, blocksOf(file));
    EXPECT_GE(m.sizeBytes, 512) << "a one-byte file takes whole blocks";
    EXPECT_TRUE(m.modified.has_value());
    EXPECT_TRUE(m.accessed.has_value());
    EXPECT_FALSE(m.isDirectory);
    EXPECT_FALSE(m.isPackage);

    const FileScanner::Metadata b = FileScanner::metadata(dir / "Tool.app");
    EXPECT_TRUE(b.isDirectory);
    EXPECT_TRUE(b.isPackage);
    EXPECT_EQ(b.sizeBytes, blocksOf(dir / "Tool.app")) << "the folder entry, not its contents";
    // `bundle` is the Contents folder inside Tool.app: a part of a package is not a package
    // itself.
    EXPECT_FALSE(FileScanner::metadata(bundle).isPackage);

    // A missing path gives the default value instead of an error.
    EXPECT_EQ(FileScanner::metadata(dir / "missing"), FileScanner::Metadata{});
}

TEST(FileScannerSize, CountsRegularFilesBelowAFolderInWholeBlocks)
{
    TempDir dir;
    dir.makeDir("empty");
    const fs::path one = dir.writeText("folder/one.txt", "1");
    const fs::path hidden = dir.writeFile("folder/.hidden", 5000);
    const fs::path nested = dir.writeFile("folder/sub/nested.bin", 20000);
    const fs::path big = dir.writeFile("elsewhere/big.bin", 3'000'000);
    // Both links lead to the large file, one directly and one through its folder. Following either
    // would add about 3 MB to the sum.
    fs::create_symlink(big, dir / "folder/link-to-big");
    fs::create_directory_symlink(dir / "elsewhere", dir / "folder/link-to-folder");
    const fs::path inBundle = dir.writeFile("Tool.app/Contents/bin/tool", 70000);
    const fs::path plist = dir.writeText("Tool.app/Contents/Info.plist", "<plist/>");

    // Only regular files count; the blocks of `folder` and `sub` themselves are not part of the
    // sum.
    const qint64 folderSum = blocksOf(one) + blocksOf(hidden) + blocksOf(nested);
    struct Case {
        const char* name;
        fs::path path;
        qint64 expected;
    };
    const std::vector<Case> cases{
        {"EmptyFolder", dir / "empty", 0},
        {"OneByteFile", one, blocksOf(one)},
        {"FolderWithHiddenFileAndLinks", dir / "folder", folderSum},
        {"PackageThroughItsContents", dir / "Tool.app", blocksOf(inBundle) + blocksOf(plist)},
        {"LinkToALargeFile", dir / "folder/link-to-big", blocksOf(dir / "folder/link-to-big")},
        {"Missing", dir / "missing", 0},
    };
    // The cancellable and the uncancellable call must agree on each case.
    for (const Case& c : cases) {
        EXPECT_EQ(FileScanner::allocatedSize(c.path, CancellationToken::never()), c.expected) << c.name;
        EXPECT_EQ(FileScanner::allocatedSizeUncancellable(c.path), c.expected) << c.name;
    }
    // Guards the fixture: were the sum as large as the link's target, the cases above would prove
    // less.
    EXPECT_LT(folderSum, 3'000'000) << "the link's target was not counted";
}

TEST(FileScannerSize, CancellationReturnsTheSumSoFar)
{
    TempDir dir;
    for (int i = 0; i < 10; ++i)
        dir.writeFile("many/file" + std::to_string(i), 10000);
    const qint64 each = blocksOf(dir / "many/file0");
    const qint64 full = FileScanner::allocatedSizeUncancellable(dir / "many");
    // The later arithmetic relies on all ten files taking the same space, so the test stops here
    // if they do not.
    ASSERT_EQ(full, 10 * each);

    CancellationToken token;
    // A check comes before each entry, so the fourth check stops the scan with three files
    // counted.
    token.cancelAfterChecks(4);
    EXPECT_EQ(FileScanner::allocatedSize(dir / "many", token), 3 * each) << "three entries before the fourth check";

    CancellationToken cancelled;
    cancelled.cancel();
    // Cancelled before the start, the first check already ends the scan and nothing is summed.
    EXPECT_EQ(FileScanner::allocatedSize(dir / "many", cancelled), 0);
    // A file is measured by its own entry; there is nothing to interrupt.
    EXPECT_EQ(FileScanner::allocatedSize(dir / "many/file0", cancelled), each);
}
} // namespace filescannertest
