#include "platform/ThermalZones.h"

#include <algorithm>

namespace platform {

ThermalZoneSource::ThermalZoneSource(std::filesystem::path sysRoot)
    : m_sysRoot(std::move(sysRoot))
{
}

std::vector<RawTemperature> ThermalZoneSource::temperatures() const
{
    std::vector<std::pair<qint64, std::filesystem::path>> zones;
    std::error_code error;
    const std::filesystem::path thermal = m_sysRoot / "class" / "thermal";
    for (std::filesystem::directory_iterator it(thermal, error), end; !error && it != end; it.increment(error)) {
        const QString name = QString::fromStdString(it->path().filename().string());
        static const QString prefix = QStringLiteral("thermal_zone");
        bool ok = false;
        const qint64 number = name.startsWith(prefix) ? name.mid(prefix.size()).toLongLong(&ok) : 0;
        if (ok)
            zones.emplace_back(number, it->path());
    }
    std::sort(zones.begin(), zones.end());

    std::vector<RawTemperature> readings;
    for (const auto& [number, folder] : zones) {
        const std::optional<QString> type = readSysfsAttribute(folder / "type");
        const std::optional<QString> temp = readSysfsAttribute(folder / "temp");
        bool ok = false;
        const qint64 millidegrees = temp ? temp->toLongLong(&ok) : 0;
        if (!type || type->isEmpty() || !ok)
            continue;
        RawTemperature reading;
        reading.origin = RawTemperature::Origin::thermalZone;
        reading.chip = *type;
        reading.location = sysfsLocation(m_sysRoot, folder);
        reading.celsius = double(millidegrees) / 1000.0;
        readings.push_back(std::move(reading));
    }
    return readings;
}

} // namespace platform
