#pragma once

#include "common/Lang.h"

#include <QFont>
#include <QStringList>

// The interface text follows the app's language, not the desktop's: Han characters take the
// regional forms of the chosen Chinese, Japanese or Korean (one code point is drawn differently
// in each, and a Japanese desktop would otherwise draw Simplified Chinese with Japanese forms),
// and Arabic takes a face made for it. Latin text keeps the desktop's own UI font.
namespace LanguageFonts {

// The families to draw `lang` in, most preferred first: the language's own face, when it has one,
// ahead of the desktop's family.
QStringList families(Lang lang, const QString& desktopFamily);

// The desktop's UI font as it was before the first language was applied.
QFont desktopFont();

// Makes the application font (and with it every theme font) draw `lang`. Widgets that set only
// a size and weight, as the theme's fonts do, follow at once.
void apply(Lang lang);

} // namespace LanguageFonts
