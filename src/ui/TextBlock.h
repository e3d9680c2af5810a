#pragma once

#include <QFont>

#include <initializer_list>

// Rows that stack lines of text take their height from the fonts of the moment: a language's
// own face (Arabic's, the CJK faces) stands taller than the Latin one at the same pixel size,
// so a fixed height that holds English lets another language run into the next row.
namespace TextBlock {

// The height of one line in each font, stacked with `gap` pixels between them.
qreal height(std::initializer_list<QFont> lines, qreal gap);

// A row holding a block of `block` pixels with `padding` above and below it, never lower than
// `least` (the height the row's design asks for when the fonts are small enough).
int rowHeight(qreal block, qreal padding, int least);

} // namespace TextBlock
