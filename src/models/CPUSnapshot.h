#pragma once

#include <QtGlobal>

#include <vector>

// One processor sample. Fractions run from 0 to 1. A default-constructed snapshot is the empty
// one: nothing busy, fully idle, no cores.
struct CPUSnapshot {
    double totalUsage = 0;
    double userUsage = 0;
    double systemUsage = 0;
    double idle = 1.0;
    std::vector<double> coreUsages;   // in core order
    qint64 coreCount = 0;

    // Shown before the first sample and returned when the system refuses its statistics.
    static const CPUSnapshot& empty();

    bool operator==(const CPUSnapshot&) const = default;
};

inline const CPUSnapshot& CPUSnapshot::empty()
{
    static const CPUSnapshot value;
    return value;
}
