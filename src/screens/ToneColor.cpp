/*
 * Turns a tone into the theme's colour; a value outside the enumeration passes the switch and gets
 * the secondary text colour.
 */
#include "screens/ToneColor.h"

#include "ui/Theme.h"

const ThemeColor& toneColor(Tone tone)
{
    switch (tone) {
    case Tone::accent:
        return Theme::accent();
    case Tone::success:
        return Theme::success();
    case Tone::warning:
        return Theme::warning();
    case Tone::danger:
        return Theme::danger();
    case Tone::secondary:
        return Theme::textSecondary();
    }
    return Theme::textSecondary();
}
