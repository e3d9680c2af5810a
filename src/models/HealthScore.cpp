/*
 * Rates the machine from 0 to 100 by adding weighted terms for storage (0.45), memory (0.35) and
 * processor load (0.2). Storage and load go through piecewise linear curves, while memory starts
 * from the pressure level and loses points for swap in use. The same pass builds the localized
 * rows that are shown beside the score.
 */
#include "models/HealthScore.h"

#include "common/Formatters.h"
#include "common/Localized.h"
#include "models/UsedShare.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

struct CurvePoint {
    double x;
    double y;
};

using Curve = std::array<CurvePoint, 5>;

// Each point is a used fraction and its score. The x values must rise, because evaluate takes the
// first segment that ends beyond the input.
constexpr Curve kStorageCurve{{{0, 100}, {0.6, 92}, {0.8, 72}, {0.9, 45}, {1.0, 8}}};
constexpr Curve kCpuCurve{{{0, 100}, {0.5, 90}, {0.75, 72}, {0.9, 50}, {1.0, 30}}};

// Flat beyond the end points, exact at the inner points, linear in between. A NaN input reads
// as the curve's start, the same as no use at all.
double evaluate(const Curve& curve, double x)
{
    // NaN fails every comparison, so without this test it would fall through to the last point and
    // score worst.
    if (std::isnan(x) || x <= curve.front().x)
        return curve.front().y;
    if (x >= curve.back().x)
        return curve.back().y;
    for (std::size_t i = 0; i + 1 < curve.size(); ++i) {
        const CurvePoint& p0 = curve[i];
        const CurvePoint& p1 = curve[i + 1];
        if (x == p0.x)
            return p0.y;
        // A storage use of 0.7 lies between 0.6 and 0.8: 92 + 0.1 * (72 - 92) / 0.2 = 82.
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

    const double storageFraction = usedFraction(DiskSnapshot{QString(), totalBytes, freeBytes});
    // Without a known capacity the term is fixed at 36, what a curve value of 80 would give. This
    // also keeps an unknown disk from scoring as an empty one.
    const double storageTerm = totalBytes > 0 ? storageCurve(storageFraction) * 0.45 : 36.0;

    // Swap costs 8 points per GiB, so 2 GiB costs 16, and the cap of 25 is reached at 3.125 GiB.
    const double swapPenalty = std::min(25.0, static_cast<double>(memory.swapUsedBytes) / 1073741824.0 * 8.0);
    // The floor matters at critical pressure with full penalty: 28 - 25 = 3 is raised to 5 before
    // weighting.
    const double memoryTerm = std::max(5.0, memoryBase(memory.pressure) - swapPenalty) * 0.35;

    const double cpuTerm = cpuCurve(processorLoad) * 0.2;

    // The best sum is 20 + 33.25 + 45 = 98.25, so an idle machine with an empty disk and no swap
    // scores 98.
    const double total = cpuTerm + (memoryTerm + storageTerm);

    HealthScore result;
    result.score = std::clamp<qint64>(static_cast<qint64>(std::round(total)), 0, 100);

    // Used for the memory row only; the score itself depends on pressure and swap.
    const double memoryFraction = usedFraction(memory);

    // Texts are localized now and stored, so a later language change needs a new compute call.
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
