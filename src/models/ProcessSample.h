#pragma once

#include <QHash>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>

// One row of the process list, as sampled. `cpuPercent` is on the process list's scale: 100 per
// fully busy core, so values above 100 occur.
struct ProcessSample {
    qint32 pid = 0;
    QString name;
    double cpuPercent = 0;
    qint64 memoryBytes = 0;   // resident
    bool isOwnedByCurrentUser = false;
    qint64 threadCount = 0;   // filled in after the sample is built
    // When the process started, in clock ticks after boot: with the pid it names one process,
    // since a pid is reused only by a process that starts later. 0 when unknown.
    std::uint64_t startTime = 0;

    qint32 id() const { return pid; }
    bool operator==(const ProcessSample&) const = default;
};

// The one rule for ending a process: only the user's own, never pid 0 or 1 (the scheduler and
// init), and never this program itself (`ownPid`). The tables offer their terminate buttons by
// it, the memory monitor suggests by it, and the terminate helper refuses by it before it makes
// any system call.
inline bool mayTerminate(const ProcessSample& process, qint64 ownPid)
{
    return process.isOwnedByCurrentUser && process.pid > 1 && process.pid != ownPid;
}

inline size_t qHash(const ProcessSample& s, size_t seed = 0) noexcept
{
    // 0.0 and -0.0 compare equal, so they must hash alike.
    const double cpu = s.cpuPercent == 0 ? 0.0 : s.cpuPercent;
    return qHashMulti(seed, s.pid, s.name, cpu, s.memoryBytes, s.isOwnedByCurrentUser, s.threadCount,
                      quint64(s.startTime));
}

template <>
struct std::hash<ProcessSample> {
    size_t operator()(const ProcessSample& s) const noexcept { return qHash(s); }
};
