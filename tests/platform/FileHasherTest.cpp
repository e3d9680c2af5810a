/*
 * Hashes real files in a temporary folder and compares both the digests and the statuses that come
 * back. Each test writes its files, records through expectationOf what they look like at that
 * moment, and hands that record to the hasher, which must refuse a file that no longer fits it. So
 * the order matters: a test of a changed file takes its record first and alters the file
 * afterwards, or alters it from the progress callback while the hashing runs. The second half
 * compares files side by side and uses the one-file hash as the reference for the shared digests.
 */
#include "platform/FileHasher.h"

#include "platform/CancellationToken.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QString>

#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using platform::FileHasher;
using platform::HashStatus;

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace filehashertest {
namespace {

// Writes two digits per byte, the high half first: 0xba gives digits[11] and digits[10], so "ba".
// The loop variable is unsigned because a signed byte of 0x80 or more would shift to a negative
// index.
std::string hex(const platform::Sha256Digest& digest)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char b : digest) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// The path must exist when this is called: EXPECT_TRUE records a failure but does not return, and
// the next line reads through m.
platform::ExpectedFile expectationOf(const fs::path& path)
{
    const std::optional<platform::FileMetadata> m = platform::readMetadata(path);
    EXPECT_TRUE(m.has_value()) << path;
    return platform::ExpectedFile{m->device, m->inode, m->fileSize, m->modified};
}

class FileHasherTest : public ::testing::Test {
protected:
    // The stream is a temporary, so it is flushed and closed at the end of its statement and the
    // file is complete before the path is returned. Writing to a name that exists empties and
    // refills the same file, so its inode stays.
    fs::path write(const std::string& name, const std::string& bytes) const
    {
        std::ofstream(dir / name, std::ios::binary) << bytes;
        return dir / name;
    }

    TempDir dir;
    FileHasher hasher{4096};  // small reads, so a file of a few KiB takes several
};

TEST_F(FileHasherTest, DigestsWholeFilesAndPrefixesAcrossReads)
{
    const fs::path abc = write("abc", "abc");
    // At 4096 bytes a read this file takes three: 4096, 4096 and 1808.
    const std::string big(10000, 'a');
    const fs::path a10k = write("a10k", big);
    const fs::path a5k = write("a5k", big.substr(0, 5000));
    // Records the expectation anew for each call, so nothing but the content and the limit can
    // make two results differ.
    const auto hashOf = [&](const fs::path& path, std::int64_t limit) {
        const platform::HashResult result = hasher.hash(path.c_str(), expectationOf(path), limit, CancellationToken::never());
        EXPECT_EQ(result.status, HashStatus::hashed) << path;
        return hex(result.digest);
    };

    // The well-known SHA-256 test value for "abc". The limit of 1048576 lies far above three
    // bytes, so the whole file is hashed.
    EXPECT_EQ(hashOf(abc, 1 << 20), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // The hasher is reused: the second file must not inherit the first one's state.
    EXPECT_EQ(hashOf(abc, 1 << 20), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // The limit falls inside the second read, 904 bytes after the first 4096. The prefix must hash
    // like a file that holds just those 5000 bytes.
    EXPECT_EQ(hashOf(a10k, 5000), hashOf(a5k, 1 << 20));
    // Without the limit the two differ, which shows that the line above was equal because of it.
    EXPECT_NE(hashOf(a10k, 1 << 20), hashOf(a5k, 1 << 20));
}

TEST_F(FileHasherTest, RefusesAFileThatIsNotTheOneSeen)
{
    const fs::path file = write("file", std::string(9000, 'x'));
    const platform::ExpectedFile seen = expectationOf(file);
    struct Change {
        const char* name;
        std::function<void()> apply;
    };
    // The cases run in this order on one path and build on each other: mkfifo needs the name to be
    // free, which "Deleted" sees to, and "Link" first removes the FIFO. All are measured against
    // the one record taken at the start.
    const Change changes[] = {
        {"Grew", [&] { write("file", std::string(9001, 'x')); }},
        {"ReplacedBySameSize",
         [&] {
             write("other", std::string(9000, 'x'));  // made first, so it cannot reuse the inode
             // The rename puts a different inode under the same name, with the 9000 bytes first
             // recorded, so the size cannot give it away.
             fs::rename(dir / "other", file);
         }},
        {"Deleted", [&] { fs::remove(file); }},
        // A FIFO in the file's place is turned away without waiting for a writer.
        {"Fifo", [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }},
        {"Link",
         [&] {
             fs::remove(file);
             // The link's target has the recorded size and content, so following the link would
             // find nothing odd about either.
             fs::create_symlink(write("target", std::string(9000, 'x')), file);
         }},
    };
    for (const Change& change : changes) {
        change.apply();
        // Only a digest is ruled out here; which of the other statuses each change gives is left
        // open.
        EXPECT_NE(hasher.hash(file.c_str(), seen, 1 << 20, CancellationToken::never()).status, HashStatus::hashed)
            << change.name;
    }
}

TEST_F(FileHasherTest, LeavesOutAFileTruncatedOrWrittenWhileItIsRead)
{
    const fs::path file = write("file", std::string(20000, 'y'));
    const platform::ExpectedFile seen = expectationOf(file);

    // The file is cut to 5000 bytes from the first progress report on, while 20000 were expected,
    // so the reading runs into an early end.
    const platform::HashResult truncated =
        hasher.hash(file.c_str(), seen, 1 << 20, CancellationToken::never(), [&](std::int64_t) { ::truncate(file.c_str(), 5000); });
    EXPECT_EQ(truncated.status, HashStatus::changed);

    // Restores the full size, after which the expectation has to be taken again, because the first
    // one describes the file before it was cut.
    write("file", std::string(20000, 'y'));
    // Appending leaves the first 20000 bytes as they were, so all the expected content can still
    // be read; the growth alone must spoil the result. The expectation is an argument and so is
    // taken before the first append.
    const platform::HashResult appended = hasher.hash(file.c_str(), expectationOf(file), 1 << 20, CancellationToken::never(),
                                                      [&](std::int64_t) { std::ofstream(file, std::ios::app) << "z"; });
    EXPECT_EQ(appended.status, HashStatus::changed);
}

TEST_F(FileHasherTest, ChecksTheTokenBeforeEachRead)
{
    const fs::path file = write("file", std::string(20000, 'y'));
    CancellationToken cancel;
    cancel.cancelAfterChecks(2);
    std::int64_t read = 0;
    const platform::HashResult result =
        hasher.hash(file.c_str(), expectationOf(file), 1 << 20, cancel, [&](std::int64_t bytes) { read += bytes; });
    EXPECT_EQ(result.status, HashStatus::cancelled);
    // One full read is reported before the cancellation takes hold. Without a check between reads,
    // all 20000 bytes would be counted.
    EXPECT_EQ(read, 4096);
}

} // namespace

// Files of one size told apart side by side: each set of equal files gets the digest `hash`
// gives any of them, a file equal to no other gets none. Sizes span several chunks, and the
// differences lie in the first, a middle and the last one, so a set split late continues from
// the digest of what its files shared.
struct SideBySideCase {
    const char* name;
    std::vector<int> contents;  // one per file: files with the same number are equal
    // An index into the file, so it must stay below the size the test uses, 3 * compareBytes +
    // 123.
    std::size_t differsAt;      // where the contents part
    // One per file, in the order of `contents`.
    std::vector<HashStatus> statuses;
};

class SideBySide : public FileHasherTest, public ::testing::WithParamInterface<SideBySideCase> {};

TEST_P(SideBySide, EqualFilesShareOneDigestAndOthersStopWhereTheyDiffer)
{
    // Three whole chunks and a tail of 123 bytes, so the last valid index is 3 * compareBytes +
    // 122.
    constexpr std::size_t size = 3 * FileHasher::compareBytes + 123;
    const SideBySideCase& c = GetParam();
    std::vector<fs::path> files;
    std::vector<const char*> paths;
    std::vector<platform::ExpectedFile> expected;
    for (std::size_t i = 0; i < c.contents.size(); ++i) {
        std::string bytes(size, 'x');
        // Files differ in this one byte at most: number 0 gives 'A', number 2 gives 'C', and the
        // rest is 'x'.
        bytes[c.differsAt] = static_cast<char>('A' + c.contents[i]);
        files.push_back(write("f" + std::to_string(i), bytes));
    }
    // A loop of its own, because `paths` points into the strings held by `files`: a later
    // push_back could move them and leave the pointers dangling.
    for (const fs::path& file : files) {
        paths.push_back(file.c_str());
        expected.push_back(expectationOf(file));
    }
    std::int64_t reported = 0;
    const std::vector<platform::HashResult> results =
        hasher.hashSideBySide(paths, expected, CancellationToken::never(), [&](std::int64_t bytes) { reported += bytes; });
    // Stops the test on a mismatch, since the loop below indexes `results` by file.
    ASSERT_EQ(results.size(), files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        EXPECT_EQ(results[i].status, c.statuses[i]) << i;
        if (results[i].status == HashStatus::hashed) {
            EXPECT_EQ(hex(results[i].digest),
                      hex(hasher.hash(paths[i], expected[i], std::int64_t(size), CancellationToken::never()).digest)) << i;
        }
    }
    // Every byte counts once, read or left unread.
    EXPECT_EQ(reported, std::int64_t(size * files.size()));
}

// The differences sit at byte 0, in the second chunk, at the first byte of the third and at the
// very last byte. In "TwoSetsSplitInTheMiddle" files 0 and 2 form one set and 1 and 3 the other,
// so all four are hashed though they part after a whole shared chunk.
INSTANTIATE_TEST_SUITE_P(
    FileHasher, SideBySide,
    ::testing::Values(
        SideBySideCase{"AllEqual", {0, 0, 0}, 5, {HashStatus::hashed, HashStatus::hashed, HashStatus::hashed}},
        SideBySideCase{"PairDifferingAtTheEnd", {0, 1}, 3 * FileHasher::compareBytes + 122,
                       {HashStatus::unmatched, HashStatus::unmatched}},
        SideBySideCase{"TwoSetsSplitInTheMiddle", {0, 1, 0, 1}, FileHasher::compareBytes + 7,
                       {HashStatus::hashed, HashStatus::hashed, HashStatus::hashed, HashStatus::hashed}},
        SideBySideCase{"OneOddOneOut", {2, 0, 0}, 2 * FileHasher::compareBytes,
                       {HashStatus::unmatched, HashStatus::hashed, HashStatus::hashed}},
        SideBySideCase{"AllDifferentAtTheStart", {0, 1, 2}, 0,
                       {HashStatus::unmatched, HashStatus::unmatched, HashStatus::unmatched}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FileHasherTest, SideBySideLeavesOutFilesThatChangedAndKeepsTheRest)
{
    const std::string bytes(20000, 'q');
    const fs::path a = write("a", bytes);
    const fs::path b = write("b", bytes);
    const fs::path c = write("c", bytes);
    const fs::path gone = write("gone", bytes);
    // Taken while all four files are intact; the truncation and removal below then contradict the
    // last two records.
    std::vector<platform::ExpectedFile> expected{expectationOf(a), expectationOf(b), expectationOf(c), expectationOf(gone)};
    ASSERT_EQ(::truncate(c.c_str(), 100), 0);
    fs::remove(gone);
    const std::vector<platform::HashResult> results =
        hasher.hashSideBySide({a.c_str(), b.c_str(), c.c_str(), gone.c_str()}, expected, CancellationToken::never());
    EXPECT_EQ(results[0].status, HashStatus::hashed);
    EXPECT_EQ(results[1].status, HashStatus::hashed);
    EXPECT_EQ(results[0].digest, results[1].digest);
    EXPECT_EQ(results[2].status, HashStatus::changed);
    EXPECT_EQ(results[3].status, HashStatus::changed);

    // Alone after the others left, a file has nothing to match.
    ASSERT_EQ(::truncate(b.c_str(), 100), 0);
    // `a` still fits its record, so it is unmatched rather than changed: its only partner dropped
    // out for no longer fitting its own.
    const std::vector<platform::HashResult> alone = hasher.hashSideBySide({a.c_str(), b.c_str()}, {expected[0], expected[1]},
                                                                          CancellationToken::never());
    EXPECT_EQ(alone[0].status, HashStatus::unmatched);
    EXPECT_EQ(alone[1].status, HashStatus::changed);
}
} // namespace filehashertest
