#include "models/UsedShare.h"

#include <algorithm>

namespace {

double share(qint64 part, qint64 total)
{
    if (total < 1)
        return 0;
    return std::clamp(double(part) / double(total), 0.0, 1.0);
}

} // namespace

qint64 usedBytes(const DiskSnapshot& disk)
{
    qint64 used = 0;
    // A free count far below zero would overflow the subtraction: such a volume is full.
    if (__builtin_sub_overflow(disk.totalBytes, disk.freeBytes, &used))
        return disk.freeBytes < 0 ? disk.totalBytes : 0;
    return std::max<qint64>(used, 0);
}

double usedFraction(const DiskSnapshot& disk)
{
    return share(usedBytes(disk), disk.totalBytes);
}

double usedFraction(const MemorySnapshot& memory)
{
    return share(memory.usedBytes, memory.totalBytes);
}
