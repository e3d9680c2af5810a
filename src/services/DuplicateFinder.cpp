#include "services/DuplicateFinder.h"

#include "common/WorkPools.h"
#include "platform/AvailableProcessors.h"
#include "platform/DesktopLocations.h"
#include "platform/DirectoryWalker.h"
#include "platform/FileMetadata.h"
#include "platform/FileSystemPaths.h"
#include "platform/HomeFolder.h"

#include <QTextBoundaryFinder>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <numeric>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <unordered_set>
#include <utility>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;
using Digest = platform::Sha256Digest;

// A collected file, packed: a scan may hold hundreds of thousands. Its folder's path is kept
// once for all its files (Collection::folders) and its name in the collection's NameStore.
// Left uninitialized when made, so the blocks that hold them take memory only as they fill.
struct Candidate {
    const char* name;  // NUL-terminated
    std::uint32_t folder;
    std::uint32_t nameLength;
    qint64 size;
    std::uint64_t device;
    std::uint64_t inode;
    std::int64_t modifiedSeconds;
    std::int64_t createdSeconds;
    std::int32_t modifiedNanoseconds;  // negative: no modification time
    std::int32_t createdNanoseconds;   // negative: no creation time

    static std::int32_t nanosecondsOf(const std::optional<platform::FileTime>& time)
    {
        return time ? time->nanoseconds : -1;
    }
    std::optional<platform::FileTime> modified() const
    {
        if (modifiedNanoseconds < 0)
            return std::nullopt;
        return platform::FileTime{modifiedSeconds, modifiedNanoseconds};
    }
    std::optional<platform::FileTime> created() const
    {
        if (createdNanoseconds < 0)
            return std::nullopt;
        return platform::FileTime{createdSeconds, createdNanoseconds};
    }
};

// Append-only storage in fixed blocks. A scan may hold 200,000 candidates: growing a vector
// would copy them all and briefly hold them twice, while blocks never move.
template <class T>
class BlockList {
public:
    static constexpr std::size_t blockSize = 4096;

    void push_back(const T& value)
    {
        if (m_size % blockSize == 0)
            m_blocks.push_back(std::make_unique_for_overwrite<T[]>(blockSize));
        m_blocks.back()[m_size % blockSize] = value;
        ++m_size;
    }
    const T& operator[](std::size_t i) const { return m_blocks[i / blockSize][i % blockSize]; }
    std::size_t size() const { return m_size; }

private:
    std::vector<std::unique_ptr<T[]>> m_blocks;
    std::size_t m_size = 0;
};

// The candidates' names, packed end to end in blocks that never move.
class NameStore {
public:
    // Stores `name` and a NUL.
    const char* store(std::string_view name)
    {
        const std::size_t needed = name.size() + 1;
        if (m_blocks.empty() || m_used + needed > m_capacity) {
            m_capacity = std::max<std::size_t>(blockBytes, needed);
            m_blocks.push_back(std::make_unique_for_overwrite<char[]>(m_capacity));
            m_used = 0;
        }
        char* start = m_blocks.back().get() + m_used;
        *std::copy(name.begin(), name.end(), start) = '\0';
        m_used += needed;
        return start;
    }

private:
    static constexpr std::size_t blockBytes = 64 * 1024;
    std::vector<std::unique_ptr<char[]>> m_blocks;
    std::size_t m_used = 0;
    std::size_t m_capacity = 0;
};

struct FileIdentity {
    std::uint64_t device;
    std::uint64_t inode;
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

struct FileIdentityHash {
    std::size_t operator()(const FileIdentity& id) const noexcept
    {
        return std::hash<std::uint64_t>()(id.inode * 0x9e3779b97f4a7c15ULL ^ id.device);
    }
};

struct Collection {
    BlockList<Candidate> candidates;
    NameStore names;
    // The folders that hold candidates, each spelled once.
    std::vector<std::string> folders;
    bool truncated = false;
    bool cancelled = false;

    // The folder's path + "/" + the name (no doubled separator after "/").
    std::string pathOf(const Candidate& c) const
    {
        const std::string& folder = folders[c.folder];
        const bool separator = folder.empty() || folder.back() != '/';
        std::string path;
        path.reserve(folder.size() + (separator ? 1 : 0) + c.nameLength);
        path = folder;
        if (separator)
            path.push_back('/');
        path.append(c.name, c.nameLength);
        return path;
    }
};

// Sends progress to the caller: stage reports always, the others at most once per interval.
class Reporter {
public:
    explicit Reporter(const DuplicateFinder::Progress& callback) : m_callback(callback) {}

    DuplicateScanProgress state;

    void start()
    {
        if (m_callback)
            stage();
    }
    void stage()
    {
        m_last = Clock::now();
        send();
    }
    void throttled()
    {
        if (!m_callback)
            return;
        const Clock::time_point now = Clock::now();
        if (std::chrono::duration<double>(now - m_last).count() > DuplicateFinder::reportInterval) {
            m_last = now;
            send();
        }
    }

private:
    void send()
    {
        if (m_callback)
            m_callback(state);
    }

    const DuplicateFinder::Progress& m_callback;
    Clock::time_point m_last{};
};

std::optional<FileIdentity> identityOf(const fs::path& folder)
{
    struct stat st;
    if (::stat(folder.c_str(), &st) != 0)
        return std::nullopt;
    return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

bool isExistingFolder(const fs::path& path)
{
    struct stat st;  // follows links: a link to a folder passes here and is dropped below
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The roots worth walking: existing folders, not links, outside the skipped folders, each
// walked once and never also from inside another.
std::vector<fs::path> walkableRoots(const std::vector<fs::path>& given, const std::vector<fs::path>& skipped)
{
    std::vector<fs::path> kept;
    for (const fs::path& raw : given) {
        const fs::path root = platform::standardized(raw);
        if (!platform::isUsableAbsolutePath(root) || !isExistingFolder(root))
            continue;
        const bool inSkipped = std::any_of(skipped.begin(), skipped.end(), [&](const fs::path& folder) {
            return DuplicateFinder::isInside(root, folder);
        });
        if (inSkipped)
            continue;
        const std::optional<platform::FileMetadata> own = platform::readMetadata(root);
        if (own && own->isSymbolicLink())
            continue;
        kept.push_back(root);
    }
    std::stable_sort(kept.begin(), kept.end(), [](const fs::path& a, const fs::path& b) {
        return platform::componentCount(a) < platform::componentCount(b);
    });
    std::vector<fs::path> taken;
    for (const fs::path& root : kept) {
        const bool nested = std::any_of(taken.begin(), taken.end(),
                                        [&](const fs::path& outer) { return DuplicateFinder::isInside(root, outer); });
        if (!nested)
            taken.push_back(root);
    }
    return taken;
}

Collection collect(const std::vector<fs::path>& roots, const DuplicateFinder::Places& places, qint64 minimumSize,
                   qint64 maximumCandidates, const CancellationToken& cancel, Reporter& reporter)
{
    Collection out;
    std::vector<fs::path> skipped;
    for (const fs::path& folder : places.skipped)
        skipped.push_back(platform::standardized(folder));
    // A skipped folder is also recognised by what it is, so another spelling of it (a bind
    // mount, a second path to the same disk) is not walked either.
    std::vector<FileIdentity> skippedIdentities;
    for (const fs::path& folder : skipped)
        if (const std::optional<FileIdentity> id = identityOf(folder))
            skippedIdentities.push_back(*id);

    std::unordered_set<FileIdentity, FileIdentityHash> seen;
    qint64 entries = 0;
    bool stop = false;

    platform::WalkOptions options;
    options.skipHidden = true;
    options.skipPackageContents = true;
    options.continueOnError = true;  // an unreadable folder is passed over

    for (const fs::path& root : walkableRoots(roots, skipped)) {
        if (stop)
            break;
        if (const std::optional<FileIdentity> id = identityOf(root);
            id && std::find(skippedIdentities.begin(), skippedIdentities.end(), *id) != skippedIdentities.end())
            continue;
        platform::walkDirectory(root, options, [&](const platform::WalkEntry& entry) {
            ++entries;
            if (entries % DuplicateFinder::cancelCheckInterval == 0 && cancel.isCancelled()) {
                out.cancelled = true;
                stop = true;
                return platform::WalkAction::stop;
            }
            if (entries > DuplicateFinder::entryLimit
                || static_cast<qint64>(out.candidates.size()) >= maximumCandidates) {
                out.truncated = true;
                stop = true;
                return platform::WalkAction::stop;
            }
            const platform::FileMetadata& metadata = entry.metadata();
            switch (metadata.kind) {
            case platform::FileKind::directory: {
                const FileIdentity id{metadata.device, metadata.inode};
                if (std::find(skippedIdentities.begin(), skippedIdentities.end(), id) != skippedIdentities.end())
                    return platform::WalkAction::skipChildren;
                return platform::WalkAction::proceed;
            }
            case platform::FileKind::symbolicLink:
            case platform::FileKind::other:
                return platform::WalkAction::proceed;
            case platform::FileKind::regular:
                break;
            }
            if (metadata.fileSize < minimumSize || !seen.insert(FileIdentity{metadata.device, metadata.inode}).second)
                return platform::WalkAction::proceed;

            // A folder's entries come one after another, so its spelling is stored once.
            if (out.folders.empty() || out.folders.back() != entry.parentPath())
                out.folders.push_back(entry.parentPath());
            Candidate candidate;
            candidate.name = out.names.store(entry.name());
            candidate.nameLength = static_cast<std::uint32_t>(entry.name().size());
            candidate.folder = static_cast<std::uint32_t>(out.folders.size() - 1);
            candidate.size = metadata.fileSize;
            candidate.device = metadata.device;
            candidate.inode = metadata.inode;
            candidate.modifiedSeconds = metadata.modified ? metadata.modified->seconds : 0;
            candidate.modifiedNanoseconds = Candidate::nanosecondsOf(metadata.modified);
            // No creation date where the file system keeps no birth time; the keeper order then
            // takes the modification time itself.
            const std::optional<platform::FileTime> created =
                metadata.created ? metadata.creationTime() : std::nullopt;
            candidate.createdSeconds = created ? created->seconds : 0;
            candidate.createdNanoseconds = Candidate::nanosecondsOf(created);
            out.candidates.push_back(candidate);
            reporter.state.filesFound = static_cast<qint64>(out.candidates.size());
            reporter.throttled();
            return platform::WalkAction::proceed;
        });
    }
    return out;
}

// One hashing stage: the digest (or nothing) of every listed candidate, in list order.
struct StageResult {
    std::vector<std::optional<Digest>> digests;
    bool cancelled = false;
};

int workerCount(int requested, std::size_t items)
{
    int count = requested > 0 ? requested : std::min(platform::availableProcessors(), DuplicateFinder::maxThreads);
    count = std::max(count, 1);
    return static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(count), std::max<std::size_t>(items, 1)));
}

// Hashes the listed candidates (the first `limit` bytes of each) on `threads` threads, starting
// them in list order. Each result lands in the slot of its list position, so the outcome is the
// same whatever thread took which file and when. With `runs` (ranges of the list holding files
// of one size that may be equal), each run is read side by side and only one file of each set
// of equal ones is hashed; a run too long to hold open at once is hashed file by file.
StageResult hashStage(const Collection& collection, const std::vector<std::uint32_t>& list, qint64 limit,
                      bool countBytes, int threads, const CancellationToken& cancel, Reporter& reporter,
                      const std::vector<std::pair<std::uint32_t, std::uint32_t>>* runs = nullptr)
{
    // Side by side, each file holds FileHasher::compareBytes / n of contents: past this many
    // files the reads get too small to pay.
    constexpr std::uint32_t maxSideBySide = 32;
    StageResult result;
    result.digests.resize(list.size());
    const std::size_t units = runs ? runs->size() : list.size();
    std::atomic<std::size_t> next{0};
    std::atomic<qint64> filesHashed{0};
    std::atomic<qint64> bytesHashed{0};
    std::atomic<bool> cancelled{false};

    const auto expectedOf = [&](std::uint32_t slot) {
        const Candidate& candidate = collection.candidates[list[slot]];
        return platform::ExpectedFile{candidate.device, candidate.inode, candidate.size, candidate.modified()};
    };
    const auto take = [&](std::uint32_t slot, const platform::HashResult& hashed) {
        switch (hashed.status) {
        case platform::HashStatus::hashed:
            result.digests[slot] = hashed.digest;
            break;
        case platform::HashStatus::cancelled:
            cancelled.store(true, std::memory_order_relaxed);
            break;
        case platform::HashStatus::unreadable:
        case platform::HashStatus::changed:
        case platform::HashStatus::unmatched:
            break;
        }
        filesHashed.fetch_add(1, std::memory_order_relaxed);
    };
    const auto work = [&](platform::FileHasher& hasher, const platform::FileHasher::ChunkRead& onChunk,
                          const std::function<void()>& afterFile) {
        while (true) {
            const std::size_t unit = next.fetch_add(1, std::memory_order_relaxed);
            if (unit >= units)
                return;
            if (cancelled.load(std::memory_order_relaxed) || cancel.isCancelled()) {
                cancelled.store(true, std::memory_order_relaxed);
                return;
            }
            const auto [begin, end] = runs ? (*runs)[unit] : std::pair{std::uint32_t(unit), std::uint32_t(unit + 1)};
            if (end - begin >= 2 && end - begin <= maxSideBySide) {
                std::vector<std::string> spelled;
                std::vector<const char*> paths;
                std::vector<platform::ExpectedFile> expected;
                spelled.reserve(end - begin);
                for (std::uint32_t slot = begin; slot < end; ++slot) {
                    spelled.push_back(collection.pathOf(collection.candidates[list[slot]]));
                    paths.push_back(spelled.back().c_str());
                    expected.push_back(expectedOf(slot));
                }
                const std::vector<platform::HashResult> hashed = hasher.hashSideBySide(paths, expected, cancel, onChunk);
                for (std::uint32_t slot = begin; slot < end; ++slot)
                    take(slot, hashed[slot - begin]);
            } else {
                for (std::uint32_t slot = begin; slot < end; ++slot) {
                    if (cancel.isCancelled()) {
                        cancelled.store(true, std::memory_order_relaxed);
                        return;
                    }
                    const std::string path = collection.pathOf(collection.candidates[list[slot]]);
                    take(slot, hasher.hash(path.c_str(), expectedOf(slot), limit, cancel, onChunk));
                }
            }
            if (afterFile)
                afterFile();
        }
    };
    const auto publish = [&] {
        reporter.state.filesHashed = filesHashed.load(std::memory_order_relaxed);
        if (countBytes)
            reporter.state.bytesHashed = bytesHashed.load(std::memory_order_relaxed);
    };
    const auto countChunk = [&](std::int64_t bytes) { bytesHashed.fetch_add(bytes, std::memory_order_relaxed); };

    std::mutex mutex;
    std::condition_variable finished;
    int running = 0;
    std::vector<std::thread> workers;
    const int count = workerCount(threads, units);
    if (count > 1) {
        for (int i = 0; i < count; ++i) {
            try {
                {
                    std::lock_guard lock(mutex);
                    ++running;
                }
                workers.emplace_back([&] {
                    platform::FileHasher hasher;
                    work(hasher, countChunk, {});
                    std::lock_guard lock(mutex);
                    --running;
                    finished.notify_all();
                });
            } catch (const std::system_error&) {
                std::lock_guard lock(mutex);
                --running;  // fewer threads than asked; those started carry the stage
                break;
            }
        }
    }
    if (workers.empty()) {
        // On the calling thread, reporting between reads as the files go by.
        platform::FileHasher hasher;
        work(
            hasher,
            [&](std::int64_t bytes) {
                countChunk(bytes);
                if (countBytes) {
                    publish();
                    reporter.throttled();
                }
            },
            [&] {
                publish();
                reporter.throttled();
            });
    } else {
        // The calling thread only reports, waking when the interval has passed.
        const auto interval = std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(DuplicateFinder::reportInterval));
        std::unique_lock lock(mutex);
        while (running > 0) {
            finished.wait_for(lock, interval, [&] { return running == 0; });
            publish();
            reporter.throttled();
        }
        lock.unlock();
        for (std::thread& worker : workers)
            worker.join();
        publish();
    }
    result.cancelled = cancelled.load() || cancel.isCancelled();
    return result;
}

// Keeps only the candidates `list` names and gives the others' memory back; `list` is
// renumbered to match, in the same relative order.
void narrow(Collection& collection, std::vector<std::uint32_t>& list)
{
    std::vector<std::uint32_t> kept = list;
    std::sort(kept.begin(), kept.end());
    kept.erase(std::unique(kept.begin(), kept.end()), kept.end());
    BlockList<Candidate> candidates;
    for (std::uint32_t index : kept)
        candidates.push_back(collection.candidates[index]);
    for (std::uint32_t& index : list)
        index = static_cast<std::uint32_t>(std::lower_bound(kept.begin(), kept.end(), index) - kept.begin());
    collection.candidates = std::move(candidates);
}

// Gives the vector's memory back, not only its elements.
template <class T>
void release(std::vector<T>& items)
{
    std::vector<T>().swap(items);
}

bool lessDigest(const std::optional<Digest>& a, const std::optional<Digest>& b)
{
    return *a < *b;
}

// Splits `list` (runs of equal sizes) by digest: the runs of two or more files with equal size
// and digest, as lists of positions in `list`, in a fixed order.
std::vector<std::vector<std::uint32_t>> bucketsOf(const Collection& collection, const std::vector<std::uint32_t>& list,
                                                  const std::vector<std::optional<Digest>>& digests)
{
    std::vector<std::uint32_t> hashed;
    for (std::uint32_t i = 0; i < list.size(); ++i)
        if (digests[i])
            hashed.push_back(i);
    const auto sizeOf = [&](std::uint32_t i) { return collection.candidates[list[i]].size; };
    std::stable_sort(hashed.begin(), hashed.end(), [&](std::uint32_t a, std::uint32_t b) {
        if (sizeOf(a) != sizeOf(b))
            return sizeOf(a) > sizeOf(b);
        return lessDigest(digests[a], digests[b]);
    });
    std::vector<std::vector<std::uint32_t>> buckets;
    for (std::size_t begin = 0; begin < hashed.size();) {
        std::size_t end = begin + 1;
        while (end < hashed.size() && sizeOf(hashed[end]) == sizeOf(hashed[begin])
               && *digests[hashed[end]] == *digests[hashed[begin]])
            ++end;
        if (end - begin >= 2)
            buckets.emplace_back(hashed.begin() + static_cast<std::ptrdiff_t>(begin),
                                 hashed.begin() + static_cast<std::ptrdiff_t>(end));
        begin = end;
    }
    return buckets;
}

// ---- keeper order ----

// The four keys of a file, computed once per file rather than once per comparison.
struct KeeperKey {
    bool inDownloads = false;
    qint64 date = std::numeric_limits<qint64>::max();  // undated: after every real date
    qsizetype graphemes = 0;
    std::vector<char32_t> canonical;
    std::string raw;
};

QString displayText(const std::string& bytes)
{
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

qsizetype graphemeCount(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

std::vector<char32_t> canonicalForm(const QString& text)
{
    const QList<uint> points = text.normalized(QString::NormalizationForm_C).toUcs4();
    return std::vector<char32_t>(points.begin(), points.end());
}

bool pathLess(const std::vector<char32_t>& a, const std::string& rawA, const std::vector<char32_t>& b,
              const std::string& rawB)
{
    if (a != b)
        return a < b;
    return rawA < rawB;
}

KeeperKey keeperKey(const DuplicateFile& file, const fs::path& downloads)
{
    KeeperKey key;
    key.inDownloads = DuplicateFinder::isInside(platform::standardized(file.url.path()), downloads);
    // The creation date, else the modification time; a placeholder never competes, so a copy
    // with a zeroed time is not kept over the real one.
    const auto real = [](const std::optional<QDateTime>& date) {
        return date && !platform::FileTime::isPlaceholder(*date) ? date : std::nullopt;
    };
    if (const std::optional<QDateTime> date = real(file.created) ? file.created : real(file.modified))
        key.date = date->toMSecsSinceEpoch();
    const QString text = displayText(file.url.native());
    key.graphemes = graphemeCount(text);
    key.canonical = canonicalForm(text);
    key.raw = file.url.native();
    return key;
}

bool keeperLess(const KeeperKey& a, const KeeperKey& b)
{
    if (a.inDownloads != b.inDownloads)
        return !a.inDownloads;
    if (a.date != b.date)
        return a.date < b.date;
    if (a.graphemes != b.graphemes)
        return a.graphemes < b.graphemes;
    return pathLess(a.canonical, a.raw, b.canonical, b.raw);
}

std::optional<QDateTime> dateOf(const std::optional<platform::FileTime>& time)
{
    if (!time)
        return std::nullopt;
    return time->toDateTime();
}

DuplicateGroup makeGroup(const Collection& collection, const std::vector<std::uint32_t>& list,
                         const std::vector<std::uint32_t>& bucket, const Digest& digest, const fs::path& downloads)
{
    struct Member {
        DuplicateFile file;
        KeeperKey key;
    };
    std::vector<Member> members;
    members.reserve(bucket.size());
    for (std::uint32_t position : bucket) {
        const Candidate& c = collection.candidates[list[position]];
        DuplicateFile file{collection.pathOf(c), c.size, dateOf(c.modified()), dateOf(c.created()), c.modified()};
        KeeperKey key = keeperKey(file, downloads);
        members.push_back(Member{std::move(file), std::move(key)});
    }
    std::sort(members.begin(), members.end(), [](const Member& a, const Member& b) { return keeperLess(a.key, b.key); });
    DuplicateGroup group;
    group.id = DuplicateFinder::hexString(digest);
    group.size = members.front().file.size;
    group.files.reserve(members.size());
    for (Member& member : members)
        group.files.push_back(std::move(member.file));
    return group;
}

} // namespace

DuplicateFinder::Places DuplicateFinder::placesFor(const fs::path& home)
{
    const platform::DesktopLocations locations = platform::DesktopLocations::forHome(home);
    std::vector<fs::path> skipped = locations.applicationDataFolders();
    // Applications' own files as well: a Snap's per-user folders and hand-installed programs
    // hold copies of their bundled files that no one should be offered to remove.
    skipped.push_back(locations.snapUserData());
    skipped.push_back(locations.userApplications());
    return Places{std::move(skipped), locations.downloads()};
}

std::vector<fs::path> DuplicateFinder::defaultRoots(const fs::path& home)
{
    using platform::UserFolder;
    const platform::DesktopLocations locations = platform::DesktopLocations::forHome(home);
    std::vector<fs::path> roots;
    for (UserFolder folder : {UserFolder::download, UserFolder::documents, UserFolder::desktop, UserFolder::pictures,
                              UserFolder::videos, UserFolder::music})
        roots.push_back(locations.userFolder(folder));
    return roots;
}

QFuture<DuplicateScanResult> DuplicateFinder::scan(std::vector<fs::path> roots, fs::path home, qint64 minimumSize,
                                                   qint64 maximumCandidates, CancellationTokenPtr cancel,
                                                   Progress progress)
{
    if (!cancel)
        cancel = std::make_shared<CancellationToken>();
    return QtConcurrent::run(WorkPools::scans(),
                             [roots = std::move(roots), home = std::move(home), minimumSize, maximumCandidates,
                              cancel = std::move(cancel), progress = std::move(progress)] {
        return findDuplicates(roots, placesFor(home), minimumSize, maximumCandidates, *cancel, progress);
    });
}

DuplicateScanResult DuplicateFinder::findDuplicates(const std::vector<fs::path>& roots, const Places& places,
                                                    qint64 minimumSize, qint64 maximumCandidates,
                                                    const CancellationToken& cancel, const Progress& progress,
                                                    int threads)
{
    minimumSize = std::max<qint64>(minimumSize, 1);
    maximumCandidates = std::max<qint64>(maximumCandidates, 1);
    const DuplicateScanResult cancelledResult{{}, 0, false, true};

    Reporter reporter(progress);
    reporter.start();

    Collection collection = collect(roots, places, minimumSize, maximumCandidates, cancel, reporter);
    const auto filesScanned = static_cast<qint64>(collection.candidates.size());
    if (collection.cancelled || cancel.isCancelled())
        return cancelledResult;

    // Size stage: files whose size no other file shares are never opened. Equal sizes end up
    // next to each other, the largest first.
    std::vector<std::uint32_t> bySize(collection.candidates.size());
    std::iota(bySize.begin(), bySize.end(), 0u);
    std::stable_sort(bySize.begin(), bySize.end(), [&](std::uint32_t a, std::uint32_t b) {
        return collection.candidates[a].size > collection.candidates[b].size;
    });
    std::vector<std::uint32_t> quickList;
    for (std::size_t begin = 0; begin < bySize.size();) {
        std::size_t end = begin + 1;
        const qint64 size = collection.candidates[bySize[begin]].size;
        while (end < bySize.size() && collection.candidates[bySize[end]].size == size)
            ++end;
        if (end - begin >= 2)
            quickList.insert(quickList.end(), bySize.begin() + static_cast<std::ptrdiff_t>(begin),
                             bySize.begin() + static_cast<std::ptrdiff_t>(end));
        begin = end;
    }
    release(bySize);

    reporter.state.phase = DuplicateScanProgress::Phase::quickHash;
    reporter.state.filesToHash = static_cast<qint64>(quickList.size());
    reporter.state.filesHashed = 0;
    reporter.stage();

    StageResult quick = hashStage(collection, quickList, quickHashBytes, false, threads, cancel, reporter);
    if (quick.cancelled)
        return cancelledResult;

    // Files equal in size and first bytes, each set a run of the list that is read side by side.
    std::vector<std::uint32_t> fullList;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> fullRuns;
    for (const std::vector<std::uint32_t>& bucket : bucketsOf(collection, quickList, quick.digests)) {
        const auto begin = static_cast<std::uint32_t>(fullList.size());
        for (std::uint32_t position : bucket)
            fullList.push_back(quickList[position]);
        fullRuns.emplace_back(begin, static_cast<std::uint32_t>(fullList.size()));
    }
    // The first stage's lists are done with; the rest of the scan runs without them.
    release(quickList);
    release(quick.digests);
    narrow(collection, fullList);

    reporter.state.phase = DuplicateScanProgress::Phase::fullHash;
    reporter.state.filesToHash = static_cast<qint64>(fullList.size());
    reporter.state.filesHashed = 0;
    reporter.state.bytesToHash = 0;
    for (std::uint32_t index : fullList)
        reporter.state.bytesToHash += collection.candidates[index].size;
    reporter.state.bytesHashed = 0;
    reporter.stage();

    // The list runs largest first, so a big file never starts last and holds up the end of the
    // stage alone.
    StageResult full = hashStage(collection, fullList, std::numeric_limits<qint64>::max(), true, threads,
                                       cancel, reporter, &fullRuns);
    if (full.cancelled || cancel.isCancelled())
        return cancelledResult;

    DuplicateScanResult result;
    std::vector<std::vector<std::uint32_t>> buckets = bucketsOf(collection, fullList, full.digests);
    // Only each set's digest is needed from here on: the result is built in the room the
    // per-file digests and each set's list leave behind.
    std::vector<Digest> digests;
    digests.reserve(buckets.size());
    for (const std::vector<std::uint32_t>& bucket : buckets)
        digests.push_back(*full.digests[bucket.front()]);
    release(full.digests);
    result.groups.reserve(buckets.size());
    for (std::size_t b = 0; b < buckets.size(); ++b) {
        std::vector<std::uint32_t>& bucket = buckets[b];
        std::sort(bucket.begin(), bucket.end(),
                  [&](std::uint32_t x, std::uint32_t y) { return fullList[x] < fullList[y]; });
        result.groups.push_back(makeGroup(collection, fullList, bucket, digests[b], places.downloads));
        release(bucket);
    }
    // Most wasted space first; equal waste by the first file's path, whose canonical form is
    // worked out only for the groups that tie, a few at a time.
    std::vector<std::size_t> order(result.groups.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    const auto wasteOf = [&](std::size_t index) { return result.groups[index].wastedBytes(); };
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return wasteOf(a) > wasteOf(b); });
    for (std::size_t begin = 0; begin < order.size();) {
        std::size_t end = begin + 1;
        while (end < order.size() && wasteOf(order[end]) == wasteOf(order[begin]))
            ++end;
        if (end - begin >= 2) {
            struct Tie {
                std::size_t index;
                std::vector<char32_t> canonical;
            };
            std::vector<Tie> ties;
            for (std::size_t i = begin; i < end; ++i)
                ties.push_back(Tie{order[i], canonicalForm(displayText(result.groups[order[i]].files.front().url.native()))});
            std::sort(ties.begin(), ties.end(), [&](const Tie& a, const Tie& b) {
                return pathLess(a.canonical, result.groups[a.index].files.front().url.native(), b.canonical,
                                result.groups[b.index].files.front().url.native());
            });
            for (std::size_t i = begin; i < end; ++i)
                order[i] = ties[i - begin].index;
        }
        begin = end;
    }
    // Put in that order where they are, a cycle of the permutation at a time: a second list
    // of groups would be the largest thing held at the very end of the scan.
    constexpr std::size_t placed = std::numeric_limits<std::size_t>::max();
    for (std::size_t start = 0; start < order.size(); ++start) {
        if (order[start] == placed)
            continue;
        DuplicateGroup held = std::move(result.groups[start]);
        std::size_t into = start;
        for (;;) {
            const std::size_t from = std::exchange(order[into], placed);
            if (from == start) {
                result.groups[into] = std::move(held);
                break;
            }
            result.groups[into] = std::move(result.groups[from]);
            into = from;
        }
    }
    result.filesScanned = filesScanned;
    result.truncated = collection.truncated;

    reporter.state.phase = DuplicateScanProgress::Phase::done;
    reporter.stage();
    return result;
}

bool DuplicateFinder::isInside(const fs::path& path, const fs::path& folder)
{
    return platform::isSameOrInside(path, folder);
}

bool DuplicateFinder::keeperOrder(const DuplicateFile& a, const DuplicateFile& b, const fs::path& downloads)
{
    return keeperLess(keeperKey(a, downloads), keeperKey(b, downloads));
}

QString DuplicateFinder::hexString(const platform::Sha256Digest& digest)
{
    static constexpr char digits[] = "0123456789abcdef";
    QString text;
    text.reserve(static_cast<qsizetype>(digest.size() * 2));
    for (unsigned char byte : digest) {
        text.append(QLatin1Char(digits[byte >> 4]));
        text.append(QLatin1Char(digits[byte & 0x0f]));
    }
    return text;
}
