/*
 * Computes a damped spring's position directly from the elapsed time, so callers need no stepping
 * and keep no velocity.
 */
#include "ui/SpringStep.h"

#include <cmath>
#include <numbers>

double springStep(double seconds, double response, double damping)
{
    if (seconds <= 0)
        return 0;
    const double natural = 2 * std::numbers::pi / response;
    const double decay = damping * natural;
    // Needs damping below 1: at 1 this is zero, and the result divides by it.
    const double ringing = natural * std::sqrt(1 - damping * damping);
    return 1 - std::exp(-decay * seconds) * (std::cos(ringing * seconds) + decay / ringing * std::sin(ringing * seconds));
}
