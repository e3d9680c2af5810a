#pragma once

#include "models/CleanGroup.h"
#include "ui/ColorScheme.h"
#include "ui/ThemeColor.h"

#include <QColor>
#include <QFont>
#include <QGradientStops>
#include <QLinearGradient>
#include <QPalette>
#include <QPointF>
#include <QRectF>

#include <array>

// A linear gradient in unit coordinates for a left-to-right layout; `in` places it on a
// rectangle and mirrors it along the line for right-to-left layouts (leading is then right).
struct ThemeGradient {
    QGradientStops stops;
    QPointF start;   // (0, 0) top leading … (1, 1) bottom trailing
    QPointF end;

    QLinearGradient in(const QRectF& rect, Qt::LayoutDirection direction = Qt::LeftToRight) const;
};

// Two fixed colours, first entry first; whoever draws them chooses the direction.
using GradientPair = std::array<QColor, 2>;

// Every colour, gradient and font the interface draws with. Tokens are built once on first
// use and shared; adaptive colours are resolved for the scheme being drawn.
namespace Theme {

// ---- adaptive colours (dark, light) ----
const ThemeColor& background();
const ThemeColor& surface();
const ThemeColor& sidebarBackground();
const ThemeColor& stroke();
const ThemeColor& accent();
const ThemeColor& success();
const ThemeColor& warning();
const ThemeColor& danger();
const ThemeColor& textPrimary();
const ThemeColor& textSecondary();
// The blue of informational notices.
const ThemeColor& info();
// The outline of a control (a box to tick, a field, a button, a scroll handle): at least 3:1
// against the surface, the background and the sidebar in both schemes, where `stroke` is a
// hairline meant to recede.
const ThemeColor& controlStroke();

// ---- two-colour lists ----
const GradientPair& gradientRed();
const GradientPair& gradientGreen();
const GradientPair& gradientIndigo();
const GradientPair& gradientBlue();
const GradientPair& gradientOrange();
const GradientPair& gradientTeal();
// The two colours named by two hex strings, in the same order.
GradientPair gradientColors(QStringView first, QStringView second);

// ---- three-colour gradients ----
const ThemeGradient& heroGradient();    // leading → trailing
const ThemeGradient& brandGradient();   // top leading → bottom trailing
// The warm badge of space that can be won back: FF8A6B → F2557A, top leading → bottom trailing.
const ThemeGradient& reclaimGradient();

// ---- fonts: the desktop's UI font at fixed pixel sizes ----
QFont fontDisplay();       // 28 heavy (rounded where the desktop has such a face)
QFont fontTitle();         // 22 semibold
QFont fontHeadline();      // 18 semibold
QFont fontBody();          // 15 regular
QFont fontBodyMedium();    // 15 medium
QFont fontCallout();       // 13 regular
QFont fontCaption();       // 11 medium
QFont fontCaptionBold();   // 11 semibold
// The UI font at any pixel size and weight, for the few components with a size of their own.
QFont font(int pixelSize, QFont::Weight weight = QFont::Normal);
// The desktop's fixed-width font at a pixel size and weight. Text drawn in it that may hold
// Arabic words goes through FixedWidthText, so their letters join.
QFont monospaceFont(int pixelSize, QFont::Weight weight = QFont::Normal);
// The real face monospaceFont() leads with: fixedWidthFamily() of the desktop's fixed-width face.
QString monospaceFamily();
// The face to set figures and paths in when the desktop names `desktopFamily` as its fixed-width
// face: that face when it draws every figure of every language in one width (both sets of
// digits, their separators and signs), whether or not fontconfig marks it fixed-pitch; else
// DejaVu Sans Mono, which does; else the desktop's face as it is.
QString fixedWidthFamily(const QString& desktopFamily);

// ---- group tints ----
// `storage` is the accent itself; the other two are adaptive pairs of their own.
ThemeColor tint(CleanGroup group);

// A palette built from the tokens, for the kit's control style (KitStyle), so stock widgets
// match the kit.
QPalette palette(ColorScheme scheme);

} // namespace Theme
