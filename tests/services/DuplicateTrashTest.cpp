#include "services/DuplicateFinder.h"

#include "ScanServiceTestSupport.h"
#include "common/Localized.h"
#include "platform/RunningApplications.h"
#include "services/CleanerService.h"

#include <gtest/gtest.h>

#include <mutex>
#include <set>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// 2023-11-14 22:13:20.123 UTC, a time with milliseconds to lose.
constexpr std::int64_t kSeconds = 1700000000;
constexpr long kNanos = 123000000;

void setModified(const fs::path& path, std::int64_t seconds, long nanos)
{
    const struct timespec times[2] = {{0, UTIME_OMIT}, {seconds, nanos}};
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
        return DuplicateFile{path, static_cast<qint64>(size),
                             QDateTime::fromMSecsSinceEpoch(kSeconds * 1000 + kNanos / 1000000), std::nullopt};
    }

    static DuplicateGroup group(std::vector<DuplicateFile> files)
    {
        return DuplicateGroup{QString(64, QLatin1Char('0')), files.front().size, std::move(files)};
    }

    CleanerService engine()
    {
        CleanerService::Facilities facilities;
        facilities.runningApplications = std::make_shared<platform::FixedRunningApplications>();
        return CleanerService(scantest::guardFor(home()), [this](const platform::PinnedItem& item) -> std::optional<platform::RemovalError> {
            const fs::path url = item.path();
            std::lock_guard lock(mutex);
            trashed.push_back(url);
            if (failTrash.count(url))
                return platform::RemovalError{EACCES};
            fs::remove(url);  // stands in for the Trash: the file leaves its place
            return std::nullopt;
        }, facilities);
    }

    CleanOutcome trash(std::vector<DuplicateFile> chosen, std::vector<DuplicateGroup> groups)
    {
        return DuplicateFinder::trash(std::move(chosen), std::move(groups), engine()).result();
    }

    static std::vector<std::pair<std::string, QString>> failures(const CleanOutcome& outcome)
    {
        std::vector<std::pair<std::string, QString>> out;
        for (const CleanFailure& failure : outcome.failures)
            out.emplace_back(failure.url.filename().native(), failure.reason);
        return out;
    }

    TempDir dir;
    std::mutex mutex;
    std::vector<fs::path> trashed;
    std::set<fs::path> failTrash;
};

struct VerifyCase {
    const char* name;
    std::function<void(const fs::path&)> change;
    const char* refusal;  // nullptr: passes
    bool recordDate = true;
};

class VerifyBeforeTrash : public DuplicateTrashTest, public ::testing::WithParamInterface<VerifyCase> {};

TEST_P(VerifyBeforeTrash, PassesOnlyTheFileThatWasScanned)
{
    DuplicateFile scanned = file("Documents/copy.bin");
    if (!GetParam().recordDate)
        scanned.modified.reset();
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
        VerifyCase{"NoRecordedDateChecksKindAndSize", [](const fs::path& p) { setModified(p, 5, 0); }, nullptr, false}),
    [](const auto& info) { return std::string(info.param.name); });

// tmpfs keeps any time it is given; other file systems hold it to their own range.
TEST_F(DuplicateTrashTest, AFarFutureTimeStaysTheSameFile)
{
    DuplicateFile scanned = file("Documents/future.bin");
    setModified(scanned.url, std::int64_t(1) << 62, 0);
    const std::optional<platform::FileMetadata> metadata = platform::readMetadata(scanned.url);
    ASSERT_TRUE(metadata && metadata->modified);
    scanned.modified = metadata->modified->toDateTime();   // as the scan records it
    EXPECT_EQ(DuplicateFinder::verifyBeforeTrash(scanned), std::nullopt);
}

TEST_F(DuplicateTrashTest, NeverRemovesTheLastIntactCopy)
{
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
    ASSERT_EQ(got.size(), expected.size() + 1);
    EXPECT_EQ(std::vector(got.begin(), got.end() - 1), expected);
    EXPECT_EQ(got.back().first, "e1");  // the engine's own failure comes after the refusals
    EXPECT_EQ(trashed, (std::vector<fs::path>{c1.url, d1.url, e1.url}));
    EXPECT_EQ(outcome.removedCount, 2);
    EXPECT_GT(outcome.processedBytes, 0);
    EXPECT_EQ(outcome.mode, RemovalMode::trash);
    for (const DuplicateFile& kept : {a1, a2, b1, c3, d2, d3, e1, e2, stray})
        EXPECT_TRUE(fs::exists(kept.url)) << kept.url;
}

TEST_F(DuplicateTrashTest, NothingLeftToRemoveNeverReachesTheEngine)
{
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
    const CleanOutcome outcome = trash({outside}, {group({kept, outside})});
    EXPECT_EQ(outcome.removedCount, 0);
    ASSERT_EQ(outcome.failures.size(), 1u);
    EXPECT_EQ(outcome.failures[0].url, outside.url);
    EXPECT_TRUE(trashed.empty());
    EXPECT_TRUE(fs::exists(outside.url));
}

} // namespace
