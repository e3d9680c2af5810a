#pragma once

#include "ui/CapsuleBadge.h"

// Which way a metric went: an arrow and the caller's text, green only when the direction is
// the good one for this metric and neutral grey otherwise (never a warning colour).
class TrendChip : public CapsuleBadge {
    Q_OBJECT
public:
    TrendChip(bool up, const QString& text, bool positiveWhenDown, QWidget* parent = nullptr);

    void setTrend(bool up, const QString& text, bool positiveWhenDown);

    static QString arrowSymbol(bool up);
    // success when the move is favourable (up differs from positiveWhenDown), else textSecondary.
    static const ThemeColor& trendColor(bool up, bool positiveWhenDown);
};
