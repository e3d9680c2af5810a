/*
 * Turns each summary-temperature choice into its text and back. Reading goes through the writing
 * side: the text is compared with `rawValue` of each entry of `kAllSources`, so the spellings
 * stand in one place.
 */
#include "models/TemperatureSource.h"

#include <array>

namespace {

// A new enumerator must be added here too, or its text would not be read back.
constexpr std::array<TemperatureSource, 5> kAllSources{
    TemperatureSource::cpu, TemperatureSource::gpu, TemperatureSource::battery,
    TemperatureSource::average, TemperatureSource::max};

} // namespace

QString rawValue(TemperatureSource source)
{
    switch (source) {
    case TemperatureSource::cpu:
        return QStringLiteral("cpu");
    case TemperatureSource::gpu:
        return QStringLiteral("gpu");
    case TemperatureSource::battery:
        return QStringLiteral("battery");
    case TemperatureSource::average:
        return QStringLiteral("average");
    case TemperatureSource::max:
        return QStringLiteral("max");
    }
    return {};
}

std::optional<TemperatureSource> temperatureSourceFromRawValue(const QString& raw)
{
    for (TemperatureSource source : kAllSources)
        if (rawValue(source) == raw)
            return source;
    return std::nullopt;
}

std::span<const TemperatureSource> allTemperatureSources()
{
    return kAllSources;
}
