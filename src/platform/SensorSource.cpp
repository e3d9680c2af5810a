/*
 * Joins several temperature sources into one list and offers two helpers for reading sysfs. The
 * combined source keeps no readings: every call asks its sources again, one after another.
 */
#include "platform/SensorSource.h"

#include "platform/HwmonSensors.h"
#include "platform/LibSensorsSource.h"
#include "platform/SmallFile.h"
#include "platform/ThermalZones.h"


namespace platform {

CombinedSensorSource::CombinedSensorSource(std::vector<std::shared_ptr<const SensorSource>> sources)
    : m_sources(std::move(sources))
{
}

std::vector<RawTemperature> CombinedSensorSource::temperatures() const
{
    std::vector<RawTemperature> all;
    for (const auto& source : m_sources) {
        std::vector<RawTemperature> some = source->temperatures();
        // The readings are moved, since `some` is discarded right after.
        all.insert(all.end(), std::make_move_iterator(some.begin()), std::make_move_iterator(some.end()));
    }
    return all;
}

std::shared_ptr<const SensorSource> systemSensorSource()
{
    const std::filesystem::path sys = "/sys";
    return std::make_shared<CombinedSensorSource>(std::vector<std::shared_ptr<const SensorSource>>{
        std::make_shared<LibSensorsSource>(std::make_shared<HwmonSensorSource>(sys)),
        std::make_shared<ThermalZoneSource>(sys),
    });
}

std::optional<QString> readSysfsAttribute(const std::filesystem::path& file)
{
    // Attributes are a line or two (at most a page); the cap keeps a stray large file out.
    constexpr std::size_t maxBytes = 64 * 1024;
    const SmallFileRead bytes = readSmallFile(file, maxBytes);
    if (!bytes)
        return std::nullopt;
    return QString::fromUtf8(bytes->data(), qsizetype(bytes->size())).trimmed();
}

QString sysfsLocation(const std::filesystem::path& root, const std::filesystem::path& path)
{
    std::error_code error;
    // Needs the path to exist, and resolves links so that a numbered class entry turns into its
    // device folder.
    const std::filesystem::path resolved = std::filesystem::canonical(path, error);
    if (error)
        return {};
    const std::filesystem::path base = std::filesystem::weakly_canonical(root, error);
    if (!error) {
        const std::filesystem::path relative = resolved.lexically_relative(base);
        // Under /sys, /sys/devices/a becomes "devices/a". For /sysfoo/a the relative path starts
        // with "..", so the full path is returned instead. Comparing the whole first component
        // keeps a folder named "..a" inside.
        if (!relative.empty() && *relative.begin() != "..")
            return QString::fromStdString(relative.generic_string());
    }
    return QString::fromStdString(resolved.generic_string());
}

} // namespace platform
