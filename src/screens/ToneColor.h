#pragma once

#include "screens/Tone.h"
#include "ui/ThemeColor.h"

// The theme's colour of a tone.
const ThemeColor& toneColor(Tone tone);
