#pragma once

#include <QString>

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

namespace platform {

// One temperature as a sensor chip or a thermal zone reports it, before the temperature service
// names it.
struct RawTemperature {
    enum class Origin { chip, thermalZone };

    Origin origin = Origin::chip;
    QString chip;        // the chip's driver name ("coretemp", "amdgpu"), or the zone's type ("x86_pkg_temp")
    QString location;    // the device's folder under /sys ("devices/platform/coretemp.0"); unlike the
                         // hwmonN and thermal_zoneN numbers it stays the same from one boot to the next
    QString feature;     // "temp2"; empty for a zone
    QString label;       // "Core 0", or the feature name when the chip has no label; empty for a zone
    bool ofBattery = false;   // the chip is a battery's own sensor
    double celsius = 0;
    // The chip's own limits for this input (temp<N>_max and temp<N>_crit), where it has them;
    // never for a zone, whose limits are its trip points.
    std::optional<double> highLimit;
    std::optional<double> criticalLimit;

    bool operator==(const RawTemperature&) const = default;
};

// A place temperatures are read from. Implementations are read-only after creation and may be
// read from several threads at once.
class SensorSource {
public:
    virtual ~SensorSource() = default;
    // Everything readable right now; an empty list when nothing is.
    virtual std::vector<RawTemperature> temperatures() const = 0;
};

// The readings of several sources, in the order given.
class CombinedSensorSource final : public SensorSource {
public:
    explicit CombinedSensorSource(std::vector<std::shared_ptr<const SensorSource>> sources);
    std::vector<RawTemperature> temperatures() const override;

private:
    std::vector<std::shared_ptr<const SensorSource>> m_sources;
};

// The machine's sensors: the chips through libsensors (read straight from /sys/class/hwmon when
// the library cannot start), then the zones of /sys/class/thermal.
std::shared_ptr<const SensorSource> systemSensorSource();

// The text of one sysfs attribute without its trailing newline; nullopt when it cannot be read.
std::optional<QString> readSysfsAttribute(const std::filesystem::path& file);

// The path as text, relative to `root` when it lies inside it (both taken with links resolved);
// empty when the path does not exist.
QString sysfsLocation(const std::filesystem::path& root, const std::filesystem::path& path);

} // namespace platform
