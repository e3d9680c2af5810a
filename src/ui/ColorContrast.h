#pragma once

#include <QColor>

#include <algorithm>
#include <cmath>

// Relative luminance of an sRGB colour, 0 for black to 1 for white (alpha ignored).
inline double relativeLuminance(const QColor& color)
{
    const auto linear = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF()) + 0.0722 * linear(color.blueF());
}

// How far two colours stand apart for reading: 1 for the same, 21 for black on white.
inline double contrastRatio(const QColor& a, const QColor& b)
{
    const double la = relativeLuminance(a), lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// What a label of body size must stand from its fill to be read (WCAG 2.1 AA).
inline constexpr double kBodyTextContrast = 4.5;

// `fill` as it must be drawn under a white label: itself where white already stands `ratio` from
// it, else the same hue deepened (lower perceptual lightness, chroma kept, so it neither drifts
// towards another hue nor turns muddy) just enough, judged in 8 bits a channel as it will be
// drawn. It takes a few dozen steps: callers that paint often keep the answer.
QColor deepenedUnderWhite(const QColor& fill, double ratio = kBodyTextContrast);
