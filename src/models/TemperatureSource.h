#pragma once

#include <QString>

#include <optional>
#include <span>

// Which summary temperature the menu-bar monitor shows when no single sensor is chosen.
// Raw values are the case names.
enum class TemperatureSource {
    cpu,
    gpu,
    battery,
    average,
    max,
};

QString rawValue(TemperatureSource source);
std::optional<TemperatureSource> temperatureSourceFromRawValue(const QString& raw);
std::span<const TemperatureSource> allTemperatureSources();
