#include "services/ProcessMonitorService.h"

#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numeric>
#include <thread>
#include <utility>

#include <unistd.h>

namespace {

double clampedUnit(double x)
{
    if (std::isnan(x))
        return 0;
    return std::min(std::max(x, 0.0), 1.0);
}

// The counters are 64 bits wide and never wrap in practice; one that went backwards was reset
// (a processor brought back online, a kernel quirk in idle accounting) and contributes nothing
// rather than an absurd advance.
double advance(std::uint64_t before, std::uint64_t after)
{
    return after >= before ? double(after - before) : 0.0;
}

constexpr std::int64_t gibibytes2 = 2'147'483'648;
constexpr std::int64_t mebibytes512 = 536'870'912;

// Shares of the last ten seconds, in percent, above which the kernel's stall accounting counts as
// a warning (some task kept waiting for memory) or as critical (every runnable task waiting).
constexpr double stallWarningPercent = 10.0;
constexpr double stallCriticalPercent = 10.0;

// Ticks come at 100 a second: over a few milliseconds one tick reads as hundreds of percent, so
// no process share is measured over less than this.
constexpr double shortestProcessInterval = 0.5;

} // namespace

ProcessMonitorService::ProcessMonitorService(platform::SystemStats stats, Clock clock)
    : m_stats(std::move(stats))
    , m_clock(clock ? std::move(clock) : Clock(platform::uptimeSeconds))
    , m_currentUser(::getuid())
    , m_processFiles(m_stats.fs())
{
}

double ProcessMonitorService::processorCount()
{
    if (m_processorCount <= 0) {
        const auto cores = m_stats.coreTicks();
        const unsigned online = std::thread::hardware_concurrency();
        m_processorCount = cores ? double(cores->size()) : double(std::max(online, 1u));
    }
    return m_processorCount;
}

bool ProcessMonitorService::takeProcessBaseline()
{
    const std::lock_guard lock(m_processLock);
    if (m_latestProcessBaseline)
        return false;
    // Read without keeping files open: the files are kept from the first list on.
    advanceProcessBaseline(platform::ProcStatFiles(m_stats.fs(), 0).read(), m_clock());
    return bool(m_latestProcessBaseline);
}

void ProcessMonitorService::advanceProcessBaseline(const std::vector<platform::PidStat>& processes, double now)
{
    // An empty list is a failed read, not a machine without processes: it would make every
    // process look new next time.
    if (processes.empty())
        return;
    if (m_latestProcessBaseline && now - m_latestProcessBaseline->time < shortestProcessInterval)
        return;
    ProcessBaseline baseline;
    baseline.time = now;
    baseline.ticks.reserve(processes.size());
    for (const platform::PidStat& process : processes)
        baseline.ticks.push_back(ProcessTicks{process.pid, process.startTime, process.cpuTicks});
    m_olderProcessBaseline = std::exchange(m_latestProcessBaseline, std::move(baseline));
}

CPUSnapshot ProcessMonitorService::cpuSnapshot()
{
    const std::lock_guard lock(m_cpuLock);
    const auto cores = m_stats.coreTicks();
    if (!cores)
        return CPUSnapshot::empty();

    std::vector<std::uint64_t> ticks;
    ticks.reserve(cores->size() * 4);
    for (const platform::CoreTicks& core : *cores) {
        ticks.push_back(core.user);
        ticks.push_back(core.system);
        ticks.push_back(core.idle);
        ticks.push_back(core.nice);
    }
    const std::size_t count = cores->size();

    // No baseline yet, or processors came or went: this sample becomes the baseline.
    if (!m_previousTicks || m_previousTicks->size() != ticks.size()) {
        m_previousTicks = std::move(ticks);
        CPUSnapshot first;
        first.coreUsages.assign(count, 0.0);
        first.coreCount = qint64(count);
        return first;
    }
    const std::vector<std::uint64_t> old = std::exchange(*m_previousTicks, std::move(ticks));
    const std::vector<std::uint64_t>& now = *m_previousTicks;

    CPUSnapshot snapshot;
    snapshot.coreUsages.reserve(count);
    double user = 0, system = 0, idle = 0, nice = 0;
    for (std::size_t p = 0; p < count; ++p) {
        const double dUser = advance(old[p * 4], now[p * 4]);
        const double dSystem = advance(old[p * 4 + 1], now[p * 4 + 1]);
        const double dIdle = advance(old[p * 4 + 2], now[p * 4 + 2]);
        const double dNice = advance(old[p * 4 + 3], now[p * 4 + 3]);
        const double busy = dUser + dSystem + dNice;
        const double all = busy + dIdle;
        snapshot.coreUsages.push_back(all > 0 ? clampedUnit(busy / all) : 0.0);
        user += dUser;
        system += dSystem;
        idle += dIdle;
        nice += dNice;
    }
    const double all = user + system + nice + idle;
    if (all > 0) {
        snapshot.userUsage = user / all;
        snapshot.systemUsage = (system + nice) / all;   // nice time counts with system time
        snapshot.idle = idle / all;
    } else {
        snapshot.userUsage = 0;
        snapshot.systemUsage = 0;
        snapshot.idle = 1;
    }
    // The mean of the cores, not weighted by how many ticks each one reported.
    snapshot.totalUsage =
        std::accumulate(snapshot.coreUsages.begin(), snapshot.coreUsages.end(), 0.0) / double(count);
    snapshot.totalUsage = clampedUnit(snapshot.totalUsage);
    snapshot.userUsage = clampedUnit(snapshot.userUsage);
    snapshot.systemUsage = clampedUnit(snapshot.systemUsage);
    snapshot.idle = clampedUnit(snapshot.idle);
    snapshot.coreCount = qint64(count);
    return snapshot;
}

std::optional<MemoryPressure> ProcessMonitorService::memoryPressure()
{
    const auto stall = m_stats.memoryStall();
    if (!stall)
        return std::nullopt;
    if (stall->fullAvg10 > stallCriticalPercent)
        return MemoryPressure::critical;
    if (stall->someAvg10 > stallWarningPercent)
        return MemoryPressure::warning;
    return MemoryPressure::normal;
}

MemoryPressure ProcessMonitorService::pressureFromUsage(std::int64_t usedBytes, std::int64_t totalBytes,
                                                        std::int64_t swapUsedBytes)
{
    const double ratio = totalBytes > 0 ? double(usedBytes) / double(totalBytes) : 0.0;
    if (swapUsedBytes > gibibytes2 || ratio > 0.92)
        return MemoryPressure::critical;
    if (ratio > 0.85 || swapUsedBytes > mebibytes512)
        return MemoryPressure::warning;
    return MemoryPressure::normal;
}

MemorySnapshot ProcessMonitorService::memorySnapshot()
{
    const auto info = m_stats.memInfo();
    if (!info || info->memTotal <= 0)
        return MemorySnapshot{};

    // How the Linux fields of /proc/meminfo stand in for the memory sample's figures (the table
    // of fields in platform/ProcStat.cpp names each one):
    MemorySnapshot snapshot;
    snapshot.totalBytes = info->memTotal;                        // MemTotal
    snapshot.freeBytes = info->memFree;                          // MemFree
    snapshot.activeBytes = info->active;                         // Active (anonymous and file pages)
    // In use is what cannot be handed out without swapping, as every Linux tool reads it: the
    // page cache is given back on demand and is not in use. Kernels before 3.14 give no
    // estimate; free, buffers and cache less the shared pages (tmpfs, counted in the cache yet
    // never dropped) stand in for it.
    const std::int64_t available = info->memAvailable
        ? *info->memAvailable
        : info->memFree + info->buffers + info->cached - info->shmem;
    snapshot.usedBytes = info->memTotal - std::clamp<std::int64_t>(available, 0, info->memTotal);
    // The shares of in use never add up past it, whatever the kernel's separate counters say:
    // memory that can be neither reclaimed nor swapped out (locked and unevictable pages, kernel
    // stacks, page tables, unreclaimable slab) first, then the zswap pool, then applications'
    // own (anonymous, swap-backed) pages. Linux keeps no system-wide count of purgeable pages,
    // so none are taken off; with no anonymous pages at all the active pages stand in.
    std::int64_t left = snapshot.usedBytes;
    const auto share = [&left](std::int64_t bytes) {
        const std::int64_t taken = std::clamp<std::int64_t>(bytes, 0, left);
        left -= taken;
        return taken;
    };
    snapshot.wiredBytes = share(info->unevictable + info->kernelStack + info->pageTables + info->slabUnreclaimable);
    snapshot.compressedBytes = share(info->zswap);
    const std::int64_t anonymous = info->activeAnon + info->inactiveAnon;
    snapshot.appBytes = share(anonymous > 0 ? anonymous : info->active);
    // File-backed pages are the cache; a kernel that does not split the lists gives Inactive.
    const std::int64_t filePages = info->activeFile + info->inactiveFile;
    snapshot.cachedBytes = filePages > 0 ? filePages : info->inactive;
    snapshot.swapUsedBytes = info->hasSwap ? std::max<std::int64_t>(info->swapTotal - info->swapFree, 0) : 0;

    if (const auto level = memoryPressure())
        snapshot.pressure = *level;
    else
        snapshot.pressure = pressureFromUsage(snapshot.usedBytes, snapshot.totalBytes, snapshot.swapUsedBytes);
    return snapshot;
}

std::vector<ProcessSample> ProcessMonitorService::sampleProcesses(int limit, bool sortByMemory)
{
    if (limit <= 0)
        return {};
    struct Row {
        std::size_t index;
        double cpuPercent;
        std::int64_t memoryBytes;
    };
    std::vector<Row> rows;
    std::vector<platform::PidStat> processes;
    const std::int64_t pageSize = platform::SystemStats::pageSize();
    const double ticksPerSecond = double(platform::SystemStats::ticksPerSecond());
    {
        const std::lock_guard lock(m_processLock);
        processes = m_processFiles.read();
        const double now = m_clock();
        rows.reserve(processes.size());
        // The newest baseline when it is old enough, else the one before it (at least half a
        // second older still), else whatever there is.
        const ProcessBaseline* reference = nullptr;
        if (m_latestProcessBaseline && now - m_latestProcessBaseline->time >= shortestProcessInterval)
            reference = &*m_latestProcessBaseline;
        else if (m_olderProcessBaseline)
            reference = &*m_olderProcessBaseline;
        else if (m_latestProcessBaseline)
            reference = &*m_latestProcessBaseline;
        const double interval = reference ? now - reference->time : 0.0;
        const bool measured = reference && interval > 0;
        const double mostPercent = 100.0 * processorCount();
        // Both lists are in pid order, so one walk pairs each process with its earlier ticks.
        auto previous = measured ? reference->ticks.cbegin() : std::vector<ProcessTicks>::const_iterator{};
        for (std::size_t i = 0; i < processes.size(); ++i) {
            const platform::PidStat& process = processes[i];
            double percent = 0;
            if (measured) {
                // A process not seen then started since: all its ticks fall inside the interval.
                // A pid with another start time belongs to a new process.
                while (previous != reference->ticks.cend() && previous->pid < process.pid)
                    ++previous;
                std::uint64_t before = 0;
                if (previous != reference->ticks.cend() && previous->pid == process.pid
                    && previous->startTime == process.startTime)
                    before = previous->cpuTicks;
                percent = std::min(advance(before, process.cpuTicks) / ticksPerSecond / interval * 100.0, mostPercent);
            }
            const std::int64_t memory = process.residentPages > INT64_MAX / pageSize
                ? INT64_MAX
                : process.residentPages * pageSize;
            rows.push_back(Row{i, percent, memory});
        }
        advanceProcessBaseline(processes, now);
    }

    std::stable_sort(rows.begin(), rows.end(), [sortByMemory](const Row& a, const Row& b) {
        if (sortByMemory) {
            if (a.memoryBytes != b.memoryBytes)
                return a.memoryBytes > b.memoryBytes;
            return a.cpuPercent > b.cpuPercent;
        }
        if (a.cpuPercent != b.cpuPercent)
            return a.cpuPercent > b.cpuPercent;
        return a.memoryBytes > b.memoryBytes;
    });
    if (rows.size() > std::size_t(limit))
        rows.resize(std::size_t(limit));

    // Name, owner and thread count are read for the kept processes only.
    std::vector<ProcessSample> samples;
    samples.reserve(rows.size());
    for (const Row& row : rows) {
        const platform::PidStat& process = processes[row.index];
        const platform::PidStatus status = m_stats.processStatus(process.pid);
        ProcessSample sample;
        sample.pid = process.pid;
        sample.name = m_stats.processName(process);
        sample.cpuPercent = row.cpuPercent;
        sample.memoryBytes = row.memoryBytes;
        sample.isOwnedByCurrentUser = status.effectiveUid && *status.effectiveUid == m_currentUser;
        sample.threadCount = status.threads.value_or(0);
        sample.startTime = process.startTime;
        samples.push_back(std::move(sample));
    }
    return samples;
}

QFuture<std::vector<ProcessSample>> ProcessMonitorService::topProcesses(int limit, bool sortByMemory)
{
    return QtConcurrent::run([service = weak_from_this(), limit, sortByMemory] {
        bool first = false;
        if (const auto self = service.lock())
            first = self->takeProcessBaseline();
        else
            return std::vector<ProcessSample>{};
        // The first list waits here, off the caller's thread and without holding the service,
        // until its baseline is old enough to measure against.
        if (first)
            std::this_thread::sleep_for(std::chrono::duration<double>(shortestProcessInterval));
        if (const auto self = service.lock())
            return self->sampleProcesses(limit, sortByMemory);
        return std::vector<ProcessSample>{};
    });
}
