#pragma once

#include "models/MemoryPressure.h"

#include <QtGlobal>

// One memory sample; every count is in bytes.
struct MemorySnapshot {
    qint64 totalBytes = 0;   // physical memory
    qint64 usedBytes = 0;
    qint64 freeBytes = 0;
    qint64 activeBytes = 0;
    qint64 wiredBytes = 0;
    qint64 compressedBytes = 0;
    qint64 appBytes = 0;
    qint64 cachedBytes = 0;
    qint64 swapUsedBytes = 0;
    MemoryPressure pressure = MemoryPressure::normal;

    bool operator==(const MemorySnapshot&) const = default;
};
