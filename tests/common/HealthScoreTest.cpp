/*
 * Checks how disk use, memory pressure with swap, and processor load become one health score with
 * three explained components. Disk use and load are turned into points by curves made of straight
 * segments, memory gets its points from pressure and swap, and the three are weighted 0.45, 0.35
 * and 0.20, summed and rounded. The examples give the arithmetic, so a changed weight or curve
 * point means working them out again. Other tests cover the component texts, unknown or
 * out-of-range input, and equality.
 */
#include "models/HealthScore.h"

#include "common/Formatters.h"
#include "common/Localized.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace healthscoretest {
namespace {

// A 64-bit type is needed for the products below: 100 × 2^30 is about 107 billion, far beyond a
// 32-bit int.
constexpr qint64 kGiB = qint64(1) << 30;

// Sets only what the memory points depend on in these examples. Total and used bytes keep their
// initial values, so a test about the memory usage fraction must fill them in itself.
MemorySnapshot memoryWith(MemoryPressure pressure, qint64 swapBytes)
{
    MemorySnapshot m;
    m.pressure = pressure;
    m.swapUsedBytes = swapBytes;
    return m;
}

} // namespace

// The name becomes part of the test's name, so it must be unique within the suite and made of
// letters and digits only, as GoogleTest requires.
struct ScoreCase {
    const char* name;
    qint64 totalBytes;
    qint64 freeBytes;
    MemoryPressure pressure;
    qint64 swapBytes;
    double load;
    qint64 score;
};

class HealthScoreExamples : public ::testing::TestWithParam<ScoreCase> {};

TEST_P(HealthScoreExamples, ScoresAsWorkedOut)
{
    const ScoreCase& c = GetParam();
    const HealthScore h = HealthScore::compute(c.totalBytes, c.freeBytes, memoryWith(c.pressure, c.swapBytes), c.load);
    EXPECT_EQ(h.score, c.score);
    ASSERT_EQ(h.components.size(), 3u);
}

// WarningWithSwap has 90% of the disk used, so 45 × 0.45 = 20.25; its memory counts 46 points and
// its load 64.67, in total 49.28. Free space is held between zero and the total: more than the
// total counts as an empty disk, and a negative amount as a full one, giving 8 × 0.45 + 33.25 + 20
// = 56.85, so 57. The extreme negative value matters because subtracting it from the total would
// overflow a qint64.
INSTANTIATE_TEST_SUITE_P(Health, HealthScoreExamples, ::testing::Values(
    // 36.9 + 33.25 + 19 = 89.15
    ScoreCase{"QuarterLoad", 1'000'000, 300'000, MemoryPressure::normal, 0, 0.25, 89},
    // 20.25 + 16.1 + 12.93
    ScoreCase{"WarningWithSwap", 500'000'000'000, 50'000'000'000, MemoryPressure::warning, 2 * kGiB, 0.8, 49},
    // 36 + 1.75 + 6 = 43.75: the memory base 28 - 25 is raised to 5
    ScoreCase{"NoDiskCritical", 0, 0, MemoryPressure::critical, 10 * kGiB, 1.0, 44},
    // 45 + 33.25 + 20 = 98.25: the best any machine scores
    ScoreCase{"IdealMachine", 1000, 1000, MemoryPressure::normal, 0, 0.0, 98},
    ScoreCase{"FreeBeyondTotal", 1000, 5000, MemoryPressure::normal, 0, 0.0, 98},
    // 3.6 + 1.75 + 6 = 11.35
    ScoreCase{"EverythingFull", 1000, 0, MemoryPressure::critical, 100 * kGiB, 1.0, 11},
    // 45 + 33.25 + 6 (a load of 1.3 sits at the curve's end)
    ScoreCase{"OverloadedProcessor", 1000, 1000, MemoryPressure::normal, 0, 1.3, 84},
    ScoreCase{"NegativeFreeSpace", 1000, std::numeric_limits<qint64>::min(), MemoryPressure::normal, 0, 0, 57}),
    [](const auto& info) { return std::string(info.param.name); });

// Only the sum is rounded. Rounding the parts first would give 20 + 33 + 10 = 63 instead of 64.
TEST(HealthScore, RoundsHalvesAwayFromZero)
{
    // Storage 45 × 0.45 = 20.25, memory 95 × 0.35 = 33.25, processor 50 × 0.2 = 10: 63.5 → 64.
    const HealthScore h = HealthScore::compute(1000, 100, memoryWith(MemoryPressure::normal, 0), 0.9);
    EXPECT_EQ(h.score, 64);
}

TEST(HealthScore, ComponentsExplainTheScore)
{
    MemorySnapshot memory = memoryWith(MemoryPressure::warning, 0);
    memory.totalBytes = 8 * kGiB;
    memory.usedBytes = 2 * kGiB;
    const HealthScore h = HealthScore::compute(1'000'000, 300'000, memory, 1.3);
    // An assertion that ends the test, since the lines below index the list. The order is fixed as
    // well: storage, memory, processor.
    ASSERT_EQ(h.components.size(), 3u);

    EXPECT_EQ(h.components[0].name, localized(QStringLiteral("health.comp.storage")));
    EXPECT_DOUBLE_EQ(h.components[0].usageFraction, 0.7);
    EXPECT_EQ(h.components[0].detail, localizedFormat(QStringLiteral("health.used"), {formatPercent(0.7, 0)}));

    EXPECT_EQ(h.components[1].name, localized(QStringLiteral("health.comp.memory")));
    EXPECT_DOUBLE_EQ(h.components[1].usageFraction, 0.25);
    EXPECT_EQ(h.components[1].detail,
              localizedFormat(QStringLiteral("health.pressureDetail"), {title(MemoryPressure::warning)}));

    EXPECT_EQ(h.components[2].name, localized(QStringLiteral("health.comp.cpu")));
    EXPECT_EQ(h.components[2].usageFraction, 1.3);   // passed through, not limited
    // The text is limited although the fraction is not: a load of 1.3 is described as 100%.
    EXPECT_EQ(h.components[2].detail, localizedFormat(QStringLiteral("health.used"), {formatPercent(1.0, 0)}));
}

TEST(HealthScore, UnknownDiskAndMemoryReadAsUnused)
{
    MemorySnapshot memory = memoryWith(MemoryPressure::critical, 10 * kGiB);
    memory.usedBytes = 5;   // with no total
    // With a total of zero there is nothing to divide by, so the fraction is 0 and the text says
    // unavailable. The score treats this differently from an empty disk: the NoDiskCritical
    // example gives it 36 / 0.45 = 80 points, not 100.
    const HealthScore h = HealthScore::compute(0, 0, memory, 1.0);
    EXPECT_EQ(h.components[0].usageFraction, 0);
    EXPECT_EQ(h.components[0].detail, localized(QStringLiteral("health.unavailable")));
    EXPECT_EQ(h.components[1].usageFraction, 0);

    memory.totalBytes = 4;   // used beyond total is limited to 1
    EXPECT_EQ(HealthScore::compute(0, 0, memory, 1.0).components[1].usageFraction, 1.0);
}

// NaN fails every ordered comparison, so it could slip past ordinary range limits. The expected 98
// is the score of an idle machine, and the component must show 0 rather than NaN.
TEST(HealthScore, NaNLoadCountsAsIdle)
{
    const HealthScore h = HealthScore::compute(1000, 1000, memoryWith(MemoryPressure::normal, 0),
                                               std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(h.score, 98);
    EXPECT_EQ(h.components[2].usageFraction, 0);
}

struct CurveCase {
    double x;
    double storage;
    double cpu;
};

TEST(HealthScore, CurvesAreFlatOutsideAndExactAtTheirPoints)
{
    // The storage curve runs through 100, 92, 72, 45 and 8 points at 0, 0.6, 0.8, 0.9 and 1; the
    // processor curve through 100, 90, 72, 50 and 30 at 0, 0.5, 0.75, 0.9 and 1. Storage at 0.95
    // is halfway from 45 to 8, so 26.5. Below 0 and above 1 the end values hold.
    const CurveCase cases[] = {
        {-1.0, 100, 100},
        {0.0, 100, 100},
        {0.3, 96, 94},              // halfway along the first segments
        {0.5, 100 - 8 * 0.5 / 0.6, 90},
        {0.6, 92, 90 - 18 * 0.1 / 0.25},
        {0.75, 92 - 20 * 0.15 / 0.2, 72},
        {0.8, 72, 72 - 22 * 0.05 / 0.15},
        {0.9, 45, 50},
        {0.95, 26.5, 40},
        {1.0, 8, 30},
        {1.3, 8, 30},
        {std::numeric_limits<double>::infinity(), 8, 30},
    };
    for (const CurveCase& c : cases) {
        EXPECT_NEAR(HealthScore::storageCurve(c.x), c.storage, 1e-9) << c.x;
        EXPECT_NEAR(HealthScore::cpuCurve(c.x), c.cpu, 1e-9) << c.x;
    }
    // Exactly at an inner point the point's own value, not an interpolation that drifts.
    EXPECT_EQ(HealthScore::storageCurve(0.9), 45);
    EXPECT_EQ(HealthScore::cpuCurve(0.75), 72);
}

TEST(HealthScore, ComparesScoreAndComponents)
{
    const HealthScore a = HealthScore::compute(1000, 500, MemorySnapshot{}, 0.5);
    HealthScore b = a;
    EXPECT_EQ(a, b);
    // Changes one text deep inside the copy, so the comparison must look into the components and
    // not just at the score. The id stays equal because it is the name, which was not touched.
    b.components[1].detail = QStringLiteral("other");
    EXPECT_NE(a, b);
    EXPECT_EQ(b.components[1].id(), a.components[1].name);
}
} // namespace healthscoretest
