/*
 * Shows a safety level as a capsule with a symbol and, unless compact, its title. styleFor and
 * symbolFor feed the widget as well as sizeFor and paint, which measure and draw the same badge
 * from their parameters alone, without the widget's state.
 */
#include "ui/SafetyBadge.h"

#include "ui/RiskBadge.h"
#include "ui/Symbols.h"
#include "ui/Theme.h"

SafetyBadge::SafetyBadge(SafetyLevel level, bool compact, QWidget* parent)
    : CapsuleBadge(styleFor(level, compact), symbolFor(level), {}, parent)
    , m_level(level)
    , m_compact(compact)
{
    retranslate();
}

void SafetyBadge::setLevel(SafetyLevel level)
{
    m_level = level;
    setStyle(styleFor(level, m_compact));
    retranslate();
}

void SafetyBadge::retranslate()
{
    setContent(symbolFor(m_level), m_compact ? QString() : title(m_level));
    setToolTip(explanation(m_level));
}

QString SafetyBadge::symbolFor(SafetyLevel level)
{
    switch (level) {
    case SafetyLevel::safe:
        return u"checkmark.shield.fill"_sym;
    case SafetyLevel::caution:
        return u"exclamationmark.triangle.fill"_sym;
    case SafetyLevel::risky:
        return u"xmark.octagon.fill"_sym;
    }
    // A value outside the three levels gets the caution symbol, in step with the warning colour
    // that levelColor falls back to.
    return u"exclamationmark.triangle.fill"_sym;
}

CapsuleStyle SafetyBadge::styleFor(SafetyLevel level, bool compact)
{
    CapsuleStyle style;
    style.foreground = RiskBadge::levelColor(level);
    style.fill = style.foreground;
    style.fillOpacity = 0.15;
    // The title is the caption font raised to semibold; the symbol keeps the caption's size.
    style.font = Theme::fontCaption();
    style.font.setWeight(QFont::DemiBold);
    style.horizontalPadding = compact ? 5 : 8;
    style.verticalPadding = 3;
    style.spacing = 4;
    return style;
}

// Needs the same level and compact flag as the matching paint call, or the measured size will not
// fit what is drawn: both leave the title out when compact.
QSizeF SafetyBadge::sizeFor(SafetyLevel level, bool compact)
{
    return capsuleSize(styleFor(level, compact), symbolFor(level), compact ? QString() : title(level));
}

void SafetyBadge::paint(QPainter& painter, const QRectF& rect, SafetyLevel level, bool compact, ColorScheme scheme,
                        Qt::LayoutDirection direction)
{
    paintCapsule(painter, rect, styleFor(level, compact), symbolFor(level), compact ? QString() : title(level), scheme,
                 direction);
}
