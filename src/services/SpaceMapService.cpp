#include "services/SpaceMapService.h"

#include "common/WorkPools.h"
#include "platform/DesktopLocations.h"
#include "platform/DirectoryWalker.h"
#include "platform/DiskVolume.h"
#include "platform/FileMetadata.h"
#include "platform/HomeFolder.h"
#include "platform/MountBoundary.h"
#include "services/EntryBudget.h"
#include "services/StorageAnalyzerService.h"

#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

QString nameText(const std::string& name)
{
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

// Code points of the canonically decomposed text, so "é" typed either way sorts the same.
std::u32string sortKey(const QString& name)
{
    const QList<uint> points = name.normalized(QString::NormalizationForm_D).toUcs4();
    return std::u32string(points.begin(), points.end());
}

struct Measured {
    SpaceNode node;
    bool complete = true;
};

// Measures the children on at most `concurrentWalks` threads and hands the results back to the
// listing's own thread in the order they finish. A child is started only when the listing
// allows it: the first ones up front, then one for each result it takes, so a listing that
// stops starting after a result leaves every later child untouched. The listing alone touches
// the results, the partial mark and the progress callback.
class ChildMeasurements {
public:
    using Measure = std::function<Measured(const SpaceMapService::ChildEntry&)>;

    ChildMeasurements(const std::vector<SpaceMapService::ChildEntry>& entries, Measure measure)
        : m_entries(entries), m_measure(std::move(measure))
    {
        const std::size_t workers = std::min<std::size_t>(entries.size(), SpaceMapService::concurrentWalks);
        // The first children are started here, whatever the listing decides afterwards.
        m_allowed = workers;
        m_nextIndex = workers;
        m_running = workers;
        for (std::size_t i = 0; i < workers; ++i)
            m_threads.emplace_back([this, i] { work(i); });
    }

    ~ChildMeasurements()
    {
        stopStarting();
        for (std::thread& thread : m_threads)
            thread.join();
    }

    // The next finished child; nothing once every started child has been handed back.
    std::optional<Measured> next()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return !m_finished.empty() || m_running == 0; });
        if (m_finished.empty())
            return std::nullopt;
        Measured measured = std::move(m_finished.front());
        m_finished.pop_front();
        return measured;
    }

    // Lets one more child start, if any is left.
    void startNext()
    {
        std::lock_guard lock(m_mutex);
        ++m_allowed;
        m_changed.notify_all();
    }

    // Children not yet started are never started.
    void stopStarting()
    {
        std::lock_guard lock(m_mutex);
        m_stopStarting = true;
        m_changed.notify_all();
    }

private:
    void work(std::size_t index)
    {
        std::unique_lock lock(m_mutex, std::defer_lock);
        while (true) {
            Measured measured = m_measure(m_entries[index]);
            lock.lock();
            m_finished.push_back(std::move(measured));
            m_changed.notify_all();
            m_changed.wait(lock, [&] { return m_stopStarting || m_nextIndex >= m_entries.size() || m_nextIndex < m_allowed; });
            if (m_stopStarting || m_nextIndex >= m_entries.size())
                break;
            index = m_nextIndex++;
            lock.unlock();
        }
        --m_running;
        m_changed.notify_all();
    }

    const std::vector<SpaceMapService::ChildEntry>& m_entries;
    Measure m_measure;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Measured> m_finished;
    std::size_t m_nextIndex = 0;
    std::size_t m_allowed = 0;
    std::size_t m_running = 0;
    bool m_stopStarting = false;
    std::vector<std::thread> m_threads;
};

} // namespace

SpaceMapService::SpaceMapService(std::vector<fs::path> reclaimableFolders,
                                 std::shared_ptr<const platform::DiskVolumes> volumes, Clock clock)
    : m_volumes(std::move(volumes)), m_clock(std::move(clock))
{
    for (const fs::path& folder : reclaimableFolders)
        m_reclaimableFolders.push_back(platform::standardized(folder));
}

SpaceMapService::~SpaceMapService() = default;

std::vector<fs::path> SpaceMapService::reclaimableFolders(const platform::DesktopLocations& locations)
{
    // The Trash itself as well as its files folder: emptying it takes the descriptions too.
    return {locations.trashFiles().parent_path(), locations.trashFiles(), locations.cacheHome()};
}

std::optional<SpaceMapService::ChildEntry> SpaceMapService::classify(const platform::DirectoryEntry& child,
                                                                     bool startsAnotherMount)
{
    if (!child.metadata)
        return std::nullopt;
    const platform::FileMetadata& values = *child.metadata;
    if (values.isSymbolicLink())
        return std::nullopt;
    const bool folder = values.isDirectory();
    if (folder && startsAnotherMount)
        return std::nullopt;
    ChildEntry entry;
    entry.url = child.path;
    entry.isDrillable = folder && !values.isPackage;
    entry.needsWalk = folder;
    entry.flatBytes = folder ? 0 : values.sizeOnDisk();
    return entry;
}

SpaceMapService::TreeSize SpaceMapService::directorySize(const fs::path& folder, EntryBudget& budget,
                                                         const CancellationToken& cancel)
{
    platform::PerWorkerSum bytes;
    platform::WalkOptions options;
    // Mount points are reported but never entered.
    options.sameDevice = true;
    options.checkpointInterval = budgetSlice;
    options.checkpoint = [&](std::int64_t) { return !cancel.isCancelled() && budget.charge(budgetSlice) >= 0; };
    options.threads = platform::walkThreads();
    const platform::WalkResult result = platform::walkDirectory(folder, options, [&](const platform::WalkEntry& entry) {
        if (entry.metadata().isRegularFile())
            bytes.add(entry.worker(), entry.metadata().sizeOnDisk());
        return platform::WalkAction::proceed;
    });
    return TreeSize{bytes.total(), result.complete()};
}

QString SpaceMapService::displayName(const fs::path& url)
{
    const fs::path leaf = url.filename();
    // Exactly "app": a bundle written "Tool.APP" keeps its full name.
    if (leaf.extension().native() == ".app")
        return nameText(leaf.stem().native());
    return nameText(leaf.native());
}

std::optional<qint64> SpaceMapService::reclaimableBytes(const fs::path& parent, const fs::path& name,
                                                        qint64 bytes) const
{
    if (bytes <= 0)
        return std::nullopt;
    const fs::path entry = parent / name;
    for (const fs::path& folder : m_reclaimableFolders)
        if (entry.native() == folder.native())
            return bytes;
    return std::nullopt;
}

void SpaceMapService::sortNodes(std::vector<SpaceNode>& nodes)
{
    // Keys made once per node rather than twice per comparison.
    std::vector<std::u32string> keys;
    keys.reserve(nodes.size());
    for (const SpaceNode& node : nodes)
        keys.push_back(sortKey(node.name));
    std::vector<std::size_t> order(nodes.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        if (nodes[a].bytes != nodes[b].bytes)
            return nodes[a].bytes > nodes[b].bytes;
        return keys[a] < keys[b];
    });
    std::vector<SpaceNode> sorted;
    sorted.reserve(nodes.size());
    for (std::size_t i : order)
        sorted.push_back(std::move(nodes[i]));
    nodes = std::move(sorted);
}

SpaceListing SpaceMapService::makeListing(std::vector<SpaceNode> nodes, int limit, bool partial)
{
    sortNodes(nodes);
    SpaceListing listing;
    listing.isPartial = partial;
    const std::size_t shown = std::min(nodes.size(), static_cast<std::size_t>(std::max(limit, 0)));
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        listing.totalBytes += nodes[i].bytes;
        if (i >= shown) {
            ++listing.remainderCount;
            listing.remainderBytes += nodes[i].bytes;
        }
    }
    nodes.resize(shown);
    listing.nodes = std::move(nodes);
    return listing;
}

SpaceMapService::RunningListing::RunningListing(int limit) : m_limit(static_cast<std::size_t>(std::max(limit, 0)))
{
    m_leading.reserve(m_limit);
}

bool SpaceMapService::RunningListing::before(const Ranked& a, const Ranked& b)
{
    if (a.node.bytes != b.node.bytes)
        return a.node.bytes > b.node.bytes;
    return a.key < b.key;
}

void SpaceMapService::RunningListing::addToRemainder(qint64 bytes)
{
    ++m_remainderCount;
    m_remainderBytes += bytes;
}

void SpaceMapService::RunningListing::add(SpaceNode node)
{
    ++m_count;
    m_totalBytes += node.bytes;
    // Smaller than the last one shown: it can only join the remainder, and needs no key.
    if (m_leading.size() == m_limit && (m_limit == 0 || node.bytes < m_leading.back().node.bytes)) {
        addToRemainder(node.bytes);
        return;
    }
    Ranked ranked{std::move(node), {}};
    ranked.key = sortKey(ranked.node.name);
    // After every node it ties with, as the stable sort would leave it.
    const auto at = std::upper_bound(m_leading.begin(), m_leading.end(), ranked, before);
    if (m_leading.size() < m_limit) {
        m_leading.insert(at, std::move(ranked));
        return;
    }
    if (at == m_leading.end()) {
        addToRemainder(ranked.node.bytes);
        return;
    }
    addToRemainder(m_leading.back().node.bytes);
    m_leading.pop_back();
    m_leading.insert(at, std::move(ranked));
}

SpaceListing SpaceMapService::RunningListing::listing(bool partial) const
{
    SpaceListing out;
    out.nodes.reserve(m_leading.size());
    for (const Ranked& ranked : m_leading)
        out.nodes.push_back(ranked.node);
    out.totalBytes = m_totalBytes;
    out.remainderCount = m_remainderCount;
    out.remainderBytes = m_remainderBytes;
    out.isPartial = partial;
    return out;
}

SpaceListing SpaceMapService::RunningListing::take(bool partial)
{
    SpaceListing out;
    out.nodes.reserve(m_leading.size());
    for (Ranked& ranked : m_leading)
        out.nodes.push_back(std::move(ranked.node));
    m_leading.clear();
    out.totalBytes = m_totalBytes;
    out.remainderCount = m_remainderCount;
    out.remainderBytes = m_remainderBytes;
    out.isPartial = partial;
    return out;
}

SpaceListing SpaceMapService::listing(const fs::path& folder, int limit, qint64 budget, const CancellationToken& cancel,
                                      const Progress& progress) const
{
    limit = std::max(limit, 1);
    budget = std::max<qint64>(budget, 1);

    SpaceListing unreadable;
    unreadable.isPartial = true;
    // The folder handed in may itself be a link to a folder (a home folder reached through one,
    // /home/ann -> /data/ann): it is followed, and its children are spelled on it as given. Links
    // among the children are left out below.
    const std::optional<std::vector<platform::DirectoryEntry>> children =
        platform::listDirectory(folder, /*skipHidden=*/false, /*followLink=*/true);
    const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (!children || folderFd < 0) {
        if (folderFd >= 0)
            ::close(folderFd);
        return unreadable;
    }
    // Folders are walked on helper threads; plain files are measured already and are taken on
    // this thread while the walks run.
    std::vector<ChildEntry> folders;
    std::vector<ChildEntry> files;
    for (const platform::DirectoryEntry& child : *children) {
        const bool mounted = child.metadata && child.metadata->isDirectory()
                             && platform::isMountPointAt(folderFd, child.path.filename().c_str());
        if (std::optional<ChildEntry> entry = classify(child, mounted))
            (entry->needsWalk ? folders : files).push_back(std::move(*entry));
    }
    ::close(folderFd);
    const std::size_t childCount = folders.size() + files.size();

    EntryBudget shared(budget);
    const fs::path parent = platform::standardized(folder);
    const auto nodeFor = [&](const ChildEntry& entry, qint64 bytes) {
        SpaceNode node;
        node.url = entry.url;
        node.name = displayName(entry.url);
        node.bytes = bytes;
        node.isDirectory = entry.isDrillable;
        node.reclaimableBytes = reclaimableBytes(parent, entry.url.filename(), bytes);
        return node;
    };
    const auto measure = [&](const ChildEntry& entry) {
        const TreeSize size = directorySize(entry.url, shared, cancel);
        return Measured{nodeFor(entry, size.bytes), size.complete};
    };

    RunningListing measured(limit);
    bool partial = false;
    std::optional<std::chrono::steady_clock::time_point> lastReport;
    const auto report = [&] {
        if (!progress)
            return;
        const auto now = m_clock ? m_clock() : std::chrono::steady_clock::now();
        if (measured.count() < childCount && lastReport && now - *lastReport < progressInterval)
            return;
        lastReport = now;
        progress(SpaceMapProgress{static_cast<int>(measured.count()), static_cast<int>(childCount),
                                  measured.listing(true)});
    };
    {
        ChildMeasurements running(folders, measure);
        bool stop = false;
        for (std::size_t i = 0; i < files.size(); ++i) {
            // Charged and checked a slice at a time, as a walk charges its entries.
            if ((i + 1) % static_cast<std::size_t>(budgetSlice) == 0
                && (cancel.isCancelled() || shared.charge(budgetSlice) < 0)) {
                stop = true;
                break;
            }
            measured.add(nodeFor(files[i], files[i].flatBytes));
            report();
        }
        if (stop || cancel.isCancelled()) {
            partial = true;
            running.stopStarting();
        }
        while (std::optional<Measured> next = running.next()) {
            measured.add(std::move(next->node));
            partial = partial || !next->complete;
            report();
            if (cancel.isCancelled()) {
                partial = true;
                running.stopStarting();
            } else {
                running.startNext();  // nothing once starting has stopped
            }
        }
    }
    if (measured.count() < childCount || cancel.isCancelled())
        partial = true;
    return measured.take(partial);
}

QFuture<SpaceListing> SpaceMapService::listingInBackground(fs::path folder, int limit, CancellationTokenPtr cancel) const
{
    if (!cancel)
        cancel = std::make_shared<CancellationToken>();
    return QtConcurrent::run(WorkPools::scans(),
                             [service = *this, folder = std::move(folder), limit, cancel = std::move(cancel)] {
        return service.listing(folder, limit, standardBudget, *cancel);
    });
}

std::optional<VolumeSummary> SpaceMapService::volumeSummary(const fs::path& path) const
{
    const std::optional<platform::VolumeInfo> info = m_volumes ? m_volumes->volumeInfo(path) : std::nullopt;
    if (!info || !info->totalCapacity || *info->totalCapacity <= 0)
        return std::nullopt;
    qint64 available = info->availableCapacityForImportantUsage.value_or(0);
    if (available < 1)
        available = info->availableCapacity.value_or(0);
    return VolumeSummary{info->name.value_or(StorageAnalyzerService::defaultVolumeName()), *info->totalCapacity,
                         std::max<qint64>(available, 0)};
}
