#pragma once

#include "models/MemorySnapshot.h"

#include <QString>

#include <vector>

// One number from 0 to 100 for the machine's state, explained by three components
// (storage, memory, processor).
struct HealthScore {
    struct Component {
        QString name;   // localized
        double usageFraction = 0;
        QString detail;   // localized

        const QString& id() const { return name; }
        bool operator==(const Component&) const = default;
    };

    qint64 score = 0;
    std::vector<Component> components;

    // Shown before the first computation.
    static const HealthScore& empty();

    // Scores the start-up volume's space, the memory pressure with its swap, and the processor
    // load (a fraction; not limited here). Pure apart from the text lookups.
    static HealthScore compute(qint64 totalBytes, qint64 freeBytes, const MemorySnapshot& memory,
                               double processorLoad);

    // The scoring curves: piecewise linear, flat beyond their end points.
    static double storageCurve(double usedFraction);
    static double cpuCurve(double load);

    bool operator==(const HealthScore&) const = default;
};

inline const HealthScore& HealthScore::empty()
{
    static const HealthScore value;
    return value;
}
