/*
 * Checks packCircles(), which turns a list of sizes and an area into one circle per size.
 * expectSoundLayout() tests the rules that hold for any accepted input and is fed from a table of
 * special cases and from a seeded run of varied sizes and areas. The other tests pin down what
 * those rules leave open: which input yields no layout, exact positions, and the order of the
 * result. Sizes that are made up come from a generator with a fixed seed, so a failure repeats and
 * the expected positions stay comparable.
 */
#include "ui/CirclePacker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace circlepackertest {
namespace {

// Used both for the calls and for the expected values, so the two cannot drift apart.
constexpr double kInset = 6;
// The smallest radius as a share of the largest. Beside a size of 100 a size of 1 would get 1/10
// of the radius and is raised to 0.12.
constexpr double kMinimumFraction = 0.12;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

std::vector<PackedCircle> pack(const std::vector<double>& sizes, double width, double height)
{
    return packCircles(sizes, width, height, kInset, kMinimumFraction);
}

// Returns 0 for an empty list; expectSoundLayout() asserts more than 0 before it divides by the
// result.
double largestRadius(const std::vector<PackedCircle>& circles)
{
    double largest = 0;
    for (const PackedCircle& c : circles)
        largest = std::max(largest, c.radius);
    return largest;
}

// What every layout promises, whatever the sizes: one circle per size, all inside the area
// less the insets, neighbours at least the gap apart, radii following the square root of the
// sizes (raised to the minimum), and the whole spread across the area on one axis at least.
void expectSoundLayout(const std::vector<double>& sizes, double width, double height, const std::string& name)
{
    // Adds the name to every failure reported below, since many layouts pass through these same
    // lines.
    SCOPED_TRACE(name);
    const std::vector<PackedCircle> circles = pack(sizes, width, height);
    // An assertion, because the loops below index both lists with the same numbers.
    ASSERT_EQ(circles.size(), sizes.size());
    EXPECT_EQ(pack(sizes, width, height), circles) << "not deterministic";

    const double largest = largestRadius(circles);
    ASSERT_GT(largest, 0);
    // Rounding errors grow with the coordinates, so the tolerance does too: 7e-7 for an area 700
    // wide.
    const double tolerance = 1e-9 * std::max(width, height);
    // Starting from the opposite infinities lets the first circle set all four edges.
    double left = kInf, top = kInf, right = -kInf, bottom = -kInf;
    for (const PackedCircle& c : circles) {
        EXPECT_GE(c.center.x() - c.radius, kInset - tolerance);
        EXPECT_GE(c.center.y() - c.radius, kInset - tolerance);
        EXPECT_LE(c.center.x() + c.radius, width - kInset + tolerance);
        EXPECT_LE(c.center.y() + c.radius, height - kInset + tolerance);
        left = std::min(left, c.center.x() - c.radius);
        top = std::min(top, c.center.y() - c.radius);
        right = std::max(right, c.center.x() + c.radius);
        bottom = std::max(bottom, c.center.y() + c.radius);
    }
    // Touching one edge is not enough: on at least one axis the circles must reach both insets, so
    // the layout could not simply be scaled up.
    const bool fillsWidth = std::abs(left - kInset) < 1e-6 && std::abs(right - (width - kInset)) < 1e-6;
    const bool fillsHeight = std::abs(top - kInset) < 1e-6 && std::abs(bottom - (height - kInset)) < 1e-6;
    EXPECT_TRUE(fillsWidth || fillsHeight) << left << " " << right << " " << top << " " << bottom;

    // The gap is 5 % of the largest radius and scales with it.
    const double gap = 0.05 * largest;
    // Visits each pair once. With a largest radius of 100 the gap is 5, so circles of radius 100
    // and 20 need their centres 125 apart.
    for (std::size_t i = 0; i < circles.size(); ++i)
        for (std::size_t j = i + 1; j < circles.size(); ++j) {
            const QPointF d = circles[i].center - circles[j].center;
            EXPECT_GE(std::hypot(d.x(), d.y()), circles[i].radius + circles[j].radius + gap - 1e-6 * largest)
                << i << " and " << j;
        }

    // Zero, negative, infinite and NaN sizes are kept out of the maximum; an infinite one would
    // otherwise press all the others down to nothing.
    double largestRoot = 0;
    for (double size : sizes)
        if (std::isfinite(size) && size > 0)
            largestRoot = std::max(largestRoot, std::sqrt(size));
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        // An unusable size counts as 0 and so gets the minimum radius instead of being dropped.
        // For 9, 4, 1 and 16 the roots are 3, 2, 1 and 4, which gives shares of 0.75, 0.5, 0.25
        // and 1. If no size is usable, all the circles are equally large.
        const double root = std::isfinite(sizes[i]) && sizes[i] > 0 ? std::sqrt(sizes[i]) : 0.0;
        const double expected = largestRoot > 0 ? std::max(root / largestRoot, kMinimumFraction) : 1.0;
        EXPECT_NEAR(circles[i].radius / largest, expected, 1e-9) << "size " << i;
    }
}

// Bytes spread evenly on a log scale from 4 KiB to 50 GB, from a fixed seed (splitmix64), as
// space_map_bench makes them.
std::vector<double> seededSizes(int count, std::uint64_t seed)
{
    std::vector<double> sizes;
    for (int i = 0; i < count; ++i) {
        // Unsigned arithmetic wraps around by definition, so the sequence is the same on every
        // platform. The seed is a copy; the caller's stays as it was.
        seed += 0x9E3779B97F4A7C15ull;
        std::uint64_t z = seed;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        // The upper 53 bits fit a double exactly, and scaled by 2 to the power of -53 they give a
        // value from 0 up to but not including 1.
        const double unit = double(z >> 11) * 0x1p-53;
        // A unit of 0 gives 4096, and 0.5 gives the geometric middle of the range, about 14.3
        // million. Rounded, because bytes are whole.
        sizes.push_back(double(std::llround(4096.0 * std::pow(50e9 / 4096.0, unit))));
    }
    return sizes;
}

// One input for expectSoundLayout(); the name serves both as the test's suffix and as the trace in
// its messages.
struct LayoutCase {
    const char* name;
    std::vector<double> sizes;
    double width;
    double height;
};

class SoundLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(SoundLayout, KeepsEveryPromise)
{
    const LayoutCase& c = GetParam();
    expectSoundLayout(c.sizes, c.width, c.height, c.name);
}

// The cases sit at the edges of the rules: 13.5 less two insets leaves a width of 1.5, just above
// the limit of 1, and one case has no usable size, so its circles must come out equal.
INSTANTIATE_TEST_SUITE_P(
    CirclePacker, SoundLayout,
    ::testing::Values(
        LayoutCase{"Single", {42}, 300, 200},
        LayoutCase{"TwoEqual", {1, 1}, 412, 212},
        LayoutCase{"TallArea", {9, 4, 1, 16}, 120, 700},
        LayoutCase{"TinyBesideHuge", {50e9, 4096, 1}, 460, 240},
        LayoutCase{"ZeroNegativeAndEndless", {0, -5, kInf, kNaN, 100}, 460, 240},
        LayoutCase{"NothingValid", {0, -1, kNaN, -kInf}, 460, 240},
        LayoutCase{"ManyEqual", std::vector<double>(30, 7), 700, 450},
        LayoutCase{"JustWideEnough", {3, 1}, 13.5, 100},
        LayoutCase{"BenchmarkTwelve", seededSizes(12, 12), 700, 450},
        LayoutCase{"BenchmarkFifty", seededSizes(50, 50), 1200, 700}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CirclePacker, SeededRandomSizesAndAreas)
{
    std::uint64_t seed = 7;
    for (int trial = 0; trial < 40; ++trial) {
        // Runs through counts from 1 to 23, so single circles and crowded areas both occur.
        const int count = 1 + trial % 23;
        std::vector<double> sizes = seededSizes(count, ++seed);
        // In trial 0 the list has a single entry, which becomes 0: a layout without any usable
        // size.
        if (trial % 5 == 0)
            sizes[std::size_t(trial) % sizes.size()] = 0;   // an empty entry among them
        // Derived from the seed to vary without another generator: widths from 60 to 959 and
        // heights from 60 to 659, always enough for the insets.
        const double width = 60 + double((seed * 37) % 900);
        const double height = 60 + double((seed * 53) % 600);
        expectSoundLayout(sizes, width, height, "trial " + std::to_string(trial));
    }
}

TEST(CirclePacker, UnusableInputGivesNothing)
{
    EXPECT_TRUE(pack({}, 300, 200).empty());
    // The area less the insets must be more than 1 on each side.
    EXPECT_TRUE(pack({1}, 13, 200).empty());
    // 13 less two insets of 6 leaves exactly 1, which is not enough, while the 13.01 below is.
    EXPECT_TRUE(pack({1}, 200, 13).empty());
    EXPECT_TRUE(pack({1}, -50, 200).empty());
    // NaN makes every ordered comparison false, so it has to be turned away as surely as a side
    // that is too short.
    EXPECT_TRUE(pack({1}, kNaN, 200).empty());
    EXPECT_TRUE(pack({1}, 200, kInf).empty());
    EXPECT_EQ(pack({1}, 13.01, 200).size(), 1u);
}

TEST(CirclePacker, SingleCircleFillsTheShorterSideCentred)
{
    const std::vector<PackedCircle> circles = pack({5}, 100, 300);
    ASSERT_EQ(circles.size(), 1u);
    // The insets leave 88 by 288, so the radius is 88 / 2 = 44 and the centre that of the whole
    // area. The comparison is exact.
    EXPECT_EQ(circles[0], (PackedCircle{QPointF(50, 150), 44}));
}

TEST(CirclePacker, TwoEqualSizesSideBySideInInputOrder)
{
    // Usable area 400 × 200: twice as wide as tall.
    const std::vector<PackedCircle> circles = pack({3, 3}, 412, 212);
    ASSERT_EQ(circles.size(), 2u);
    EXPECT_DOUBLE_EQ(circles[0].radius, circles[1].radius);
    EXPECT_DOUBLE_EQ(circles[0].center.y(), 106);
    EXPECT_DOUBLE_EQ(circles[1].center.y(), 106);
    // Equal sizes give the placement no order of their own, so the first one given has to stand on
    // the left.
    EXPECT_LT(circles[0].center.x(), circles[1].center.x());
    EXPECT_NEAR(circles[0].center.x() - circles[0].radius, kInset, 1e-9);
    EXPECT_NEAR(circles[1].center.x() + circles[1].radius, 412 - kInset, 1e-9);
}

TEST(CirclePacker, OutputFollowsInputOrderWhateverThePlacementOrder)
{
    // All different, with roots of 30, 10, 20, 5 and 40. The smallest share is 5/40 = 0.125, above
    // the minimum, so no two circles are alike and a swapped pair would show.
    const std::vector<double> sizes = {900, 100, 400, 25, 1600};
    const std::vector<PackedCircle> circles = pack(sizes, 500, 300);
    std::vector<std::size_t> permutation = {4, 2, 0, 3, 1};
    std::vector<double> shuffled;
    for (std::size_t i : permutation)
        shuffled.push_back(sizes[i]);
    const std::vector<PackedCircle> reordered = pack(shuffled, 500, 300);
    ASSERT_EQ(reordered.size(), sizes.size());
    // Entry k of the shuffled list is sizes[permutation[k]], so its circle must equal the one at
    // that index, position included.
    for (std::size_t k = 0; k < permutation.size(); ++k)
        EXPECT_EQ(reordered[k], circles[permutation[k]]) << k;
}

TEST(CirclePacker, GoldenLayoutOfTheBenchmarkSizes)
{
    const std::vector<double> sizes = seededSizes(12, 12);
    const std::vector<double> expectedSizes = {52026471,   18619575777, 188739, 10582819388, 4480494211, 497396,
                                               39785,      853180362,   722840, 40258,       17402907774, 255501382};
    // Checked first, because the positions below mean nothing for any other sizes.
    ASSERT_EQ(sizes, expectedSizes);

    // Worked out independently from the placement rules.
    const PackedCircle expected[] = {
        {{271.593837, 314.409640}, 16.469151}, {{284.528488, 154.357220}, 137.242929},
        {{236.225645, 332.662496}, 16.469151}, {{109.467934, 329.417774}, 103.467934},
        {{426.368080, 311.149000}, 67.323711}, {{516.729977, 303.864899}, 16.469151},
        {{280.114456, 353.287331}, 16.469151}, {{323.531088, 323.399380}, 29.378222},
        {{132.030920, 204.642148}, 16.469151}, {{354.325398, 366.177926}, 16.469151},
        {{561.316782, 154.357220}, 132.683218}, {{313.389564, 375.124065}, 16.469151},
    };
    // The result fills the width: the fourth circle begins at 109.467934 - 103.467934 = 6 and the
    // eleventh ends at 561.316782 + 132.683218 = 694. The small circles share the minimum radius,
    // 0.12 * 137.242929 = 16.469151.
    const std::vector<PackedCircle> circles = pack(sizes, 700, 450);
    ASSERT_EQ(circles.size(), std::size(expected));
    // The table gives six decimals, so a tolerance of 1e-5 covers its rounding but not a circle
    // placed differently.
    for (std::size_t i = 0; i < circles.size(); ++i) {
        EXPECT_NEAR(circles[i].center.x(), expected[i].center.x(), 1e-5) << i;
        EXPECT_NEAR(circles[i].center.y(), expected[i].center.y(), 1e-5) << i;
        EXPECT_NEAR(circles[i].radius, expected[i].radius, 1e-5) << i;
    }
}

} // namespace
} // namespace circlepackertest
