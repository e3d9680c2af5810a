// The space map through the real engine, on a home folder laid out the Linux way.
#include "screens/spacemap/SpaceMapViewModel.h"

#include "SpaceMapFakes.h"

#include "common/WorkPools.h"
#include "platform/DesktopLocations.h"
#include "services/SpaceMapService.h"
#include "support/Fifo.h"
#include "support/FixtureHome.h"
#include "support/TempDir.h"
#include "support/TreeSnapshot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>

#include <sys/stat.h>

namespace fs = std::filesystem;
using namespace spacemaptest;

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace spacemapendtoendtest {
namespace {

// Passes every call on to the real service and counts the measurements.
class CountingSpaceMap final : public SpaceMapping {
public:
    // Shares ownership of the real service, so that it lives at least as long as this wrapper.
    explicit CountingSpaceMap(std::shared_ptr<const SpaceMapping> inner) : m_inner(std::move(inner)) {}

    SpaceListing listing(const fs::path& folder, int limit, qint64 budget, const CancellationToken& cancel,
                         const Progress& progress) const override
    {
        // Counted before the work is passed on, so a measurement that is cancelled or cut short
        // counts as well.
        ++m_listings;
        return m_inner->listing(folder, limit, budget, cancel, progress);
    }
    // Not counted: only direct calls of listing() are, so the numbers in the test speak of those
    // alone.
    QFuture<SpaceListing> listingInBackground(fs::path folder, int limit, CancellationTokenPtr cancel) const override
    {
        return m_inner->listingInBackground(std::move(folder), limit, std::move(cancel));
    }
    std::optional<VolumeSummary> volumeSummary(const fs::path& path) const override
    {
        return m_inner->volumeSummary(path);
    }

    int listings() const { return m_listings; }

private:
    std::shared_ptr<const SpaceMapping> m_inner;
    // Mutable because the interface's methods are const, and atomic because a measurement may run
    // on a worker while the test reads the count.
    mutable std::atomic<int> m_listings{0};
};

// Allocated bytes of the regular files at or below `entry`, never following a link.
qint64 allocatedBelow(const fs::path& entry)
{
    struct stat st {};
    // lstat describes the link itself, so a link adds nothing and its target is not visited. An
    // entry that cannot be examined also counts as zero.
    if (::lstat(entry.c_str(), &st) != 0 || S_ISLNK(st.st_mode))
        return 0;
    // st_blocks counts units of 512 bytes whatever the file system's own block size. A 500-byte
    // file that occupies 8 such units therefore counts as 4096, not 500.
    if (S_ISREG(st.st_mode))
        return qint64(st.st_blocks) * 512;
    // A pipe or another special file counts as zero and is never opened.
    if (!S_ISDIR(st.st_mode))
        return 0;
    qint64 sum = 0;
    for (const fs::directory_entry& child : fs::directory_iterator(entry))
        sum += allocatedBelow(child.path());
    return sum;
}

class SpaceMapEndToEnd : public ::testing::Test {
protected:
    SpaceMapEndToEnd()
    {
        fixture.cacheEntry("thumbnails", 40'000);
        fixture.cacheEntry("fontconfig", 9'000);
        fixture.trashed("old.iso", 60'000);
        fixture.chromeProfile();
        fixture.firefoxProfile("x.default");
        // Larger than everything else in the home folder together, which makes Downloads the first
        // node of the listing.
        fixture.file(fixture.downloads() / "debian-12.iso", 2'000'000);
        fixture.file("Tool.app/Contents/Info.plist", 500);
        fixture.text("notes.txt", "milk");
        fixture.symlink("outside", elsewhere.path());
        // Larger than the Downloads file, so following the link out of the home folder would
        // change both the order and the total.
        elsewhere.writeFile("huge.bin", 3'000'000);
    }

    fs::path home() const { return fixture.home(); }

    FixtureHome fixture;
    TempDir elsewhere;
};

TEST_F(SpaceMapEndToEnd, MeasuresTheHomeFolderAndWalksItWithoutChangingIt)
{
    // Created before the snapshot, so that the pipe belongs to the tree compared at the end.
    FifoInPlaceOfFile fifo(home() / "pipe");
    const TreeSnapshot before = TreeSnapshot::of(home());

    auto real = std::make_shared<SpaceMapService>(SpaceMapService::reclaimableFolders(fixture.locations()), nullptr);
    // The model sees only the counting wrapper, so a listing it reuses from memory leaves the
    // count unchanged.
    auto counting = std::make_shared<CountingSpaceMap>(real);
    // Room for every entry of the fixture, so each can be checked.
    auto model = std::make_unique<SpaceMapViewModel>(counting, home(), 20);

    model->start();
    ASSERT_TRUE(waitUntil([&] { return !model->isLoading(); }));
    // A copy, kept to compare with what the model shows after going back and after the refresh.
    const SpaceListing root = model->listing();
    EXPECT_FALSE(root.isPartial);
    EXPECT_EQ(model->measured(), model->total());

    std::map<QString, SpaceNode> byName;
    for (const SpaceNode& node : root.nodes)
        byName[node.name] = node;
    // Everything but the link that leads out of the home folder.
    for (const char* name : {".cache", ".local", ".config", ".mozilla", "Downloads", "Videos", "Tool", "notes.txt", "pipe"})
        EXPECT_EQ(byName.count(QString::fromUtf8(name)), 1u) << name;
    EXPECT_EQ(byName.count(QStringLiteral("outside")), 0u);
    qint64 sum = 0;
    for (const SpaceNode& node : root.nodes) {
        // Compared with a separate walk of the same files, so the service is not checked against
        // its own figures.
        EXPECT_EQ(node.bytes, allocatedBelow(node.url)) << node.name.toStdString();
        sum += node.bytes;
    }
    EXPECT_EQ(root.totalBytes, sum);
    EXPECT_EQ(root.nodes.front().name, QStringLiteral("Downloads"));
    EXPECT_EQ(byName[QStringLiteral(".cache")].reclaimableBytes, byName[QStringLiteral(".cache")].bytes);
    EXPECT_FALSE(byName[QStringLiteral("Tool")].isDirectory);
    EXPECT_TRUE(byName[QStringLiteral(".local")].isDirectory);
    EXPECT_EQ(counting->listings(), 1);

    model->open(byName[QStringLiteral(".local")].url);
    ASSERT_TRUE(waitUntil([&] { return !model->isLoading(); }));
    // The fixture's trash lies below .local/share, which makes share the entry to find here.
    EXPECT_EQ(model->listing().nodes.front().name, QStringLiteral("share"));
    EXPECT_EQ(counting->listings(), 2);

    // Back at the root crumb: the listing measured first, without measuring again.
    model->goTo(0);
    // Checked without waiting, since a listing that is already known must be shown within the call
    // itself.
    EXPECT_FALSE(model->isLoading());
    EXPECT_EQ(model->listing(), root);
    EXPECT_EQ(counting->listings(), 2);

    model->refresh();
    ASSERT_TRUE(waitUntil([&] { return !model->isLoading(); }));
    // Refresh has to measure again even though this folder's listing is known; the equal total
    // shows that nothing in the tree has changed.
    EXPECT_EQ(counting->listings(), 3);
    EXPECT_EQ(model->listing().totalBytes, root.totalBytes);

    model.reset();
    // The model goes first and then the workers are waited for, so that no measurement is still
    // running when the pipe and the tree are examined.
    WorkPools::waitForDone();
    // Opening a pipe for reading blocks until a writer comes. No reader was found waiting, so the
    // measurement did not open it.
    EXPECT_FALSE(fifo.releasedAWaitingReader());
    const TreeSnapshot after = TreeSnapshot::of(home());
    EXPECT_EQ(after, before) << TreeSnapshot::difference(before, after);
}

} // namespace
} // namespace spacemapendtoendtest
