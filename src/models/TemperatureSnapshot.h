#pragma once

#include "models/TemperatureSource.h"

#include <QHash>
#include <QString>

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

// One sensor's reading in degrees Celsius.
struct TemperatureReading {
    QString name;
    double celsius = 0;
    QString sensorID;                // stable identifier; may be empty
    std::optional<qint64> channel;   // 1, 2, … for sensors sharing a name

    // The sensor identifier when there is one, else the name.
    QString id() const { return sensorID.isEmpty() ? name : sensorID; }
    bool operator==(const TemperatureReading&) const = default;
};

inline size_t qHash(const TemperatureReading& r, size_t seed = 0) noexcept
{
    // A marker tells an absent channel from a present one, so channel 0 and none differ.
    seed = qHashMulti(seed, r.name, r.celsius, r.sensorID, r.channel.has_value());
    return r.channel ? qHashMulti(seed, *r.channel) : seed;
}

template <>
struct std::hash<TemperatureReading> {
    size_t operator()(const TemperatureReading& r) const noexcept { return qHash(r); }
};

// Summary values in degrees Celsius, each absent when no sensor of that kind was read.
// A default-constructed snapshot is the empty one.
struct TemperatureSnapshot {
    std::optional<double> cpu;
    std::optional<double> gpu;
    std::optional<double> battery;
    std::optional<double> average;
    std::optional<double> maxValue;
    qint64 sensorCount = 0;
    std::vector<TemperatureReading> readings;

    static const TemperatureSnapshot& empty();

    // The summary value the source names (`max` reads `maxValue`).
    std::optional<double> value(TemperatureSource source) const
    {
        switch (source) {
        case TemperatureSource::cpu:
            return cpu;
        case TemperatureSource::gpu:
            return gpu;
        case TemperatureSource::battery:
            return battery;
        case TemperatureSource::average:
            return average;
        case TemperatureSource::max:
            return maxValue;
        }
        return std::nullopt;
    }

    bool operator==(const TemperatureSnapshot&) const = default;
};

inline const TemperatureSnapshot& TemperatureSnapshot::empty()
{
    static const TemperatureSnapshot value;
    return value;
}
