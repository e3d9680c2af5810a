#include "ui/TextLine.h"

#include <QFontMetrics>
#include <QString>

#include <algorithm>

int textLineHeight(const QFont& font)
{
    const QFontMetrics metrics(font);
    // The glyphs that reach lowest in a path or a name.
    const int inkBottom = metrics.tightBoundingRect(QStringLiteral("_gjpqy")).bottom();
    return std::max(metrics.height(), metrics.ascent() + inkBottom + 1);
}
