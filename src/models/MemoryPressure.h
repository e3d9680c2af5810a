#pragma once

#include <QString>

#include <optional>
#include <span>

// The system's memory pressure level, ordered from least to most serious.
enum class MemoryPressure {
    normal = 0,
    warning = 1,
    critical = 2,
};

int rawValue(MemoryPressure pressure);
std::optional<MemoryPressure> memoryPressureFromRawValue(int raw);
std::span<const MemoryPressure> allMemoryPressures();

// "pressure." followed by the case name.
QString titleKey(MemoryPressure pressure);
QString title(MemoryPressure pressure);
