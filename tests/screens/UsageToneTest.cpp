/*
 * Pins the two mappings onto a Tone: a usage fraction cut at 0.7 and 0.9, and a memory pressure
 * level matched one to one.
 */
#include "screens/UsageTone.h"

#include <gtest/gtest.h>

#include <limits>

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace usagetonetest {
namespace {

TEST(UsageTone, TurnsAt70And90PercentAndANonNumberIsIdle)
{
    struct Case {
        double fraction;
        Tone expected;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // A bound belongs to the tone it opens: 0.7 is already warning, 0.6999 not yet. Infinity
    // counts as no number, so it gives success where the finite 1.4 gives danger.
    for (const Case& c : {Case{-0.5, Tone::success}, Case{0, Tone::success}, Case{0.6999, Tone::success},
                          Case{0.7, Tone::warning}, Case{0.8999, Tone::warning}, Case{0.9, Tone::danger},
                          Case{1, Tone::danger}, Case{1.4, Tone::danger},
                          Case{std::numeric_limits<double>::quiet_NaN(), Tone::success}, Case{inf, Tone::success},
                          Case{-inf, Tone::success}})
        EXPECT_EQ(usageTone(c.fraction), c.expected) << c.fraction;
}

TEST(UsageTone, PressureRisesWithItsLevel)
{
    EXPECT_EQ(pressureTone(MemoryPressure::normal), Tone::success);
    EXPECT_EQ(pressureTone(MemoryPressure::warning), Tone::warning);
    EXPECT_EQ(pressureTone(MemoryPressure::critical), Tone::danger);
}

} // namespace
} // namespace usagetonetest
