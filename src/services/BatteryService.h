#pragma once

#include "services/BatteryMonitoring.h"

#include <QVariantMap>

#include <functional>
#include <memory>

namespace platform {
class PowerSupplies;
} // namespace platform

class TemperatureMonitoring;

// Reads the internal battery and the power adapter into one snapshot. Keeps no state; every
// call reads afresh, and calls may run on any thread at once.
class BatteryService final : public BatteryMonitoring {
public:
    // Makes the temperature service asked for the battery's temperature when the battery does
    // not report one itself.
    using TemperatureServiceFactory = std::function<std::unique_ptr<TemperatureMonitoring>()>;

    // The machine's power supplies and sensors.
    BatteryService();
    BatteryService(std::shared_ptr<const platform::PowerSupplies> power, TemperatureServiceFactory makeTemperatureService);
    ~BatteryService() override;

    // A machine without an internal battery reports itself present = false and on mains power.
    BatterySnapshot snapshot() const override;

    // The internal battery's electrical properties; empty when there is no battery.
    QVariantMap smartBatteryProperties() const;

private:
    std::shared_ptr<const platform::PowerSupplies> m_power;
    TemperatureServiceFactory m_makeTemperatureService;
};
