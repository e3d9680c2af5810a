#pragma once

#include "services/TemperatureMonitoring.h"

#include <memory>
#include <optional>
#include <vector>

namespace platform {
class PowerSupplies;
class SensorSource;
} // namespace platform

// Reads the temperature sensors, names them so that processor, graphics and battery sensors can
// be told apart, and sums them up. Keeps nothing between reads; after creation it is read-only,
// so several threads may read at once.
//
// Names: the processor drivers' readings (coretemp, k10temp, k8temp, zenpower, via_cputemp) are
// "CPU " + label, the graphics drivers' (amdgpu, radeon, nouveau, i915, xe) "GPU " + label, a
// battery's own sensor "Battery " + its name; other chips are "<chip> <label>" and thermal zones
// go by their type. Ids stay the same from one boot to the next: "hwmon:<chip>:<device folder>:
// <input>" and "thermal:<type>:<zone folder>"; a sensor whose folder cannot be found gets
// "session:<id of this run>:<name>:<occurrence>" instead.
class TemperatureService final : public TemperatureMonitoring {
public:
    // The machine's sensors and batteries.
    TemperatureService();
    TemperatureService(std::shared_ptr<const platform::SensorSource> sensors,
                       std::shared_ptr<const platform::PowerSupplies> power);
    ~TemperatureService() override;

    TemperatureSnapshot snapshot() const override;

    // Named readings within (0, 130) °C, one per id, sorted by id, with channels numbering the
    // readings that share a name.
    std::vector<TemperatureReading> readSensors() const;

    // The internal battery's own temperature, when it reports one within −20…100 °C.
    std::optional<double> smartBatteryTemperature() const;

private:
    std::shared_ptr<const platform::SensorSource> m_sensors;
    std::shared_ptr<const platform::PowerSupplies> m_power;
};
