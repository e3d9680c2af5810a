#pragma once

#include "models/BatterySnapshot.h"

#include <QString>

#include <optional>
#include <vector>

// One title and value line of a telemetry table, both already display text.
struct TelemetryLine {
    QString title;
    QString value;

    bool operator==(const TelemetryLine&) const = default;
};

// A titled table of telemetry lines.
struct TelemetrySection {
    QString title;
    std::vector<TelemetryLine> rows;

    bool operator==(const TelemetrySection&) const = default;
};

// Everything the battery inspector shows, as text, from one snapshot. Without a battery only
// `emptyTitle` is filled, whatever else the snapshot holds.
struct BatteryInspectorText {
    bool isPresent = false;
    QString emptyTitle;
    QString charge;               // the percentage, limited to 0…100 %
    double chargeFraction = 0;    // percentage / 100 as it is, for the charge bar
    QString chargeState;          // charging, plugged in, or on battery
    std::vector<TelemetryLine> powerTiles;     // adapter input, system, battery power
    std::vector<TelemetrySection> sections;    // battery, capacity, adapter: six lines each
    QString note;
};

BatteryInspectorText batteryInspectorText(const BatterySnapshot& battery);

// Voltage times current, with the current's sign (negative while the battery discharges, as the
// power supply reports it); nothing unless both are known.
std::optional<double> batteryPower(const BatteryElectrical& electrical);

// Full-charge capacity against design capacity, in percent; nothing when either is unknown or
// the design capacity is not above 0. Above 100 when the battery holds more than it was made for.
std::optional<double> capacityRatio(const BatteryElectrical& electrical);
