/*
 * Runs walkDirectory and listDirectory over real trees in temporary folders and checks what they
 * report, skip, count and refuse. WalkerTree holds a small tree in which one link leads outside,
 * so entering a link shows up as an extra path; its walk helper records relative paths in the
 * order of the visits. ParallelTree is large enough to share among threads and compares their
 * results with those of a serial walk. Further tests build very deep chains, cross mount points,
 * take away permissions or lower the descriptor limit, and those that need special conditions run
 * their body through the support helpers or skip. The deep-chain and descriptor tests count the
 * entries of /proc/self/fd, so they need Linux.
 */
#include "platform/DirectoryWalker.h"

#include "platform/CancellationToken.h"
#include "platform/FileSystemPaths.h"
#include "platform/PermanentRemoval.h"
#include "support/ForkedChild.h"
#include "support/PrivateMounts.h"
#include "support/TempDir.h"
#include "support/Unprivileged.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <iterator>
#include <map>
#include <mutex>
#include <set>
#include <string>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using platform::WalkAction;
using platform::WalkEntry;
using platform::WalkOptions;
using platform::WalkResult;

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace directorywalkertest {
namespace {

// A small tree with the shapes the walker has to get right.
//   a/one.txt  a/b/two.txt  a/b/c/three.txt
//   .hidden/secret.txt  .dotfile
//   Tool.app/Contents/bin/tool   Tool.app/Contents/Info.plist
//   link-to-outside -> <outside>   (holds outside/big.bin)
//   link-to-file -> a/one.txt
class WalkerTree : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir.writeText("tree/a/one.txt", "1");
        dir.writeText("tree/a/b/two.txt", "22");
        dir.writeText("tree/a/b/c/three.txt", "333");
        dir.writeText("tree/.hidden/secret.txt", "s");
        dir.writeText("tree/.dotfile", "d");
        dir.writeText("tree/Tool.app/Contents/bin/tool", "t");
        dir.writeText("tree/Tool.app/Contents/Info.plist", "p");
        // Lies beside the walked tree, not in it, so big.bin can only turn up if a link is
        // followed.
        dir.writeFile("outside/big.bin", 100000);
        fs::create_directory_symlink(dir / "outside", dir / "tree/link-to-outside");
        // The target is relative and resolved from the link's own folder, so it means
        // tree/a/one.txt.
        fs::create_symlink("a/one.txt", dir / "tree/link-to-file");
    }

    fs::path root() const { return dir / "tree"; }

    // Relative path of every reported entry, in order.
    std::vector<std::string> walk(const WalkOptions& options, WalkResult* out = nullptr,
                                  const std::function<WalkAction(const WalkEntry&)>& decide = {}) const
    {
        std::vector<std::string> seen;
        const WalkResult result = platform::walkDirectory(root(), options, [&](const WalkEntry& entry) {
            // Recorded before decide is asked, so an entry at which the visitor prunes or stops is
            // still in the list.
            seen.push_back(entry.path().lexically_relative(root()).native());
            // An empty decide means a walk that visits everything the options allow.
            return decide ? decide(entry) : WalkAction::proceed;
        });
        if (out)
            *out = result;
        return seen;
    }

    // Drops order and repeats, which suits tests that only ask whether a path was reported.
    static std::set<std::string> asSet(const std::vector<std::string>& v) { return {v.begin(), v.end()}; }

    TempDir dir;
};

} // namespace

TEST_F(WalkerTree, ReportsEveryEntryOnceFolderBeforeItsContentsWithoutFollowingLinks)
{
    WalkResult result;
    std::map<std::string, platform::FileKind> kinds;
    std::map<std::string, int> depths;
    std::vector<std::string> order;
    result = platform::walkDirectory(root(), WalkOptions{}, [&](const WalkEntry& entry) {
        const std::string rel = entry.path().lexically_relative(root()).native();
        order.push_back(rel);
        kinds[rel] = entry.metadata().kind;
        depths[rel] = entry.depth();
        // An entry gives its location both as a whole path and as parent plus name; the two have
        // to agree.
        EXPECT_EQ(entry.path().parent_path().native(), entry.parentPath());
        EXPECT_EQ(entry.path().filename().native(), std::string(entry.name()));
        return WalkAction::proceed;
    });

    // Sixteen entries. The root is not among them, and neither is outside/big.bin, which lies
    // behind a link.
    const std::set<std::string> expected{
        "a", "a/one.txt", "a/b", "a/b/two.txt", "a/b/c", "a/b/c/three.txt", ".hidden", ".hidden/secret.txt",
        ".dotfile", "Tool.app", "Tool.app/Contents", "Tool.app/Contents/bin", "Tool.app/Contents/bin/tool",
        "Tool.app/Contents/Info.plist", "link-to-outside", "link-to-file"};
    EXPECT_EQ(asSet(order), expected);
    // The set comparison above cannot see a repeated path, the count can.
    EXPECT_EQ(order.size(), expected.size()) << "an entry was reported twice";
    EXPECT_TRUE(result.complete());
    EXPECT_EQ(result.entries, static_cast<std::int64_t>(expected.size()));

    // Pre-order: every entry's folder came before it.
    for (std::size_t i = 0; i < order.size(); ++i) {
        const fs::path parent = fs::path(order[i]).parent_path();
        // Direct children of the root have an empty relative parent, and the root itself is not
        // reported, so there is nothing to look up.
        if (parent.empty())
            continue;
        const auto at = std::find(order.begin(), order.end(), parent.native());
        // Must end the test on failure: with the end iterator the position compared next would
        // mean nothing.
        ASSERT_NE(at, order.end());
        EXPECT_LT(static_cast<std::size_t>(at - order.begin()), i) << order[i];
    }
    EXPECT_EQ(kinds["link-to-outside"], platform::FileKind::symbolicLink);
    EXPECT_EQ(kinds["link-to-file"], platform::FileKind::symbolicLink);
    EXPECT_EQ(kinds["a/b"], platform::FileKind::directory);
    EXPECT_EQ(kinds["a/b/two.txt"], platform::FileKind::regular);
    // Depth counts from 1 at the root's direct children, so a/b/c/three.txt is at 4.
    EXPECT_EQ(depths["a"], 1);
    EXPECT_EQ(depths["a/b/c/three.txt"], 4);
}

TEST_F(WalkerTree, OptionsAndVisitorDecideWhatIsReportedAndEntered)
{
    struct Case {
        const char* name;
        WalkOptions options;
        // Still expected to be reported itself; skipChildren keeps out only what lies below it.
        const char* pruned;  // a folder the visitor prunes, or null
        std::set<std::string> absent;
        std::set<std::string> present;
    };
    WalkOptions hidden;
    // Applies to whole subtrees: .hidden/secret.txt has no dot in its own name but goes with its
    // folder.
    hidden.skipHidden = true;
    WalkOptions packages;
    // The package folder is reported like a single item, and its contents are left out.
    packages.skipPackageContents = true;
    const std::vector<Case> cases{
        {"SkipHidden", hidden, nullptr, {".hidden", ".hidden/secret.txt", ".dotfile"}, {"a/b/c/three.txt", "Tool.app"}},
        {"SkipPackageContents", packages, nullptr, {"Tool.app/Contents", "Tool.app/Contents/bin/tool"}, {"Tool.app", ".dotfile"}},
        {"PruneSubtree", WalkOptions{}, "a/b", {"a/b/two.txt", "a/b/c", "a/b/c/three.txt"}, {"a/b", "a/one.txt"}},
    };
    for (const Case& c : cases) {
        WalkResult result;
        const auto seen = asSet(walk(c.options, &result, [&](const WalkEntry& entry) {
            if (c.pruned && entry.path() == root() / c.pruned)
                return WalkAction::skipChildren;
            return WalkAction::proceed;
        }));
        for (const std::string& path : c.absent)
            EXPECT_FALSE(seen.count(path)) << c.name << ": " << path;
        for (const std::string& path : c.present)
            EXPECT_TRUE(seen.count(path)) << c.name << ": " << path;
        // Leaving entries out on request, by option or by visitor, is no failure, so the result
        // still counts as complete.
        EXPECT_TRUE(result.complete()) << c.name;
    }
}

TEST_F(WalkerTree, StopsWhenTheVisitorAsksOrTheTokenTrips)
{
    WalkResult stopped;
    const auto seen = walk(WalkOptions{}, &stopped, [](const WalkEntry&) { return WalkAction::stop; });
    // The entry at which the visitor answered stop has been seen, and none after it.
    EXPECT_EQ(seen.size(), 1u);
    EXPECT_TRUE(stopped.stopped);
    EXPECT_FALSE(stopped.complete());

    CancellationToken token;
    // The token is checked once before each entry is reported, so the fifth check trips with four
    // entries seen.
    token.cancelAfterChecks(5);
    WalkOptions options;
    options.cancel = &token;
    WalkResult cancelled;
    const auto partial = walk(options, &cancelled);
    EXPECT_EQ(partial.size(), 4u) << "the fifth check trips before the fifth entry";
    // Cancelling and stopping are told apart in the result: a token sets cancelled and leaves
    // stopped alone.
    EXPECT_TRUE(cancelled.cancelled);
    EXPECT_FALSE(cancelled.stopped);

    CancellationToken already;
    already.cancel();
    options.cancel = &already;
    // A token that has tripped before the walk starts lets not even the first entry through.
    EXPECT_TRUE(walk(options).empty());
}

TEST_F(WalkerTree, RootThatCannotBeOpenedIsReportedNotWalked)
{
    const fs::path link = dir / "link-to-tree";
    fs::create_directory_symlink(root(), link);
    const fs::path file = root() / "a/one.txt";
    // A missing path, a file, a link to a folder and an empty path have to fail alike: an error
    // number in the result, no entries and one call of the error handler.
    for (const fs::path& bad : {dir / "missing", file, link, fs::path()}) {
        int calls = 0;
        const WalkResult result = platform::walkDirectory(
            bad, WalkOptions{}, [](const WalkEntry&) { return WalkAction::proceed; },
            [&](const platform::WalkError&) { ++calls; });
        EXPECT_FALSE(result.rootOpened()) << bad;
        EXPECT_NE(result.rootError, 0) << bad;
        EXPECT_EQ(result.entries, 0) << bad;
        EXPECT_EQ(calls, 1) << bad;
    }
    // A link above the root is the kernel's to follow: only the root's own name is never a link.
    const WalkResult through = platform::walkDirectory(link / "a", WalkOptions{}, [](const WalkEntry&) { return WalkAction::proceed; });
    EXPECT_TRUE(through.complete());
    // The folder a holds one.txt, b, b/two.txt, b/c and b/c/three.txt.
    EXPECT_EQ(through.entries, 5);
    // A trailing separator must not turn the root's link into its target.
    EXPECT_FALSE(platform::walkDirectory(fs::path(link.native() + "/"), WalkOptions{},
                                         [](const WalkEntry&) { return WalkAction::proceed; })
                     .rootOpened());
}

// Asked to, the walk and the listing follow a root that is itself a link to a folder, and only
// it: the entries are those of the folder it leads to, spelled on the link, and the links below
// stay links. A link to a file is still no folder.
TEST_F(WalkerTree, ARootThatIsALinkToAFolderIsFollowedOnlyWhenAsked)
{
    const fs::path link = dir / "link-to-tree";
    fs::create_directory_symlink(root(), link);
    // Leads to a file, to show below that following the root does not make a file walkable or
    // listable.
    fs::create_symlink(root() / "a/one.txt", dir / "link-to-one");
    WalkOptions follow;
    follow.followRootLink = true;
    const auto proceed = [](const WalkEntry&) { return WalkAction::proceed; };

    std::set<std::string> seen;
    const WalkResult result = platform::walkDirectory(link, follow, [&](const WalkEntry& entry) {
        // Paths have to be spelled on the link the caller passed, not on the folder it resolves
        // to.
        EXPECT_TRUE(platform::liesInside(entry.path(), link)) << entry.path();
        seen.insert(entry.path().lexically_relative(link).native());
        return WalkAction::proceed;
    });
    EXPECT_TRUE(result.complete());
    // Relative to their roots both walks report the same entries, link-to-outside among them as a
    // link.
    EXPECT_EQ(seen, asSet(walk(WalkOptions{})));
    EXPECT_FALSE(seen.contains("link-to-outside/big.bin")) << "a link below the root is not followed";
    EXPECT_FALSE(platform::walkDirectory(link, WalkOptions{}, proceed).rootOpened());
    EXPECT_FALSE(platform::walkDirectory(dir / "link-to-one", follow, proceed).rootOpened());

    // The second argument leaves out hidden entries, the third follows a root that is a link.
    // Without the third, the same call on the link fails further down.
    const auto listed = platform::listDirectory(link, false, true);
    ASSERT_TRUE(listed.has_value());
    EXPECT_EQ(listed->size(), platform::listDirectory(root())->size());
    for (const platform::DirectoryEntry& entry : *listed)
        EXPECT_EQ(entry.path.parent_path(), link);
    EXPECT_FALSE(platform::listDirectory(link).has_value());
    EXPECT_FALSE(platform::listDirectory(dir / "link-to-one", false, true).has_value());
}

TEST_F(WalkerTree, UnreadableFolderIsCountedAndTheWalkGoesOnUnlessAskedToStop)
{
    // Permission bits do not hold back a privileged user, so with such rights the folder would
    // stay readable and no error would occur.
    runUnprivileged({dir.path()}, [&] {
        // Mode 0 forbids opening a/b, but its metadata can still be read through the folder above.
        ASSERT_EQ(::chmod((root() / "a/b").c_str(), 0), 0);
        std::vector<fs::path> failed;
        WalkResult result = platform::walkDirectory(
            root(), WalkOptions{}, [](const WalkEntry&) { return WalkAction::proceed; },
            [&](const platform::WalkError& error) { failed.push_back(error.path); });
        EXPECT_EQ(result.errors, 1);
        ASSERT_EQ(failed.size(), 1u);
        EXPECT_EQ(failed[0], root() / "a/b");
        EXPECT_FALSE(result.stopped);
        // Three of the sixteen entries lie inside a/b, which leaves thirteen to be met, a/b itself
        // included.
        EXPECT_GE(result.entries, 12) << "siblings of the unreadable folder are still walked";

        WalkOptions strict;
        // The folder is still closed from above, so the same single error now ends the walk and
        // sets stopped.
        strict.continueOnError = false;
        result = platform::walkDirectory(root(), strict, [](const WalkEntry&) { return WalkAction::proceed; });
        EXPECT_TRUE(result.stopped);
        EXPECT_EQ(result.errors, 1);
    });
}

TEST_F(WalkerTree, NamesThatAreNotUtf8SurviveAndTheParentDescriptorOpensEntries)
{
    // Bytes that form no valid UTF-8. Any conversion on the way through the walker would change
    // the name and make the comparisons below fail.
    const std::string odd = std::string("caf") + '\xe9' + "-\xff\xfe.bin";
    dir.writeText(fs::path("tree/a") / odd, "latin1");
    bool found = false;
    platform::walkDirectory(root(), WalkOptions{}, [&](const WalkEntry& entry) {
        if (entry.name() != odd)
            return WalkAction::proceed;
        found = true;
        EXPECT_EQ(entry.path(), root() / "a" / odd);
        EXPECT_TRUE(platform::readMetadata(entry.path()).has_value());
        // openat needs a terminated string, hence the copy of the name. Opening relative to the
        // parent's descriptor must reach the same file as the full path does.
        const int fd = ::openat(entry.parentDescriptor(), std::string(entry.name()).c_str(), O_RDONLY | O_CLOEXEC);
        EXPECT_GE(fd, 0);
        // Zeroed and longer than the six bytes read, so the text is terminated when it is turned
        // into a string.
        char buffer[16] = {};
        EXPECT_EQ(::read(fd, buffer, sizeof buffer), 6);
        ::close(fd);
        EXPECT_EQ(std::string(buffer), "latin1");
        return WalkAction::proceed;
    });
    // Without this the test would pass if the entry never came and the checks in the visitor never
    // ran.
    EXPECT_TRUE(found);
}

TEST(DirectoryWalker, WalksDeepTreesToTheBottom)
{
    TempDir dir;
    fs::path deep = "deep";
    for (int i = 0; i < 200; ++i)
        deep /= "d";
    dir.writeText(deep / "leaf.txt", "x");
    int deepest = 0;
    const WalkResult result = platform::walkDirectory(dir / "deep", WalkOptions{}, [&](const WalkEntry& entry) {
        deepest = std::max(deepest, entry.depth());
        return WalkAction::proceed;
    });
    EXPECT_TRUE(result.complete());
    // The 200 nested folders and the leaf. Depth grows by one per level, so the leaf is at 201
    // too.
    EXPECT_EQ(result.entries, 201);
    EXPECT_EQ(deepest, 201);
}

// One open folder per level would hold 1,500 descriptors here, and run out of them where the
// limit is 1,024: the walk would stop short and other code in the process fail meanwhile.
TEST(DirectoryWalker, AnyDepthWalksWithinAFixedNumberOfOpenFolders)
{
    TempDir dir;
    constexpr int depth = 1500;
    // The chain is built relative to the descriptor of the last folder, which is closed once the
    // next is open. So the setup never holds more than two folders at a time and needs no long
    // paths.
    int fd = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    for (int level = 0; level < depth; ++level) {
        ASSERT_EQ(::mkdirat(fd, "d", 0700), 0) << level;
        const int next = ::openat(fd, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(next, 0);
        ::close(fd);
        fd = next;
        // Puts a file at levels 0, 100 and so on up to 1400, which makes 15.
        if (level % 100 == 0) {
            const int file = ::openat(fd, "f", O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
            ASSERT_GE(file, 0);
            ::close(file);
        }
    }
    ::close(fd);
    // A second long branch: whichever comes first, the walk goes deep again below folders it
    // had to open anew.
    fs::path branch = dir / "d";
    for (int level = 0; level < 200; ++level)
        branch /= "x";
    fs::create_directories(branch);
    const auto openDescriptors = [] {
        // The iterator's own descriptor is counted as well. As it is in both readings, it cancels
        // out when they are compared.
        return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator());
    };
    const auto before = openDescriptors();

    long deepestOpen = 0;
    int deepest = 0;
    std::int64_t files = 0;
    const WalkResult result = platform::walkDirectory(dir / "d", WalkOptions{}, [&](const WalkEntry& entry) {
        files += entry.metadata().isRegularFile() ? 1 : 0;
        if (entry.depth() > deepest) {
            deepest = entry.depth();
            // Measured once, on first reaching the bottom of the chain, where a walker holding its
            // whole path open would have the most folders open.
            if (deepest == depth - 1)
                deepestOpen = openDescriptors() - before;
        }
        return WalkAction::proceed;
    });

    EXPECT_TRUE(result.complete());
    // The root is the first folder of the chain, so 1,499 folders remain below it. With 15 files
    // and the branch of 200 that gives 1,714.
    EXPECT_EQ(result.entries, (depth - 1) + depth / 100 + 200);
    EXPECT_EQ(deepest, depth - 1);
    EXPECT_EQ(files, depth / 100);
    EXPECT_LE(deepestOpen, 100) << "folders held open at the bottom";
    // Folders closed on the way down and opened anew on the way up must all be released by the
    // end.
    EXPECT_EQ(openDescriptors(), before);
    // Deeper than the temporary folder's own clean-up reaches within the descriptor limit.
    EXPECT_EQ(platform::removePermanently(dir / "d"), std::nullopt);
}

// Needs a mount point below a readable folder; /dev/shm below /dev is the usual one.
TEST(DirectoryWalker, SameDeviceReportsMountPointsWithoutEnteringThem)
{
    struct stat dev;
    struct stat shm;
    // lstat keeps a /dev/shm that is a link from counting as a folder. With equal device numbers
    // there would be no border for the walk to respect.
    if (::stat("/dev", &dev) != 0 || ::lstat("/dev/shm", &shm) != 0 || !S_ISDIR(shm.st_mode) || dev.st_dev == shm.st_dev)
        GTEST_SKIP() << "no separate file system mounted at /dev/shm";
    WalkOptions options;
    options.sameDevice = true;
    bool sawMountPoint = false;
    bool entered = false;
    platform::walkDirectory("/dev", options, [&](const WalkEntry& entry) {
        if (entry.path() == "/dev/shm")
            sawMountPoint = true;
        // Finding the text at position 0 makes this a prefix test. Entries below the mount point
        // have it as their parent, while the mount point itself has /dev.
        if (entry.parentPath().rfind("/dev/shm", 0) == 0)
            entered = true;
        return WalkAction::proceed;
    });
    EXPECT_TRUE(sawMountPoint);
    EXPECT_FALSE(entered);
}

// A bind mount of the same file system keeps the device number: the mount itself tells.
TEST_F(WalkerTree, SameDeviceLeavesBindMountsOfTheSameFileSystemOut)
{
    // A bind mount needs an existing folder to be placed on.
    dir.makeDir("tree/a/bound");
    runWithPrivateMounts([&] {
        // Both folders belong to the same temporary folder, so comparing device numbers would not
        // show the border.
        bindMount(dir / "outside", dir / "tree/a/bound");
        WalkOptions options;
        options.sameDevice = true;
        const auto once = asSet(walk(options));
        // As with a separate file system, the mount point is reported and only its contents are
        // left out.
        EXPECT_TRUE(once.count("a/bound"));
        EXPECT_FALSE(once.count("a/bound/big.bin"));
        EXPECT_TRUE(once.count("a/b/c/three.txt"));
        // Shows that the mount is in place, so the missing big.bin above is the option's doing.
        EXPECT_TRUE(asSet(walk(WalkOptions{})).count("a/bound/big.bin")) << "entered without the option";
    });
}

TEST(DirectoryListing, ListsDirectChildrenWithTheirMetadata)
{
    TempDir dir;
    dir.writeText("folder/file.txt", "abc");
    // The inner folder must not turn up, because a listing goes one level deep.
    dir.makeDir("folder/sub/inner");
    dir.writeText("folder/.hidden", "h");
    fs::create_directory_symlink(dir / "folder/sub", dir / "folder/link");

    const auto all = platform::listDirectory(dir / "folder");
    ASSERT_TRUE(all.has_value());
    std::map<std::string, platform::FileKind> kinds;
    for (const platform::DirectoryEntry& entry : *all) {
        ASSERT_TRUE(entry.metadata.has_value());
        kinds[entry.path.lexically_relative(dir / "folder").native()] = entry.metadata->kind;
    }
    // The link is listed with its own kind, not that of the folder it leads to.
    EXPECT_EQ(kinds, (std::map<std::string, platform::FileKind>{{"file.txt", platform::FileKind::regular},
                                                                {"sub", platform::FileKind::directory},
                                                                {".hidden", platform::FileKind::regular},
                                                                {"link", platform::FileKind::symbolicLink}}));

    // Leaves out .hidden, so three of the four children remain. The added slash must not find its
    // way into the paths of the entries.
    const auto visible = platform::listDirectory(fs::path((dir / "folder").native() + "/"), true);
    ASSERT_TRUE(visible.has_value());
    EXPECT_EQ(visible->size(), 3u);
    for (const platform::DirectoryEntry& entry : *visible)
        EXPECT_EQ(entry.path.parent_path(), dir / "folder") << "no doubled separator: " << entry.path;

    // A listing that cannot be made gives no value, which a caller can tell apart from the empty
    // list of an empty folder.
    EXPECT_FALSE(platform::listDirectory(dir / "missing").has_value());
    EXPECT_FALSE(platform::listDirectory(dir / "folder/file.txt").has_value());
    EXPECT_FALSE(platform::listDirectory(dir / "folder/link").has_value()) << "a link is not listed through";
}

namespace {

// A tree wide and deep enough for several threads to share: 3,240 entries in 120 folders, one
// chain 100 levels deep, a package and a link.
class ParallelTree : public ::testing::Test {
protected:
    void SetUp() override
    {
        // 8 times 14 folders with 27 files each give 3,024 files. Their sizes run from 1 to 27
        // bytes, so a lost or repeated file also changes the byte total.
        for (int a = 0; a < 8; ++a)
            for (int b = 0; b < 14; ++b)
                for (int f = 0; f < 27; ++f)
                    dir.writeText(fs::path("tree") / ("a" + std::to_string(a)) / ("b" + std::to_string(b)) / ("f" + std::to_string(f)),
                                  std::string(static_cast<std::size_t>(f + 1), 'x'));
        // A chain offers little to share out, unlike the wide part of the tree, so both shapes get
        // walked.
        fs::path deep = "tree/deep";
        for (int i = 0; i < 100; ++i)
            deep /= "d";
        dir.writeText(deep / "leaf", "leaf");
        dir.writeText("tree/Tool.app/Contents/bin", "t");
        fs::create_directory_symlink(dir / "tree/a0", dir / "tree/link");
    }

    struct Seen {
        // A multiset, so that an entry reported by two workers makes the comparison with the
        // serial walk fail instead of vanishing.
        std::multiset<std::string> paths;
        std::int64_t bytes = 0;
        WalkResult result;
    };

    Seen walk(WalkOptions options, int threads) const
    {
        // options is a copy, so the caller can reuse its own for other thread counts.
        options.threads = threads;
        Seen seen;
        // The visitor can run on several threads at once, and the set of paths is shared by them.
        std::mutex mutex;
        platform::PerWorkerSum bytes;
        seen.result = platform::walkDirectory(dir / "tree", options, [&](const WalkEntry& entry) {
            EXPECT_GE(entry.worker(), 0);
            // Worker numbers start at 0 and stay below the thread count; 0 threads stands for what
            // walkThreads() gives.
            EXPECT_LT(entry.worker(), threads == 0 ? platform::walkThreads() : threads);
            if (entry.metadata().isRegularFile())
                bytes.add(entry.worker(), entry.metadata().fileSize);
            std::lock_guard lock(mutex);
            seen.paths.insert(entry.path().native());
            return WalkAction::proceed;
        });
        // Read after the walk has returned, when no visitor is adding any more.
        seen.bytes = bytes.total();
        return seen;
    }

    TempDir dir;
};

} // namespace

TEST_F(ParallelTree, ReportsExactlyWhatTheSerialWalkReports)
{
    for (const bool skip : {false, true}) {
        WalkOptions options;
        options.skipPackageContents = skip;
        // The serial walk is the yardstick, taken anew for each setting because skipping package
        // contents removes two entries.
        const Seen serial = walk(options, 1);
        // 0: as many as walkThreads() gives, asked once the walk is big enough to share.
        for (const int threads : {0, 2, 4, 8}) {
            const Seen parallel = walk(options, threads);
            // Compares contents only. Order is not kept in the multiset, since threads may report
            // entries in varying order.
            EXPECT_EQ(parallel.paths, serial.paths) << threads;
            EXPECT_EQ(parallel.bytes, serial.bytes);
            EXPECT_EQ(parallel.result.entries, serial.result.entries);
            EXPECT_TRUE(parallel.result.complete());
        }
    }
    // The a folders, the b folders, their files, deep, its 100 levels, the leaf, the three entries
    // of the package and the link: 3,250 in all.
    EXPECT_EQ(walk(WalkOptions{}, 4).result.entries, 8 + 8 * 14 + 8 * 14 * 27 + 1 + 100 + 1 + 3 + 1);
}

TEST_F(ParallelTree, CheckpointsAndCancellationCutAtTheSameEntryCount)
{
    for (const int threads : {1, 4}) {
        // Refused at the third checkpoint: entries 1..2047 are reported, the 2048th and later not.
        std::vector<std::int64_t> asked;
        WalkOptions budgeted;
        budgeted.checkpointInterval = 1024;
        // The calls are recorded without a lock, so this relies on checkpoint calls not
        // overlapping when four threads walk.
        budgeted.checkpoint = [&](std::int64_t met) {
            asked.push_back(met);
            // 1024 passes and 2048 is refused, so there are two calls, and the entry that would
            // have been number 2048 is not reported.
            return met < 2048;
        };
        const Seen cut = walk(budgeted, threads);
        EXPECT_EQ(cut.result.entries, 2047) << threads;
        // A refused checkpoint counts as a stop, not as a cancellation.
        EXPECT_TRUE(cut.result.stopped);
        EXPECT_EQ(asked, (std::vector<std::int64_t>{1024, 2048}));

        // Made anew in each round, because the token counts down its checks.
        CancellationToken cancel;
        cancel.cancelAfterChecks(1500);
        WalkOptions cancellable;
        cancellable.cancel = &cancel;
        const Seen cancelled = walk(cancellable, threads);
        // One check per entry across all threads together: check 1500 trips, so 1,499 entries get
        // through whatever the thread count.
        EXPECT_EQ(cancelled.result.entries, 1499) << threads;
        EXPECT_TRUE(cancelled.result.cancelled);
    }
}

TEST_F(ParallelTree, AVisitorStopAndFailuresEndOrCountAsInTheSerialWalk)
{
    WalkOptions options;
    options.threads = 4;
    // Atomic because four threads count together; exactly one call then sees 500 and answers stop.
    std::atomic<int> calls{0};
    const WalkResult stopped = platform::walkDirectory(dir / "tree", options, [&](const WalkEntry&) {
        return ++calls == 500 ? WalkAction::stop : WalkAction::proceed;
    });
    EXPECT_TRUE(stopped.stopped);
    EXPECT_LT(stopped.entries, 3300);

    std::vector<fs::path> failed;
    const WalkResult missing = platform::walkDirectory(
        dir / "nothing-here", options, [](const WalkEntry&) { return WalkAction::proceed; },
        [&](const platform::WalkError& error) { failed.push_back(error.path); });
    EXPECT_FALSE(missing.rootOpened());
    // A root that cannot be opened is reported once, not once per thread.
    EXPECT_EQ(failed, (std::vector<fs::path>{dir / "nothing-here"}));
}

namespace {

// Descriptors this process holds now.
int openDescriptors()
{
    int count = 0;
    for ([[maybe_unused]] const fs::directory_entry& entry : fs::directory_iterator("/proc/self/fd"))
        ++count;
    return count - 1;  // the listing's own
}

} // namespace

TEST_F(ParallelTree, RunningShortOfDescriptorsGivesAPartialWalkNeverAShortOne)
{
    // Taken before the limit is lowered, so there is a full list to compare with.
    const Seen whole = walk(WalkOptions{}, 1);
    ASSERT_TRUE(whole.result.complete());
    // The descriptor limit belongs to the process, so it is lowered in a child and the other tests
    // keep theirs.
    runInForkedChild({}, [&] {
        rlimit limit{};
        ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
        const rlim_t open = static_cast<rlim_t>(openDescriptors());
        for (const rlim_t spare : {rlim_t{1}, rlim_t{3}, rlim_t{8}, rlim_t{32}}) {
            // Only the soft limit is changed. The hard limit stays, so later rounds can raise the
            // soft one again without privileges.
            const rlimit lowered{open + spare, limit.rlim_max};
            ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
            for (const int threads : {1, 8}) {
                const Seen seen = walk(WalkOptions{}, threads);
                // The whole tree, or a walk that says it is not.
                if (seen.result.complete()) {
                    EXPECT_EQ(seen.paths, whole.paths) << spare << " spare, " << threads << " threads";
                    EXPECT_EQ(seen.bytes, whole.bytes);
                } else {
                    EXPECT_GT(seen.result.errors, 0);
                }
                // A few spare descriptors are enough for the hundred levels of the deep chain:
                // the walk keeps within what the limit leaves it.
                if (spare >= 32) {
                    EXPECT_TRUE(seen.result.complete()) << threads << " threads";
                }
            }
        }
    });
}
} // namespace directorywalkertest
