#pragma once

#include "ui/ThemeColor.h"

// The desktop's everyday hues, for the icons, bars and charts of the live cards: adaptive
// tokens of the theme, lighter in the dark scheme so they keep their weight on dark surfaces.
// Kept apart from Theme.h so that adding a hue rebuilds only its users.
namespace Theme {

const ThemeColor& blue();
const ThemeColor& purple();
const ThemeColor& orange();
const ThemeColor& teal();
const ThemeColor& green();
const ThemeColor& pink();
const ThemeColor& grey();

} // namespace Theme
