#pragma once

#include "common/MenuBarMetric.h"
#include "models/BatterySnapshot.h"
#include "models/NetworkSnapshot.h"
#include "models/TemperatureSnapshot.h"

#include <QtGlobal>

#include <cstdint>
#include <optional>

// One sample of the menu-bar monitor. Only the metrics the user lists are read, so a sample
// also records which metrics it (or an earlier sample) has actually read: a metric never read
// shows "—" instead of a zero that would look like a reading.
struct MenuBarMonitorSnapshot {
    double cpu = 0;                 // processor load 0…1
    double memFraction = 0;         // used ÷ total memory, 0…1
    qint64 memUsedBytes = 0;
    qint64 diskFree = 0;            // free bytes of the start-up volume
    double diskUsedFraction = 0;    // 0…1
    std::optional<double> temperature;   // °C, as the temperature choice picks it
    TemperatureSnapshot temperatureSnapshot;
    NetworkSnapshot network;
    BatterySnapshot battery = noBattery();
    bool hasSample = false;         // a sample has been published
    std::uint32_t sampledMetrics = 0;   // one bit per MenuBarMetric that has been read

    bool isSampled(MenuBarMetric metric) const { return hasSample && (sampledMetrics & bit(metric)) != 0; }
    void markSampled(MenuBarMetric metric) { sampledMetrics |= bit(metric); }

    // The value before the first sample.
    static MenuBarMonitorSnapshot empty() { return {}; }

    // What the battery read gives on a machine without one.
    static BatterySnapshot noBattery()
    {
        BatterySnapshot snapshot;
        snapshot.isPluggedIn = true;
        return snapshot;
    }

    bool operator==(const MenuBarMonitorSnapshot&) const = default;

private:
    static std::uint32_t bit(MenuBarMetric metric) { return std::uint32_t(1) << unsigned(metric); }
};
