/*
 * Maps a direction and a metric's preference to a capsule's style and arrow. The constructor and
 * setTrend() use the same helpers, so a changed chip looks like a newly built one.
 */
#include "ui/TrendChip.h"

#include "ui/Symbols.h"
#include "ui/Theme.h"

namespace {

CapsuleStyle trendStyle(bool up, bool positiveWhenDown)
{
    CapsuleStyle style;
    style.foreground = TrendChip::trendColor(up, positiveWhenDown);
    // Text and fill share one colour; the low fill opacity keeps the text readable.
    style.fill = style.foreground;
    style.fillOpacity = 0.12;
    style.font = Theme::fontCaption();
    style.horizontalPadding = 6;
    style.verticalPadding = 3;
    style.spacing = 3;
    return style;
}

} // namespace

TrendChip::TrendChip(bool up, const QString& text, bool positiveWhenDown, QWidget* parent)
    : CapsuleBadge(trendStyle(up, positiveWhenDown), arrowSymbol(up), text, parent)
{
}

void TrendChip::setTrend(bool up, const QString& text, bool positiveWhenDown)
{
    setStyle(trendStyle(up, positiveWhenDown));
    setContent(arrowSymbol(up), text);
}

QString TrendChip::arrowSymbol(bool up)
{
    return up ? u"arrow.up.right"_sym : u"arrow.down.right"_sym;
}

const ThemeColor& TrendChip::trendColor(bool up, bool positiveWhenDown)
{
    // Falling disk use (up false, positiveWhenDown true) differs, so it gets success.
    return up != positiveWhenDown ? Theme::success() : Theme::textSecondary();
}
