#pragma once

#include "models/MemoryPressure.h"
#include "screens/Tone.h"

// The colours of a load or a fill, the same on the dashboard, its detail sheets and the
// monitors: below 0.7 success, below 0.9 warning, else danger; a load that is not a number is
// idle (success).
Tone usageTone(double fraction);
// The colour of the memory gauge and of the pressure value.
Tone pressureTone(MemoryPressure pressure);
