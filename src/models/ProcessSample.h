#pragma once

#include <QHash>
#include <QString>

#include <cstddef>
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

    qint32 id() const { return pid; }
    bool operator==(const ProcessSample&) const = default;
};

inline size_t qHash(const ProcessSample& s, size_t seed = 0) noexcept
{
    // 0.0 and -0.0 compare equal, so they must hash alike.
    const double cpu = s.cpuPercent == 0 ? 0.0 : s.cpuPercent;
    return qHashMulti(seed, s.pid, s.name, cpu, s.memoryBytes, s.isOwnedByCurrentUser, s.threadCount);
}

template <>
struct std::hash<ProcessSample> {
    size_t operator()(const ProcessSample& s) const noexcept { return qHash(s); }
};
