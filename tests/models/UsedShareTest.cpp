#include "models/UsedShare.h"

#include <gtest/gtest.h>

#include <limits>

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace usedsharetest {
namespace {

constexpr qint64 kMax = std::numeric_limits<qint64>::max();
constexpr qint64 kMin = std::numeric_limits<qint64>::min();

TEST(UsedShare, DiskNeverGoesNegativeOrDividesByZero)
{
    struct Case {
        qint64 total, free;
        qint64 used;
        double fraction;
    };
    for (const Case& c : {Case{0, 0, 0, 0}, Case{0, 500, 0, 0}, Case{-5, 0, 0, 0},
                          Case{1000, 750, 250, 0.25}, Case{1000, 300, 700, 0.7}, Case{1000, 0, 1000, 1},
                          Case{500'000'000'000, 190'000'000'000, 310'000'000'000, 0.62},
                          // A volume misreporting: more free than total is empty, negative free full.
                          Case{100, 250, 0, 0}, Case{1000, -200, 1200, 1},
                          // Differences past the integer range do not wrap around.
                          Case{kMax, kMin, kMax, 1}, Case{kMax, -1, kMax, 1}, Case{-2, kMax, 0, 0}}) {
        const DiskSnapshot disk{QStringLiteral("d"), c.total, c.free};
        EXPECT_EQ(usedBytes(disk), c.used) << c.total << " / " << c.free;
        EXPECT_DOUBLE_EQ(usedFraction(disk), c.fraction) << c.total << " / " << c.free;
    }
}

TEST(UsedShare, MemoryIsLimitedAndZeroWithoutATotal)
{
    struct Case {
        qint64 total, used;
        double fraction;
    };
    for (const Case& c : {Case{0, 500, 0}, Case{-5, 500, 0}, Case{1000, 250, 0.25}, Case{1000, 700, 0.7},
                          Case{1000, 4000, 1}, Case{1000, -10, 0}, Case{kMax, kMax, 1}}) {
        MemorySnapshot memory;
        memory.totalBytes = c.total;
        memory.usedBytes = c.used;
        EXPECT_DOUBLE_EQ(usedFraction(memory), c.fraction) << c.total << " / " << c.used;
    }
}

} // namespace
} // namespace usedsharetest
