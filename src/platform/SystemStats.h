#pragma once

#include "platform/ProcFs.h"
#include "platform/ProcStat.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace platform {

// Seconds on a clock that only moves forward and stops while the machine sleeps; the samplers
// measure their intervals with it.
double uptimeSeconds();

// The machine's processor, memory and per-process statistics, read from /proc below a root
// folder. Holds no state and no open files between calls, so any thread may use it. The full
// process list, which keeps files open, is ProcStatFiles.
class SystemStats {
public:
    explicit SystemStats(ProcFs fs = ProcFs{});

    const ProcFs& fs() const { return m_fs; }

    // Per-processor ticks from /proc/stat; nothing when the file cannot be read or lists no
    // processor.
    std::optional<std::vector<CoreTicks>> coreTicks() const;
    std::optional<MemInfo> memInfo() const;
    // Nothing when the kernel has no pressure accounting (file missing or refused).
    std::optional<MemoryStall> memoryStall() const;
    std::optional<QString> cpuBrand() const;
    // Seconds since the machine started, time asleep included (the first figure of
    // /proc/uptime); nothing when unreadable.
    std::optional<double> secondsSinceBoot() const;

    // Owner and thread count of one process; empty fields when it is gone or unreadable.
    PidStatus processStatus(std::int32_t pid) const;
    // The program name for display (see processDisplayName).
    QString processName(const PidStat& process) const;

    // Units of the process statistics.
    static long ticksPerSecond();
    static std::int64_t pageSize();

private:
    ProcFs m_fs;
};

} // namespace platform
