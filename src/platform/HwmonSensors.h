#pragma once

#include "platform/SensorSource.h"

#include <filesystem>

namespace platform {

// What a hwmon folder tells about the device it belongs to.
struct HwmonDevice {
    QString location;          // the device's folder relative to the sysfs root (the hwmon folder itself
                               // when it has no device)
    bool ofBattery = false;    // the device is a power supply of type "Battery"
};

// `hwmonFolder` is a folder of <sysRoot>/class/hwmon (or the path libsensors gives for a chip).
HwmonDevice hwmonDevice(const std::filesystem::path& sysRoot, const std::filesystem::path& hwmonFolder);

// Chips read straight from <sysRoot>/class/hwmon: every temp<N>_input (millidegrees), labelled by
// its temp<N>_label, chips in hwmon order. Inputs that cannot be read or report a fault are left out.
class HwmonSensorSource final : public SensorSource {
public:
    explicit HwmonSensorSource(std::filesystem::path sysRoot = "/sys");
    std::vector<RawTemperature> temperatures() const override;

private:
    std::filesystem::path m_sysRoot;
};

} // namespace platform
