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
    // Nothing until a scan has stamped it (the cleanup tile's "—" beside it).
    std::optional<qint64> reclaimable;
};

// One line of a detail sheet: a title and its value, the value in the tone given (else in the
// primary text colour).
struct MetricDetailRow {
    QString title;
    QString value;
    std::optional<Tone> tone;

    bool operator==(const MetricDetailRow&) const = default;
};

// The destination a metric's "open full view" button selects.
NavItem metricDestination(DashboardMetric metric);

// The rows under a metric's gauge, in order: storage, memory, processor and network have rows;
// battery and temperature show their inspectors instead and have none.
std::vector<MetricDetailRow> metricDetailRows(DashboardMetric metric, const MetricDetailValues& values);
