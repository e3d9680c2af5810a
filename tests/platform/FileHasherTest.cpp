#include "platform/FileHasher.h"

#include "platform/CancellationToken.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QString>

#include <fstream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using platform::FileHasher;
using platform::HashStatus;

namespace {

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

platform::ExpectedFile expectationOf(const fs::path& path)
{
    const std::optional<platform::FileMetadata> m = platform::readMetadata(path);
    EXPECT_TRUE(m.has_value()) << path;
    return platform::ExpectedFile{m->device, m->inode, m->fileSize, m->modified};
}

class FileHasherTest : public ::testing::Test {
protected:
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
    const std::string big(10000, 'a');
    const fs::path a10k = write("a10k", big);
    const fs::path a5k = write("a5k", big.substr(0, 5000));
    const auto hashOf = [&](const fs::path& path, std::int64_t limit) {
        const platform::HashResult result = hasher.hash(path.c_str(), expectationOf(path), limit, CancellationToken::never());
        EXPECT_EQ(result.status, HashStatus::hashed) << path;
        return hex(result.digest);
    };

    EXPECT_EQ(hashOf(abc, 1 << 20), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // The hasher is reused: the second file must not inherit the first one's state.
    EXPECT_EQ(hashOf(abc, 1 << 20), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(hashOf(a10k, 5000), hashOf(a5k, 1 << 20));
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
    const Change changes[] = {
        {"Grew", [&] { write("file", std::string(9001, 'x')); }},
        {"ReplacedBySameSize",
         [&] {
             write("other", std::string(9000, 'x'));  // made first, so it cannot reuse the inode
             fs::rename(dir / "other", file);
         }},
        {"Deleted", [&] { fs::remove(file); }},
        // A FIFO in the file's place is turned away without waiting for a writer.
        {"Fifo", [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }},
        {"Link",
         [&] {
             fs::remove(file);
             fs::create_symlink(write("target", std::string(9000, 'x')), file);
         }},
    };
    for (const Change& change : changes) {
        change.apply();
        EXPECT_NE(hasher.hash(file.c_str(), seen, 1 << 20, CancellationToken::never()).status, HashStatus::hashed)
            << change.name;
    }
}

TEST_F(FileHasherTest, LeavesOutAFileTruncatedOrWrittenWhileItIsRead)
{
    const fs::path file = write("file", std::string(20000, 'y'));
    const platform::ExpectedFile seen = expectationOf(file);

    const platform::HashResult truncated =
        hasher.hash(file.c_str(), seen, 1 << 20, CancellationToken::never(), [&](std::int64_t) { ::truncate(file.c_str(), 5000); });
    EXPECT_EQ(truncated.status, HashStatus::changed);

    write("file", std::string(20000, 'y'));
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
    EXPECT_EQ(read, 4096);
}

} // namespace
