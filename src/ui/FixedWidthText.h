#pragma once

#include <QFont>
#include <QList>
#include <QRectF>
#include <QString>
#include <QTextLayout>

class QPainter;

// Text in the fixed-width face (Theme::monospaceFont) that may hold Arabic words: "١٢ غ.ب",
// "٠ بايت/ث". The desktop's fixed-width face carries Arabic letters but not the rules that join
// them, and the toolkit takes every letter from the first face that has it, so the letters come
// out one by one. Here the runs of joining letters are laid out in the Arabic face instead, while
// digits, Latin letters and signs stay in the fixed-width face and keep their tabular widths.
// Text without such letters is measured and drawn exactly as before.
namespace FixedWidthText {

// Whether `text` drawn in `font` needs this: `font` leads with the fixed-width face and `text`
// holds letters that join.
bool joinsLetters(const QFont& font, const QString& text);

// The formats that put each run of joining letters of `text` in the Arabic face at `font`'s size
// and weight; none unless joinsLetters().
QList<QTextLayout::FormatRange> joiningRuns(const QString& text, const QFont& font);

// Lays out `layout` (its text and font set) one line per line separator, unwrapped, with
// joiningRuns() and `direction` as the paragraph's. Each line's baseline lies where the
// fixed-width face alone would put it, the first at the face's ascent.
void layOut(QTextLayout& layout, Qt::LayoutDirection direction);

// The width of the widest line of `text` in `font`.
qreal advance(const QFont& font, const QString& text);

// `text` as is when it fits `width`, else elided by the fixed-width face's measure.
QString elided(const QFont& font, const QString& text, Qt::TextElideMode mode, qreal width);

// Draws `text` in the painter's font and pen as QPainter::drawText(rect, flags, text) does
// (alignment, direction and word-wrap flags alike), its joining letters joined.
void draw(QPainter& painter, const QRectF& rect, int flags, const QString& text);

} // namespace FixedWidthText
