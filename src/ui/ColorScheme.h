#pragma once

class QPalette;
class QWidget;

// The two appearances every colour token has a value for.
enum class ColorScheme {
    light,
    dark,
};

// The scheme a widget is drawn in: the one its palette was built for. Palettes are built from
// the tokens (Theme::palette), so a dark window background means the dark scheme; a palette
// that is neither counts by its lightness.
ColorScheme schemeOf(const QWidget& widget);
// The scheme a palette was built for, by the lightness of its window colour.
ColorScheme schemeOf(const QPalette& palette);
