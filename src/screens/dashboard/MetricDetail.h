#pragma once

#include "models/CPUSnapshot.h"
#include "models/DiskSnapshot.h"
#include "models/MemorySnapshot.h"
#include "models/NavItem.h"
#include "models/NetworkSnapshot.h"
#include "screens/Tone.h"
#include "screens/dashboard/DashboardMetric.h"

#include <QString>

#include <optional>
#include <vector>

// What a metric's detail sheet reads of the dashboard's samples.
struct MetricDetailValues {
    DiskSnapshot disk;
    MemorySnapshot memory;
    CPUSnapshot cpu;
    NetworkSnapshot network;
    qint64 reclaimable = 0;
};

// One line of a detail sheet: a title and its value, the value in the tone given (else in the
// primary text colour).
struct MetricDetailRow {
    QString title;
    QString value;
    std::optional<Tone> tone;

    bool operator==(const MetricDetailRow&) const = default;
};

// One processor's line: "Core N" counted from 1, its load and the load as a percentage.
struct CoreDetailLine {
    QString label;
    double fraction = 0;
    QString percent;

    bool operator==(const CoreDetailLine&) const = default;
};

// The destination a metric's "open full view" button selects.
NavItem metricDestination(DashboardMetric metric);

// Total minus free, never below 0 (a free count above the total gives 0).
qint64 diskUsedBytes(const DiskSnapshot& disk);
// Used over total, within 0…1; 0 for a total below 1 byte.
double storageUsageFraction(const DiskSnapshot& disk);
double memoryUsageFraction(const MemorySnapshot& memory);
// The colour of the memory gauge and of the pressure value.
Tone pressureTone(MemoryPressure pressure);

// The rows under a metric's gauge, in order: storage, memory, processor and network have rows;
// battery and temperature show their inspectors instead and have none.
std::vector<MetricDetailRow> metricDetailRows(DashboardMetric metric, const MetricDetailValues& values);

// One line per processor, in order; none without per-processor loads.
std::vector<CoreDetailLine> coreDetailLines(const CPUSnapshot& cpu);
