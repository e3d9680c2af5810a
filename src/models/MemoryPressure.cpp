/*
 * Converts memory pressure levels to and from integers and to localized titles. The integer is the
 * enumerator's own value; reading one back searches the table of levels, so a number matching none
 * gives nullopt.
 */
#include "models/MemoryPressure.h"

#include "common/Localized.h"

#include <array>

namespace {

// Both the reverse lookup and the public list read this table, so a level missing here could not
// be read back from its number.
constexpr std::array<MemoryPressure, 3> kAllPressures{
    MemoryPressure::normal, MemoryPressure::warning, MemoryPressure::critical};

} // namespace

int rawValue(MemoryPressure pressure)
{
    return static_cast<int>(pressure);
}

// Searching instead of casting keeps out-of-range numbers from becoming levels: 2 gives critical,
// 3 gives nullopt.
std::optional<MemoryPressure> memoryPressureFromRawValue(int raw)
{
    for (MemoryPressure pressure : kAllPressures)
        if (rawValue(pressure) == raw)
            return pressure;
    return std::nullopt;
}

std::span<const MemoryPressure> allMemoryPressures()
{
    return kAllPressures;
}

QString titleKey(MemoryPressure pressure)
{
    switch (pressure) {
    case MemoryPressure::normal:
        return QStringLiteral("pressure.normal");
    case MemoryPressure::warning:
        return QStringLiteral("pressure.warning");
    case MemoryPressure::critical:
        return QStringLiteral("pressure.critical");
    }
    return {};
}

QString title(MemoryPressure pressure)
{
    return localized(titleKey(pressure));
}
