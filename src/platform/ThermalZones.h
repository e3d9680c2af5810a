#pragma once

#include "platform/SensorSource.h"

#include <filesystem>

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

} // namespace platform
