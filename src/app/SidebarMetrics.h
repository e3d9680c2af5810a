#pragma once

#include "models/DiskSnapshot.h"
#include "models/MemorySnapshot.h"
#include "models/TemperatureSnapshot.h"
#include "models/TemperatureSource.h"

#include <QString>

#include <optional>

// What the sidebar's disk card and status strip show, as plain functions of their samples.
namespace sidebar {

// The shortest fill a usage bar draws, so an almost empty volume still shows a sliver.
inline constexpr double kMinimumFill = 6;

// "<used> / <total>", or "—" while the total is unknown.
QString diskUsageText(const DiskSnapshot& disk);

// "<free> free" in the current language.
QString diskFreeText(const DiskSnapshot& disk);

// The filled width of a bar `width` wide at `fraction`: at least kMinimumFill, at most the whole
// width. A fraction that is not a number draws the minimum.
double usageFillWidth(double fraction, double width);

// The strip's temperature: the summary value the source names in whole degrees Celsius ("47°C"),
// or nothing when the snapshot has no such value. The menu bar's sensor and Fahrenheit choices
// do not apply here.
std::optional<QString> temperatureText(const TemperatureSnapshot& snapshot, TemperatureSource source);

} // namespace sidebar
