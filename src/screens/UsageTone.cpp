/*
 * Grades a load fraction or a memory pressure into a tone.
 */
#include "screens/UsageTone.h"

#include <cmath>

Tone usageTone(double fraction)
{
    // NaN fails every comparison, so without the finite test it would fall through to danger.
    if (!std::isfinite(fraction) || fraction < 0.7)
        return Tone::success;
    if (fraction < 0.9)
        return Tone::warning;
    return Tone::danger;
}

Tone pressureTone(MemoryPressure pressure)
{
    switch (pressure) {
    case MemoryPressure::normal:
        return Tone::success;
    case MemoryPressure::warning:
        return Tone::warning;
    case MemoryPressure::critical:
        return Tone::danger;
    }
    return Tone::success;
}
