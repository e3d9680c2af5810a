#include "ui/SpringStep.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace springsteptest {
namespace {

struct SpringCase {
    double response, damping;
};

TEST(SpringStep, StartsAtZeroOvershootsOnceAndSettlesOnOne)
{
    for (const SpringCase& c : {SpringCase{0.8, 0.85}, SpringCase{0.5, 0.6}, SpringCase{0.35, 0.9}}) {
        EXPECT_EQ(springStep(0, c.response, c.damping), 0) << c.response;
        EXPECT_EQ(springStep(-1, c.response, c.damping), 0) << c.response;
        // The first (and largest) swing past the target comes half a damped period in.
        const double ringing = 2 * std::numbers::pi / c.response * std::sqrt(1 - c.damping * c.damping);
        const double peakAt = std::numbers::pi / ringing;
        const double overshoot = std::exp(-std::numbers::pi * c.damping / std::sqrt(1 - c.damping * c.damping));
        EXPECT_NEAR(springStep(peakAt, c.response, c.damping), 1 + overshoot, 1e-9) << c.response;
        // Rising all the way to that swing.
        double previous = 0;
        for (int step = 1; step <= 50; ++step) {
            const double now = springStep(peakAt * step / 50, c.response, c.damping);
            EXPECT_GT(now, previous) << c.response << " at " << step;
            previous = now;
        }
        EXPECT_NEAR(springStep(20 * c.response, c.response, c.damping), 1, 1e-9) << c.response;
    }
}

} // namespace
} // namespace springsteptest
