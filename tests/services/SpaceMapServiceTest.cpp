/*
 * Checks a service that measures how much disk space the children of a folder take up and lists
 * the largest of them. Most tests build a small tree in a temporary folder, call listing() on it
 * and compare the nodes, totals and partial mark with sizes read from the same files. Others go
 * below that level: directorySize() with a hand-made budget or cancellation token, classify() with
 * made-up metadata, makeListing() and RunningListing with made-up nodes, and volumeSummary() with
 * fixed volume data. Many expected numbers depend on one rule: a walk looks at its budget and its
 * token once per 1024 entries, so smaller folders are measured in full.
 */
#include "services/SpaceMapService.h"

#include "ScanServiceTestSupport.h"

#include "platform/DesktopLocations.h"
#include "platform/DirectoryWalker.h"
#include "platform/DiskVolume.h"
#include "services/EntryBudget.h"
#include "support/PrivateMounts.h"
#include "support/Unprivileged.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <random>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace scantest;

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace spacemapservicetest {
namespace {

// The url is built from the name, so two nodes made with the same name are equal throughout. Tests
// that must tell such twins apart overwrite the url afterwards.
SpaceNode node(const char* name, qint64 bytes)
{
    SpaceNode n;
    n.url = fs::path("/x") / name;
    n.name = QString::fromUtf8(name);
    n.bytes = bytes;
    return n;
}

std::vector<QString> names(const std::vector<SpaceNode>& nodes)
{
    std::vector<QString> out;
    for (const SpaceNode& n : nodes)
        out.push_back(n.name);
    return out;
}

// Keyed by the displayed name, so two children shown under one name would collapse into the later
// one. A check on the size of this map therefore counts distinct names, not nodes.
std::map<QString, SpaceNode> byName(const SpaceListing& listing)
{
    std::map<QString, SpaceNode> out;
    for (const SpaceNode& n : listing.nodes)
        out[n.name] = n;
    return out;
}

// Allocated bytes of every regular file below `folder`, as the walk should add them up.
qint64 filesBelow(const fs::path& folder)
{
    qint64 sum = 0;
    platform::walkDirectory(folder, platform::WalkOptions{}, [&](const platform::WalkEntry& entry) {
        // Only regular files are added: the blocks a folder itself occupies are left out, which is
        // what the service is expected to do as well.
        if (entry.metadata().isRegularFile())
            sum += entry.metadata().sizeOnDisk();
        return platform::WalkAction::proceed;
    });
    return sum;
}

// Writes f0, f1 and so on up to count - 1, each one byte long. Equal contents give equal
// allocations, so tests can predict a sum as the number of files times the allocation of f0.
void writeFiles(const TempDir& dir, const fs::path& folder, int count)
{
    for (int i = 0; i < count; ++i)
        dir.writeText(folder / ("f" + std::to_string(i)), "x");
}

// The home folder is not created here. It comes into being with the first file a test writes below
// it, which leaves a test free to put a symbolic link in its place.
class SpaceMapListing : public ::testing::Test {
protected:
    fs::path home() const { return m_dir / "home"; }
    fs::path trash() const { return home() / ".local/share/Trash/files"; }
    fs::path cache() const { return home() / ".cache"; }
    // The first argument lists the folders that count as reclaimable, here spelled on home(). The
    // second supplies volume data and may stay null because no test on this fixture asks for a
    // volume summary.
    SpaceMapService service() const { return SpaceMapService({trash(), cache()}, nullptr); }

    TempDir m_dir;
};

} // namespace

// The tree has eight entries, six of which must be listed: Videos, notes.txt, Tool.app, Shout.APP,
// .hiddenfile and Empty. The same listing is taken with and without a progress callback, since
// reporting must not change the result.
TEST_F(SpaceMapListing, MeasuresEachChildAndLeavesLinksOut)
{
    m_dir.writeFile("home/Videos/film.mkv", 300000);
    m_dir.writeFile("home/Videos/.hidden/clip", 50000);
    m_dir.writeFile("home/notes.txt", 10000);
    m_dir.writeFile("home/Tool.app/Contents/bin/tool", 20000);
    m_dir.writeFile("home/Shout.APP/payload", 1000);
    m_dir.writeFile("home/.hiddenfile", 3000);
    m_dir.makeDir("home/Empty");
    fs::create_directory_symlink(home() / "Videos", home() / "VideosLink");
    fs::create_symlink(home() / "notes.txt", home() / "notes-link");

    std::vector<SpaceMapProgress> reports;
    std::vector<QThread*> threads;
    const SpaceListing listing = service().listing(home(), 12, SpaceMapService::standardBudget,
                                                   CancellationToken::never(), [&](const SpaceMapProgress& p) {
                                                       reports.push_back(p);
                                                       // Records where each callback runs, so that the loop
                                                       // below can show that reports arrive on the thread
                                                       // that called listing() and not on a walking one.
                                                       threads.push_back(QThread::currentThread());
                                                   });
    EXPECT_EQ(listing, service().listing(home(), 12, SpaceMapService::standardBudget, CancellationToken::never()))
        << "the same with progress as without";

    EXPECT_FALSE(listing.isPartial);
    const std::map<QString, SpaceNode> nodes = byName(listing);
    ASSERT_EQ(nodes.size(), 6u) << "the two links are left out";
    EXPECT_EQ(nodes.at("Videos").bytes, filesBelow(home() / "Videos"));
    // The two files hold 300000 + 50000 bytes, and allocation rounds each up to whole blocks. With
    // blocks of 4096 bytes that is 303104 + 53248 = 356352, so a sum without .hidden would fall
    // short of 350000.
    EXPECT_GT(nodes.at("Videos").bytes, 350000) << "hidden contents count";
    EXPECT_TRUE(nodes.at("Videos").isDirectory);
    EXPECT_EQ(nodes.at("notes.txt").bytes, allocated(home() / "notes.txt"));
    EXPECT_FALSE(nodes.at("notes.txt").isDirectory);
    // A package is measured whole but not opened; only exactly ".app" is dropped from its name.
    EXPECT_EQ(nodes.at("Tool").bytes, filesBelow(home() / "Tool.app"));
    EXPECT_FALSE(nodes.at("Tool").isDirectory);
    // Only the displayed name loses its ending; the url must keep it, or it would no longer lead
    // to the item on disk.
    EXPECT_EQ(nodes.at("Tool").url, home() / "Tool.app");
    EXPECT_EQ(nodes.count("Shout.APP"), 1u);
    // An empty folder counts as 0 even though the folder itself may occupy blocks, and it is still
    // listed.
    EXPECT_EQ(nodes.at("Empty").bytes, 0);
    EXPECT_TRUE(nodes.at("Empty").isDirectory);

    qint64 total = 0;
    for (const auto& [name, n] : nodes)
        total += n.bytes;
    // Holds because the limit of 12 is above the six children: nothing is cut off, so the listed
    // nodes make up the whole total and the remainder is zero.
    EXPECT_EQ(listing.totalBytes, total);
    EXPECT_EQ(listing.remainderCount, 0);
    EXPECT_EQ(listing.remainderBytes, 0);
    EXPECT_EQ(listing.nodes.front().name, "Videos");

    // At most one report per child, on the caller's thread, each partial; the first comes after
    // the first child, the last covers them all.
    ASSERT_GE(reports.size(), 2u);
    ASSERT_LE(reports.size(), 6u);
    for (std::size_t i = 0; i < reports.size(); ++i) {
        if (i > 0) {
            EXPECT_GT(reports[i].measuredChildren, reports[i - 1].measuredChildren);
        }
        // The total is already 6 in the first report, so links are sorted out before measuring
        // starts and do not count as children still to come.
        EXPECT_EQ(reports[i].totalChildren, 6);
        EXPECT_TRUE(reports[i].partial.isPartial);
        EXPECT_EQ(threads[i], QThread::currentThread());
    }
    EXPECT_EQ(reports.front().measuredChildren, 1);
    EXPECT_EQ(reports.back().measuredChildren, 6);
    // Only the nodes are compared. The last report is still marked partial while the finished
    // listing is not, so comparing the whole listings would fail.
    EXPECT_EQ(reports.back().partial.nodes, listing.nodes);
}

// A home folder reached through a link (HOME=/home/ann, /home/ann -> /data/ann) is measured as
// the folder it leads to, its children spelled on the home as given, so the reclaimable folders
// spelled on that home are found; a link among the children is still left out. A link to a file
// is no folder (below).
TEST_F(SpaceMapListing, AFolderThatIsALinkIsMeasuredWhereItLeads)
{
    const fs::path real = m_dir / "data/ann";
    m_dir.writeFile("data/ann/Videos/film.mkv", 300000);
    m_dir.writeFile("data/ann/notes.txt", 10000);
    m_dir.writeFile("data/ann/.cache/thumbs/a.png", 20000);
    fs::create_directory_symlink(real / "Videos", real / "VideosLink");
    // Works only because nothing has been written below home() in this test; an existing folder
    // there would make creating the link fail.
    fs::create_directory_symlink(real, home());

    const SpaceListing linked = service().listing(home(), 12, SpaceMapService::standardBudget, CancellationToken::never());
    EXPECT_FALSE(linked.isPartial);
    const std::map<QString, SpaceNode> nodes = byName(linked);
    ASSERT_EQ(nodes.size(), 3u) << "Videos, notes.txt and .cache; the link among them is left out";
    EXPECT_EQ(nodes.at("Videos").url, home() / "Videos");
    EXPECT_EQ(nodes.at("Videos").bytes, filesBelow(real / "Videos"));
    EXPECT_TRUE(nodes.at("Videos").isDirectory);
    // The service knows the cache folder as home()/.cache. Had the child been spelled
    // data/ann/.cache, it would not match and would carry no reclaimable amount.
    EXPECT_EQ(nodes.at(".cache").reclaimableBytes, nodes.at(".cache").bytes);
    const SpaceListing direct = service().listing(real, 12, SpaceMapService::standardBudget, CancellationToken::never());
    // Only the totals can be compared: the nodes of the two listings have different urls, one set
    // spelled on the link and the other on the real folder.
    EXPECT_EQ(linked.totalBytes, direct.totalBytes);
}

TEST_F(SpaceMapListing, MarksOnlyTheTrashAndTheCacheFolderReclaimable)
{
    m_dir.writeFile("home/.local/share/Trash/files/old.iso", 40000);
    m_dir.writeFile("home/.cache/thumbs/a.png", 20000);
    m_dir.writeFile("home/Documents/.cache/x", 20000);
    m_dir.makeDir("home/elsewhere/.local/share/Trash/files");

    // A budget of 1000 is enough here because no folder in this tree comes near 1024 entries, the
    // point at which a walk first draws on it.
    const SpaceListing top = service().listing(home(), 12, 1000, CancellationToken::never());
    EXPECT_EQ(byName(top).at(".cache").reclaimableBytes, byName(top).at(".cache").bytes);
    EXPECT_FALSE(byName(top).at("Documents").reclaimableBytes);
    // The Trash lies inside .local, yet .local gets no mark: the amount belongs to the reclaimable
    // folder itself and is not passed up to the folders above it.
    EXPECT_FALSE(byName(top).at(".local").reclaimableBytes);

    const SpaceListing trashParent = service().listing(home() / ".local/share/Trash", 12, 1000, CancellationToken::never());
    EXPECT_GT(byName(trashParent).at("files").bytes, 0);
    EXPECT_EQ(byName(trashParent).at("files").reclaimableBytes, byName(trashParent).at("files").bytes);

    // A folder named like a reclaimable one elsewhere is not; an empty Trash carries nothing.
    const SpaceListing documents = service().listing(home() / "Documents", 12, 1000, CancellationToken::never());
    EXPECT_FALSE(byName(documents).at(".cache").reclaimableBytes);
    // Removes just the file, so the "files" folder stays and is still listed, now with 0 bytes.
    fs::remove(trash() / "old.iso");
    // The path ends in a slash this time. The child must still be found under the name "files",
    // and the empty result comes from its size and not from a failed lookup.
    const SpaceListing emptied = service().listing(home() / ".local/share/Trash/", 12, 1000, CancellationToken::never());
    EXPECT_EQ(byName(emptied).at("files").bytes, 0);
    EXPECT_FALSE(byName(emptied).at("files").reclaimableBytes);
}

// Uses the folders that reclaimableFolders() derives from the desktop locations instead of the
// fixture's own pair. Trash holds "files" with the items and "info" with a description of each.
// Seen from above, the whole of Trash is reclaimable; seen from inside, "files" is marked and
// "info" is not.
TEST_F(SpaceMapListing, TheTrashAPersonSeesIsReclaimableWithItsDescriptions)
{
    m_dir.writeFile("home/.local/share/Trash/files/old.iso", 40000);
    m_dir.writeText("home/.local/share/Trash/info/old.iso.trashinfo", "[Trash Info]\nPath=/x\n");
    m_dir.writeFile("home/.local/share/fonts/font.ttf", 3000);
    // With an empty environment the expected folders depend on home() alone and not on the
    // variables of the session that runs the tests.
    const platform::DesktopLocations locations(home(), platform::DesktopLocations::emptyEnvironment());
    const SpaceMapService service(SpaceMapService::reclaimableFolders(locations), nullptr);

    const SpaceListing data = service.listing(home() / ".local/share", 12, 1000, CancellationToken::never());
    const SpaceNode trashNode = byName(data).at("Trash");
    EXPECT_GT(trashNode.bytes, byName(service.listing(home() / ".local/share/Trash", 12, 1000, CancellationToken::never()))
                                   .at("files")
                                   .bytes)
        << "the descriptions count too";
    EXPECT_EQ(trashNode.reclaimableBytes, trashNode.bytes);
    EXPECT_FALSE(byName(data).at("fonts").reclaimableBytes);
    const SpaceListing inside = service.listing(home() / ".local/share/Trash", 12, 1000, CancellationToken::never());
    EXPECT_EQ(byName(inside).at("files").reclaimableBytes, byName(inside).at("files").bytes);
    EXPECT_FALSE(byName(inside).at("info").reclaimableBytes);
}

// The folder has 3002 children: 3000 one-byte files, "big" and "sub". That is enough to cross the
// 1024-entry mark twice and to make the test clock pass many progress intervals.
TEST(SpaceMapFlatFolder, PlainFilesDrawOnTheBudgetAndProgressKeepsItsInterval)
{
    TempDir dir;
    writeFiles(dir, "flat", 3000);
    dir.writeFile("flat/big", 50000);
    dir.writeFile("flat/sub/inner", 20000);
    // A clock that moves a millisecond each time it is read: the reports are spaced by the
    // times the service itself went by, however busy the machine is.
    std::atomic<int> readings = 0;
    const auto at = [](int reading) { return std::chrono::steady_clock::time_point(std::chrono::milliseconds(reading)); };
    // The service calls this clock whenever it wants the time, and each call moves it on by one
    // millisecond. The lambda holds a reference to the counter, so the counter has to outlive the
    // service.
    const SpaceMapService service({}, nullptr, [&] { return at(++readings); });

    std::vector<SpaceMapProgress> reports;
    std::vector<std::chrono::steady_clock::time_point> times;
    const SpaceListing listing =
        service.listing(dir / "flat", 5, SpaceMapService::standardBudget, CancellationToken::never(),
                        [&](const SpaceMapProgress& p) {
                            reports.push_back(p);
                            // Reads the counter without raising it. Going through the clock here
                            // would move time on and distort the spacing measured below.
                            times.push_back(at(readings));  // the reading the service just decided by
                        });
    const SpaceListing quiet = service.listing(dir / "flat", 5, SpaceMapService::standardBudget, CancellationToken::never());
    EXPECT_FALSE(listing.isPartial);
    EXPECT_EQ(listing, quiet);
    // Five children are listed and the other 2997 are only counted. The folder "sub" counts as one
    // child, whatever it holds.
    EXPECT_EQ(listing.remainderCount, 3002 - 5);
    EXPECT_EQ(names(listing.nodes)[0], "big");

    // After the first child, then at most one per interval, then after the last.
    ASSERT_GE(reports.size(), 2u);
    EXPECT_EQ(reports.front().measuredChildren, 1);
    EXPECT_EQ(reports.back().measuredChildren, 3002);
    EXPECT_EQ(reports.back().partial.nodes, listing.nodes);
    // Starts at the second report and stops before the last. The final report comes when the last
    // child is done, however little time has passed since the one before, so its gap is not
    // checked.
    for (std::size_t i = 1; i + 1 < times.size(); ++i)
        ASSERT_GE(times[i] - times[i - 1], SpaceMapService::progressInterval) << "report " << i;
    EXPECT_GE(reports.size(), 3002u / static_cast<std::size_t>(SpaceMapService::progressInterval.count()))
        << "and one each interval, not only the first and last";

    // Over two thousand plain files overdraw a budget of one slice: the listing stops, partial.
    const SpaceListing cut = service.listing(dir / "flat", 5, 1024, CancellationToken::never());
    // Plain files are charged like walked entries: the first 1024 take the budget of 1024 to 0,
    // the next 1024 take it below zero and the listing ends early.
    EXPECT_TRUE(cut.isPartial);
    // Listed nodes and remainder together are the children measured. Those never reached must not
    // show up in the remainder, so the sum stays below 3002.
    EXPECT_LT(cut.remainderCount + static_cast<int>(cut.nodes.size()), 3002);
}

// RunningListing takes nodes one at a time, while makeListing() sorts and cuts the full set.
// Comparing them after each addition shows where they first part, which a single check at the end
// would hide.
TEST(SpaceMapOrder, TheRunningListingEqualsMakeListingAfterEveryNode)
{
    // Sizes from a small range and names written with composed and decomposed accents, so
    // ties by size, by name and full ties all occur.
    const std::vector<const char*> stems{"a", "B", "b", "\xc3\xa9", "e\xcc\x81", "z"};
    // A fixed seed gives the same sequence on each run, so a failure at a given limit and step can
    // be repeated.
    std::mt19937 random(7);
    for (const int limit : {1, 3, 12}) {
        SpaceMapService::RunningListing running(limit);
        std::vector<SpaceNode> added;
        for (int i = 0; i < 300; ++i) {
            // Six names and six sizes from 0 to 50 allow only 36 combinations, so 300 nodes are
            // bound to contain many that agree in both.
            SpaceNode n = node(stems[random() % stems.size()], static_cast<qint64>(random() % 6) * 10);
            // Gives each node its own url, so that nodes with the same name and size can still be
            // told apart and a swapped order among them can show.
            n.url = fs::path("/x") / std::to_string(i);
            added.push_back(n);
            running.add(n);
            ASSERT_EQ(running.listing(true), SpaceMapService::makeListing(added, limit, true)) << limit << " " << i;
        }
        // listing() could be called after each step without disturbing later additions; take() is
        // called once, at the end, when nothing more is added.
        EXPECT_EQ(running.take(false), SpaceMapService::makeListing(added, limit, false));
    }
}

// Covers a missing path, a plain file, a link to a file and a link that leads nowhere. The partial
// mark matters because an empty list alone would look the same as a readable folder with nothing
// in it.
TEST_F(SpaceMapListing, AFolderThatCannotBeListedGivesAnEmptyPartialListingWithoutProgress)
{
    m_dir.writeText("home/plain-file", "x");
    fs::create_symlink(m_dir / "home/plain-file", m_dir / "file-link");
    fs::create_directory_symlink(m_dir / "gone", m_dir / "dangling-link");
    for (const fs::path& folder : {m_dir / "missing", m_dir / "home/plain-file", m_dir / "file-link", m_dir / "dangling-link"}) {
        int reports = 0;
        const SpaceListing listing = service().listing(folder, 12, 1000, CancellationToken::never(),
                                                       [&](const SpaceMapProgress&) { ++reports; });
        EXPECT_TRUE(listing.nodes.empty()) << folder;
        EXPECT_EQ(listing.totalBytes, 0);
        EXPECT_TRUE(listing.isPartial) << folder;
        EXPECT_EQ(reports, 0);
    }
}

// Permission bits do not hold back a privileged user, so the checks run unprivileged. The folder
// "locked" lies one level down and only makes its parent incomplete; "Closed" cannot be opened at
// all and gives an empty listing.
TEST_F(SpaceMapListing, UnreadableFoldersGiveThePartialMarkAndTheRestIsStillCounted)
{
    m_dir.writeFile("home/Data/keep.bin", 8000);
    m_dir.writeFile("home/Data/locked/secret.bin", 8000);
    m_dir.writeFile("home/Closed/inside.bin", 8000);
    // Measured before any permissions change. The walk must return exactly this amount: the file
    // beside the locked folder counts in full and the locked one adds nothing.
    const qint64 kept = allocated(home() / "Data/keep.bin");
    runUnprivileged({m_dir.path()}, [&] {
        ::chmod((home() / "Data/locked").c_str(), 0);
        ::chmod((home() / "Closed").c_str(), 0);
        // The walk alone: the listing's own threads would not belong in this child process.
        EntryBudget budget(SpaceMapService::standardBudget);
        const SpaceMapService::TreeSize data = SpaceMapService::directorySize(home() / "Data", budget, CancellationToken::never());
        EXPECT_FALSE(data.complete);
        EXPECT_EQ(data.bytes, kept);
        // listing() can be used in this process because a folder that cannot be opened has no
        // children to start walks for.
        const SpaceListing closed = service().listing(home() / "Closed", 12, 1000, CancellationToken::never());
        EXPECT_TRUE(closed.isPartial);
        EXPECT_TRUE(closed.nodes.empty());
    });
}

// Needs a mount point below a readable folder; /dev/shm below /dev is the usual one.
TEST(SpaceMapMounts, AMountPointAmongTheChildrenIsLeftOut)
{
    struct stat dev;
    struct stat shm;
    // Uses lstat for /dev/shm so that a symbolic link there is seen as a link and skips the test.
    // A different device number from /dev then shows that another file system is mounted.
    if (::stat("/dev", &dev) != 0 || ::lstat("/dev/shm", &shm) != 0 || !S_ISDIR(shm.st_mode) || dev.st_dev == shm.st_dev)
        GTEST_SKIP() << "no separate file system mounted at /dev/shm";
    // The limit of 1000 keeps ordinary entries from being cut off. With a small limit, "shm" could
    // be missing merely because it had slipped into the remainder.
    const SpaceListing listing = SpaceMapService({}, nullptr).listing("/dev", 1000, 1000, CancellationToken::never());
    EXPECT_EQ(byName(listing).count("shm"), 0u);
    // Without this, a listing that failed and came back empty would pass the check above.
    EXPECT_GT(listing.nodes.size(), 0u);
}

// Both ends of the bind mounts lie in the same temporary folder and so normally share a device
// number, which means comparing devices would not reveal them. One mount is a child of the listed
// folder, the other sits deeper and must stop the walk there.
TEST_F(SpaceMapListing, ABindMountIsNeitherListedNorEntered)
{
    m_dir.writeFile("elsewhere/private.bin", 50000);
    m_dir.writeFile("home/Data/own.bin", 4000);
    // A bind mount needs an existing folder to cover, so both targets are made before the mounts.
    m_dir.makeDir("home/Bound");
    m_dir.makeDir("home/Data/BoundInside");
    const qint64 own = allocated(home() / "Data/own.bin");
    runWithPrivateMounts([&] {
        bindMount(m_dir / "elsewhere", home() / "Bound");
        bindMount(m_dir / "elsewhere", home() / "Data/BoundInside");
        const SpaceListing listing = service().listing(home(), 12, 1000, CancellationToken::never());
        EXPECT_EQ(byName(listing).count("Bound"), 0u);
        // Data holds own.bin and the mount with the 50000-byte file. Getting exactly the size of
        // own.bin shows that the walk did not enter the mount.
        EXPECT_EQ(byName(listing).at("Data").bytes, own);
    });
}

// classify() decides from metadata alone, so the paths here need not exist. The second argument
// says whether the entry is a mount point: /p/mnt and /p/dir have the same metadata, and only that
// flag makes one of them drop out.
TEST(SpaceMapClassify, LeavesOutUnreadableChildrenLinksAndMountPoints)
{
    platform::FileMetadata folder;
    folder.kind = platform::FileKind::directory;
    folder.device = 7;
    platform::FileMetadata package = folder;
    package.isPackage = true;
    platform::FileMetadata link;
    link.kind = platform::FileKind::symbolicLink;
    link.device = 7;
    platform::FileMetadata file;
    file.kind = platform::FileKind::regular;
    file.fileSize = 10;
    file.allocatedSize = 4096;

    using Entry = platform::DirectoryEntry;
    EXPECT_FALSE(SpaceMapService::classify(Entry{"/p/gone", std::nullopt}, false));
    EXPECT_FALSE(SpaceMapService::classify(Entry{"/p/link", link}, false));
    EXPECT_FALSE(SpaceMapService::classify(Entry{"/p/mnt", folder}, true));

    const auto plain = SpaceMapService::classify(Entry{"/p/dir", folder}, false);
    ASSERT_TRUE(plain);
    EXPECT_TRUE(plain->isDrillable);
    EXPECT_TRUE(plain->needsWalk);
    // A folder starts from 0 because its size comes from the walk; a plain file needs no walk and
    // brings its size along in flatBytes.
    EXPECT_EQ(plain->flatBytes, 0);
    const auto bundle = SpaceMapService::classify(Entry{"/p/x.app", package}, false);
    ASSERT_TRUE(bundle);
    EXPECT_FALSE(bundle->isDrillable);
    EXPECT_TRUE(bundle->needsWalk);
    const auto single = SpaceMapService::classify(Entry{"/p/f", file}, false);
    ASSERT_TRUE(single);
    EXPECT_FALSE(single->needsWalk);
    // The allocated 4096 bytes win over the length of 10. The length is used only when no
    // allocation is known, as the last check shows.
    EXPECT_EQ(single->flatBytes, 4096);
    file.allocatedSize.reset();
    EXPECT_EQ(SpaceMapService::classify(Entry{"/p/f", file}, false)->flatBytes, 10) << "no blocks: the length";
}

// Budgets are charged in whole slices when entry 1024, 2048 and so on is reached, and a walk stops
// only when the balance falls below zero. It can therefore end up to a slice in debt, as the
// remaining -1024 shows.
TEST(SpaceMapBudget, ASliceIsChargedPerThousandTwentyFourEntriesAndAnOverdrawnBudgetStopsTheNextWalk)
{
    TempDir dir;
    writeFiles(dir, "big", 2100);
    writeFiles(dir, "small", 1023);
    const qint64 one = allocated(dir / "big/f0");

    // 1024 entries: the first charge leaves 0 and the walk goes on; the second, at entry 2048,
    // overdraws it and the walk ends before reading that entry.
    EntryBudget budget(1024);
    const SpaceMapService::TreeSize big = SpaceMapService::directorySize(dir / "big", budget, CancellationToken::never());
    EXPECT_FALSE(big.complete);
    EXPECT_EQ(big.bytes, 2047 * one);
    EXPECT_EQ(budget.remaining(), -1024);

    // Below one slice a walk never draws on the budget, overdrawn or not.
    const SpaceMapService::TreeSize small = SpaceMapService::directorySize(dir / "small", budget, CancellationToken::never());
    EXPECT_TRUE(small.complete);
    EXPECT_EQ(small.bytes, 1023 * one);
    EXPECT_EQ(budget.remaining(), -1024);

    // A budget below 1 acts as 1: the first slice already overdraws it.
    const SpaceListing listing = SpaceMapService({}, nullptr).listing(dir.path(), 0, 0, CancellationToken::never());
    EXPECT_TRUE(listing.isPartial);
    ASSERT_EQ(listing.nodes.size(), 1u) << "a limit below 1 acts as 1";
    EXPECT_EQ(listing.remainderCount, 1);
    EXPECT_EQ(listing.totalBytes, 1023 * one + 1023 * one);
}

// The folder has 1500 files, more than one slice but fewer than two. The token is cancelled
// beforehand, yet 1023 files are counted, because it takes effect only when entry 1024 is reached,
// and before the budget is charged.
TEST(SpaceMapCancellation, AWalkStopsAtItsNextSliceAndTheListingStartsNoMoreChildren)
{
    TempDir dir;
    writeFiles(dir, "big", 1500);
    const qint64 one = allocated(dir / "big/f0");
    CancellationToken cancelled;
    cancelled.cancel();
    EntryBudget budget(SpaceMapService::standardBudget);
    const SpaceMapService::TreeSize cut = SpaceMapService::directorySize(dir / "big", budget, cancelled);
    EXPECT_FALSE(cut.complete);
    EXPECT_EQ(cut.bytes, 1023 * one);
    EXPECT_EQ(budget.remaining(), SpaceMapService::standardBudget) << "a cancelled walk charges nothing";

    // Ten small children; the caller cancels on the first report. The four children started
    // before it are still collected, no other is started.
    for (int i = 0; i < 10; ++i)
        dir.writeText(fs::path("many") / ("c" + std::to_string(i)) / "f", "x");
    CancellationToken cancel;
    std::vector<SpaceMapProgress> reports;
    const SpaceListing listing = SpaceMapService({}, nullptr).listing(dir / "many", 12, 1000, cancel,
                                                                      [&](const SpaceMapProgress& p) {
                                                                          reports.push_back(p);
                                                                          // Cancelling from inside the callback takes effect
                                                                          // while listing() is still collecting. Walks already
                                                                          // running finish and are kept, so the result holds
                                                                          // as many nodes as can run at once.
                                                                          cancel.cancel();
                                                                      });
    EXPECT_TRUE(listing.isPartial);
    EXPECT_EQ(listing.nodes.size(), static_cast<std::size_t>(SpaceMapService::concurrentWalks));
    ASSERT_GE(reports.size(), 1u);
    ASSERT_LE(reports.size(), listing.nodes.size());
    // The total stays at 10 although most children are never started, so a cancelled run still
    // shows how much was left to do.
    EXPECT_EQ(reports.back().totalChildren, 10);
    for (const SpaceMapProgress& report : reports)
        EXPECT_TRUE(report.partial.isPartial);
}

// Sizes run from 100 to 2000 and add up to 21000. With a limit of 12 the nodes from 2000 down to
// 900 stay, 17400 in all, and the eight smallest, 100 to 800, form a remainder of 3600.
TEST(SpaceMapOrder, MakeListingSortsCutsAndSums)
{
    std::vector<SpaceNode> twenty;
    qint64 all = 0;
    qint64 rest = 0;
    for (int i = 0; i < 20; ++i) {
        twenty.push_back(node(("n" + std::to_string(i)).c_str(), (i + 1) * 100));
        all += (i + 1) * 100;
        if (i < 8)
            rest += (i + 1) * 100;
    }
    const SpaceListing cut = SpaceMapService::makeListing(twenty, 12, false);
    ASSERT_EQ(cut.nodes.size(), 12u);
    EXPECT_EQ(cut.nodes.front().bytes, 2000);
    EXPECT_EQ(cut.nodes.back().bytes, 900);
    EXPECT_EQ(cut.remainderCount, 8);
    EXPECT_EQ(cut.remainderBytes, rest);
    EXPECT_EQ(cut.totalBytes, all);
    EXPECT_FALSE(cut.isPartial);

    const SpaceListing few = SpaceMapService::makeListing({node("a", 5), node("b", 7)}, 12, true);
    EXPECT_EQ(few.nodes.size(), 2u);
    EXPECT_EQ(few.remainderCount, 0);
    EXPECT_EQ(few.remainderBytes, 0);
    // The partial mark is handed through from the argument; cutting or not cutting nodes has no
    // influence on it.
    EXPECT_TRUE(few.isPartial);
    EXPECT_EQ(SpaceMapService::makeListing({}, 12, false), SpaceListing::empty());

    // Equal sizes by name, case-sensitive ("B" before "a"), composed and decomposed accents
    // alike; full ties keep their order.
    std::vector<SpaceNode> ties{node("b", 10), node("a", 10), node("B", 10), node("big", 99),
                                node("\xc3\xa9t\xc3\xa9", 10), node("e\xcc\x81" "a", 10)};
    // Same name and size as the earlier "a", but another url. Sorting must leave it behind that
    // one, which the two url checks below confirm.
    SpaceNode twin = node("a", 10);
    twin.url = "/y/a";
    ties.push_back(twin);
    SpaceMapService::sortNodes(ties);
    // The literal is split before the last "a" because a hex escape takes in all hex digits that
    // follow; written together, "\x81a" would be read as one escape.
    EXPECT_EQ(names(ties), (std::vector<QString>{"big", "B", "a", "a", "b", QString::fromUtf8("e\xcc\x81" "a"),
                                                  QString::fromUtf8("\xc3\xa9t\xc3\xa9")}));
    EXPECT_EQ(ties[2].url, fs::path("/x/a"));
    EXPECT_EQ(ties[3].url, fs::path("/y/a"));
}

namespace {

// Gives the same answer for each path, so the summary tests depend neither on the disks of the
// machine nor on the path they pass in.
class FixedVolumes final : public platform::DiskVolumes {
public:
    explicit FixedVolumes(std::optional<platform::VolumeInfo> info) : m_info(std::move(info)) {}
    std::optional<platform::VolumeInfo> volumeInfo(const fs::path&) const override { return m_info; }

private:
    std::optional<platform::VolumeInfo> m_info;
};

struct SummaryCase {
    // Becomes part of the test's name in GoogleTest, so it must be unique among the cases and made
    // of plain letters and digits without spaces.
    const char* name;
    std::optional<platform::VolumeInfo> volume;
    std::optional<VolumeSummary> expected;
};

class SpaceMapVolume : public ::testing::TestWithParam<SummaryCase> {};

TEST_P(SpaceMapVolume, ReadsTotalsWithTheirFallbacks)
{
    const SpaceMapService service({}, std::make_shared<FixedVolumes>(GetParam().volume));
    EXPECT_EQ(service.volumeSummary("/home"), GetParam().expected);
}

const QString kHome = QStringLiteral("home");
const QString kDefault = QStringLiteral("Home disk");

// The values after the name are the total, the preferred amount available and the fallback amount.
// With 700 and 400 the result is 700; with 0 and 400 it is 400; with none and -3 it is raised to
// 0. A missing or zero total gives no summary at all.
INSTANTIATE_TEST_SUITE_P(
    Volumes, SpaceMapVolume,
    ::testing::Values(
        SummaryCase{"Unreadable", std::nullopt, std::nullopt},
        SummaryCase{"NoTotal", platform::VolumeInfo{kHome, std::nullopt, 5, 5}, std::nullopt},
        SummaryCase{"ZeroTotal", platform::VolumeInfo{kHome, 0, 5, 5}, std::nullopt},
        SummaryCase{"ImportantUsagePreferred", platform::VolumeInfo{kHome, 1000, 700, 400}, VolumeSummary{kHome, 1000, 700}},
        SummaryCase{"ZeroImportantFallsBack", platform::VolumeInfo{kHome, 1000, 0, 400}, VolumeSummary{kHome, 1000, 400}},
        SummaryCase{"NothingAvailableIsZero", platform::VolumeInfo{kHome, 1000, std::nullopt, -3}, VolumeSummary{kHome, 1000, 0}},
        SummaryCase{"Nameless", platform::VolumeInfo{std::nullopt, 1000, std::nullopt, 10}, VolumeSummary{kDefault, 1000, 10}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

TEST(SpaceMapBackground, DeliversTheListingToTheCallersThread)
{
    TempDir dir;
    dir.writeFile("a/file", 5000);
    const SpaceMapService service({}, nullptr);
    // The token is passed as a shared pointer, so the background work can keep it alive on its
    // own. receive() hands back both the value and the thread on which it arrived.
    const Delivered<SpaceListing> delivered =
        receive(service.listingInBackground(dir.path(), 7, std::make_shared<CancellationToken>()));
    EXPECT_EQ(delivered.thread, QThread::currentThread());
    ASSERT_EQ(delivered.value.nodes.size(), 1u);
    // The folder "a" is reported with the allocation of its one file, so the sum from a background
    // run follows the same rule as a direct listing.
    EXPECT_EQ(delivered.value.nodes[0].bytes, allocated(dir / "a/file"));
    EXPECT_FALSE(delivered.value.isPartial);
}
} // namespace spacemapservicetest
