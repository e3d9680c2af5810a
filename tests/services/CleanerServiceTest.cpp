/*
 * Drives the removal engine over temporary homes. A batch is reduced to its outermost paths; each
 * of them is checked against the policy, measured, checked again and then trashed or deleted, and
 * the outcome carries counts, bytes and failures. The CleanerTest fixture records the measurement
 * and both removal actions, so a test can tell how far an item got and can inject an error, an
 * exception or a change on disk at that step. Batches run on a shared removal queue, so a test
 * waits for the result or drains the queue before it reads the records.
 */
#include "services/CleanerService.h"

#include "common/FileScanner.h"
#include "common/LanguageState.h"
#include "common/Localized.h"
#include "platform/FileMetadata.h"
#include "platform/TrashAction.h"
#include "platform/TrashFolder.h"
#include "services/RemovalQueue.h"
#include "support/TempDir.h"
#include "support/Unprivileged.h"

#include <gtest/gtest.h>

#include <QScopeGuard>
#include <QThread>

#include <atomic>
#include <chrono>
#include <functional>
#include <fstream>
#include <future>
#include <iterator>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace cleanerservicetest {
namespace {

// Uses lstat so that a link counts as present even when its target is gone; following the link
// would report a dangling one as absent. Any other lstat failure, such as a closed parent folder,
// also reads as absent.
bool present(const fs::path& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// Builds a selected item with the path exactly as spelled, "./" and trailing slashes included. The
// scanned identity is left unset, so the comparison with the state at scan time does not apply
// unless a test fills it in.
CleanableItem itemAt(const fs::path& url)
{
    CleanableItem item;
    item.url = url;
    item.displayName = QString::fromStdString(url.filename().native());
    item.isSelected = true;
    return item;
}

// A home folder of its own with a policy over it, and an engine whose Trash action, remover
// and measurement are recorded (and by default do the real thing).
class CleanerTest : public ::testing::Test {
protected:
    CleanerTest()
        : policy(home.path(), [] { return std::optional<fs::path>(); })
    {
    }

    fs::path caches() const { return home / ".cache"; }

    // The lambdas capture the fixture, so a batch must have ended before the fixture is destroyed.
    // The hooks are looked up at each call, but the running applications are taken over here: a
    // test that replaces them has to do so before it calls engine() or run().
    CleanerService engine()
    {
        CleanerService::Facilities facilities;
        facilities.removePermanently = [this](const platform::PinnedItem& item) {
            // Recorded before the hook gets its say, so the list holds attempts and not successes.
            // A hook that is set replaces the real removal altogether and has to delete the item
            // itself when it reports success.
            record(removed, item.path());
            return removeFails ? removeFails(item.path()) : platform::removePermanently(item);
        };
        // The hook runs after the recording and before the real measurement. What it changes on
        // disk is therefore what gets measured, and what it throws takes the place of a size.
        facilities.measure = [this](const fs::path& url) {
            record(measured, url);
            if (duringMeasure)
                duringMeasure(url);
            return FileScanner::allocatedSizeUncancellable(url);
        };
        facilities.runningApplications = running;
        // This path does not consult removeFails and does not add to the removed list, which is
        // how a test tells the two modes apart.
        return CleanerService(policy, [this](const platform::PinnedItem& item) -> std::optional<platform::RemovalError> {
            record(trashed, item.path());
            // Stands in for the Trash: the item leaves its place.
            return platform::removePermanently(item);
        }, facilities);
    }

    // Blocks until the batch has finished, after which the test may read the recorded lists
    // without taking the mutex.
    CleanOutcome run(const std::vector<CleanableItem>& items, RemovalMode mode,
                     RemovalScope scope = RemovalScope::cleaning, CleanerService::Progress progress = {})
    {
        return engine().clean(items, mode, scope, std::move(progress)).result();
    }

    // The facilities are called on the removal queue's thread while the test thread owns the
    // fixture, hence the lock.
    void record(std::vector<fs::path>& list, const fs::path& url)
    {
        std::lock_guard lock(mutex);
        list.push_back(url);
    }

    // Has to stay ahead of policy: members are initialised in the order of their declaration, and
    // the policy is built from the path of this folder.
    TempDir home;
    SafetyGuard policy;
    std::shared_ptr<platform::FixedRunningApplications> running =
        std::make_shared<platform::FixedRunningApplications>();
    std::mutex mutex;
    std::vector<fs::path> trashed;
    std::vector<fs::path> removed;
    std::vector<fs::path> measured;
    // Both hooks are empty by default, and an empty one leaves the real behaviour in place. They
    // run on the removal queue, so set them before the batch starts.
    std::function<void(const fs::path&)> duringMeasure;
    std::function<std::optional<platform::RemovalError>(const fs::path&)> removeFails;
};

TEST_F(CleanerTest, AnEmptyBatchStillPassesThroughTheQueue)
{
    std::promise<std::pair<CleanOutcome, bool>> done;
    // The thread check sits inside the completion because it asks about the thread it is called
    // on. The promise carries its answer out together with the outcome.
    CleanerService::cleanOnQueue(
        [&](CleanOutcome outcome) { done.set_value({std::move(outcome), RemovalQueue::shared().isCurrentThread()}); },
        engine(), RemovalMode::permanentDelete, {}, {}, RemovalScope::cleaning);
    const auto [outcome, onQueue] = done.get_future().get();

    EXPECT_EQ(outcome.removedCount, 0);
    EXPECT_EQ(outcome.processedBytes, 0);
    EXPECT_TRUE(outcome.failures.empty());
    EXPECT_EQ(outcome.mode, RemovalMode::permanentDelete);
    EXPECT_TRUE(onQueue);
}

// The kept items are given as positions in the input, so a case can tell which of two equal paths
// survived.
struct NestingCase {
    const char* name;
    std::vector<std::string> input;
    std::vector<int> kept;  // indexes into input, in the order kept
};

class TopLevelItems : public ::testing::TestWithParam<NestingCase> {};

TEST_P(TopLevelItems, KeepsEachOutermostPathOnceShallowestFirst)
{
    std::vector<CleanableItem> items;
    for (const std::string& path : GetParam().input)
        items.push_back(itemAt(path));
    // Ids are compared and not paths: in SamePathTwice both paths are equal, and only the id shows
    // that the first item was the one kept.
    std::vector<QUuid> expected;
    for (int index : GetParam().kept)
        expected.push_back(items[index].id);

    std::vector<QUuid> kept;
    for (const CleanableItem& item : CleanerService::topLevelItems(items))
        kept.push_back(item.id);
    EXPECT_EQ(kept, expected);
}

// Fewer components come first, and equal depths keep the caller's order: of /h/c/b, /h/z, /h/c/a
// and /h/a the two short ones lead, giving 1, 3, 0, 2. Paths are compared by component after
// normalising, so /h/c/./a, /h/c/a/ and /h/c/x/../a are one item, while /h/c/app does not swallow
// /h/c/app2 although its text is a prefix.
INSTANTIATE_TEST_SUITE_P(
    CleanerService, TopLevelItems,
    ::testing::Values(
        NestingCase{"Empty", {}, {}},
        NestingCase{"FileInsideFolderListedFirst", {"/h/c/app/file", "/h/c/app"}, {1}},
        NestingCase{"DeepNesting", {"/h/c/a/b/c/d", "/h/c/a/b", "/h/c/a/b/x"}, {1}},
        NestingCase{"SamePathTwice", {"/h/c/a", "/h/c/a"}, {0}},
        NestingCase{"RedundantComponents", {"/h/c/./a", "/h/c/a/", "/h/c/x/../a"}, {0}},
        NestingCase{"PrefixIsNotNesting", {"/h/c/app", "/h/c/app2", "/h/c/ap"}, {0, 1, 2}},
        NestingCase{"EqualDepthsKeepTheCallersOrder", {"/h/c/b", "/h/z", "/h/c/a", "/h/a"}, {1, 3, 0, 2}},
        NestingCase{"SiblingsOfANestedItemStay", {"/h/c/a/in", "/h/c/b", "/h/c/a"}, {1, 2}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CleanerTest, AFolderAndAFileInsideItCountOnce)
{
    home.writeText(".cache/app/data.bin", "1234");
    // The file is listed ahead of its folder, so a pass that only looked back at the paths already
    // kept would take both.
    const std::vector<CleanableItem> items{itemAt(caches() / "app/data.bin"), itemAt(caches() / "app")};
    std::vector<double> fractions;

    const CleanOutcome outcome =
        run(items, RemovalMode::permanentDelete, RemovalScope::cleaning, [&](double f) { fractions.push_back(f); });

    EXPECT_EQ(outcome.removedCount, 1);
    EXPECT_TRUE(outcome.failures.empty());
    // Progress is divided by the number of items left after nesting is resolved. One item remains
    // of two, so there is a single step to 1.0 and no stop at 0.5.
    EXPECT_EQ(fractions, std::vector<double>{1.0});
    EXPECT_EQ(removed, std::vector<fs::path>{caches() / "app"});
    EXPECT_FALSE(present(caches() / "app"));
}

TEST_F(CleanerTest, TheSameItemSpelledSeveralWaysIsProcessedOnce)
{
    home.writeText(".cache/app/data.bin", "1");
    const std::vector<CleanableItem> items{itemAt(caches() / "app"), itemAt(caches() / "./app"),
                                           itemAt(caches() / "app/"), itemAt(caches() / "app")};

    const CleanOutcome outcome = run(items, RemovalMode::trash);

    EXPECT_EQ(outcome.removedCount, 1);
    EXPECT_TRUE(outcome.failures.empty());
    // Without the reduction the later spellings would find the folder gone and be skipped in
    // silence, so the count of calls is checked alongside the outcome.
    EXPECT_EQ(trashed.size(), 1u);
}

TEST_F(CleanerTest, VanishedItemsAreSkippedSilentlyYetCountInTheProgress)
{
    home.writeText(".cache/a", "1");
    home.writeText(".cache/c", "1");
    home.writeText(".cache/e", "1");
    // Two kinds of absence: b-gone is missing from a folder that exists, while gone/d lacks its
    // parent folder too. Both are to be treated as already done.
    const std::vector<CleanableItem> items{itemAt(caches() / "a"), itemAt(caches() / "b-gone"), itemAt(caches() / "c"),
                                           itemAt(caches() / "gone/d"), itemAt(caches() / "e")};
    std::vector<double> fractions;

    const CleanOutcome outcome =
        run(items, RemovalMode::trash, RemovalScope::cleaning, [&](double f) { fractions.push_back(f); });

    EXPECT_EQ(outcome.removedCount, 3);
    EXPECT_TRUE(outcome.failures.empty());
    ASSERT_EQ(fractions.size(), 5u);
    // Five items make steps of one fifth, and the two vanished ones take their step like the
    // others, so the progress still ends at 1.0.
    const double expected[] = {0.2, 0.4, 0.6, 0.8, 1.0};
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_DOUBLE_EQ(fractions[i], expected[i]);
    // The vanished items are recognised before the measurement, so only a, c and e reach it.
    EXPECT_EQ(measured.size(), 3u);
}

// A link whose target is gone still exists as a link; the person selected it, so it goes.
TEST_F(CleanerTest, ADanglingLinkIsRemovedAsALink)
{
    home.makeDir(".cache");
    // The target is a name that is never created, so the link dangles from the start. A test for
    // existence that followed it would take the item for vanished and leave it where it is.
    fs::create_symlink(home / ".cache/missing-target", caches() / "stale-link");

    const CleanOutcome outcome = run({itemAt(caches() / "stale-link")}, RemovalMode::permanentDelete);

    EXPECT_EQ(outcome.removedCount, 1);
    EXPECT_TRUE(outcome.failures.empty());
    EXPECT_FALSE(present(caches() / "stale-link"));
}

TEST_F(CleanerTest, CountsTheMeasuredBytesOfRemovedItems)
{
    home.writeFile(".cache/big/one.bin", 70000);
    home.writeFile(".cache/big/two.bin", 3);
    home.writeText(".cache/empty.txt", "");
    // Measured up front, since nothing is left to measure after the run. Allocation goes by whole
    // blocks: with blocks of 4096 bytes, 70000 bytes take 18 of them and the 3-byte file one more,
    // 77824 in all.
    const qint64 bigSize = FileScanner::allocatedSizeUncancellable(caches() / "big");
    ASSERT_GT(bigSize, 70000);

    const CleanOutcome outcome =
        run({itemAt(caches() / "big"), itemAt(caches() / "empty.txt")}, RemovalMode::permanentDelete);

    EXPECT_EQ(outcome.removedCount, 2);
    EXPECT_EQ(outcome.processedBytes, bigSize);  // the empty file adds nothing
}

TEST_F(CleanerTest, APolicyRefusalIsRecordedBeforeAnythingIsMeasured)
{
    const fs::path document = home.writeText("Documents/letter.txt", "keep");
    // The redundant "./" is there to show that the failure carries the caller's spelling and not a
    // normalised path.
    const fs::path asGiven = home / "Documents/./letter.txt";
    // The expected text comes from the policy itself, and the assertion makes sure that the policy
    // does refuse this path; otherwise there would be nothing to compare.
    const std::optional<QString> expected = policy.check(asGiven, RemovalScope::cleaning);
    ASSERT_TRUE(expected);

    const CleanOutcome outcome = run({itemAt(asGiven)}, RemovalMode::permanentDelete);

    ASSERT_EQ(outcome.failures.size(), 1u);
    EXPECT_EQ(outcome.failures[0].url, asGiven);  // as the caller gave it
    EXPECT_EQ(outcome.failures[0].reason, *expected);
    EXPECT_FALSE(outcome.failures[0].id.isNull());
    EXPECT_EQ(outcome.removedCount, 0);
    // An empty list here proves the order of the steps: the policy is asked before the engine
    // reads any sizes, and a refused item gets no further.
    EXPECT_TRUE(measured.empty());
    EXPECT_TRUE(removed.empty());
    EXPECT_TRUE(present(document));
}

TEST_F(CleanerTest, AnItemReplacedWhileMeasuredIsRefusedByTheSecondCheck)
{
    const fs::path item = home.writeFile(".cache/app.cache", 9000);
    // The hook runs between the two policy checks. The plain cache file passes the first one; the
    // link that takes its place has to be caught by the second, or the removal would act on
    // something the first check did not see.
    duringMeasure = [&](const fs::path& url) {
        fs::remove(url);
        fs::create_directory_symlink("/usr", url);  // now leads into a protected place
    };

    const CleanOutcome outcome = run({itemAt(item)}, RemovalMode::permanentDelete);

    ASSERT_EQ(outcome.failures.size(), 1u);
    // Asked after the run, while the link still lies under the name, so the policy judges the same
    // state as the second check did. The "?" makes the comparison fail, and not throw, should the
    // policy allow the path.
    EXPECT_EQ(outcome.failures[0].reason, policy.check(item, RemovalScope::cleaning).value_or("?"));
    EXPECT_EQ(outcome.removedCount, 0);
    // The item was measured, but its bytes count only once it has really been removed.
    EXPECT_EQ(outcome.processedBytes, 0);
    EXPECT_TRUE(removed.empty());
    EXPECT_TRUE(fs::is_symlink(item));
}

// What happens to a scanned entry between the scan and the removal.
struct ReplacementCase {
    const char* name;
    bool folder;                               // the scanned entry is a folder
    std::function<void(const fs::path&)> change;
    bool refused;
};

class ScannedIdentity : public CleanerTest, public ::testing::WithParamInterface<ReplacementCase> {};

TEST_P(ScannedIdentity, AnEntryNoLongerTheOneScannedStaysWithAFailure)
{
    const ReplacementCase& c = GetParam();
    const fs::path item = c.folder ? home.makeDir("Downloads/album") : home.writeFile("Downloads/holiday.mkv", 12000);
    if (c.folder)
        home.writeFile("Downloads/album/one.jpg", 100);
    CleanableItem scanned = itemAt(item);
    // Taken before the change, as a scan would do it. The engine compares this identity with what
    // lies under the name when the removal is due.
    scanned.scannedAs = platform::FileIdentity::of(*platform::readMetadata(item));
    c.change(item);
    // Read after the change, so the inode compared further down belongs to the replacement. It
    // shows that a refusal leaves the new entry itself in place, not merely some entry of that
    // name.
    const std::optional<platform::FileMetadata> before = platform::readMetadata(item);

    const CleanOutcome outcome = run({scanned}, RemovalMode::trash);

    if (c.refused) {
        ASSERT_EQ(outcome.failures.size(), 1u);
        EXPECT_EQ(outcome.failures[0].url, item);
        EXPECT_EQ(outcome.failures[0].reason, localized(QStringLiteral("removal.changedSinceScan")));
        EXPECT_EQ(outcome.removedCount, 0);
        EXPECT_EQ(outcome.processedBytes, 0);
        EXPECT_TRUE(trashed.empty());
        const std::optional<platform::FileMetadata> after = platform::readMetadata(item);
        ASSERT_TRUE(after.has_value()) << "what now lies under the name stays";
        EXPECT_EQ(after->inode, before->inode);
    } else {
        EXPECT_TRUE(outcome.failures.empty());
        EXPECT_EQ(outcome.removedCount, 1);
        EXPECT_FALSE(present(item));
    }
}

// For a file, another inode, length or modification time is enough to refuse. A folder may gain
// contents, which also moves its modification time, and is still accepted as the one scanned; only
// a different folder under the same name is refused.
INSTANTIATE_TEST_SUITE_P(
    Removal, ScannedIdentity,
    ::testing::Values(
        ReplacementCase{"Untouched", false, [](const fs::path&) {}, false},
        ReplacementCase{"RenamedOver", false,
                        [](const fs::path& item) {
                            // Written beside the item and then renamed over it, the way downloads
                            // are often completed. The temporary stream is closed at the end of
                            // this statement, so the data is complete before the rename.
                            std::ofstream(item.parent_path() / "download.part") << std::string(30000, 'n');
                            fs::rename(item.parent_path() / "download.part", item);
                        },
                        true},
        ReplacementCase{"RewrittenInPlace", false,
                        [](const fs::path& item) { std::ofstream(item, std::ios::app) << "more"; }, true},
        ReplacementCase{"SameLengthNewTime", false,
                        [](const fs::path& item) {
                            // Neither contents nor length change, so the modification time, moved
                            // back by an hour, is the single thing that can give this case away.
                            fs::last_write_time(item, fs::last_write_time(item) - std::chrono::hours(1));
                        },
                        true},
        ReplacementCase{"AFolderInItsPlace", false,
                        [](const fs::path& item) {
                            fs::remove(item);
                            fs::create_directory(item);
                        },
                        true},
        ReplacementCase{"AFolderWhoseContentsChanged", true,
                        [](const fs::path& item) { std::ofstream(item / "two.jpg") << "y"; }, false},
        ReplacementCase{"AnotherFolderUnderItsName", true,
                        [](const fs::path& item) {
                            // The new folder is made while the old one still exists, so the two
                            // cannot share an inode number. Removing the old one first could let
                            // the file system hand the same number out again, and the swap would
                            // be hard to tell.
                            const fs::path other = item.parent_path() / "album.new";
                            fs::create_directory(other);
                            fs::remove_all(item);
                            fs::rename(other, item);
                        },
                        true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CleanerTest, AnItemWithoutAScannedIdentityIsRemovedAsItIsNow)
{
    const fs::path item = home.writeFile(".cache/app.cache", 9000);
    // The same kind of change is refused in RewrittenInPlace. Here the item carries no identity to
    // compare with, so the current file is accepted.
    std::ofstream(item, std::ios::app) << "rewritten after the scan";

    const CleanOutcome outcome = run({itemAt(item)}, RemovalMode::trash);

    EXPECT_TRUE(outcome.failures.empty());
    EXPECT_EQ(outcome.removedCount, 1);
}

TEST_F(CleanerTest, AFailedRemovalIsRecordedAndTheBatchGoesOn)
{
    for (const char* name : {"a", "b", "c", "d"})
        home.writeText(fs::path(".cache") / name, "1");
    // Items b and d report an error without being touched, while a and c are really deleted. The
    // failures lie between and after successes, so a batch that stopped at the first error would
    // leave c behind.
    removeFails = [&](const fs::path& url) -> std::optional<platform::RemovalError> {
        if (url.filename() == "b")
            return platform::RemovalError{EACCES};
        if (url.filename() == "d")
            return platform::RemovalError{EBUSY};
        return platform::removePermanently(url);
    };
    const std::vector<CleanableItem> items{itemAt(caches() / "a"), itemAt(caches() / "b"), itemAt(caches() / "c"),
                                           itemAt(caches() / "d")};

    const CleanOutcome outcome = run(items, RemovalMode::permanentDelete);

    EXPECT_EQ(outcome.removedCount, 2);
    ASSERT_EQ(outcome.failures.size(), 2u);
    EXPECT_EQ(outcome.failures[0].url, caches() / "b");
    EXPECT_EQ(outcome.failures[0].reason, localized("removal.reason.permission"));
    EXPECT_EQ(outcome.failures[1].url, caches() / "d");
    EXPECT_EQ(outcome.failures[1].reason, localized("removal.reason.busy"));
    EXPECT_FALSE(present(caches() / "c"));
}

// Why the system refused a removal: the common causes in the interface language, anything else
// in the system's own words.
TEST_F(CleanerTest, TheCommonCausesOfAFailureAreInTheInterfaceLanguage)
{
    // Each error code is paired with the key of its text; a null key means that there is no text
    // of our own and the system's description is expected unchanged, as for EIO.
    const std::vector<std::pair<int, const char*>> causes{
        {EPERM, "removal.reason.permission"}, {EACCES, "removal.reason.permission"},
        {EBUSY, "removal.reason.busy"},       {ETXTBSY, "removal.reason.busy"},
        {EROFS, "removal.reason.readOnly"},   {ENOENT, "removal.reason.missing"},
        {ENOSPC, "removal.reason.noSpace"},   {EDQUOT, "removal.reason.noSpace"},
        {ENOTEMPTY, "removal.reason.notEmpty"}, {ENAMETOOLONG, "removal.reason.nameTooLong"},
        {EIO, nullptr}};
    // The language is shared by the whole process. The guard puts it back to English even when an
    // assertion leaves the test early, so later tests do not inherit Arabic.
    const auto restore = qScopeGuard([] { LanguageState::shared().setValue(Lang::en); });
    for (const Lang lang : {Lang::fr, Lang::ar}) {
        LanguageState::shared().setValue(lang);
        std::vector<CleanableItem> items;
        for (std::size_t i = 0; i < causes.size(); ++i) {
            // The file name is the index of its cause, which is how the hook below finds the error
            // to report. All eleven lie at the same depth, so the failures keep the caller's order
            // and can be matched by index. No removal succeeds, so the second language merely
            // writes the files anew.
            home.writeText(fs::path(".cache") / std::to_string(i), "1");
            items.push_back(itemAt(caches() / std::to_string(i)));
        }
        removeFails = [&](const fs::path& url) -> std::optional<platform::RemovalError> {
            return platform::RemovalError{causes[std::stoul(url.filename().native())].first};
        };
        const CleanOutcome outcome = run(items, RemovalMode::permanentDelete);
        ASSERT_EQ(outcome.failures.size(), causes.size());
        for (std::size_t i = 0; i < causes.size(); ++i) {
            const auto [code, key] = causes[i];
            SCOPED_TRACE(rawValue(lang).toStdString() + " " + std::to_string(code));
            const QString system = platform::RemovalError{code}.description();
            EXPECT_EQ(outcome.failures[i].reason, key ? localized(QString::fromLatin1(key)) : system);
            if (key) {
                // A localized text equal to the system's would satisfy the check above without
                // proving that the error was translated at all.
                EXPECT_NE(outcome.failures[i].reason, system);
            }
        }
    }
}

// Whatever a step throws, its item fails on record, the rest of the batch goes on, and the
// completion runs once with the outcome.
TEST_F(CleanerTest, AThrowingStepFailsItsItemAndTheBatchStillCompletesOnce)
{
    for (const char* name : {"a", "b", "c", "d"})
        home.writeText(fs::path(".cache") / name, "1");
    // Three different steps throw in one batch: the measurement of b, the removal of c, and the
    // progress callback after the first item. Only d passes without any disturbance.
    duringMeasure = [](const fs::path& url) {
        if (url.filename() == "b")
            throw std::runtime_error("measurement broke");
    };
    removeFails = [](const fs::path& url) -> std::optional<platform::RemovalError> {
        if (url.filename() == "c")
            throw std::bad_alloc();
        return platform::removePermanently(url);
    };
    const std::vector<CleanableItem> items{itemAt(caches() / "a"), itemAt(caches() / "b"), itemAt(caches() / "c"),
                                           itemAt(caches() / "d")};
    std::atomic<int> completions{0};
    std::promise<CleanOutcome> done;
    std::vector<double> fractions;

    CleanerService::cleanOnQueue(
        [&](CleanOutcome outcome) {
            // A promise accepts one value, and setting it again would throw inside the completion.
            // The counter lets a second call show up in the check below as a plain number.
            if (++completions == 1)
                done.set_value(std::move(outcome));
        },
        engine(), RemovalMode::permanentDelete, items,
        [&](double fraction) {
            fractions.push_back(fraction);
            // Reporting is not part of the removal: the exception must neither turn item a into a
            // failure nor silence the remaining reports, so four calls are expected for four
            // items.
            if (fractions.size() == 1)
                throw std::logic_error("progress broke");
        },
        RemovalScope::cleaning);
    const CleanOutcome outcome = done.get_future().get();
    // The promise is fulfilled inside the completion, so the future can be ready while the batch
    // is still winding up. Draining the queue gives a wrongly repeated completion the time to be
    // counted.
    RemovalQueue::shared().drain();

    EXPECT_EQ(completions, 1);
    EXPECT_EQ(fractions.size(), 4u);
    EXPECT_EQ(outcome.removedCount, 2);
    ASSERT_EQ(outcome.failures.size(), 2u);
    EXPECT_EQ(outcome.failures[0].url, caches() / "b");
    // A general exception has no error code and gets a text of its own, whereas std::bad_alloc is
    // reported like the system error ENOMEM.
    EXPECT_EQ(outcome.failures[0].reason, localized("removal.unexpectedError"));
    EXPECT_EQ(outcome.failures[1].url, caches() / "c");
    EXPECT_EQ(outcome.failures[1].reason, platform::RemovalError{ENOMEM}.description());
    EXPECT_TRUE(present(caches() / "b"));
    EXPECT_TRUE(present(caches() / "c"));
    EXPECT_FALSE(present(caches() / "d"));

    // Through the future as well: it always holds a result.
    QFuture<CleanOutcome> future = engine().clean({itemAt(caches() / "b")}, RemovalMode::trash, RemovalScope::cleaning);
    future.waitForFinished();
    // The hook that throws for b is still set, this time on the way to the Trash. The future has
    // to hold an ordinary outcome with one failure, not an exception and not an empty result.
    ASSERT_EQ(future.resultCount(), 1);
    EXPECT_EQ(future.result().failures.size(), 1u);
}

TEST_F(CleanerTest, FailuresFollowTheOrderOfTheDenestedBatch)
{
    home.writeText("Documents/deep/deeper/x", "1");
    home.writeText("Documents/y", "1");
    // The deeper path is given first on purpose. Both are refused by the policy, and the failures
    // come in the order in which the batch was processed, not the order of this list.
    const std::vector<CleanableItem> items{itemAt(home / "Documents/deep/deeper/x"), itemAt(home / "Documents/y")};

    const CleanOutcome outcome = run(items, RemovalMode::trash);

    ASSERT_EQ(outcome.failures.size(), 2u);
    EXPECT_EQ(outcome.failures[0].url, home / "Documents/y");  // fewer components, first
    EXPECT_EQ(outcome.failures[1].url, home / "Documents/deep/deeper/x");
    EXPECT_NE(outcome.failures[0].id, outcome.failures[1].id);
}

TEST_F(CleanerTest, EachModeUsesItsOwnAction)
{
    for (const RemovalMode mode : allRemovalModes()) {
        trashed.clear();
        removed.clear();
        // Written anew on each pass, because the previous mode has removed it. The records are
        // cleared for the same reason: the counts below are those of one mode.
        const fs::path item = home.writeText(".cache/mode-item", "1");

        const CleanOutcome outcome = run({itemAt(item)}, mode);

        EXPECT_EQ(outcome.mode, mode);
        EXPECT_EQ(outcome.removedCount, 1);
        EXPECT_EQ(trashed.size(), mode == RemovalMode::trash ? 1u : 0u);
        EXPECT_EQ(removed.size(), mode == RemovalMode::permanentDelete ? 1u : 0u);
    }
}

TEST_F(CleanerTest, ARunningBrowserRefusesOnlyItsOwnData)
{
    const fs::path chromeCookies = home.writeText(".config/google-chrome/Default/Cookies", "c");
    const fs::path flatpakChromeHistory =
        home.writeText(".var/app/com.google.Chrome/config/google-chrome/Profile 1/History", "h");
    const fs::path firefoxCookies = home.writeText(".mozilla/firefox/abc.default/cookies.sqlite", "f");
    const fs::path snapFirefoxCookies = home.writeText("snap/firefox/common/.mozilla/firefox/x.default/cookies.sqlite", "s");
    // Replaced before run(), which hands the pointer to the engine. The second id belongs to no
    // browser and must have no effect.
    running = std::make_shared<platform::FixedRunningApplications>(QSet<QString>{"com.google.Chrome", "org.example.other"});

    const CleanOutcome outcome =
        run({itemAt(chromeCookies), itemAt(firefoxCookies), itemAt(flatpakChromeHistory), itemAt(snapFirefoxCookies)},
            RemovalMode::trash, RemovalScope::browserData);

    // The two Chrome items are refused in the order of their depth, the native profile ahead of
    // the longer Flatpak path. Both Firefox items go, although they are part of the same batch.
    ASSERT_EQ(outcome.failures.size(), 2u);
    EXPECT_EQ(outcome.failures[0].url, chromeCookies);
    EXPECT_EQ(outcome.failures[0].reason, localizedFormat("browser.runningError", {"Google Chrome"}));
    EXPECT_TRUE(outcome.failures[0].reason.contains("Google Chrome"));
    EXPECT_EQ(outcome.failures[1].url, flatpakChromeHistory);
    EXPECT_EQ(outcome.removedCount, 2);
    EXPECT_TRUE(present(chromeCookies));
    EXPECT_TRUE(present(flatpakChromeHistory));
    EXPECT_FALSE(present(firefoxCookies));
    EXPECT_FALSE(present(snapFirefoxCookies));
}

TEST_F(CleanerTest, TheBrowserRefusalNamesTheRunningBrowser)
{
    const fs::path edgeHistory = home / ".config/microsoft-edge/Profile 1/History";
    // The helper expects a path relative to the home, whereas the refusal is asked about the
    // absolute one.
    home.writeText(edgeHistory.lexically_relative(home.path()), "h");
    const platform::FixedRunningApplications none;
    // The id of a Beta build still guards the data folder of the plain Edge, and the message uses
    // the browser's common name.
    const platform::FixedRunningApplications edge({"com.microsoft.edgemac.Beta"});
    const platform::FixedRunningApplications chrome({"com.google.Chrome"});

    EXPECT_EQ(CleanerService::browserRunningRefusal(edgeHistory, policy, none), std::nullopt);
    EXPECT_EQ(CleanerService::browserRunningRefusal(edgeHistory, policy, chrome), std::nullopt);
    EXPECT_EQ(CleanerService::browserRunningRefusal(edgeHistory, policy, edge),
              localizedFormat("browser.runningError", {"Microsoft Edge"}));
    // A redundant "./" in the path must not hide that it belongs to the browser's data.
    EXPECT_EQ(CleanerService::browserRunningRefusal(home / ".config/microsoft-edge/./Profile 1/History",
                                                    policy, edge),
              localizedFormat("browser.runningError", {"Microsoft Edge"}));
}

TEST_F(CleanerTest, EmptyingTheTrashAlsoForgetsTheDescriptions)
{
    const fs::path files = platform::trashFilesDirectory(home.path());
    fs::create_directories(files / "old-folder");
    std::ofstream(files / "old-folder/inside.txt") << "x";
    fs::create_directories(platform::trashInfoDirectory(home.path()));
    std::ofstream(platform::trashInfoFile(home.path(), "old-folder")) << "[Trash Info]\n";
    std::ofstream(platform::trashInfoFile(home.path(), "other")) << "[Trash Info]\n";

    // Both parts are measured before the run, as the description disappears together with its
    // entry and counts towards the same figure.
    const qint64 expected = FileScanner::allocatedSizeUncancellable(files / "old-folder")
        + FileScanner::allocatedSizeUncancellable(platform::trashInfoFile(home.path(), "old-folder"));

    const CleanOutcome outcome = run({itemAt(files / "old-folder")}, RemovalMode::permanentDelete);

    EXPECT_EQ(outcome.removedCount, 1);
    EXPECT_EQ(outcome.processedBytes, expected) << "the description is freed with its entry";
    EXPECT_FALSE(present(files / "old-folder"));
    EXPECT_FALSE(present(platform::trashInfoFile(home.path(), "old-folder")));
    // Emptying one entry must leave the descriptions of others alone; this one was written moments
    // ago.
    EXPECT_TRUE(present(platform::trashInfoFile(home.path(), "other")));
}

// What the person confirmed is what the figure says: the emptied entry with its own
// description. The descriptions swept because their entry is gone, and the line of the removed
// folder in the Trash's size cache, go too but count nothing.
TEST_F(CleanerTest, EmptyingTheTrashCountsTheConfirmedEntriesAndTidiesTheRest)
{
    const fs::path files = platform::trashFilesDirectory(home.path());
    const fs::path trash = files.parent_path();
    home.writeFile(files.lexically_relative(home.path()) / "photos/inside.jpg", 8192);
    fs::create_directories(files / "other folder");
    fs::create_directories(platform::trashInfoDirectory(home.path()));
    std::ofstream(platform::trashInfoFile(home.path(), "photos")) << "[Trash Info]\nPath=/somewhere/photos\n";
    const fs::path orphan = platform::trashInfoFile(home.path(), "ghost.bin");
    std::ofstream(orphan) << "[Trash Info]\nPath=/somewhere/ghost.bin\n" << std::string(5000, '#') << "\n";
    // Dated an hour back, unlike the description named "other" in the test above, which was just
    // written and stays although it has no entry either.
    fs::last_write_time(orphan, fs::file_time_type::clock::now() - std::chrono::hours(1));
    // One line for each folder: size, time and percent-encoded name. The name photos.2 begins like
    // the removed photos, so its line survives only if names are compared as a whole.
    std::ofstream(trash / "directorysizes") << "8192 1700000000 photos\n4096 1700000001 other%20folder\n"
                                             << "12288 1700000002 photos.2\n";

    const qint64 confirmed = FileScanner::allocatedSizeUncancellable(files / "photos")
        + FileScanner::allocatedSizeUncancellable(platform::trashInfoFile(home.path(), "photos"));
    // The orphan takes up space of its own; if it took none, a total that wrongly included it
    // would look the same as the right one.
    ASSERT_GT(FileScanner::allocatedSizeUncancellable(orphan), 0);

    const CleanOutcome outcome = run({itemAt(files / "photos")}, RemovalMode::permanentDelete);

    EXPECT_EQ(outcome.removedCount, 1);
    EXPECT_EQ(outcome.processedBytes, confirmed) << "the swept description is on no confirmed row";
    EXPECT_FALSE(present(files / "photos"));
    EXPECT_FALSE(present(platform::trashInfoFile(home.path(), "photos")));
    EXPECT_FALSE(present(orphan)) << "swept all the same";
    std::ifstream sizes(trash / "directorysizes");
    const std::string left((std::istreambuf_iterator<char>(sizes)), std::istreambuf_iterator<char>());
    EXPECT_EQ(left, "4096 1700000001 other%20folder\n12288 1700000002 photos.2\n");
}

// Emptying many folders from the Trash rewrites its cache of folder sizes once, after the
// removals: each removal finds the cache as it was (same file, same lines), and afterwards it
// lists none of the removed folders. A batch that gets only part of the way, its items failing
// or throwing, keeps the lines of the folders that stay.
TEST_F(CleanerTest, EmptyingTheTrashRewritesItsSizeCacheOnceAfterTheRemovals)
{
    const fs::path files = platform::trashFilesDirectory(home.path());
    const fs::path cache = files.parent_path() / "directorysizes";
    const auto read = [&] {
        std::ifstream in(cache);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    // Tells a rewritten file from a replaced one: writing in place keeps the inode, while a new
    // file renamed over the old one brings another. A missing cache reads as 0.
    const auto inode = [&] {
        struct stat st;
        return ::stat(cache.c_str(), &st) == 0 ? st.st_ino : 0;
    };
    const std::string failing = "folder 2";
    const std::string throwing = "folder 5";
    std::vector<CleanableItem> items;
    // A line that does not follow the format has to come through the rewrite untouched.
    std::string original = "not a line\n";
    std::string expected = original;
    for (int i = 0; i < 8; ++i) {
        const std::string name = "folder " + std::to_string(i);
        home.writeFile(files.lexically_relative(home.path()) / name / "inside.bin", 4096);
        // The name is encoded as in the cache, so "folder 2" is listed as folder%202. A comparison
        // with the plain name would find no line to drop.
        const std::string line = "4096 170000000" + std::to_string(i) + " " + platform::percentEncodedPath(name) + "\n";
        original += line;
        // These two folders stay in the Trash, one through an error and one through an exception,
        // so their lines must stay as well.
        if (name == failing || name == throwing)
            expected += line;
        items.push_back(itemAt(files / name));
    }
    original += "4096 1700000009 left%20alone\n";
    expected += "4096 1700000009 left%20alone\n";
    std::ofstream(cache) << original;
    ::chmod(cache.c_str(), 0640);
    const ino_t before = inode();

    std::vector<std::pair<ino_t, bool>> seen;  // at each removal: the cache's file, and whether it was as before
    // Runs once for each item, ahead of its removal. A cache rewritten after every single removal
    // would show a new inode from the second call on.
    removeFails = [&](const fs::path& path) -> std::optional<platform::RemovalError> {
        seen.emplace_back(inode(), read() == original);
        if (path.filename() == throwing)
            throw std::runtime_error("seam");
        if (path.filename() == failing)
            return platform::RemovalError{EACCES};
        return platform::removePermanently(path);
    };
    const CleanOutcome outcome = run(items, RemovalMode::permanentDelete);

    // Eight folders less the failing and the throwing one.
    EXPECT_EQ(outcome.removedCount, 6);
    EXPECT_EQ(outcome.failures.size(), 2u);
    ASSERT_EQ(seen.size(), items.size());
    for (std::size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].first, before) << "rewritten before removal " << i;
        EXPECT_TRUE(seen[i].second) << "changed before removal " << i;
    }
    EXPECT_EQ(read(), expected);
    EXPECT_NE(inode(), before) << "replaced by a new file, not written in place";
    struct stat st;
    ASSERT_EQ(::stat(cache.c_str(), &st), 0);
    // The replacement is a new file, so the mode of the old one has to be carried over; otherwise
    // the process's umask would decide who may read it.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

// A stick's Trash copied into Downloads is an ordinary folder: its items go to the Trash with a
// description like any other. What lies in the home's own Trash is still not trashed again.
TEST_F(CleanerTest, AFolderNamedLikeATrashBelowTheHomeIsAnOrdinaryFolder)
{
    // The name is that of a real per-user Trash folder on a removable drive. Only its place, below
    // Downloads in the home, makes it an ordinary folder.
    const std::string uid = std::to_string(::getuid());
    const fs::path copied = home.writeFile("Downloads/.Trash-" + uid + "/files/film.mkv", 8192);
    const fs::path files = platform::trashFilesDirectory(home.path());
    home.writeFile(files.lexically_relative(home.path()) / "t1", 4096);
    const fs::path homeTrash = files.parent_path();
    const CleanerService service(policy, [&](const platform::PinnedItem& item) {
        return platform::moveToTrash(item, homeTrash);
    });

    const CleanOutcome outcome =
        service.clean({itemAt(copied), itemAt(files / "t1")}, RemovalMode::trash, RemovalScope::cleaning).result();

    EXPECT_EQ(outcome.removedCount, 1);
    ASSERT_EQ(outcome.failures.size(), 1u);
    EXPECT_EQ(outcome.failures[0].url, files / "t1");
    EXPECT_EQ(outcome.failures[0].reason, localized("removal.alreadyInTrash"));
    EXPECT_FALSE(present(copied));
    EXPECT_TRUE(present(files / "film.mkv"));
    const std::optional<platform::TrashInfo> info = platform::readTrashInfo(files / "film.mkv", home.path());
    ASSERT_TRUE(info.has_value());
    // The description remembers the place below the copied folder, so a restore leads back there.
    EXPECT_EQ(info->originalPath, copied);
    EXPECT_TRUE(present(files / "t1"));
}

// Sent to the Trash again, a trashed entry would only be renamed inside it (t1 to t1.2) and lose
// its description; the batch refuses it and goes on with the rest.
TEST_F(CleanerTest, AnItemAlreadyInTheTrashIsNotTrashedAgain)
{
    const fs::path files = platform::trashFilesDirectory(home.path());
    home.writeFile(files.lexically_relative(home.path()) / "t1", 8192);
    home.writeFile(files.lexically_relative(home.path()) / "folder/inside.txt", 8192);
    fs::create_directories(platform::trashInfoDirectory(home.path()));
    std::ofstream(platform::trashInfoFile(home.path(), "t1")) << "[Trash Info]\nPath=/somewhere/t1\n";
    home.writeText(".cache/fresh", "x");
    const qint64 freshBytes = FileScanner::allocatedSizeUncancellable(caches() / "fresh");

    // The batch holds a trashed entry, a file deep inside a trashed folder and an ordinary item.
    // The refusal has to cover the nested one too, not just the direct children of the Trash.
    const CleanOutcome outcome = run({itemAt(files / "t1"), itemAt(files / "folder/inside.txt"), itemAt(caches() / "fresh")},
                                     RemovalMode::trash);

    EXPECT_EQ(trashed, std::vector<fs::path>{caches() / "fresh"});
    EXPECT_EQ(outcome.removedCount, 1);
    EXPECT_EQ(outcome.processedBytes, freshBytes) << "nothing counted for the trashed entries";
    ASSERT_EQ(outcome.failures.size(), 2u);
    for (const CleanFailure& failure : outcome.failures)
        EXPECT_EQ(failure.reason, localized("removal.alreadyInTrash"));
    EXPECT_TRUE(present(files / "t1"));
    EXPECT_TRUE(present(files / "folder/inside.txt"));
    EXPECT_TRUE(present(platform::trashInfoFile(home.path(), "t1")));

    // Emptying it is still what deletes it.
    const CleanOutcome emptied = run({itemAt(files / "t1")}, RemovalMode::permanentDelete);
    EXPECT_EQ(emptied.removedCount, 1);
    EXPECT_FALSE(present(files / "t1"));
}

// The default action puts the item in the Trash of the test's temporary home, where a file
// manager would offer to restore it.
TEST_F(CleanerTest, TheDefaultTrashActionMovesIntoTheHomeTrash)
{
    // The process id keeps test processes apart that might share a Trash folder. The checks below
    // look for this exact name, which a clash could change.
    const std::string name = "cleaner-default-trash-" + std::to_string(::getpid());
    home.writeText(fs::path(".cache") / name / "entry.txt", "restorable");
    const CleanerService service(policy, CleanerService::defaultMoveToTrash);

    const CleanOutcome outcome = service.clean({itemAt(caches() / name)}, RemovalMode::trash, RemovalScope::cleaning).result();

    EXPECT_EQ(outcome.removedCount, 1);
    EXPECT_TRUE(outcome.failures.empty());
    // Hides the fixture's list of the same name; here it is the place where the entry is expected
    // in the Trash.
    const fs::path trashed = platform::homeTrashDirectory() / "files" / name;
    EXPECT_TRUE(fs::is_regular_file(trashed / "entry.txt"));
    EXPECT_TRUE(present(platform::homeTrashDirectory() / "info" / (name + ".trashinfo")));
    // Entry and description are removed by hand, so the Trash is left without traces of the test.
    fs::remove_all(trashed);
    fs::remove(platform::homeTrashDirectory() / "info" / (name + ".trashinfo"));
}

TEST_F(CleanerTest, ABatchRunsToItsEndWhenTheCallerLetsGo)
{
    home.writeText(".cache/first", "1");
    home.writeText(".cache/second", "2");
    std::promise<void> gate;
    // Shared, because the hook is stored in a std::function, which needs a copyable lambda, and a
    // plain future cannot be copied. Once opened, the gate lets the second item pass as well.
    std::shared_future<void> opened = gate.get_future().share();
    duringMeasure = [opened](const fs::path&) { opened.wait(); };

    {
        // The service and the future both go out of scope while the batch can get no further than
        // its first measurement. What follows is thus done with no caller left.
        CleanerService service = engine();
        QFuture<CleanOutcome> dropped =
            service.clean({itemAt(caches() / "first"), itemAt(caches() / "second")}, RemovalMode::permanentDelete,
                          RemovalScope::cleaning);
        dropped.cancel();  // a batch is not cancellable: the caller may only stop listening
    }
    gate.set_value();
    // No future is left to wait on, so draining the queue is what tells that the batch has ended.
    // The gate must be opened first, or this would wait forever.
    RemovalQueue::shared().drain();

    EXPECT_FALSE(present(caches() / "first"));
    EXPECT_FALSE(present(caches() / "second"));
}

TEST_F(CleanerTest, ProgressAndCompletionRunOnTheRemovalQueue)
{
    home.writeText(".cache/p", "1");
    // Atomic, because the callbacks count on the queue's thread and the test reads the totals on
    // its own.
    std::atomic<int> offQueue{0};
    std::atomic<int> calls{0};
    std::promise<void> done;

    CleanerService::cleanOnQueue(
        [&](CleanOutcome) {
            offQueue += RemovalQueue::shared().isCurrentThread() ? 0 : 1;
            done.set_value();
        },
        engine(), RemovalMode::trash, {itemAt(caches() / "p")},
        [&](double) {
            ++calls;
            offQueue += RemovalQueue::shared().isCurrentThread() ? 0 : 1;
        },
        RemovalScope::cleaning);
    // The completion follows the last progress report, so both counters are final when this
    // returns.
    done.get_future().wait();

    EXPECT_EQ(calls, 1);
    EXPECT_EQ(offQueue, 0);
}

// What the system cannot even look at is not "gone": it is refused or fails on record.
TEST_F(CleanerTest, AnItemThatCannotBeExaminedIsNeverSilentlyDropped)
{
    // Seen from the working directory this path would simply look missing. It has to end as a
    // refusal by the policy, not as an item already gone.
    const CleanOutcome relative = run({itemAt(".cache/relative")}, RemovalMode::permanentDelete);
    ASSERT_EQ(relative.failures.size(), 1u);
    EXPECT_EQ(relative.failures[0].reason, policy.check(".cache/relative", RemovalScope::cleaning).value_or("?"));

    home.writeText(".cache/closed/item", "1");
    const CleanerService service = engine();
    // With its folder closed, the item cannot be examined: the system answers that permission is
    // denied, not that the file is missing. Root would get through, so the batch runs without
    // privileges and has to record one failure.
    runUnprivileged({home.path()}, [&] {
        ::chmod((caches() / "closed").c_str(), 0);
        // The batch itself, in this process: the removal queue's thread is not in the child.
        const CleanOutcome closed =
            CleanerService::removeItems(RemovalMode::permanentDelete, {itemAt(caches() / "closed/item")}, {},
                                        service.safety(), RemovalScope::cleaning, service.moveToTrash(),
                                        service.facilities());
        EXPECT_EQ(closed.removedCount, 0);
        EXPECT_EQ(closed.failures.size(), 1u);
    });
    EXPECT_TRUE(present(caches() / "closed/item"));
}

} // namespace
} // namespace cleanerservicetest
