/*
 * Checks that permanent removal deletes a whole tree without following links or crossing mounts,
 * and that it reports an error code when something stays behind. A table of shapes covers ordinary
 * trees, links, pipes and odd names; separate tests cover locked folders, bind mounts, unusable
 * paths and extreme depth. An empty optional means that everything went. Most checks look at both
 * sides: what should be gone, and what lies next to it and must remain.
 */
#include "platform/PermanentRemoval.h"

#include "support/PrivateMounts.h"
#include "support/TempDir.h"
#include "support/Unprivileged.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace permanentremovaltest {
namespace {

// Uses lstat so that a link counts as present even when its target is missing; stat would report a
// dangling link as absent before any removal. Any other lstat failure also reads as absent.
bool present(const fs::path& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// Each row builds one shape under <temp>/target/item next to <temp>/keep/, removes the item and
// expects it gone with keep/ (which links in the item point at) intact.
struct ShapeCase {
    const char* name;
    std::function<void(const TempDir&)> build;
};

class RemovalShapes : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(RemovalShapes, RemovesTheItemAndNothingItPointsAt)
{
    TempDir dir;
    dir.writeText("keep/file.txt", "keep me");
    dir.writeText("keep/sub/deep.txt", "and me");
    dir.makeDir("target");
    GetParam().build(dir);
    const fs::path item = dir / "target/item";
    // Guards against a builder that quietly made nothing, since the mkfifo row, for one, drops its
    // result.
    ASSERT_TRUE(present(item));

    EXPECT_EQ(platform::removePermanently(item), std::nullopt);

    EXPECT_FALSE(present(item));
    EXPECT_TRUE(fs::is_directory(dir / "target"));
    EXPECT_TRUE(fs::is_regular_file(dir / "keep/file.txt"));
    EXPECT_TRUE(fs::is_regular_file(dir / "keep/sub/deep.txt"));
}

INSTANTIATE_TEST_SUITE_P(
    PermanentRemoval, RemovalShapes,
    ::testing::Values(
        ShapeCase{"PlainFile", [](const TempDir& d) { d.writeText("target/item", "x"); }},
        ShapeCase{"EmptyFile", [](const TempDir& d) { d.writeText("target/item", ""); }},
        ShapeCase{"EmptyFolder", [](const TempDir& d) { d.makeDir("target/item"); }},
        ShapeCase{"NestedTreeWithHiddenEntries",
                  [](const TempDir& d) {
                      d.writeText("target/item/a/b/c/file", "1");
                      d.writeText("target/item/.hidden/.dot", "2");
                      d.makeDir("target/item/empty/inner");
                  }},
        ShapeCase{"LinkToAFile",
                  [](const TempDir& d) { fs::create_symlink(d / "keep/file.txt", d / "target/item"); }},
        ShapeCase{"LinkToAFolder",
                  [](const TempDir& d) { fs::create_directory_symlink(d / "keep", d / "target/item"); }},
        ShapeCase{"DanglingLink",
                  [](const TempDir& d) { fs::create_symlink(d / "nowhere/at/all", d / "target/item"); }},
        ShapeCase{"FolderWithLinksOut",
                  [](const TempDir& d) {
                      // The folder mixes a file of its own with absolute, relative and nested
                      // links to keep/. The relative one starts from target/item, so "../../keep"
                      // reaches the same folder. A removal that descended through any of them
                      // would delete the kept files.
                      d.writeText("target/item/own.txt", "1");
                      fs::create_directory_symlink(d / "keep", d / "target/item/to-keep");
                      fs::create_symlink(d / "keep/file.txt", d / "target/item/to-file");
                      fs::create_directory_symlink("../../keep", d / "target/item/relative");
                      d.makeDir("target/item/sub");
                      fs::create_directory_symlink(d / "keep/sub", d / "target/item/sub/deeper");
                  }},
        ShapeCase{"NamedPipe", [](const TempDir& d) { ::mkfifo((d / "target/item").c_str(), 0600); }},
        ShapeCase{"NamesThatAreNotUtf8",
                  [](const TempDir& d) {
                      // The names go in as raw bytes that are not valid UTF-8, so converting them
                      // to text and back on the way to the removal would lose the entry.
                      d.writeText(fs::path("target/item") / "\xff\xfe" / "\xc3\x28.txt", "1");
                      d.writeText(fs::path("target/item") / "ok\x80", "2");
                  }},
        ShapeCase{"FileWithoutPermissions",
                  [](const TempDir& d) {
                      // A file's own permissions do not guard it: its folder's do (below).
                      d.writeText("target/item/sub/file", "1");
                      ::chmod((d / "target/item/sub/file").c_str(), 0);
                  }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PermanentRemoval, ReportsWhatCannotBeRemovedAndRemovesTheRest)
{
    TempDir dir;
    dir.writeText("item/locked/inside.txt", "stays");
    dir.writeText("item/a.txt", "goes");
    dir.writeText("item/z/b.txt", "goes");
    // Permission bits do not hold root back. Mode 0500 lets the folder be listed and entered but
    // nothing in it be deleted, which is what produces EACCES.
    runUnprivileged({dir.path()}, [&] {
        ::chmod((dir / "item/locked").c_str(), 0500);

        const std::optional<platform::RemovalError> error = platform::removePermanently(dir / "item");

        // Inside the lambda a failed ASSERT returns from the lambda only, but that is enough to
        // protect the dereference that follows.
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code, EACCES);
        EXPECT_FALSE(error->description().isEmpty());
        EXPECT_TRUE(present(dir / "item/locked/inside.txt"));
        EXPECT_FALSE(present(dir / "item/a.txt"));
        // Both a.txt and the folder z go, whichever order the entries are visited in, so one
        // failure must not end the walk.
        EXPECT_FALSE(present(dir / "item/z"));
    });
}

// A folder bound from elsewhere keeps the device number of the file system it lies on; the
// removal must still see where the mount begins and leave what is mounted there alone.
TEST(PermanentRemoval, NeverEntersABindMountInsideOrAtTheItem)
{
    TempDir dir;
    dir.writeText("documents/letter.txt", "keep me");
    dir.writeText("item/own.txt", "goes");
    dir.makeDir("item/sub/bound");
    dir.makeDir("item-bound");
    runWithPrivateMounts([&] {
        // The same folder is mounted twice, once deep in a tree and once as the item itself,
        // because the start of the walk and each step down have to notice a mount separately.
        bindMount(dir / "documents", dir / "item/sub/bound");
        bindMount(dir / "documents", dir / "item-bound");

        const std::optional<platform::RemovalError> inside = platform::removePermanently(dir / "item");
        ASSERT_TRUE(inside);
        EXPECT_EQ(inside->code, EXDEV);
        EXPECT_FALSE(present(dir / "item/own.txt")) << "the rest of the item still goes";
        EXPECT_TRUE(present(dir / "item/sub/bound/letter.txt"));

        const std::optional<platform::RemovalError> itself = platform::removePermanently(dir / "item-bound");
        ASSERT_TRUE(itself);
        EXPECT_EQ(itself->code, EXDEV);
        EXPECT_TRUE(present(dir / "item-bound/letter.txt"));
    });
    // Looks at the source folder itself once more, after the mount work is over.
    EXPECT_TRUE(present(dir / "documents/letter.txt"));
}

TEST(PermanentRemoval, RefusesWhatNamesNoRemovableEntry)
{
    TempDir dir;
    dir.writeText("a/file", "1");
    // The codes tell apart paths refused for their form and paths that fail on lookup. The length
    // 13 keeps the NUL in the last path; as a C string it would end there and name /tmp/with, a
    // different entry.
    const struct {
        fs::path path;
        int code;
    } cases[] = {
        {"relative/path", EINVAL},
        {"/", EINVAL},
        {dir / "missing", ENOENT},
        {dir / "missing/deeper", ENOENT},
        {dir / "a/file/under-a-file", ENOTDIR},
        {fs::path(std::string("/tmp/with\0nul", 13)), EINVAL},
    };
    for (const auto& c : cases) {
        const std::optional<platform::RemovalError> error = platform::removePermanently(c.path);
        ASSERT_TRUE(error) << c.path;
        EXPECT_EQ(error->code, c.code) << c.path;
    }
    EXPECT_TRUE(present(dir / "a/file"));
}

// Beyond the descriptors kept open and beyond PATH_MAX: the upper folders are found again
// through "..".
TEST(PermanentRemoval, RemovesTreesDeeperThanAnyPathCanSpell)
{
    TempDir dir;
    dir.writeText("keep.txt", "k");
    const std::string longName(250, 'n');
    // Builds the tree one level at a time relative to an open descriptor, since the full path soon
    // becomes too long for any call. The 75 odd levels alone use 250 bytes each, 18750 in all,
    // against a PATH_MAX of 4096 on Linux.
    int fd = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::mkdirat(fd, "deep", 0700), 0);
    int next = ::openat(fd, "deep", O_RDONLY | O_DIRECTORY);
    ::close(fd);
    fd = next;
    for (int level = 0; level < 150; ++level) {
        // A file at each level means that no folder is empty once its subfolder is gone, so the
        // walk has work to do on the way back up.
        const int file = ::openat(fd, "f", O_WRONLY | O_CREAT, 0600);
        ASSERT_GE(file, 0);
        ::close(file);
        const std::string name = level % 2 ? longName : std::string("d");
        ASSERT_EQ(::mkdirat(fd, name.c_str(), 0700), 0) << level;
        next = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY);
        ASSERT_GE(next, 0);
        ::close(fd);
        // The parent is closed before moving on, so the test holds one folder open at a time
        // however deep it gets.
        fd = next;
    }
    ::close(fd);

    EXPECT_EQ(platform::removePermanently(dir / "deep"), std::nullopt);
    EXPECT_FALSE(present(dir / "deep"));
    EXPECT_TRUE(present(dir / "keep.txt"));
}

TEST(PermanentRemoval, RemovesByDescriptorRelativeName)
{
    TempDir dir;
    dir.writeText("folder/x/y", "1");
    // An O_PATH descriptor cannot be read or listed, yet it serves as the starting point for a
    // relative name.
    const int fd = ::open(dir.path().c_str(), O_PATH | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(platform::removePermanentlyAt(fd, "folder"), std::nullopt);
    // The first call makes sure there is an error before the next line dereferences one. Calling
    // twice is harmless because a refused name changes nothing.
    ASSERT_TRUE(platform::removePermanentlyAt(fd, ".."));
    EXPECT_EQ(platform::removePermanentlyAt(fd, "..")->code, EINVAL);
    ::close(fd);
    EXPECT_FALSE(present(dir / "folder"));
}

} // namespace
} // namespace permanentremovaltest
