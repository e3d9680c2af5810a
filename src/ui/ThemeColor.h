#pragma once

#include "ui/ColorScheme.h"

#include <QColor>
#include <QString>
#include <QStringView>

// Reads a colour written in hex: "5B4FE0", "#5b4fe0", " 5B4FE080 " (red, green, blue and,
// with exactly eight digits, alpha). Never fails: text without hex digits gives opaque black.
// Only the leading digits count, so "##5B4FE0" and "" are black and "FFF" reads as 000FFF.
QColor colorFromHex(QStringView text);

// A colour with one value per scheme: the theme's adaptive tokens, or one fixed colour that
// looks the same in both.
class ThemeColor {
public:
    ThemeColor() = default;
    // The dark value first, the light one second.
    ThemeColor(QStringView darkHex, QStringView lightHex)
        : m_dark(colorFromHex(darkHex)), m_light(colorFromHex(lightHex)) {}
    ThemeColor(const QColor& fixed) : m_dark(fixed), m_light(fixed) {}   // NOLINT: implicit on purpose

    QColor resolve(ColorScheme scheme) const;
    // The colour at `opacity` times its own alpha.
    QColor resolve(ColorScheme scheme, qreal opacity) const;

    friend bool operator==(const ThemeColor&, const ThemeColor&) = default;

private:
    QColor m_dark{Qt::black};
    QColor m_light{Qt::black};
};

// `color` with its alpha multiplied by `opacity`.
QColor withOpacity(QColor color, qreal opacity);
// The token at `opacity` in both schemes, for a widget that takes a token rather than a colour.
ThemeColor fadedColor(const ThemeColor& color, qreal opacity);
