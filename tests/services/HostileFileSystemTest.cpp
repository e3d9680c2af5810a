// A file system that changes under the engine, or holds shapes meant to lead it astray. Every
// case keeps a sentinel folder outside the fixture home and checks afterwards that it is
// byte-for-byte what it was.
#include "services/CleanerService.h"

#include "common/FileScanner.h"
#include "common/Localized.h"
#include "platform/PermanentRemoval.h"
#include "platform/TrashAction.h"
#include "platform/TrashFolder.h"
#include "services/RemovalQueue.h"
#include "support/PrivateMounts.h"
#include "support/TempDir.h"
#include "support/Unprivileged.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <future>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace hostilefilesystemtest {
namespace {

bool present(const fs::path& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// Everything about a tree that removal could change: each entry's kind, mode, size, contents
// or link target, read without following links.
std::map<std::string, std::string> snapshot(const fs::path& root)
{
    std::map<std::string, std::string> entries;
    std::vector<fs::path> pending{root};
    while (!pending.empty()) {
        const fs::path folder = pending.back();
        pending.pop_back();
        for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
            struct stat st;
            ::lstat(entry.path().c_str(), &st);
            std::ostringstream line;
            line << std::oct << st.st_mode << std::dec << ' ' << st.st_size << ' ' << st.st_ino << ' ';
            if (S_ISLNK(st.st_mode)) {
                line << fs::read_symlink(entry.path()).native();
            } else if (S_ISREG(st.st_mode)) {
                std::ifstream in(entry.path(), std::ios::binary);
                line << in.rdbuf();
            } else if (S_ISDIR(st.st_mode)) {
                pending.push_back(entry.path());
            }
            entries[entry.path().lexically_relative(root).native()] = line.str();
        }
    }
    return entries;
}

CleanableItem itemAt(const fs::path& url)
{
    CleanableItem item;
    item.url = url;
    item.isSelected = true;
    return item;
}

class HostileTest : public ::testing::Test {
protected:
    HostileTest()
        : policy(home.path(), [] { return std::optional<fs::path>(); })
    {
        outside.writeText("sentinel/precious.txt", "do not touch");
        outside.writeFile("sentinel/sub/big.bin", 20000);
        outside.writeText("sentinel/sub/deeper/note.md", "# still here");
        fs::create_symlink("precious.txt", outside / "sentinel/own-link");
        before = snapshot(sentinel());
    }

    ~HostileTest() override { EXPECT_EQ(snapshot(sentinel()), before) << "the sentinel changed"; }

    fs::path sentinel() const { return outside / "sentinel"; }
    fs::path caches() const { return home / ".cache"; }
    fs::path trash() const { return home / "trash-for-tests"; }

    // The real removal facilities, with a seam in the measurement; the Trash is one of the
    // fixture's own.
    CleanerService engine(std::function<void(const fs::path&)> duringMeasure = {},
                          CleanerService::RemovePermanently remover = CleanerService::defaultRemovePermanently)
    {
        CleanerService::Facilities facilities;
        facilities.removePermanently = std::move(remover);
        facilities.measure = [duringMeasure](const fs::path& url) {
            if (duringMeasure)
                duringMeasure(url);
            return FileScanner::allocatedSizeUncancellable(url);
        };
        facilities.runningApplications = std::make_shared<platform::FixedRunningApplications>();
        const fs::path trashFolder = trash();
        return CleanerService(
            policy, [trashFolder](const platform::PinnedItem& item) { return platform::moveToTrash(item, trashFolder); },
            facilities);
    }

    TempDir home;
    TempDir outside;
    SafetyGuard policy;
    std::map<std::string, std::string> before;
};

class EachMode : public HostileTest, public ::testing::WithParamInterface<RemovalMode> {};

TEST_P(EachMode, AnItemSwappedForALinkAfterTheFirstCheckIsLeftAlone)
{
    const fs::path item = home.writeFile(".cache/victim/data.bin", 5000);
    const fs::path folder = caches() / "victim";
    const CleanerService service = engine([&](const fs::path& url) {
        fs::remove_all(url);
        fs::create_directory_symlink(sentinel(), url);
    });

    const CleanOutcome outcome = service.clean({itemAt(folder)}, GetParam(), RemovalScope::cleaning).result();

    EXPECT_EQ(outcome.removedCount, 0);
    ASSERT_EQ(outcome.failures.size(), 1u);
    EXPECT_EQ(outcome.failures[0].url, folder);
    EXPECT_TRUE(fs::is_symlink(folder));
}

TEST_P(EachMode, AFolderOfLinksGoesWithoutWhatTheyPointAt)
{
    home.writeText(".cache/links/own.txt", "mine");
    fs::create_directory_symlink(sentinel(), caches() / "links/to-sentinel");
    fs::create_symlink(sentinel() / "precious.txt", caches() / "links/to-file");
    fs::create_directory_symlink(sentinel() / "sub", caches() / "links/to-sub");
    fs::create_directories(caches() / "links/nested/deeper");
    fs::create_directory_symlink(sentinel(), caches() / "links/nested/deeper/again");
    const fs::path relative = fs::relative(sentinel(), caches() / "links/nested");
    fs::create_directory_symlink(relative, caches() / "links/nested/relative");
    // A hard link shares the file: removing the name must leave the sentinel's copy intact.
    ASSERT_EQ(::link((sentinel() / "sub/big.bin").c_str(), (caches() / "links/hard.bin").c_str()), 0)
        << "hard links need one file system";

    const CleanOutcome outcome = engine().clean({itemAt(caches() / "links")}, GetParam(), RemovalScope::cleaning).result();

    EXPECT_EQ(outcome.removedCount, 1);
    EXPECT_TRUE(outcome.failures.empty());
    EXPECT_FALSE(present(caches() / "links"));
    if (GetParam() == RemovalMode::trash) {
        EXPECT_EQ(fs::read_symlink(trash() / "files/links/to-sentinel"), sentinel());
    }
}

// Someone binds a folder of theirs (the sentinel) inside a cache folder. Deleting the cache folder
// must leave it whole, and say so; a Trash move takes the mount along untouched.
TEST_P(EachMode, AFolderBoundInsideTheItemIsNeverEmptied)
{
    home.writeText(".cache/victim/data.bin", "cache");
    home.makeDir(".cache/victim/inner/bound");
    const CleanerService service = engine();
    runWithPrivateMounts([&] {
        bindMount(sentinel(), caches() / "victim/inner/bound");

        // The batch itself, in this process: the removal queue's thread is not in the child.
        const CleanOutcome outcome = CleanerService::removeItems(GetParam(), {itemAt(caches() / "victim")}, {},
                                                                 service.safety(), RemovalScope::cleaning,
                                                                 service.moveToTrash(), service.facilities());

        EXPECT_EQ(snapshot(sentinel()), before);
        if (GetParam() == RemovalMode::permanentDelete) {
            EXPECT_EQ(outcome.removedCount, 0);
            ASSERT_EQ(outcome.failures.size(), 1u);
            EXPECT_EQ(outcome.failures[0].reason, localized("removal.mountPoint"));
            EXPECT_FALSE(present(caches() / "victim/data.bin"));
        } else {
            EXPECT_EQ(outcome.removedCount, 1);
            EXPECT_EQ(snapshot(trash() / "files/victim/inner/bound"), before);
        }
    });
}

TEST_P(EachMode, NamesThatAreNotUtf8AndNamesAsLongAsAllowed)
{
    std::string longName(255, 'L');
    const fs::path odd = home.writeText(fs::path(".cache") / "\xff\xfe-\xc3\x28", "odd");
    const fs::path longest = home.writeText(fs::path(".cache") / longName, "long");
    const fs::path folder = home.writeText(fs::path(".cache/mixed") / "caf\xe9" / longName, "x");
    // A sibling spelled as the odd name would read after a lossy conversion must stay.
    const fs::path lookalike = home.writeText(fs::path(".cache") / "\xef\xbf\xbd\xef\xbf\xbd-\xef\xbf\xbd(", "other");

    const CleanOutcome outcome = engine()
                                     .clean({itemAt(odd), itemAt(longest), itemAt(caches() / "mixed")}, GetParam(),
                                            RemovalScope::cleaning)
                                     .result();

    EXPECT_EQ(outcome.removedCount, 3);
    EXPECT_TRUE(outcome.failures.empty());
    EXPECT_FALSE(present(odd));
    EXPECT_FALSE(present(longest));
    EXPECT_FALSE(present(caches() / "mixed"));
    EXPECT_TRUE(present(lookalike));
    if (GetParam() == RemovalMode::trash) {
        EXPECT_TRUE(present(trash() / "files" / odd.filename()));
    }
}

TEST_P(EachMode, AFailingItemIsRecordedAndTheBatchGoesOn)
{
    home.writeText(".cache/a.txt", "a");
    home.writeText(".cache/read-only/inside.txt", "stays");
    home.writeText(".cache/z.txt", "z");
    // The superuser is not stopped by permission bits, so the refusal is injected where the
    // system would give it: the remover, or the Trash's own folder.
    const auto failing = [](const platform::PinnedItem& item) -> std::optional<platform::RemovalError> {
        if (item.name() == "read-only")
            return platform::RemovalError{EACCES};
        return platform::removePermanently(item);
    };
    const fs::path trashFolder = trash();
    const CleanerService::MoveToTrash trashAction =
        [trashFolder](const platform::PinnedItem& item) -> std::optional<platform::RemovalError> {
        if (item.name() == "read-only")
            return platform::RemovalError{EACCES};
        return platform::moveToTrash(item, trashFolder);
    };
    const CleanerService service(policy, trashAction, engine({}, failing).facilities());

    const CleanOutcome outcome = service
                                     .clean({itemAt(caches() / "a.txt"), itemAt(caches() / "read-only"),
                                             itemAt(caches() / "z.txt")},
                                            GetParam(), RemovalScope::cleaning)
                                     .result();

    EXPECT_EQ(outcome.removedCount, 2);
    ASSERT_EQ(outcome.failures.size(), 1u);
    EXPECT_EQ(outcome.failures[0].url, caches() / "read-only");
    EXPECT_EQ(outcome.failures[0].reason, localized("removal.reason.permission"));
    EXPECT_TRUE(present(caches() / "read-only/inside.txt"));
    EXPECT_FALSE(present(caches() / "z.txt"));
}

INSTANTIATE_TEST_SUITE_P(Hostile, EachMode, ::testing::Values(RemovalMode::trash, RemovalMode::permanentDelete),
                         [](const auto& info) { return rawValue(info.param).toStdString(); });

// Where the permission bits bind, a real read-only folder fails on record as well.
TEST_F(HostileTest, AReadOnlyFolderFailsOnRecordWithoutStoppingTheBatch)
{
    home.writeText(".cache/locked/inside/file.txt", "stays");
    home.writeText(".cache/after.txt", "goes");
    const CleanerService service = engine();
    runUnprivileged({home.path()}, [&] {
        ::chmod((caches() / "locked/inside").c_str(), 0500);

        // The batch itself, in this process: the removal queue's thread is not in the child.
        const CleanOutcome outcome = CleanerService::removeItems(
            RemovalMode::permanentDelete, {itemAt(caches() / "locked"), itemAt(caches() / "after.txt")}, {},
            service.safety(), RemovalScope::cleaning, service.moveToTrash(), service.facilities());

        EXPECT_EQ(outcome.removedCount, 1);
        ASSERT_EQ(outcome.failures.size(), 1u);
        EXPECT_EQ(outcome.failures[0].reason, localized("removal.reason.permission"));
        EXPECT_TRUE(present(caches() / "locked/inside/file.txt"));
    });
}

// Another thread keeps swapping a subfolder for a link to the sentinel and back while the tree
// is deleted. Whatever the interleaving, the walk never steps through the link.
TEST_F(HostileTest, ASubfolderSwappedForALinkDuringTheWalkLeadsNowhere)
{
    for (int round = 0; round < 12; ++round) {
        const fs::path victim = caches() / ("victim-" + std::to_string(round));
        for (int i = 0; i < 300; ++i)
            home.writeText(victim.lexically_relative(home.path()) / "sub" / ("f" + std::to_string(i)), "x");
        for (int i = 0; i < 300; ++i)
            home.writeText(victim.lexically_relative(home.path()) / ("g" + std::to_string(i)), "y");

        std::atomic<bool> finished{false};
        std::thread swapper([&] {
            const fs::path sub = victim / "sub";
            const fs::path aside = victim / "sub-aside";
            // Bounded: the loop ends with the removal or after a fixed number of swaps.
            for (int swaps = 0; swaps < 20000 && !finished.load(); ++swaps) {
                if (::rename(sub.c_str(), aside.c_str()) != 0)
                    continue;
                ::symlink(sentinel().c_str(), sub.c_str());
                ::unlink(sub.c_str());
                ::rename(aside.c_str(), sub.c_str());
            }
        });
        const std::optional<platform::RemovalError> error = platform::removePermanently(victim);
        finished = true;
        swapper.join();
        // Either the whole tree went, or what the swapper left behind still stands; the
        // sentinel is checked when the test ends.
        if (!error) {
            EXPECT_FALSE(present(victim));
        }
        fs::remove_all(victim);
        ASSERT_EQ(snapshot(sentinel()), before) << "round " << round;
    }
}

// Another thread keeps swapping a folder above the item for a link to the sentinel, which holds an
// entry of the same name, while batches run. The checks see one folder and the removal could
// see another: however the two interleave, nothing outside is ever removed or moved.
TEST_P(EachMode, AFolderAboveTheItemSwappedForALinkDuringTheBatchLeadsNowhere)
{
    outside.writeText("sentinel/victim.txt", "the decoy");
    before = snapshot(sentinel());
    const fs::path middle = caches() / "middle";
    const fs::path aside = caches() / "middle-aside";
    const fs::path item = middle / "victim.txt";
    const CleanerService service = engine();

    // Between batches the swapper pauses with the folder in place: a pause counts once the
    // swapper, seeing the request, is between two whole swaps.
    std::atomic<bool> swapping{false};
    std::atomic<int> pauseRequest{0};
    std::atomic<int> pausedAt{0};
    std::atomic<bool> quit{false};
    std::thread swapper([&] {
        while (!quit.load()) {
            if (!swapping.load()) {
                pausedAt = pauseRequest.load();
                std::this_thread::yield();
                continue;
            }
            if (::rename(middle.c_str(), aside.c_str()) != 0)
                continue;
            ::symlink(sentinel().c_str(), middle.c_str());
            ::unlink(middle.c_str());
            ::rename(aside.c_str(), middle.c_str());
        }
    });

    int outsideRemovals = 0;
    int removed = 0;
    for (int attempt = 0; attempt < 3000; ++attempt) {
        if (!present(item))
            home.writeText(item.lexically_relative(home.path()), "cache");
        swapping = true;
        // The batch itself, on this thread, so thousands of them stay quick.
        const CleanOutcome outcome = CleanerService::removeItems(GetParam(), {itemAt(item)}, {}, service.safety(),
                                                                 RemovalScope::cleaning, service.moveToTrash(),
                                                                 service.facilities());
        swapping = false;
        const int request = ++pauseRequest;
        while (pausedAt.load() != request)
            std::this_thread::yield();
        removed += outcome.removedCount;
        if (!present(sentinel() / "victim.txt")) {
            ++outsideRemovals;
            outside.writeText("sentinel/victim.txt", "the decoy");
        }
        fs::remove(trash() / "files/victim.txt");
        fs::remove(trash() / "info/victim.txt.trashinfo");
    }
    quit = true;
    swapper.join();

    EXPECT_EQ(outsideRemovals, 0);
    EXPECT_GT(removed, 0) << "the swaps left no room for a single removal";
}

// Emptying the Trash: once the first entry of the batch is gone, the Trash's own folder is swapped
// for a link to the sentinel, which holds a folder named as the next entry. The rest are judged
// on the folder as it is now and refused before anything measures them; nothing behind the link
// goes, nor the entries and descriptions the batch did not take.
TEST_F(HostileTest, TheTrashSwappedForALinkDuringABatchLeadsNowhere)
{
    outside.writeText("sentinel/second/decoy.txt", "the decoy");
    before = snapshot(sentinel());
    const fs::path files = platform::trashFilesDirectory(home.path());
    const fs::path aside = files.parent_path() / "files-aside";
    const auto description = [&](const char* name) { return platform::trashInfoFile(home.path(), name); };
    std::vector<CleanableItem> items;
    for (const char* name : {"first", "second", "third", "kept"}) {
        home.writeText((files / name / "photo.jpg").lexically_relative(home.path()), "x");
        home.writeText(description(name).lexically_relative(home.path()), "[Trash Info]\nPath=/somewhere\n");
        if (std::string_view(name) != "kept")
            items.push_back(itemAt(files / name));
    }
    std::vector<fs::path> measured;
    CleanerService::Facilities facilities = engine().facilities();
    facilities.measure = [&](const fs::path& url) {
        measured.push_back(url);
        return FileScanner::allocatedSizeUncancellable(url);
    };
    facilities.removePermanently = [&](const platform::PinnedItem& item) {
        const std::optional<platform::RemovalError> error = platform::removePermanently(item);
        if (!present(aside)) {
            fs::rename(files, aside);
            fs::create_directory_symlink(sentinel(), files);
        }
        return error;
    };

    const CleanOutcome outcome = CleanerService::removeItems(RemovalMode::permanentDelete, items, {}, policy,
                                                             RemovalScope::cleaning, {}, facilities);

    // The third, missing behind the link, reads as gone.
    EXPECT_EQ(outcome.removedCount, 1);
    ASSERT_EQ(outcome.failures.size(), 1u);
    EXPECT_EQ(outcome.failures[0].url, files / "second");
    EXPECT_EQ(measured, std::vector<fs::path>{files / "first"});
    EXPECT_FALSE(present(aside / "first"));
    EXPECT_FALSE(present(description("first")));
    for (const char* name : {"second", "third", "kept"}) {
        EXPECT_TRUE(present(aside / name / "photo.jpg")) << name;
        EXPECT_TRUE(present(description(name))) << name;
    }
}

// Two engines (the container's and the system-data section's) submit batches at the same time.
TEST_F(HostileTest, TwoEnginesShareOneStrictlySerialQueue)
{
    std::mutex mutex;
    std::vector<std::string> events;
    int active = 0;
    int mostAtOnce = 0;
    std::promise<void> gate;
    std::shared_future<void> opened = gate.get_future().share();
    const auto seam = [&](const fs::path& url) {
        const std::string batch = url.parent_path().filename().native();
        {
            std::lock_guard lock(mutex);
            mostAtOnce = std::max(mostAtOnce, ++active);
            events.push_back(batch);
        }
        if (batch == "A0")
            opened.wait();  // everything else is queued meanwhile
        std::lock_guard lock(mutex);
        --active;
    };
    const CleanerService first = engine(seam);
    const CleanerService second = engine(seam);
    std::vector<QFuture<CleanOutcome>> futures;
    std::vector<std::string> expected;
    for (int i = 0; i < 4; ++i) {
        for (const char* engineName : {"A", "B"}) {
            const std::string batch = engineName + std::to_string(i);
            std::vector<CleanableItem> items;
            for (int n = 0; n < 3; ++n) {
                items.push_back(itemAt(home.writeText(fs::path(".cache") / batch / std::to_string(n), "x")));
                expected.push_back(batch);
            }
            futures.push_back((engineName[0] == 'A' ? first : second)
                                  .clean(items, RemovalMode::permanentDelete, RemovalScope::cleaning));
        }
    }
    // And from two threads at once: each thread's batches keep their order, none overlap.
    std::vector<std::string> threadBatches[2];
    std::vector<QFuture<CleanOutcome>> threadFutures[2];
    std::thread submitters[2];
    for (int t = 0; t < 2; ++t) {
        submitters[t] = std::thread([&, t] {
            for (int i = 0; i < 5; ++i) {
                const std::string batch = std::string(t == 0 ? "T" : "U") + std::to_string(i);
                std::vector<CleanableItem> items;
                for (int n = 0; n < 2; ++n)
                    items.push_back(itemAt(home.writeText(fs::path(".cache") / batch / std::to_string(n), "x")));
                threadBatches[t].push_back(batch);
                threadFutures[t].push_back((t == 0 ? first : second).clean(items, RemovalMode::permanentDelete,
                                                                           RemovalScope::cleaning));
            }
        });
    }
    for (std::thread& submitter : submitters)
        submitter.join();
    gate.set_value();
    for (QFuture<CleanOutcome>& future : futures)
        EXPECT_EQ(future.result().removedCount, 3);
    for (auto& list : threadFutures)
        for (QFuture<CleanOutcome>& future : list)
            EXPECT_EQ(future.result().removedCount, 2);

    EXPECT_EQ(mostAtOnce, 1);
    ASSERT_EQ(events.size(), expected.size() + 20);
    // The main thread's batches ran first, exactly in submission order.
    EXPECT_EQ(std::vector<std::string>(events.begin(), events.begin() + static_cast<long>(expected.size())), expected);
    // The threads' batches: each batch's items together, each thread's batches in order.
    std::vector<std::string> seenOrder[2];
    for (std::size_t i = expected.size(); i < events.size(); i += 2) {
        EXPECT_EQ(events[i], events[i + 1]) << "a batch was interleaved";
        seenOrder[events[i][0] == 'T' ? 0 : 1].push_back(events[i]);
    }
    EXPECT_EQ(seenOrder[0], threadBatches[0]);
    EXPECT_EQ(seenOrder[1], threadBatches[1]);
}

} // namespace
} // namespace hostilefilesystemtest
