#pragma once

#include "platform/SensorSource.h"

#include <filesystem>
#include <optional>
#include <vector>

namespace platform {

// The zones of <sysRoot>/class/thermal: each thermal_zone<N>'s type and temp (millidegrees), in
// zone order. A zone whose temperature cannot be read (a disabled one, say) is left out.
class ThermalZoneSource final : public SensorSource {
public:
    explicit ThermalZoneSource(std::filesystem::path sysRoot = "/sys");
    std::vector<RawTemperature> temperatures() const override;

private:
    std::filesystem::path m_sysRoot;
};

// How hot the machine runs against the limits its firmware and drivers set.
enum class ThermalState { nominal, fair, serious, critical };

// One thermal zone's temperature and trip points, in degrees Celsius, by kind of trip. Active
// trips (fans) say nothing of how hot the machine runs and are not kept.
struct ThermalZoneTrips {
    double celsius = 0;
    std::vector<double> passive;    // the kernel starts to slow the processor down
    std::vector<double> hot;        // the kernel warns that the machine runs hot
    std::vector<double> critical;   // the kernel shuts the machine down

    bool operator==(const ThermalZoneTrips&) const = default;
};

// At or past a critical trip critical, else at or past a hot trip serious, else at or past a
// passive trip fair, else nominal; nothing for a zone without any of those trips.
std::optional<ThermalState> thermalStateOfZone(const ThermalZoneTrips& zone);
// A chip's input against its own limits: at or past the critical limit critical, at or past the
// high limit serious, else nominal; nothing for an input without limits.
std::optional<ThermalState> thermalStateOfReading(const RawTemperature& reading);

// The zones of <sysRoot>/class/thermal that are not disabled and have a readable temperature,
// in zone order, with their trips. A trip at or below 0 °C is one the driver left unset
// (x86_pkg_temp's writable trips read 0) and is not kept.
std::vector<ThermalZoneTrips> readThermalZoneTrips(const std::filesystem::path& sysRoot);

// The machine's thermal state: the hottest state of the zones that have trips; where no zone
// has any, the hottest state of the inputs `chips` reads with their limits (libsensors); nothing
// when neither says anything. `chips` is only read when the zones say nothing.
std::optional<ThermalState> machineThermalState(const std::filesystem::path& sysRoot, const SensorSource& chips);

} // namespace platform
