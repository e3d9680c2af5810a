#pragma once

#include "models/BatteryElectrical.h"

#include <QString>

#include <optional>

// One battery sample. Times are in minutes.
struct BatterySnapshot {
    bool isPresent = false;   // the machine has an internal battery
    qint64 percentage = 0;    // 0…100
    bool isCharging = false;
    bool isPluggedIn = false;   // running on external power
    std::optional<qint64> cycleCount;
    std::optional<QString> health;   // the condition as the power source states it, e.g. "Good"
    std::optional<qint64> timeToEmptyMinutes;
    std::optional<qint64> timeToFullMinutes;
    BatteryElectrical electrical;

    // The condition for display: the known conditions map to localized texts (matched exactly,
    // case included), any other text is shown as it is, and an absent one stays absent.
    std::optional<QString> localizedHealth() const;

    bool operator==(const BatterySnapshot&) const = default;
};
