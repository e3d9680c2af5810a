#pragma once

#include "platform/ProcStatFiles.h"
#include "platform/SystemStats.h"
#include "services/ProcessMonitoring.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include <sys/types.h>

// Samples processor load, memory use and pressure, and the most demanding processes from /proc.
// It runs no timer and keeps no history: each owner calls it at its own rate, and processor
// shares (of the machine and of each process) cover the time between two calls on the same
// instance. That is why the sidebar, the menu-bar monitor and the container each own one.
//
// Making an instance reads nothing: the sidebar and the tray sample the processor only and never
// list processes, so the per-process baseline (one read of every process's stat file) waits for
// the first list. The first asynchronous list takes it on its worker and waits out half a second
// there, so it is already measured; a blocking first list is measured from the next one on.
// Lists asked for in quick succession are measured over at least half a second (against the
// baseline before the last one), and no share exceeds 100 % per processor.
//
// Hold it in a std::shared_ptr: topProcesses keeps only a weak reference to it, so a pending
// request does not keep a discarded service alive (and returns an empty list instead).
class ProcessMonitorService final : public ProcessMonitoring,
                                    public std::enable_shared_from_this<ProcessMonitorService> {
public:
    using Clock = std::function<double()>;   // seconds, never going back

    explicit ProcessMonitorService(platform::SystemStats stats = platform::SystemStats{},
                                   Clock clock = platform::uptimeSeconds);

    CPUSnapshot cpuSnapshot() override;
    MemorySnapshot memorySnapshot() override;
    std::optional<MemoryPressure> memoryPressure() override;
    QFuture<std::vector<ProcessSample>> topProcesses(int limit, bool sortByMemory) override;
    std::vector<ProcessSample> sampleProcesses(int limit, bool sortByMemory) override;

    // Takes the process baseline now, on the calling thread, unless there is one; the next list
    // is measured from it. True when it was taken by this call.
    bool takeProcessBaseline();

    // The level used when the kernel gives none, from the share of memory in use and the swap in
    // use. Every comparison is strict.
    static MemoryPressure pressureFromUsage(std::int64_t usedBytes, std::int64_t totalBytes,
                                            std::int64_t swapUsedBytes);

private:
    struct ProcessTicks {
        std::int32_t pid = 0;
        std::uint64_t startTime = 0;
        std::uint64_t cpuTicks = 0;
    };
    struct ProcessBaseline {
        std::vector<ProcessTicks> ticks;   // in pid order
        double time = 0;
    };

    // Keeps `processes` read at `now` as the newest baseline when the last one is at least half a
    // second old (or there is none). Caller holds m_processLock.
    void advanceProcessBaseline(const std::vector<platform::PidStat>& processes, double now);
    // Caller holds m_processLock.
    double processorCount();

    const platform::SystemStats m_stats;
    const Clock m_clock;
    const uid_t m_currentUser;

    // Four counters per processor (user, system, idle, nice) of the last successful sample.
    std::optional<std::vector<std::uint64_t>> m_previousTicks;
    std::mutex m_cpuLock;

    // The two newest process baselines, at least half a second apart, and the stat files the
    // list keeps open between samples.
    platform::ProcStatFiles m_processFiles;
    std::optional<ProcessBaseline> m_olderProcessBaseline;
    std::optional<ProcessBaseline> m_latestProcessBaseline;
    double m_processorCount = 0;   // read with the first list
    std::mutex m_processLock;
};
