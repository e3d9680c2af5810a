#include "platform/SensorSource.h"

#include "platform/HwmonSensors.h"
#include "platform/LibSensorsSource.h"
#include "platform/ThermalZones.h"

#include <QFile>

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
    QFile f(QString::fromStdString(file.string()));
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Attributes are a line or two; the cap keeps a stray large file from being slurped.
    const QByteArray bytes = f.read(4096);
    if (f.error() != QFileDevice::NoError)
        return std::nullopt;
    return QString::fromUtf8(bytes).trimmed();
}

QString sysfsLocation(const std::filesystem::path& root, const std::filesystem::path& path)
{
    std::error_code error;
    const std::filesystem::path resolved = std::filesystem::canonical(path, error);
    if (error)
        return {};
    const std::filesystem::path base = std::filesystem::weakly_canonical(root, error);
    if (!error) {
        const std::filesystem::path relative = resolved.lexically_relative(base);
        if (!relative.empty() && *relative.begin() != "..")
            return QString::fromStdString(relative.generic_string());
    }
    return QString::fromStdString(resolved.generic_string());
}

} // namespace platform
