/*
 * Free functions that prepare temperature readings for a sensor list: filtering and ordering,
 * stripes, labels, and the running lowest and highest value per sensor. They keep no state between
 * calls; the range map belongs to the caller and is changed in place.
 */
#include "screens/monitors/SensorReadings.h"

#include "common/Localized.h"
#include "common/LocalizedSearch.h"

#include <QCollator>

#include <algorithm>

std::vector<TemperatureReading> visibleReadings(const std::vector<TemperatureReading>& readings, const QString& query,
                                                bool hottestFirst)
{
    std::vector<TemperatureReading> visible;
    visible.reserve(readings.size());
    const LocalizedSearch search(query);
    for (const TemperatureReading& reading : readings) {
        if (search.foundIn(reading.name))
            visible.push_back(reading);
    }
    if (hottestFirst) {
        // The comparison must stay strict: equal temperatures then count as equivalent and keep
        // their order, while >= would break the ordering the sort requires.
        std::stable_sort(visible.begin(), visible.end(),
                         [](const TemperatureReading& a, const TemperatureReading& b) { return a.celsius > b.celsius; });
    } else {
        // The same order the temperature service gives its readings by name.
        QCollator collator = localizedCollator();
        collator.setNumericMode(true);
        std::stable_sort(visible.begin(), visible.end(), [&](const TemperatureReading& a, const TemperatureReading& b) {
            return collator.compare(a.name, b.name) < 0;
        });
    }
    return visible;
}

std::vector<bool> readingStripes(const std::vector<TemperatureReading>& visible)
{
    std::vector<bool> stripes;
    stripes.reserve(visible.size());
    for (const TemperatureReading& reading : visible) {
        // Looks up the first equal reading instead of using the row's own index: for A, A, B the
        // positions are 0, 0, 2, so all three are striped.
        const auto first = std::find(visible.begin(), visible.end(), reading);
        stripes.push_back((first - visible.begin()) % 2 == 0);
    }
    return stripes;
}

QString readingLabel(const TemperatureReading& reading)
{
    if (!reading.channel)
        return reading.name;
    return reading.name + QStringLiteral(" \u00B7 ") + QString::number(*reading.channel);
}

void widenRanges(SensorRanges& ranges, const std::vector<TemperatureReading>& readings)
{
    for (const TemperatureReading& reading : readings) {
        const double c = reading.celsius;
        // An existing entry is left untouched here and widened below. Readings of 40, 55 and 38
        // for one id give 40 to 40, 40 to 55, then 38 to 55.
        const auto [it, added] = ranges.try_emplace(reading.id(), TemperatureRange{c, c});
        if (!added) {
            it->second.lower = std::min(it->second.lower, c);
            it->second.upper = std::max(it->second.upper, c);
        }
    }
}
