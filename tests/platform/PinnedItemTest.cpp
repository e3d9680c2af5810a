#include "platform/PinnedItem.h"

#include "platform/PermanentRemoval.h"
#include "platform/TrashAction.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using platform::PinnedItem;

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace pinneditemtest {
namespace {

bool present(const fs::path& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// The folder above the item is swapped for a link to another folder holding an entry of the same
// name, after the item was pinned: the removal and the Trash move still act in the folder that
// was opened, which the real path named.
TEST(PinnedItem, ActsInTheFolderItOpenedWhateverThePathSpellsLater)
{
    TempDir dir;
    dir.writeText("cache/mid/old.txt", "cache");
    dir.writeText("cache/mid/older.txt", "cache");
    dir.writeText("documents/old.txt", "keep me");
    dir.writeText("documents/older.txt", "keep me too");
    fs::create_directory_symlink(dir / "cache", dir / "cache-link");

    const std::optional<PinnedItem> old = PinnedItem::pin(dir / "cache-link/./mid/old.txt");
    const std::optional<PinnedItem> older = PinnedItem::pin(dir / "cache/mid/older.txt");
    ASSERT_TRUE(old && older);
    EXPECT_EQ(old->path(), dir / "cache/mid/old.txt") << "the real path, the link above resolved";
    EXPECT_EQ(old->name(), "old.txt");

    fs::rename(dir / "cache/mid", dir / "cache/mid-aside");
    fs::create_directory_symlink(dir / "documents", dir / "cache/mid");

    EXPECT_EQ(platform::removePermanently(*old), std::nullopt);
    EXPECT_EQ(platform::moveToTrash(*older, dir / "trash"), std::nullopt);
    EXPECT_FALSE(present(dir / "cache/mid-aside/old.txt"));
    EXPECT_FALSE(present(dir / "cache/mid-aside/older.txt"));
    EXPECT_TRUE(present(dir / "trash/files/older.txt"));
    EXPECT_TRUE(present(dir / "documents/old.txt"));
    EXPECT_TRUE(present(dir / "documents/older.txt"));
}

TEST(PinnedItem, PinsOnlyAnEntryOfAFolderThatExists)
{
    TempDir dir;
    dir.writeText("file", "x");
    const struct {
        fs::path path;
        int error;
    } cases[] = {
        {"relative/item", EINVAL},
        {"/", EINVAL},
        {dir / "missing/item", ENOENT},
        {dir / "file/item", ENOTDIR},
    };
    for (const auto& c : cases) {
        int error = 0;
        EXPECT_FALSE(PinnedItem::pin(c.path, &error)) << c.path;
        EXPECT_EQ(error, c.error) << c.path;
    }
    // The entry itself need not exist: a removal then says it is gone.
    const std::optional<PinnedItem> absent = PinnedItem::pin(dir / "absent");
    ASSERT_TRUE(absent);
    EXPECT_EQ(platform::removePermanently(*absent), platform::RemovalError{ENOENT});
}

// The kernel reads a folder deleted while open back as "<path> (deleted)", which is no place; a
// folder really named so is one.
TEST(PinnedItem, AFolderDeletedWhileOpenHasNoRealPath)
{
    TempDir dir;
    dir.makeDir("gone");
    dir.makeDir("kept (deleted)");
    const int gone = ::open((dir / "gone").c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    const int kept = ::open((dir / "kept (deleted)").c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(gone, 0);
    ASSERT_GE(kept, 0);
    ASSERT_EQ(::rmdir((dir / "gone").c_str()), 0);

    int error = 0;
    EXPECT_EQ(platform::realPathOf(gone, &error), std::nullopt);
    EXPECT_EQ(error, ENOENT);
    EXPECT_EQ(platform::realPathOf(kept), fs::canonical(dir / "kept (deleted)"));
    ::close(gone);
    ::close(kept);
}

} // namespace
} // namespace pinneditemtest
