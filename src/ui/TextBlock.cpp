/*
 * Computes text block and row heights from font metrics.
 */
#include "ui/TextBlock.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace TextBlock {

qreal height(std::initializer_list<QFont> lines, qreal gap)
{
    qreal total = 0;
    for (const QFont& font : lines)
        total += QFontMetricsF(font).height();
    // Three lines have two gaps; an empty list gives 0.
    if (lines.size() > 1)
        total += gap * qreal(lines.size() - 1);
    return total;
}

int rowHeight(qreal block, qreal padding, int least)
{
    // Block 30.2 with padding 8 gives 46.2, so 47.
    return std::max(least, int(std::ceil(block + 2 * padding)));
}

} // namespace TextBlock
