/*
 * Exercises a search for files with equal contents, from walking the folders to choosing which
 * copy to keep. A scan collects candidates, compares quick hashes, then full hashes, and ends with
 * a closing report; tests observe or disturb it between those stages through the progress
 * callback. Most tests build real files in a temporary home and compare groups as sets of relative
 * paths, so the order matters just where a test is about order. The keeper rules are also checked
 * directly on made-up file records, without a disk. A cancelled scan returns an empty result
 * marked as cancelled, whatever it had gathered.
 */
#include "services/DuplicateFinder.h"

#include "ScanServiceTestSupport.h"
#include "platform/FileMetadata.h"
#include "platform/HomeFolder.h"
#include "support/TempDir.h"
#include "support/Unprivileged.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <algorithm>
#include <fstream>
#include <set>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using Phase = DuplicateScanProgress::Phase;

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace duplicatefindertest {
namespace {

// `n` bytes that differ from those of any other seed from the first byte on.
std::string content(std::size_t n, unsigned seed)
{
    std::string bytes(n, '\0');
    // The unsigned arithmetic wraps modulo 2^64, so the bytes depend on the seed alone. For one
    // seed, a shorter result is the beginning of a longer one.
    std::uint64_t state = seed * 0x9e3779b97f4a7c15ULL + 1;
    for (char& c : bytes) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        // The top byte is taken because the low bits of such a generator repeat after very short
        // periods.
        c = static_cast<char>(state >> 56);
    }
    return bytes;
}

using GroupSets = std::set<std::set<std::string>>;

class DuplicateScanTest : public ::testing::Test {
protected:
    fs::path home() const { return dir.path(); }

    fs::path put(const fs::path& relative, const std::string& bytes) const { return dir.writeText(relative, bytes); }

    // The home's "data" folder stands for the folders applications keep their own files in.
    DuplicateFinder::Places places() const { return {{home() / "data"}, home() / "Downloads"}; }

    // `maximum` caps the number of files collected and `minimum` is a file size in bytes. Tests
    // that pass 0 for the minimum must spell out all the arguments before it.
    DuplicateScanResult scan(const std::vector<fs::path>& roots, qint64 maximum = 200000, int threads = 0,
                             const DuplicateFinder::Progress& progress = {},
                             const CancellationToken& cancel = CancellationToken::never(), qint64 minimum = 1) const
    {
        return DuplicateFinder::findDuplicates(roots, places(), minimum, maximum, cancel, progress, threads);
    }

    // Each group as the set of its paths relative to the home folder.
    GroupSets groupSets(const DuplicateScanResult& result) const
    {
        // Sets make the comparison blind to the order of groups and files. Paths stay in native
        // bytes, so names that are not UTF-8 compare exactly.
        GroupSets sets;
        for (const DuplicateGroup& group : result.groups) {
            std::set<std::string> paths;
            for (const DuplicateFile& file : group.files)
                paths.insert(file.url.path().lexically_relative(home()).native());
            sets.insert(paths);
        }
        return sets;
    }

    TempDir dir;
};

TEST_F(DuplicateScanTest, GroupsTrueCopiesOnly)
{
    const std::string copy = content(70000, 1);
    put("Documents/a.bin", copy);
    put("Documents/deep/er/a-copy.bin", copy);
    put("Pictures/\xff\xfe-raw.bin", copy);                         // a name that is not UTF-8
    put("Music/caf\xe9/copy \n\t.bin", copy);                        // and a folder, with odd bytes
    fs::create_hard_link(home() / "Documents/a.bin", home() / "Pictures/a-link.bin");
    fs::create_symlink(home() / "Documents/a.bin", home() / "Pictures/a-symlink.bin");
    put("Documents/.hidden-copy.bin", copy);
    put("Documents/Thing.app/inside-copy.bin", copy);
    put("data/kept-by-an-app.bin", copy);
    put("Documents/data/not-an-app-folder.bin", copy);  // only the home's own data folder is skipped

    // A hard link shares the inode of its file, so deleting one of the two names would free no
    // space.
    const fs::path lonely = put("Music/lonely.bin", content(50000, 2));
    fs::create_hard_link(lonely, home() / "Music/lonely-link.bin");  // links alone are no group
    put("Music/head-differs-1.bin", content(100000, 3));
    put("Music/head-differs-2.bin", content(100000, 4));
    std::string tail = content(100000, 5);
    put("Music/tail-differs-1.bin", tail);
    tail[99990] ^= 1;                                              // equal first 64 KiB, different after
    put("Music/tail-differs-2.bin", tail);
    put("Videos/small-1.bin", content(300, 6));
    put("Videos/small-2.bin", content(300, 6));
    put("Videos/empty-1.bin", "");
    put("Videos/empty-2.bin", "");
    // A plain open of a FIFO for reading waits for a writer, so a scan that tried it would hang
    // here.
    ASSERT_EQ(::mkfifo((home() / "Videos/pipe").c_str(), 0600), 0);  // never opened

    // A minimum of 0 bytes lets empty files past the size limit, yet the two empty ones appear
    // neither in the groups nor in the count.
    const DuplicateScanResult result = scan({home()}, 200000, 0, {}, CancellationToken::never(), 0);

    // One file under two names: whichever the walk meets first stands for it.
    GroupSets found;
    // The group is copied because the elements of a set cannot be changed in place. If the walk
    // met the link first, its name is replaced by that of a.bin, which gives one expected result
    // for either order.
    for (std::set<std::string> group : groupSets(result)) {
        if (group.erase("Pictures/a-link.bin"))
            group.insert("Documents/a.bin");
        found.insert(group);
    }
    const GroupSets expected = {
        {"Documents/a.bin", "Documents/deep/er/a-copy.bin", "Documents/data/not-an-app-folder.bin",
         "Pictures/\xff\xfe-raw.bin", "Music/caf\xe9/copy \n\t.bin"},
        {"Videos/small-1.bin", "Videos/small-2.bin"},
    };
    EXPECT_EQ(found, expected);
    // a.bin or its link (one file), the four other copies, lonely (once), four, two small ones.
    EXPECT_EQ(result.filesScanned, 1 + 4 + 1 + 4 + 2);
    EXPECT_FALSE(result.truncated);
    EXPECT_FALSE(result.cancelled);
    for (const DuplicateGroup& group : result.groups) {
        // The id is a digest of 32 bytes written as 64 lowercase hexadecimal digits.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{64}$")).match(group.id).hasMatch()) << group.id.toStdString();
        for (const DuplicateFile& file : group.files)
            EXPECT_EQ(file.size, group.size);
    }
}

TEST_F(DuplicateScanTest, SetsOfEveryCountAndFamiliesThatPartLate)
{
    // More copies than are read side by side, and families alike far past their first bytes.
    const std::string many = content(9000, 11);
    for (int i = 0; i < 40; ++i)
        put("Documents/many/" + std::to_string(i) + ".bin", many);
    // The second change is made on top of the first. family-alone therefore differs from the b
    // files in its last byte only, and from the a files at two places, which forces the comparison
    // to read to the very end.
    std::string family = content(600000, 12);
    put("Pictures/family-a1.bin", family);
    put("Pictures/family-a2.bin", family);
    family[500000] ^= 1;
    put("Pictures/family-b1.bin", family);
    put("Pictures/family-b2.bin", family);
    family[599999] ^= 1;
    put("Pictures/family-alone.bin", family);

    const DuplicateScanResult result = scan({home()}, 200000, 0, {}, CancellationToken::never(), 0);
    std::set<std::string> manySet;
    for (int i = 0; i < 40; ++i)
        manySet.insert("Documents/many/" + std::to_string(i) + ".bin");
    const GroupSets expected = {
        manySet,
        {"Pictures/family-a1.bin", "Pictures/family-a2.bin"},
        {"Pictures/family-b1.bin", "Pictures/family-b2.bin"},
    };
    EXPECT_EQ(groupSets(result), expected);
    // Each set carries the SHA-256 of its contents.
    platform::FileHasher hasher;
    for (const DuplicateGroup& group : result.groups) {
        const fs::path& first = group.files.front().url;
        const std::optional<platform::FileMetadata> m = platform::readMetadata(first);
        ASSERT_TRUE(m);
        // The expected id is worked out again from the group's first file, over its whole length
        // and with metadata read just now, so a digest of the first part alone would not match.
        const platform::HashResult whole = hasher.hash(first.c_str(), {m->device, m->inode, m->fileSize, m->modified},
                                                       m->fileSize, CancellationToken::never());
        EXPECT_EQ(group.id, DuplicateFinder::hexString(whole.digest)) << first;
    }
}

struct RootsCase {
    const char* name;
    std::vector<std::string> roots;  // relative to home; "" is home itself
    // Counts the files accepted as candidates, whether or not they end up in a group.
    qint64 filesScanned;
};

class DuplicateRoots : public DuplicateScanTest, public ::testing::WithParamInterface<RootsCase> {};

TEST_P(DuplicateRoots, WalksEachUsableFolderOnce)
{
    // All five files hold the same ten bytes, so a file collected twice under two spellings would
    // turn up as a copy of itself.
    put("Documents/one.bin", content(10, 1));
    put("Documents/sub/two.bin", content(10, 1));
    put("Pictures/three.bin", content(10, 1));
    put("data/app/four.bin", content(10, 1));
    put("file-root.bin", content(10, 1));
    fs::create_directory_symlink(home() / "Documents", home() / "docs-link");

    std::vector<fs::path> roots;
    // Joining an empty path would add a trailing slash to the home folder, so that case passes the
    // home as it is.
    for (const std::string& root : GetParam().roots)
        roots.push_back(root.empty() ? home() : home() / root);
    const DuplicateScanResult result = scan(roots);
    EXPECT_EQ(result.filesScanned, GetParam().filesScanned);
    // However often a file is reached, it is one candidate and never a copy of itself.
    for (const DuplicateGroup& group : result.groups) {
        // Paths are standardized before they are counted; otherwise two spellings of one file
        // would pass as two distinct files.
        std::set<fs::path> distinct;
        for (const DuplicateFile& file : group.files)
            distinct.insert(platform::standardized(file.url));
        EXPECT_EQ(distinct.size(), group.files.size());
    }
    EXPECT_FALSE(result.truncated);
}

// From the home, the walk finds one, two, three and file-root, which makes 4; data is skipped and
// docs-link is not followed. Naming a skipped folder, or a folder inside it, as a root does not
// bring it back, and a link or a plain file given as a root contributes nothing.
INSTANTIATE_TEST_SUITE_P(
    DuplicateFinder, DuplicateRoots,
    ::testing::Values(RootsCase{"HomeWithNestedFolders", {"", "Documents", "Documents/sub"}, 4},
                      RootsCase{"NestedGivenFirst", {"Documents/sub", "Documents"}, 2},
                      RootsCase{"RepeatedAndUnstandardized", {"Documents", "Documents/", "Pictures/../Documents"}, 2},
                      RootsCase{"LinkToAFolder", {"docs-link"}, 0},
                      RootsCase{"MissingAndFile", {"nowhere", "file-root.bin"}, 0},
                      RootsCase{"SkippedFolderAndInsideIt", {"data", "data/app"}, 0},
                      RootsCase{"NoRootAtAll", {}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DuplicateScanTest, ResultDoesNotDependOnTheNumberOfHashingThreads)
{
    // Many groups of equal size and equal waste, so every ordering rule is exercised.
    for (unsigned g = 0; g < 24; ++g) {
        // Every third group has files of 1000 bytes; the others have 90,000 or 90,001, so sizes
        // fall on both sides of 64 KiB and some differ by a single byte.
        const std::size_t size = g % 3 == 0 ? 1000 : 90000 + (g % 2);
        const std::string bytes = content(size, 100 + g);
        // Groups get 2, 3 or 4 copies in turn. Groups 0 and 3 both have two files of 1000 bytes
        // and so waste the same amount, which leaves their order to the paths.
        for (unsigned copy = 0; copy < 2 + g % 3; ++copy)
            put("Documents/set" + std::to_string(copy) + "/g" + std::to_string(g) + ".bin", bytes);
        // This file shares the group's size but not its bytes, so size alone cannot settle who
        // belongs together.
        put("Pictures/other" + std::to_string(g) + ".bin", content(size, 500 + g));
    }
    const DuplicateScanResult single = scan({home()}, 200000, 1);
    // The count is checked first, because comparing empty results with each other would prove
    // nothing.
    ASSERT_EQ(single.groups.size(), 24u);
    // Whole results are compared, including the order of groups and files, so whichever thread
    // finishes first must not show in the outcome.
    for (int threads : {2, 5, 8})
        EXPECT_EQ(scan({home()}, 200000, threads), single) << threads;
}

TEST_F(DuplicateScanTest, OrdersGroupsByWastedSpaceThenFirstPath)
{
    for (int i = 0; i < 4; ++i)
        put("Documents/ten-" + std::to_string(i) + ".bin", content(10000, 1));  // wastes 30,000
    put("Documents/twenty-a.bin", content(20000, 2));                          // wastes 20,000
    put("Documents/twenty-b.bin", content(20000, 2));
    put("Documents/b/five-1.bin", content(5000, 3));                           // wastes 5,000
    put("Documents/b/five-2.bin", content(5000, 3));
    put("Documents/a/five-1.bin", content(5000, 4));                           // wastes 5,000
    put("Documents/a/five-2.bin", content(5000, 4));

    const DuplicateScanResult result = scan({home() / "Documents"});
    std::vector<qint64> sizes;
    for (const DuplicateGroup& group : result.groups)
        sizes.push_back(group.size);
    // Waste is the size times the copies beyond the first: 4 files of 10,000 waste 30,000 and so
    // come before 2 files of 20,000, which waste 20,000.
    EXPECT_EQ(sizes, (std::vector<qint64>{10000, 20000, 5000, 5000}));
    ASSERT_EQ(result.groups.size(), 4u);
    // The groups of 5,000 tie on waste. The one in folder a was written last and still comes
    // first, because its first path is smaller.
    EXPECT_EQ(result.groups[2].files.front().url.parent_path().filename(), "a");
}

// A stage report is the one place a test can act between stages, on the scanning thread.
struct BetweenStagesCase {
    const char* name;
    Phase when;
    // Receives the home folder and alters the files in it. It runs inside the progress callback,
    // so the scan goes on only after the change is complete.
    std::function<void(const fs::path& home)> change;
    GroupSets expected;
};

class DuplicateBetweenStages : public DuplicateScanTest, public ::testing::WithParamInterface<BetweenStagesCase> {};

TEST_P(DuplicateBetweenStages, LeavesOutFilesThatChangedOrVanished)
{
    const std::string big = content(100000, 1);
    put("Documents/a1.bin", big);
    put("Documents/a2.bin", big);
    put("Documents/a3.bin", big);
    put("Documents/b1.bin", content(1000, 2));
    put("Documents/b2.bin", content(1000, 2));

    // A stage may report more than once, so the flag limits the change to the first report of the
    // chosen stage.
    bool changed = false;
    std::vector<DuplicateScanProgress> reports;
    const auto progress = [&](const DuplicateScanProgress& p) {
        reports.push_back(p);
        if (p.phase == GetParam().when && !changed) {
            GetParam().change(home());
            changed = true;
        }
    };
    const DuplicateScanResult result = scan({home() / "Documents"}, 200000, 1, progress);
    // Without this check, a stage that sent no report would leave the files alone and the case
    // would not test what it names.
    EXPECT_TRUE(changed);
    EXPECT_EQ(groupSets(result), GetParam().expected);
    // Files left out still count as done in their stage.
    ASSERT_EQ(reports.back().phase, Phase::done);
    EXPECT_EQ(reports.back().filesHashed, reports.back().filesToHash);
}

// Sets the modification time alone: UTIME_OMIT keeps the access time, and a symbolic link would be
// changed itself, not its target. A failed ASSERT leaves this helper only, so the calling test
// carries on.
void setModified(const fs::path& path, std::int64_t seconds)
{
    const struct timespec times[2] = {{0, UTIME_OMIT}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
}

// A file that no longer matches what was collected drops out, and a group needs two files to
// survive. Touching b2 leaves its bytes equal to those of b1, yet it is left out and b1 alone
// forms no group. Removing b1 just before the full hash has the same effect, so even files of 1000
// bytes are looked at again in that stage.
INSTANTIATE_TEST_SUITE_P(
    DuplicateFinder, DuplicateBetweenStages,
    ::testing::Values(
        BetweenStagesCase{"DeletedBeforeQuickHash", Phase::quickHash,
                          [](const fs::path& h) { fs::remove(h / "Documents/a3.bin"); },
                          {{"Documents/a1.bin", "Documents/a2.bin"}, {"Documents/b1.bin", "Documents/b2.bin"}}},
        BetweenStagesCase{"TouchedBeforeQuickHash", Phase::quickHash,
                          [](const fs::path& h) { setModified(h / "Documents/b2.bin", 1000000); },
                          {{"Documents/a1.bin", "Documents/a2.bin", "Documents/a3.bin"}}},
        BetweenStagesCase{"TruncatedBeforeFullHash", Phase::fullHash,
                          [](const fs::path& h) { ::truncate((h / "Documents/a2.bin").c_str(), 10); },
                          {{"Documents/a1.bin", "Documents/a3.bin"}, {"Documents/b1.bin", "Documents/b2.bin"}}},
        BetweenStagesCase{"PairFallsToOneBeforeFullHash", Phase::fullHash,
                          [](const fs::path& h) { fs::remove(h / "Documents/b1.bin"); },
                          {{"Documents/a1.bin", "Documents/a2.bin", "Documents/a3.bin"}}},
        BetweenStagesCase{"SwappedForAFifoBeforeFullHash", Phase::fullHash,
                          [](const fs::path& h) {
                              // The name stays but now leads to a FIFO, so trusting the path
                              // collected earlier would mean opening something that is no regular
                              // file.
                              fs::remove(h / "Documents/a1.bin");
                              ASSERT_EQ(::mkfifo((h / "Documents/a1.bin").c_str(), 0600), 0);
                          },
                          {{"Documents/a2.bin", "Documents/a3.bin"}, {"Documents/b1.bin", "Documents/b2.bin"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DuplicateScanTest, UnreadableFilesAndFoldersAreLeftOut)
{
    const std::string bytes = content(2000, 1);
    put("Documents/a.bin", bytes);
    put("Documents/b.bin", bytes);
    const fs::path locked = put("Documents/locked.bin", bytes);
    put("Documents/closed/c.bin", bytes);
    // Permission bits do not stop root, so the body runs without privileges. Mode 0 keeps the
    // locked file from being opened and the closed folder from being listed, which leaves two of
    // the four equal files.
    runUnprivileged({home()}, [&] {
        ::chmod(locked.c_str(), 0);
        ::chmod((home() / "Documents/closed").c_str(), 0);
        // One thread: the forked child that runs this body starts no others.
        EXPECT_EQ(groupSets(scan({home()}, 200000, 1)), (GroupSets{{"Documents/a.bin", "Documents/b.bin"}}));
    });
}

struct CapCase {
    const char* name;
    qint64 maximum;
    qint64 filesScanned;
    // Means that files were left uncollected, not merely that the cap was reached.
    bool truncated;
};

class DuplicateCaps : public DuplicateScanTest, public ::testing::WithParamInterface<CapCase> {};

TEST_P(DuplicateCaps, StopsCollectingAtTheCap)
{
    for (int i = 0; i < 4; ++i)
        put("Documents/f" + std::to_string(i) + ".bin", content(100, 7));
    // All four files are equal, so the number collected must also be the size of the single group.
    // With one file collected there is no group to check.
    const DuplicateScanResult result = scan({home() / "Documents"}, GetParam().maximum);
    EXPECT_EQ(result.filesScanned, GetParam().filesScanned);
    EXPECT_EQ(result.truncated, GetParam().truncated);
    // What was collected is still hashed and grouped.
    if (result.filesScanned >= 2) {
        ASSERT_EQ(result.groups.size(), 1u);
        EXPECT_EQ(static_cast<qint64>(result.groups[0].files.size()), result.filesScanned);
    }
}

// With four files, a cap of 3 leaves one out and sets the flag, while a cap of 4 takes them all
// and does not. A cap of 0 still collects one file.
INSTANTIATE_TEST_SUITE_P(DuplicateFinder, DuplicateCaps,
                         ::testing::Values(CapCase{"BelowTheFileCount", 3, 3, true},
                                           CapCase{"ExactlyTheFileCount", 4, 4, false},
                                           CapCase{"ZeroCountsAsOne", 0, 1, true}),
                         [](const auto& info) { return std::string(info.param.name); });

class DuplicateCancel : public DuplicateScanTest, public ::testing::WithParamInterface<Phase> {};

// Sizes repeat every 7 files and seeds every 11, so files 77 apart are equal. Among 550 collected
// files that gives groups of seven or more, so the full hash stage has real work when the
// cancellation arrives.
TEST_P(DuplicateCancel, ReturnsTheCancelledResultFromAnyStage)
{
    // More than 512 entries, so the walk reaches a cancellation check.
    for (int i = 0; i < 600; ++i)
        put("Documents/f" + std::to_string(i) + ".bin", content(100 + i % 7, i % 11));
    CancellationToken cancel;
    std::vector<Phase> phases;
    const auto progress = [&](const DuplicateScanProgress& p) {
        phases.push_back(p.phase);
        if (p.phase == GetParam())
            cancel.cancel();
    };
    // A cap of 550 also shows that a truncated collection ends as cancelled all the same.
    const DuplicateScanResult result = scan({home() / "Documents"}, 550, 3, progress, cancel);
    // Nothing gathered so far is handed out: no groups, a count of 0, and the truncated flag stays
    // clear even though the cap was hit.
    EXPECT_EQ(result, (DuplicateScanResult{{}, 0, false, true}));
    EXPECT_EQ(std::count(phases.begin(), phases.end(), Phase::done), 0);
}

// The done stage is not among the values, because the test demands that a cancelled scan does not
// report it.
INSTANTIATE_TEST_SUITE_P(DuplicateFinder, DuplicateCancel,
                         ::testing::Values(Phase::collecting, Phase::quickHash, Phase::fullHash));

TEST_F(DuplicateScanTest, ReportsEveryStageEvenWithNothingToDo)
{
    std::vector<DuplicateScanProgress> reports;
    const auto record = [&](const DuplicateScanProgress& p) { reports.push_back(p); };

    EXPECT_EQ(scan({home() / "nowhere"}, 200000, 0, record), (DuplicateScanResult{{}, 0, false, false}));
    // The expected reports differ from a default-built one in the phase alone, since every counter
    // stays at zero for a missing folder.
    DuplicateScanProgress quick;
    quick.phase = Phase::quickHash;
    DuplicateScanProgress full;
    full.phase = Phase::fullHash;
    DuplicateScanProgress done;
    done.phase = Phase::done;
    EXPECT_EQ(reports, (std::vector<DuplicateScanProgress>{DuplicateScanProgress{}, quick, full, done}));

    reports.clear();
    put("Documents/a.bin", content(70000, 1));
    put("Documents/b.bin", content(70000, 1));
    put("Documents/c.bin", content(70000, 2));
    put("Documents/d.bin", content(50, 3));
    scan({home() / "Documents"}, 200000, 2, record);
    ASSERT_FALSE(reports.empty());
    const auto first = [&](Phase phase) {
        return *std::find_if(reports.begin(), reports.end(), [&](const auto& p) { return p.phase == phase; });
    };
    // d.bin is the only file of its size, so it is found but needs no hash: 4 files found, 3 to
    // hash.
    EXPECT_EQ(first(Phase::quickHash).filesToHash, 3);
    EXPECT_EQ(first(Phase::quickHash).filesFound, 4);
    // c.bin has the same size as a and b but other bytes from the start, so the quick hash drops
    // it. Two files of 70,000 bytes remain, 140,000 in all.
    EXPECT_EQ(first(Phase::fullHash).filesToHash, 2);
    EXPECT_EQ(first(Phase::fullHash).bytesToHash, 140000);
    EXPECT_EQ(reports.back().phase, Phase::done);
    EXPECT_EQ(reports.back().bytesHashed, 140000);
    // Relies on the phases being declared in the order they run. Equal neighbours are allowed, so
    // a stage may report several times but may not return after a later one.
    EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end(),
                               [](const auto& a, const auto& b) { return a.phase < b.phase; }));
}

TEST_F(DuplicateScanTest, AsynchronousScanDeliversOffTheCallersThread)
{
    put("Downloads/a.bin", content(3000, 1));
    put("Documents/a.bin", content(3000, 1));
    // The flag is atomic because the callback sets it from another thread. It stays set once any
    // report has run on the caller's thread.
    std::atomic<bool> onCaller{false};
    QThread* const caller = QThread::currentThread();
    // The minimum is 1 byte and the cap 10 files. The default roots include both folders, with
    // Downloads listed first, so the order of the roots alone would favour the wrong copy.
    const scantest::Delivered<DuplicateScanResult> delivered = scantest::receive(DuplicateFinder::scan(
        DuplicateFinder::defaultRoots(home()), home(), 1, 10, std::make_shared<CancellationToken>(),
        [&](const DuplicateScanProgress&) { onCaller = onCaller || QThread::currentThread() == caller; }));
    ASSERT_EQ(delivered.value.groups.size(), 1u);
    // The copy outside Downloads is the one kept.
    EXPECT_EQ(delivered.value.groups[0].files.front().url, home() / "Documents/a.bin");
    EXPECT_FALSE(onCaller);
}

// A home copied onto a new disk: every file is born again there, the "(1)" copy on the Desktop
// first, while the modification times still tell the original from the later copy.
TEST_F(DuplicateScanTest, OnACopiedHomeTheOriginalIsTheKeeperWhateverTheBirthOrder)
{
    const std::string photo = content(50000, 7);
    // The copy is written before the original, so an order based on birth times would pick the
    // wrong file.
    const fs::path copy = put("Desktop/IMG_0412 (1).jpg", photo);
    const fs::path original = put("Pictures/Camera/2024/IMG_0412.jpg", photo);
    setModified(original, 1'714'089'600);   // 2024-04-26
    setModified(copy, 1'715'299'200);       // 2024-05-10

    const DuplicateScanResult result = scan({home() / "Desktop", home() / "Pictures"});
    ASSERT_EQ(result.groups.size(), 1u);
    ASSERT_EQ(result.groups[0].files.size(), 2u);
    EXPECT_EQ(result.groups[0].files[0].url, original);
    EXPECT_EQ(result.groups[0].files[1].url, copy);
    // Where the file system keeps birth times, the creation date recorded is the older one.
    if (result.groups[0].files[0].created) {
        // The birth time is the moment the test ran, later than the modification time set above,
        // so the modification time is what gets recorded as the creation date.
        EXPECT_EQ(result.groups[0].files[0].created->toSecsSinceEpoch(), 1'714'089'600);
    }
}

// A copy whose time was zeroed (a camera card without a clock, an archive without times) is
// never kept over the real photo, and the kept copy never shows that placeholder date.
TEST_F(DuplicateScanTest, AZeroedCopyIsNeverKeptOverTheRealPhoto)
{
    const std::string photo = content(50000, 9);
    const fs::path zeroed = put("Desktop/IMG_2231.jpg", photo);
    const fs::path real = put("Pictures/2019/IMG_2231.jpg", photo);
    // As a bare number 0 is older than any real date, so a simple rule of oldest first would keep
    // this copy.
    setModified(zeroed, 0);                 // 1970-01-01
    setModified(real, 1'559'347'200);       // 2019-06-01

    const DuplicateScanResult result = scan({home() / "Desktop", home() / "Pictures"});
    ASSERT_EQ(result.groups.size(), 1u);
    ASSERT_EQ(result.groups[0].files.size(), 2u);
    const DuplicateFile& kept = result.groups[0].files[0];
    EXPECT_EQ(kept.url, real);
    ASSERT_TRUE(kept.modified);
    EXPECT_EQ(kept.modified->toSecsSinceEpoch(), 1'559'347'200);
    // The creation date is optional, because some file systems do not give a birth time.
    if (kept.created) {
        EXPECT_EQ(kept.created->toSecsSinceEpoch(), 1'559'347'200);
    }
    // The zeroed copy is checked too: its 1970 time must not be taken over as a creation date
    // merely because it is older than the birth time.
    for (const DuplicateFile& file : result.groups[0].files)
        EXPECT_FALSE(file.created && file.created->date().year() < 1980) << file.url.native();
}

// ---- keeper order, without a disk ----

DuplicateFile datedFile(const char* path, std::optional<QDateTime> created, std::optional<QDateTime> modified)
{
    // The record takes the modification time before the creation time, the reverse of this
    // helper's parameters. Both have the same type, so a swap would compile without complaint.
    return DuplicateFile{path, 10, modified, created, std::nullopt};
}

// Dates in milliseconds after 2020-01-01, a real time: what comes before 1980 is a placeholder.
DuplicateFile fileAt(const char* path, std::optional<qint64> created, std::optional<qint64> modified)
{
    // An empty value stays empty, which is how a case describes a file without that date.
    const auto date = [](std::optional<qint64> ms) -> std::optional<QDateTime> {
        if (!ms)
            return std::nullopt;
        // Small offsets counted from 1970 would all be taken for placeholders, and cases meant to
        // compare dates would compare undated files. With this base, 1000 and 9000 are one and
        // nine seconds into 2020.
        return QDateTime::fromMSecsSinceEpoch(1'577'836'800'000 + *ms, Qt::UTC);
    };
    return datedFile(path, date(created), date(modified));
}

QDateTime utc(int year, int month, int day)
{
    // Fixed to UTC so that a date means the same instant in whatever time zone the tests run.
    return QDateTime(QDate(year, month, day), QTime(0, 0), Qt::UTC);
}

struct KeeperCase {
    const char* name;
    DuplicateFile first;   // expected to come first
    DuplicateFile second;
};

class KeeperOrder : public ::testing::TestWithParam<KeeperCase> {};

// Both directions are checked because std::sort needs a strict order: if each file came before the
// other, the sort would have undefined behaviour.
TEST_P(KeeperOrder, PutsTheBestCopyFirst)
{
    const fs::path downloads = "/home/ann/Downloads";
    EXPECT_TRUE(DuplicateFinder::keeperOrder(GetParam().first, GetParam().second, downloads));
    EXPECT_FALSE(DuplicateFinder::keeperOrder(GetParam().second, GetParam().first, downloads));
}

// The rules apply in turn: outside Downloads, older date, fewer characters, smaller path in
// canonical form, then raw bytes. Downloads2 merely begins with the same letters as Downloads and
// so counts as outside. In CreationBeforeModification the second file's creation date of 3000 is
// used, not its modification time of 100, so the first file wins with 2000.
INSTANTIATE_TEST_SUITE_P(
    DuplicateFinder, KeeperOrder,
    ::testing::Values(
        KeeperCase{"OutsideDownloadsBeatsOlder", fileAt("/home/ann/Documents/x", 9000, {}),
                   fileAt("/home/ann/Downloads/x", 1000, {})},
        KeeperCase{"DownloadsComparedByComponents", fileAt("/home/ann/Downloads2/x", 9000, {}),
                   fileAt("/home/ann/Downloads/./x", 1000, {})},
        KeeperCase{"OlderFirst", fileAt("/home/ann/b/longer-name", 1000, {}), fileAt("/home/ann/a", 2000, {})},
        KeeperCase{"CreationBeforeModification", fileAt("/home/ann/b", {}, 2000), fileAt("/home/ann/a", 3000, 100)},
        KeeperCase{"UndatedLast", fileAt("/home/ann/zzz-long-name", {}, 5000), fileAt("/home/ann/a", {}, {})},
        // A time before 1980 is a placeholder: the 2019 photo is kept, not the copy with 1970 on it.
        KeeperCase{"PlaceholderModificationNeverCompetes",
                   datedFile("/home/ann/Pictures/2019/IMG_2231.jpg", {}, utc(2019, 6, 1)),
                   datedFile("/home/ann/Desktop/IMG_2231.jpg", {}, utc(1970, 1, 1))},
        KeeperCase{"PlaceholderCreationNeverCompetes",
                   datedFile("/home/ann/Pictures/2019/IMG_2231.jpg", utc(2019, 6, 1), utc(2019, 6, 1)),
                   datedFile("/home/ann/Desktop/IMG_2231.jpg", utc(1979, 12, 31), utc(2024, 3, 2))},
        KeeperCase{"PlaceholderIsUndated", fileAt("/home/ann/a", {}, {}),
                   datedFile("/home/ann/longer", utc(1970, 1, 1), utc(1970, 1, 1))},
        // "e" + combining acute is three bytes and one user-perceived character.
        KeeperCase{"FewerCharactersNotBytes", fileAt("/home/ann/e\xcc\x81", 1000, {}), fileAt("/home/ann/ab", 1000, {})},
        KeeperCase{"SmallerPath", fileAt("/home/ann/a", 1000, {}), fileAt("/home/ann/b", 1000, {})},
        // Compared in canonical form: precomposed "éa" sorts before decomposed "éb",
        // though its raw bytes sort after.
        KeeperCase{"CanonicalFormNotBytes", fileAt("/home/ann/\xc3\xa9" "a", 1000, {}),
                   fileAt("/home/ann/e\xcc\x81" "b", 1000, {})},
        // Two spellings of one name: equal in canonical form, then ordered by their bytes.
        KeeperCase{"CanonicallyEqualByBytes", fileAt("/home/ann/e\xcc\x81", 1000, {}),
                   fileAt("/home/ann/\xc3\xa9", 1000, {})}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KeeperOrderExample, DesktopThenDocumentsThenDownloads)
{
    std::vector<DuplicateFile> files = {fileAt("/home/ann/Downloads/report.pdf", 1000, {}),
                                        fileAt("/home/ann/Documents/report.pdf", 5000, {}),
                                        fileAt("/home/ann/Desktop/report.pdf", 5000, {})};
    // The Downloads copy is the oldest and still goes last. The other two share a date, so the
    // shorter path decides: Desktop has 7 characters, Documents 9.
    std::sort(files.begin(), files.end(), [](const DuplicateFile& a, const DuplicateFile& b) {
        return DuplicateFinder::keeperOrder(a, b, "/home/ann/Downloads");
    });
    EXPECT_EQ(files[0].url, "/home/ann/Desktop/report.pdf");
    EXPECT_EQ(files[1].url, "/home/ann/Documents/report.pdf");
    EXPECT_EQ(files[2].url, "/home/ann/Downloads/report.pdf");
}

TEST(DuplicateScanProgressTest, FractionFollowsThePhase)
{
    const auto fraction = [](Phase phase, qint64 hashed, qint64 toHash, qint64 bytes, qint64 bytesToHash) {
        DuplicateScanProgress p;
        p.phase = phase;
        p.filesHashed = hashed;
        p.filesToHash = toHash;
        p.bytesHashed = bytes;
        p.bytesToHash = bytesToHash;
        return p.fraction();
    };
    // The file counts are ignored while collecting, because the total is still growing then.
    EXPECT_DOUBLE_EQ(fraction(Phase::collecting, 5, 20, 0, 0), 0.0);
    // The quick hash covers 0.1 to 0.3 by files done: 0.1 + 0.2 * 5 / 20 = 0.15.
    EXPECT_DOUBLE_EQ(fraction(Phase::quickHash, 5, 20, 0, 0), 0.15);
    // With nothing to hash, the fraction stays at the start of its stage and no division by zero
    // takes place.
    EXPECT_DOUBLE_EQ(fraction(Phase::quickHash, 0, 0, 0, 0), 0.1);
    EXPECT_DOUBLE_EQ(fraction(Phase::fullHash, 0, 0, 0, 0), 0.3);
    // The full hash covers 0.3 to 1.0 by bytes: 0.3 + 0.7 * 50 / 100 = 0.65.
    EXPECT_DOUBLE_EQ(fraction(Phase::fullHash, 1, 2, 50, 100), 0.65);
    // 200 bytes of an expected 100 give 0.3 + 0.7 * 2 = 1.7, although both files are done, so a
    // caller that needs at most 1.0 has to limit the value itself.
    EXPECT_DOUBLE_EQ(fraction(Phase::fullHash, 2, 2, 200, 100), 1.7);  // a file grew; not clamped
    EXPECT_DOUBLE_EQ(fraction(Phase::done, 0, 0, 0, 0), 1.0);
}

TEST_F(DuplicateScanTest, PlacesComeFromTheDesktopLocations)
{
    // A French desktop: the download folder is "Téléchargements".
    put(".config/user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"$HOME/T\xc3\xa9l\xc3\xa9" "chargements\"\n"
                                   "XDG_VIDEOS_DIR=\"$HOME/Films\"\n");
    // The literal is split after \xa9 because a hex escape takes in every hex digit that follows,
    // and the c of "chargements" is one.
    const fs::path downloads = home() / "T\xc3\xa9l\xc3\xa9" "chargements";

    // Downloads and Films come from the file above, while the folders it does not mention fall
    // back to their English names. None of these folders exists here, so the list is made without
    // looking for them.
    EXPECT_EQ(DuplicateFinder::defaultRoots(home()),
              (std::vector<fs::path>{downloads, home() / "Documents", home() / "Desktop", home() / "Pictures",
                                     home() / "Films", home() / "Music"}));
    const DuplicateFinder::Places places = DuplicateFinder::placesFor(home());
    EXPECT_EQ(places.downloads, downloads);
    // Each folder must be listed exactly once; further entries are allowed.
    for (const char* skipped : {".config", ".cache", ".local/share", ".local/state", ".var/app", "snap", "Applications"})
        EXPECT_EQ(std::count(places.skipped.begin(), places.skipped.end(), home() / skipped), 1) << skipped;
}

TEST_F(DuplicateScanTest, AScanOfTheHomeLeavesApplicationsFilesAlone)
{
    // The same library shipped by a Snap, by a hand-installed program and kept by the user.
    const std::string library = content(5000, 7);
    for (const char* path : {"snap/chromium/common/lib.so", "snap/chromium/2345/lib.so", "Applications/Tool/lib/lib.so",
                             "Documents/lib.so", "Documents/lib copy.so"})
        put(path, library);
    // Calls the finder directly because the fixture's own places skip the data folder alone. The
    // real places for this home are what keep snap and Applications out.
    const DuplicateScanResult result = DuplicateFinder::findDuplicates(
        {home()}, DuplicateFinder::placesFor(home()), 1, 1000, CancellationToken::never());
    EXPECT_EQ(groupSets(result), (GroupSets{{"Documents/lib.so", "Documents/lib copy.so"}}));
    // Files in skipped folders are not collected at all, so three of the five equal libraries are
    // missing from the count as well as from the group.
    EXPECT_EQ(result.filesScanned, 2);
}

} // namespace
} // namespace duplicatefindertest
