/*
 * Checks what readMetadata reports for files, folders and links on disk, using lstat and times set
 * with utimensat as the reference. The rules for the creation time and for the conversion to dates
 * are first tried on values built in memory, which reach cases a disk may not store, and then once
 * on a real file. The package rule is likewise tried on bare names and then on disk, where the
 * extension counts for a folder but not for a plain file.
 */
#include "platform/FileMetadata.h"
#include "platform/PackageExtensions.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

TEST(FileMetadata, ReadsSizesInWholeBlocksAndTheKindWithoutFollowingLinks)
{
    TempDir dir;
    const fs::path file = dir.writeText("one-byte.txt", "x");
    const fs::path folder = dir.makeDir("folder");
    fs::create_symlink(file, dir / "link");
    fs::create_directory_symlink(folder, dir / "folder-link");

    const auto f = platform::readMetadata(file);
    ASSERT_TRUE(f.has_value());
    EXPECT_EQ(f->kind, platform::FileKind::regular);
    EXPECT_EQ(f->fileSize, 1);
    ASSERT_TRUE(f->allocatedSize.has_value());
    EXPECT_EQ(*f->allocatedSize % 512, 0);
    // lstat, not stat, is the reference, as the metadata describes a link itself. st_blocks counts
    // units of 512 bytes whatever block size the file system uses.
    struct stat st;
    ASSERT_EQ(::lstat(file.c_str(), &st), 0);
    EXPECT_EQ(*f->allocatedSize, static_cast<std::int64_t>(st.st_blocks) * 512);
    EXPECT_EQ(f->sizeOnDisk(), *f->allocatedSize);
    EXPECT_EQ(f->inode, static_cast<std::uint64_t>(st.st_ino));
    EXPECT_EQ(f->device, static_cast<std::uint64_t>(st.st_dev)) << "devices compare with fstat's";

    const auto d = platform::readMetadata(folder);
    ASSERT_TRUE(d.has_value());
    EXPECT_TRUE(d->isDirectory());
    EXPECT_FALSE(d->isPackage);

    const auto l = platform::readMetadata(dir / "link");
    ASSERT_TRUE(l.has_value());
    EXPECT_TRUE(l->isSymbolicLink());
    // A trailing separator would make lstat look through the link.
    const auto dl = platform::readMetadata(fs::path((dir / "folder-link").native() + "/"));
    ASSERT_TRUE(dl.has_value());
    EXPECT_TRUE(dl->isSymbolicLink());
}

TEST(FileMetadata, ReadsModificationAndAccessTimes)
{
    TempDir dir;
    const fs::path file = dir.writeText("dated.txt", "d");
    // utimensat takes the access time first and the modification time second. The two differ in
    // seconds and in nanoseconds, so swapped fields would show.
    const struct timespec times[2] = {{1'600'000'000, 250'000'000}, {1'500'000'000, 125'000'000}};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    const auto m = platform::readMetadata(file);
    ASSERT_TRUE(m.has_value());
    ASSERT_TRUE(m->accessed.has_value());
    ASSERT_TRUE(m->modified.has_value());
    EXPECT_EQ(*m->accessed, (platform::FileTime{1'600'000'000, 250'000'000}));
    EXPECT_EQ(*m->modified, (platform::FileTime{1'500'000'000, 125'000'000}));
    // 125,000,000 ns are 125 ms, added to 1,500,000,000 s * 1000.
    EXPECT_EQ(m->modified->toDateTime().toMSecsSinceEpoch(), 1'500'000'000'125LL);
}

// A copy keeps its modification time and is born the day it reaches the disk: the creation
// time is the earlier of the two, and whichever one the file system keeps alone.
TEST(FileMetadata, CreationTimeIsTheEarlierOfBirthAndModification)
{
    const platform::FileTime older{1'714'000'000, 500};
    const platform::FileTime newer{1'715'000'000, 0};
    // 315'532'800 is the start of 1980 in UTC, so the second before it is still a placeholder and
    // the second itself is a real time. In "SameSecondEarlierNanoseconds" both times share the
    // second 1'714'000'000, and 500 ns must win over 900 ns.
    const struct {
        const char* name;
        std::optional<platform::FileTime> created;
        std::optional<platform::FileTime> modified;
        std::optional<platform::FileTime> expected;
    } cases[] = {
        {"BornBeforeModified", older, newer, older},
        {"CopiedAfterModified", newer, older, older},
        {"SameSecondEarlierNanoseconds", platform::FileTime{older.seconds, 900}, older, older},
        {"NoBirthTime", std::nullopt, newer, newer},
        {"NoModificationTime", newer, std::nullopt, newer},
        {"Neither", std::nullopt, std::nullopt, std::nullopt},
        // Before 1980 a time is a placeholder: it never competes, and alone it is no date.
        {"PlaceholderModification", newer, platform::FileTime{0, 0}, newer},
        {"PlaceholderBirth", platform::FileTime{315'532'799, 0}, older, older},
        {"FirstRealSecond", platform::FileTime{315'532'800, 0}, older, platform::FileTime{315'532'800, 0}},
        {"PlaceholdersAlone", platform::FileTime{0, 0}, platform::FileTime{-1, 0}, std::nullopt},
    };
    for (const auto& c : cases) {
        // Only the two times are set, so the result can rest on nothing else.
        platform::FileMetadata values;
        values.created = c.created;
        values.modified = c.modified;
        EXPECT_EQ(values.creationTime(), c.expected) << c.name;
    }

    // Read from the disk: a file dated back, as a restore leaves it, was created then.
    TempDir dir;
    const fs::path file = dir.writeText("restored.jpg", "r");
    // UTIME_OMIT leaves the access time alone. The call cannot set a birth time, which stays at
    // the moment the file was written, so the modification time in 2017 is the earlier one. Where
    // the file system keeps no birth time, it is the only one, and the result is the same.
    const struct timespec times[2] = {{0, UTIME_OMIT}, {1'500'000'000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    const auto m = platform::readMetadata(file);
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(m->creationTime(), (platform::FileTime{1'500'000'000, 0}));
}

TEST(FileMetadata, TimesFarFromNowBecomeTheFirstOrLastDayOfTheCalendar)
{
    // These seconds do not fit into 64 bits once turned into milliseconds: 2^62 * 1000 is far
    // above 2^63. The range therefore has to be limited before multiplying, or the date would wrap
    // around. The last row is an ordinary time that must pass through unchanged.
    const struct {
        platform::FileTime time;
        QDate expected;
    } cases[] = {
        {{std::int64_t(1) << 62, 999'999'999}, QDate(9999, 12, 31)},
        {{INT64_MAX, 0}, QDate(9999, 12, 31)},
        {{-(std::int64_t(1) << 62), 0}, QDate(1, 1, 1)},
        {{INT64_MIN, 0}, QDate(1, 1, 1)},
        {{0, 500'000'000}, QDate(1970, 1, 1)},
    };
    for (const auto& c : cases) {
        const QDateTime date = c.time.toDateTime();
        ASSERT_TRUE(date.isValid()) << c.time.seconds;
        // Compared in UTC, as a local time zone could move the result to a neighbouring day.
        EXPECT_EQ(date.toUTC().date(), c.expected) << c.time.seconds;
    }

    // tmpfs keeps such a time as it is given.
    TempDir dir;
    const fs::path file = dir.writeText("future.txt", "f");
    const struct timespec times[2] = {{0, UTIME_OMIT}, {std::int64_t(1) << 62, 0}};
    // A file system may refuse such a time, and then there is nothing to check. Others store the
    // latest time they can hold, so the test asks only for a date after now.
    if (::utimensat(AT_FDCWD, file.c_str(), times, 0) == 0) {
        const auto m = platform::readMetadata(file);
        ASSERT_TRUE(m && m->modified);
        EXPECT_GT(m->modified->toDateTime(), QDateTime::currentDateTimeUtc());
    }
}

TEST(FileMetadata, MissingOrUnusablePathsReadAsNothing)
{
    TempDir dir;
    // Receives the errno of the failed read, so a caller can tell a missing file from other
    // failures.
    int error = 0;
    EXPECT_FALSE(platform::readMetadata(dir / "missing", &error).has_value());
    EXPECT_EQ(error, ENOENT);
    EXPECT_FALSE(platform::readMetadata(fs::path()).has_value());
    // An embedded NUL must not read the shorter path before it.
    dir.writeText("real", "r");
    // The NUL is added as a string of length one, because a literal would end at it. "real"
    // exists, so a read that stopped at the NUL would wrongly succeed.
    EXPECT_FALSE(platform::readMetadata(fs::path((dir / "real").native() + std::string(1, '\0') + "x")).has_value());
}

TEST(PackageRule, FoldersWithABundleExtensionArePackages)
{
    struct Case {
        const char* name;
        bool package;
    };
    // Case does not matter ("Tool.APP"), but a name must stand before the dot (".app" is none),
    // the extension must match whole ("Tool.apps") and only the last one counts ("Tool.app.txt").
    for (const Case& c : {Case{"Tool.app", true}, Case{"Tool.APP", true}, Case{"Kit.framework", true},
                          Case{"Helper.xpc", true}, Case{"Old.xcarchive", true}, Case{"Plug.bundle", true},
                          Case{".app", false}, Case{"app", false}, Case{"Tool.apps", false}, Case{"Tool.app.txt", false},
                          Case{"Tool.", false}, Case{"", false}})
        EXPECT_EQ(platform::hasPackageExtension(c.name), c.package) << c.name;

    TempDir dir;
    dir.makeDir("Tool.app/Contents");
    dir.writeText("Fake.app", "a plain file");
    EXPECT_TRUE(platform::readMetadata(dir / "Tool.app")->isPackage);
    // With a trailing separator the path's last element is empty, so the extension has to be found
    // in the name before it.
    EXPECT_TRUE(platform::readMetadata(fs::path((dir / "Tool.app").native() + "/"))->isPackage);
    // Lying inside a package does not make a folder one.
    EXPECT_FALSE(platform::readMetadata(dir / "Tool.app/Contents")->isPackage);
    EXPECT_FALSE(platform::readMetadata(dir / "Fake.app")->isPackage);
}
