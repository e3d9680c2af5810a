#pragma once

#include <QColor>
#include <QIcon>
#include <QPainterPath>
#include <QPixmap>
#include <QRectF>
#include <QString>
#include <QStringView>

#include <cstddef>
#include <optional>
#include <span>

class QPainter;

// A symbol name written in code, such as u"trash.fill"_sym. Every such name in the sources
// is resolved against the table by a test, so a misspelt one cannot ship as a blank glyph.
inline QString operator""_sym(const char16_t* name, std::size_t length)
{
    return QString::fromUtf16(name, qsizetype(length));
}

// The symbols of the interface: each name maps to one glyph of the bundled icon font, drawn
// in any colour at any size. A name that is not in the table draws a neutral circle. Glyphs
// come from the font bundled in the executable, at the glyph box's pixel size rounded to a whole
// pixel, and are drawn on the main thread only.
namespace Symbols {

struct Entry {
    const char16_t* name;
    char32_t codepoint;
};

// Every known name with its glyph, sorted by name.
std::span<const Entry> table();

// The glyph of `name`, or none for an unknown name.
std::optional<char32_t> codepoint(QStringView name);
// The glyph of `name`, else the neutral fallback.
char32_t glyph(QStringView name);
char32_t fallbackGlyph();

// Arrows and chevrons that point along the line of text: drawn mirrored in right-to-left
// layouts, so "forward" points to the reading direction.
bool mirrorsInRightToLeft(QStringView name);

// The size of the glyph box for a symbol that stands beside text of `textPixelSize`.
qreal glyphSizeForText(qreal textPixelSize);

// The glyph's outline, unmirrored, its baseline starting at the origin: for a fill that a pen
// cannot give, such as a gradient.
QPainterPath outline(QStringView name, qreal glyphPixelSize);

// Draws the glyph centred in `rect`, in `color`, mirrored where the name asks for it.
void draw(QPainter& painter, const QRectF& rect, QStringView name, const QColor& color,
          qreal glyphPixelSize, Qt::LayoutDirection direction = Qt::LeftToRight);

// The glyph on a transparent square of `glyphPixelSize` device-independent pixels.
QPixmap pixmap(QStringView name, const QColor& color, int glyphPixelSize, qreal devicePixelRatio = 1.0,
               Qt::LayoutDirection direction = Qt::LeftToRight);
QIcon icon(QStringView name, const QColor& color, int glyphPixelSize,
           Qt::LayoutDirection direction = Qt::LeftToRight);

} // namespace Symbols
