#pragma once

#include "models/SafetyLevel.h"
#include "ui/CapsuleBadge.h"

// The safety level of one removable item: its symbol, and in the regular form its name, in
// the level's colour on a capsule of that colour at 15 %; the tooltip explains the level.
// `paint` and `sizeFor` draw the same badge without a widget, for list delegates.
class SafetyBadge : public CapsuleBadge {
    Q_OBJECT
public:
    SafetyBadge(SafetyLevel level, bool compact, QWidget* parent = nullptr);

    SafetyLevel level() const { return m_level; }
    bool compact() const { return m_compact; }
    void setLevel(SafetyLevel level);
    void retranslate();

    static QString symbolFor(SafetyLevel level);
    static CapsuleStyle styleFor(SafetyLevel level, bool compact);
    static QSizeF sizeFor(SafetyLevel level, bool compact);
    static void paint(QPainter& painter, const QRectF& rect, SafetyLevel level, bool compact, ColorScheme scheme,
                      Qt::LayoutDirection direction);

private:
    SafetyLevel m_level;
    bool m_compact;
};
