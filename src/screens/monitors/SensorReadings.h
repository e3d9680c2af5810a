#pragma once

#include "models/TemperatureSnapshot.h"

#include <QString>

#include <map>
#include <vector>

// The lowest and highest temperature seen for one sensor, in degrees Celsius.
struct TemperatureRange {
    double lower = 0;
    double upper = 0;

    bool operator==(const TemperatureRange&) const = default;
};

// Ranges keyed by the reading's id (its sensor id, else its name). An empty map means the
// embedding screen keeps no ranges at all.
using SensorRanges = std::map<QString, TemperatureRange>;

// The readings a sensor list shows, in display order: those whose name contains `query` as the
// language compares letters (case ignored, accents significant; the query is taken as typed,
// blanks included; ids and channels are not searched), hottest first or by name as the language sorts it with numbers by value ("x2"
// before "x10"). The sort is stable, so equal readings keep the snapshot's order.
std::vector<TemperatureReading> visibleReadings(const std::vector<TemperatureReading>& readings, const QString& query,
                                                bool hottestFirst);

// Whether each visible row is striped: the rows at even positions are, a reading listed twice
// taking the stripe of its first position.
std::vector<bool> readingStripes(const std::vector<TemperatureReading>& visible);

// A row's label: the name, then " · " and the channel when there is one.
QString readingLabel(const TemperatureReading& reading);

// Widens `ranges` by every reading of `readings`, in order: a new key starts at its value, a
// known one takes in the value. Ranges never narrow and keys are never removed.
void widenRanges(SensorRanges& ranges, const std::vector<TemperatureReading>& readings);
