#include "services/DuplicateFinder.h"

#include "ScanServiceTestSupport.h"
#include "common/Localized.h"
#include "common/WorkPools.h"
#include "platform/RunningApplications.h"
#include "platform/TrashAction.h"
#include "services/CleanerService.h"
#include "services/RemovalQueue.h"

#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <set>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace duplicatetrashtest {
namespace {

// 2023-11-14 22:13:20.1239 UTC: a time with milliseconds to lose, 0.1 ms short of the next one.
constexpr std::int64_t kSeconds = 1700000000;
constexpr long kNanos = 123900000;

void setModified(const fs::path& path, std::int64_t seconds, long nanos)
{
    // UTIME_OMIT leaves the access time as it is, so only the modification time moves. With
    // AT_SYMLINK_NOFOLLOW a link would be stamped itself, not its target.
    const struct timespec times[2] = {{0, UTIME_OMIT}, {seconds, nanos}};
    // A failed ASSERT returns from this helper only; the calling test is marked as failed but runs
    // on.
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

class DuplicateTrashTest : public ::testing::Test {
protected:
    fs::path home() const { return dir.path(); }

    // A file of `size` bytes with a known modification time, as the scan would have recorded it.
    DuplicateFile file(const std::string& relative, std::size_t size = 1000) const
    {
        const fs::path path = dir.writeFile(relative, size);
        setModified(path, kSeconds, kNanos);
        // The time is recorded twice: cut to whole milliseconds (123900000 ns becomes 123 ms, so
        // 1700000000123) and in full as seconds and nanoseconds. Tests reset either one to see how
        // the check copes without it.
        return DuplicateFile{path, static_cast<qint64>(size),
                             QDateTime::fromMSecsSinceEpoch(kSeconds * 1000 + kNanos / 1000000), std::nullopt,
                             platform::FileTime{kSeconds, static_cast<std::int32_t>(kNanos)}};
    }

    static DuplicateGroup group(std::vector<DuplicateFile> files)
    {
        // Needs at least one file, since the group's size is taken from the first. Braced
        // initialisers are evaluated left to right, so that size is read before the vector is
        // moved away.
        return DuplicateGroup{QString(64, QLatin1Char('0')), files.front().size, std::move(files)};
    }

    // The trash action captures this fixture by pointer, so a removal must finish before the test
    // ends; trash() sees to that by waiting for the result.
    CleanerService engine()
    {
        CleanerService::Facilities facilities;
        facilities.runningApplications = std::make_shared<platform::FixedRunningApplications>();
        return CleanerService(scantest::guardFor(home()), [this](const platform::PinnedItem& item) -> std::optional<platform::RemovalError> {
            const fs::path url = item.path();
            std::lock_guard lock(mutex);
            // Logged before the failure check, so the list holds attempts, including those that
            // are then made to fail with EACCES.
            trashed.push_back(url);
            if (failTrash.count(url))
                return platform::RemovalError{EACCES};
            fs::remove(url);  // stands in for the Trash: the file leaves its place
            return std::nullopt;
        }, facilities);
    }

    // Blocks until the removal has finished, so a test can read `trashed` afterwards without
    // taking the lock.
    CleanOutcome trash(std::vector<DuplicateFile> chosen, std::vector<DuplicateGroup> groups)
    {
        return DuplicateFinder::trash(std::move(chosen), std::move(groups), engine()).result();
    }

    // Keeps the outcome's order, which the tests compare, and cuts each path to its file name so
    // that expectations need not spell out the temporary folder.
    static std::vector<std::pair<std::string, QString>> failures(const CleanOutcome& outcome)
    {
        std::vector<std::pair<std::string, QString>> out;
        for (const CleanFailure& failure : outcome.failures)
            out.emplace_back(failure.url.filename().native(), failure.reason);
        return out;
    }

    TempDir dir;
    // Guards the two containers below while the trash action runs, which need not be on the test's
    // own thread.
    std::mutex mutex;
    std::vector<fs::path> trashed;
    // Paths the trash action refuses. Fill it before calling trash().
    std::set<fs::path> failTrash;
};

// One change made between scan and check, with the message key expected in return. The defaults
// suit a file scanned at kNanos with its date recorded.
struct VerifyCase {
    const char* name;
    std::function<void(const fs::path&)> change;
    const char* refusal;  // nullptr: passes
    bool recordDate = true;
    long scannedNanos = kNanos;  // the time within kSeconds the scan saw
};

class VerifyBeforeTrash : public DuplicateTrashTest, public ::testing::WithParamInterface<VerifyCase> {};

TEST_P(VerifyBeforeTrash, PassesOnlyTheFileThatWasScanned)
{
    DuplicateFile scanned = file("Documents/copy.bin");
    setModified(scanned.url, kSeconds, GetParam().scannedNanos);
    // Only the exact time follows the case; `modified` keeps the 123 ms set by file(). A case
    // scanned at 999900000 ns therefore passes only if the exact time is what gets compared, as
    // the two recorded values lie about 877 ms apart.
    scanned.modifiedExact = platform::FileTime{kSeconds, static_cast<std::int32_t>(GetParam().scannedNanos)};
    if (!GetParam().recordDate) {
        scanned.modified.reset();
        scanned.modifiedExact.reset();
    }
    GetParam().change(scanned.url);
    const std::optional<QString> refusal = DuplicateFinder::verifyBeforeTrash(scanned);
    if (GetParam().refusal)
        EXPECT_EQ(refusal, localized(QString::fromUtf8(GetParam().refusal)));
    else
        EXPECT_EQ(refusal, std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(
    DuplicateFinder, VerifyBeforeTrash,
    ::testing::Values(
        VerifyCase{"Intact", [](const fs::path&) {}, nullptr},
        VerifyCase{"Deleted", [](const fs::path& p) { fs::remove(p); }, "dup.missing"},
        VerifyCase{"SizeChanged", [](const fs::path& p) { fs::resize_file(p, 999); }, "dup.changed"},
        VerifyCase{"ReplacedByFolder",
                   [](const fs::path& p) {
                       fs::remove(p);
                       fs::create_directory(p);
                   },
                   "dup.changed"},
        VerifyCase{"ReplacedByLink",
                   [](const fs::path& p) {
                       // The original keeps its size and time under the new name, so a check that
                       // followed the link would find nothing changed. The link itself has to be
                       // looked at.
                       fs::rename(p, p.string() + ".moved");
                       fs::create_symlink(p.string() + ".moved", p);
                   },
                   "dup.changed"},
        VerifyCase{"ModifiedOneMillisecondLater", [](const fs::path& p) { setModified(p, kSeconds, kNanos + 1000000); },
                   "dup.changed"},
        VerifyCase{"ModifiedOneMillisecondEarlier", [](const fs::path& p) { setModified(p, kSeconds, kNanos - 1000000); },
                   "dup.changed"},
        VerifyCase{"ModifiedWithinAMillisecond", [](const fs::path& p) { setModified(p, kSeconds, kNanos + 999999); },
                   nullptr},
        VerifyCase{"TwoTenthsOfAMillisecondAcrossAMillisecond",
                   [](const fs::path& p) { setModified(p, kSeconds, kNanos + 200000); }, nullptr},
        VerifyCase{"TwoTenthsOfAMillisecondEarlierAcrossAMillisecond",
                   [](const fs::path& p) { setModified(p, kSeconds, kNanos - 50000); }, nullptr, true, kNanos + 150000},
        VerifyCase{"TwoTenthsOfAMillisecondAcrossASecond", [](const fs::path& p) { setModified(p, kSeconds + 1, 100000); },
                   nullptr, true, 999900000},
        VerifyCase{"OneMillisecondAcrossASecond", [](const fs::path& p) { setModified(p, kSeconds + 1, 900000); },
                   "dup.changed", true, 999900000},
        VerifyCase{"NoRecordedDateChecksKindAndSize", [](const fs::path& p) { setModified(p, 5, 0); }, nullptr, false}),
    [](const auto& info) { return std::string(info.param.name); });

// tmpfs keeps any time it is given; other file systems hold it to their own range.
TEST_F(DuplicateTrashTest, AFarFutureTimeStaysTheSameFile)
{
    DuplicateFile scanned = file("Documents/future.bin");
    // 2^62 seconds still fits a signed 64-bit integer, but the same time in milliseconds does not,
    // so this exercises the range limits of the conversion and the comparison.
    setModified(scanned.url, std::int64_t(1) << 62, 0);
    // Read back instead of assumed, because the file system may have stored a different time from
    // the one requested.
    const std::optional<platform::FileMetadata> metadata = platform::readMetadata(scanned.url);
    ASSERT_TRUE(metadata && metadata->modified);
    scanned.modified = metadata->modified->toDateTime();   // as the scan records it
    scanned.modifiedExact = metadata->modified;
    EXPECT_EQ(DuplicateFinder::verifyBeforeTrash(scanned), std::nullopt);
    // Now the check has only the `modified` value to go by, and must still accept the untouched
    // file.
    scanned.modifiedExact.reset();  // recorded to the millisecond only
    EXPECT_EQ(DuplicateFinder::verifyBeforeTrash(scanned), std::nullopt);
}

TEST_F(DuplicateTrashTest, NeverRemovesTheLastIntactCopy)
{
    // Each letter is a group with its own situation: a has every copy chosen, b has lost its
    // unchosen copies, c has lost one of two, d has a chosen copy that changed, and e fails in the
    // trash action.
    const DuplicateFile a1 = file("Documents/a1"), a2 = file("Documents/a2");
    const DuplicateFile b1 = file("Documents/b1"), b2 = file("Documents/b2"), b3 = file("Documents/b3");
    const DuplicateFile c1 = file("Documents/c1"), c2 = file("Documents/c2"), c3 = file("Documents/c3");
    const DuplicateFile d1 = file("Music/d1"), d2 = file("Music/d2"), d3 = file("Music/d3");
    const DuplicateFile e1 = file("Pictures/e1"), e2 = file("Pictures/e2");
    const DuplicateFile stray = file("Documents/stray");
    fs::remove(b2.url);
    fs::remove(b3.url);
    fs::remove(c2.url);
    fs::resize_file(d2.url, 10);
    failTrash.insert(e1.url);

    // c1 may go because c3 is left, and d1 because d3 is left. d2 is refused for its new size of
    // 10 bytes, which does not hold up d1. The stray is passed first but reported after the
    // groups' refusals.
    const CleanOutcome outcome = trash({stray, a2, a1, b1, c1, d2, d1, e1},
                                       {group({a1, a2}), group({b1, b2, b3}), group({c1, c2, c3}),
                                        group({d1, d2, d3}), group({e1, e2})});

    const QString noSurvivor = localized(QStringLiteral("dup.noSurvivor"));
    const std::vector<std::pair<std::string, QString>> expected = {
        {"a1", noSurvivor},  // every copy chosen: in the group's order, not the caller's
        {"a2", noSurvivor},
        {"b1", noSurvivor},  // both other copies gone since the scan
        {"d2", localized(QStringLiteral("dup.changed"))},
        {"stray", noSurvivor},  // belongs to no group
    };
    const std::vector<std::pair<std::string, QString>> got = failures(outcome);
    // Has to stop the test on a mismatch, since the lines below take the last element and the
    // range before it. That last entry is checked by name only, as its reason comes from the
    // engine.
    ASSERT_EQ(got.size(), expected.size() + 1);
    EXPECT_EQ(std::vector(got.begin(), got.end() - 1), expected);
    EXPECT_EQ(got.back().first, "e1");  // the engine's own failure comes after the refusals
    // Three attempts but two removals: e1 was handed to the trash action and failed there, so it
    // is also among the files still in place below.
    EXPECT_EQ(trashed, (std::vector<fs::path>{c1.url, d1.url, e1.url}));
    EXPECT_EQ(outcome.removedCount, 2);
    EXPECT_GT(outcome.processedBytes, 0);
    EXPECT_EQ(outcome.mode, RemovalMode::trash);
    for (const DuplicateFile& kept : {a1, a2, b1, c3, d2, d3, e1, e2, stray})
        EXPECT_TRUE(fs::exists(kept.url)) << kept.url;
}

TEST_F(DuplicateTrashTest, NothingLeftToRemoveNeverReachesTheEngine)
{
    // a1 loses its only other copy and the stray has no group, so both are refused before the
    // engine is asked. The outcome must still look like a finished Trash removal, with its mode
    // set and both refusals listed.
    const DuplicateFile a1 = file("Documents/a1"), a2 = file("Documents/a2");
    fs::remove(a2.url);

    const CleanOutcome outcome = trash({a1, file("Documents/stray")}, {group({a1, a2})});
    EXPECT_EQ(outcome.removedCount, 0);
    EXPECT_EQ(outcome.processedBytes, 0);
    EXPECT_EQ(outcome.mode, RemovalMode::trash);
    EXPECT_EQ(outcome.failures.size(), 2u);
    EXPECT_TRUE(trashed.empty());
}

TEST_F(DuplicateTrashTest, TheEnginesPolicyStillApplies)
{
    // Outside every folder the user-files scope allows: the engine refuses it, on record.
    const DuplicateFile outside = file("elsewhere/copy"), kept = file("Documents/copy");
    // An intact copy stays behind in Documents, so the survivor rule is met and the refusal must
    // come from the engine. The empty `trashed` list shows that it came before the trash action
    // was called.
    const CleanOutcome outcome = trash({outside}, {group({kept, outside})});
    EXPECT_EQ(outcome.removedCount, 0);
    ASSERT_EQ(outcome.failures.size(), 1u);
    EXPECT_EQ(outcome.failures[0].url, outside.url);
    EXPECT_TRUE(trashed.empty());
    EXPECT_TRUE(fs::exists(outside.url));
}

// ---- through a real scan, the real engine and the fixture home's Trash ----

// A home with one content in Documents/A/x and Pictures/B/x, scanned as the screen scans it.
class DuplicateRemovalOnDisk : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* path : {"Documents/A/x", "Pictures/B/x"}) {
            dir.writeText(path, std::string(4000, 'd'));
            // Equal times on both copies, so a copy that is later swapped for a link to the other
            // cannot be told apart by its date.
            setModified(dir / path, kSeconds, kNanos);
        }
        dir.writeText("Documents/sentinel", "stays");
        const DuplicateScanResult scanned = DuplicateFinder::findDuplicates(
            {home() / "Documents", home() / "Pictures"}, DuplicateFinder::placesFor(home()), 1, 1000,
            CancellationToken::never());
        // Must hold before groups[0] is read below.
        ASSERT_EQ(scanned.groups.size(), 1u);
        groups = scanned.groups;
        // Assigns by path because the order of files within the group is not relied on. The two
        // checks that follow catch a scan that returned other paths.
        for (const DuplicateFile& file : groups[0].files)
            (file.url == chosenPath() ? chosen : other) = file;
        ASSERT_EQ(chosen.url, chosenPath());
        ASSERT_EQ(other.url, home() / "Pictures/B/x");
    }

    fs::path home() const { return dir.path(); }
    fs::path chosenPath() const { return home() / "Documents/A/x"; }
    fs::path trashFolder() const { return home() / ".local/share/Trash"; }

    CleanerService engine() const
    {
        CleanerService::Facilities facilities;
        facilities.runningApplications = std::make_shared<platform::FixedRunningApplications>();
        // Copied into the action by value, so unlike the first fixture's action this one holds no
        // pointer to the fixture. Files land in the temporary home's Trash and not in that of the
        // person running the tests.
        const fs::path trash = trashFolder();
        return CleanerService(
            scantest::guardFor(home()),
            [trash](const platform::PinnedItem& item) { return platform::moveToTrash(item, trash); }, facilities);
    }

    // Entries in the Trash, and whether each copy is still in place with its contents.
    std::size_t trashed() const
    {
        // The folder may not exist until something has been trashed, and iterating over a missing
        // folder would throw; that case counts as zero.
        const fs::path files = trashFolder() / "files";
        return fs::exists(files) ? static_cast<std::size_t>(std::distance(fs::directory_iterator(files), {})) : 0u;
    }
    static bool holdsContent(const fs::path& path)
    {
        // With an error code, a missing file gives false instead of an exception. Content is
        // judged by the size of 4000 bytes alone.
        std::error_code error;
        return fs::is_regular_file(path, error) && fs::file_size(path, error) == 4000;
    }

    TempDir dir;
    std::vector<DuplicateGroup> groups;
    DuplicateFile chosen;
    DuplicateFile other;
};

struct SurvivorCase {
    const char* name;
    // What happens to the unchosen copy's place after the scan.
    std::function<void(const fs::path& home)> change;
    bool removed;
};

// The chosen file may go only if the other path still leads to a separate file. In the three link
// cases that path still opens with the right size and time, yet trashing the chosen file would
// lose the last copy.
class SurvivorOnDisk : public DuplicateRemovalOnDisk, public ::testing::WithParamInterface<SurvivorCase> {};

TEST_P(SurvivorOnDisk, CountsOnlyACopyThatIsAFileOfItsOwn)
{
    // SetUp has already scanned, so `groups` still describes the old state and the removal has to
    // notice the change on disk by itself.
    GetParam().change(home());

    const CleanOutcome outcome = DuplicateFinder::trash({chosen}, groups, engine()).result();

    if (GetParam().removed) {
        EXPECT_EQ(outcome.removedCount, 1);
        EXPECT_TRUE(outcome.failures.empty());
        EXPECT_FALSE(fs::exists(chosenPath()));
        EXPECT_EQ(trashed(), 1u);
    } else {
        EXPECT_EQ(outcome.removedCount, 0);
        ASSERT_EQ(outcome.failures.size(), 1u);
        EXPECT_EQ(outcome.failures[0].url, chosenPath());
        EXPECT_EQ(outcome.failures[0].reason, localized(QStringLiteral("dup.noSurvivor")));
        EXPECT_TRUE(holdsContent(chosenPath()));
        EXPECT_EQ(trashed(), 0u);
    }
    EXPECT_TRUE(fs::exists(home() / "Documents/sentinel"));
}

INSTANTIATE_TEST_SUITE_P(
    DuplicateFinder, SurvivorOnDisk,
    ::testing::Values(
        SurvivorCase{"IntactCopy", [](const fs::path&) {}, true},
        // The copy's modification time moved by 0.2 ms, across a millisecond: the same file.
        SurvivorCase{"CopyTouchedWithinAMillisecond",
                     [](const fs::path& home) { setModified(home / "Pictures/B/x", kSeconds, kNanos + 200000); }, true},
        // As a reorganisation or a sync tool might leave it: the copy's folder is now a link to
        // the chosen file's folder, so Pictures/B/x is the chosen file itself.
        SurvivorCase{"CopysFolderNowLinksToTheChosensFolder",
                     [](const fs::path& home) {
                         // The old folder must go first, as a link cannot be created where
                         // something already exists.
                         fs::remove_all(home / "Pictures/B");
                         fs::create_directory_symlink(home / "Documents/A", home / "Pictures/B");
                     },
                     false},
        SurvivorCase{"CopyNowAHardLinkToTheChosenFile",
                     [](const fs::path& home) {
                         // A hard link is a regular file with the same size and time as the chosen
                         // one, so neither kind nor metadata gives it away; only the shared file
                         // identity does.
                         fs::remove(home / "Pictures/B/x");
                         fs::create_hard_link(home / "Documents/A/x", home / "Pictures/B/x");
                     },
                     false},
        SurvivorCase{"CopyNowALinkToTheChosenFile",
                     [](const fs::path& home) {
                         // Here the last part of the path is the link, while in the folder case
                         // above the link sits further up and x itself is a regular file.
                         fs::remove(home / "Pictures/B/x");
                         fs::create_symlink(home / "Documents/A/x", home / "Pictures/B/x");
                     },
                     false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DuplicateRemovalOnDisk, TwoRemovalsOfOneGroupNeverTakeBothCopies)
{
    // Holds the removal queue, so both removals are queued before either runs, as when a
    // person confirms a second removal while the first is still waiting its turn.
    std::promise<void> open;
    // The task keeps its own shared future, and sharing also makes the lambda copyable. Nothing
    // queued behind it can start until the promise is fulfilled.
    RemovalQueue::shared().submit([opened = open.get_future().share()] { opened.wait(); });
    // Opens the queue on leaving the block, even through an exception; otherwise the waiting task
    // would block the shared queue for good.
    struct Opener {
        std::promise<void>& open;
        ~Opener() { open.set_value(); }
    };
    QFuture<CleanOutcome> first, second;
    {
        Opener opener{open};
        first = DuplicateFinder::trash({chosen}, groups, engine());
        second = DuplicateFinder::trash({other}, groups, engine());
        // Must run while the queue is still held. Both requests have then done their early work
        // with both copies in place, so a survivor check made only at that stage would let both
        // through.
        WorkPools::waitForDone();  // whatever they do before queueing is done
    }
    // Waiting for results has to come after the block: inside it, the queue would still be held
    // and the wait would not end.
    const CleanOutcome a = first.result();
    const CleanOutcome b = second.result();

    EXPECT_EQ(a.removedCount, 1);
    EXPECT_TRUE(a.failures.empty());
    EXPECT_EQ(b.removedCount, 0);
    ASSERT_EQ(b.failures.size(), 1u);
    EXPECT_EQ(b.failures[0].url, other.url);
    // The second removal counted on the first one's file as its survivor. That file is gone when
    // its turn comes, so it must be refused at that point, leaving one copy in place and one in
    // the Trash.
    EXPECT_EQ(b.failures[0].reason, localized(QStringLiteral("dup.noSurvivor")));
    EXPECT_FALSE(fs::exists(chosen.url));
    EXPECT_TRUE(holdsContent(other.url));
    EXPECT_EQ(trashed(), 1u);
}

} // namespace
} // namespace duplicatetrashtest
