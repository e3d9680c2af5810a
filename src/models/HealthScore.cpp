#include "models/HealthScore.h"

#include "common/Formatters.h"
#include "common/Localized.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace {

struct CurvePoint {
    double x;
    double y;
};

using Curve = std::array<CurvePoint, 5>;

constexpr Curve kStorageCurve{{{0, 100}, {0.6, 92}, {0.8, 72}, {0.9, 45}, {1.0, 8}}};
constexpr Curve kCpuCurve{{{0, 100}, {0.5, 90}, {0.75, 72}, {0.9, 50}, {1.0, 30}}};

// Flat beyond the end points, exact at the inner points, linear in between. A NaN input reads
// as the curve's start, the same as no use at all.
double evaluate(const Curve& curve, double x)
{
    if (std::isnan(x) || x <= curve.front().x)
        return curve.front().y;
    if (x >= curve.back().x)
        return curve.back().y;
    for (std::size_t i = 0; i + 1 < curve.size(); ++i) {
        const CurvePoint& p0 = curve[i];
        const CurvePoint& p1 = curve[i + 1];
        if (x == p0.x)
            return p0.y;
        if (x < p1.x)
            return p0.y + (x - p0.x) * (p1.y - p0.y) / (p1.x - p0.x);
    }
    return curve.back().y;
}

double memoryBase(MemoryPressure pressure)
{
    switch (pressure) {
    case MemoryPressure::normal:
        return 95;
    case MemoryPressure::warning:
        return 62;
    case MemoryPressure::critical:
        return 28;
    }
    return 95;
}

} // namespace

double HealthScore::storageCurve(double usedFraction)
{
    return evaluate(kStorageCurve, usedFraction);
}

double HealthScore::cpuCurve(double load)
{
    return evaluate(kCpuCurve, load);
}

HealthScore HealthScore::compute(qint64 totalBytes, qint64 freeBytes, const MemorySnapshot& memory,
                                 double processorLoad)
{
    // No sampler reports a NaN load; should one arrive it counts as idle rather than poisoning
    // the total (and the rounding after it).
    if (std::isnan(processorLoad))
        processorLoad = 0;

    double storageFraction = 0;
    if (totalBytes > 0) {
        qint64 used = 0;
        // Free space from a confused volume query can be anything; never let the difference wrap.
        if (__builtin_sub_overflow(totalBytes, freeBytes, &used))
            used = freeBytes < 0 ? std::numeric_limits<qint64>::max() : 0;
        storageFraction = std::clamp(static_cast<double>(std::max<qint64>(used, 0)) / static_cast<double>(totalBytes),
                                     0.0, 1.0);
    }
    const double storageTerm = totalBytes > 0 ? storageCurve(storageFraction) * 0.45 : 36.0;

    const double swapPenalty = std::min(25.0, static_cast<double>(memory.swapUsedBytes) / 1073741824.0 * 8.0);
    const double memoryTerm = std::max(5.0, memoryBase(memory.pressure) - swapPenalty) * 0.35;

    const double cpuTerm = cpuCurve(processorLoad) * 0.2;

    const double total = cpuTerm + (memoryTerm + storageTerm);

    HealthScore result;
    result.score = std::clamp<qint64>(static_cast<qint64>(std::round(total)), 0, 100);

    const double memoryFraction = memory.totalBytes > 0
        ? std::clamp(static_cast<double>(memory.usedBytes) / static_cast<double>(memory.totalBytes), 0.0, 1.0)
        : 0.0;

    result.components = {
        {localized(QStringLiteral("health.comp.storage")), storageFraction,
         totalBytes > 0 ? localizedFormat(QStringLiteral("health.used"), {formatPercent(storageFraction, 0)})
                        : localized(QStringLiteral("health.unavailable"))},
        {localized(QStringLiteral("health.comp.memory")), memoryFraction,
         localizedFormat(QStringLiteral("health.pressureDetail"), {title(memory.pressure)})},
        {localized(QStringLiteral("health.comp.cpu")), processorLoad,
         localizedFormat(QStringLiteral("health.used"), {formatPercent(processorLoad, 0)})},
    };
    return result;
}
