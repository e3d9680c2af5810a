#pragma once

#include "models/DiskSnapshot.h"
#include "models/MemorySnapshot.h"

// How full a volume or the memory is. Every gauge, bar, tone and score reads these, so a
// misreported sample (no total, more free than total) shows the same everywhere.

// Total minus free, never below 0.
qint64 usedBytes(const DiskSnapshot& disk);
// Used over total within 0…1; 0 when the total is below 1 byte.
double usedFraction(const DiskSnapshot& disk);
double usedFraction(const MemorySnapshot& memory);
