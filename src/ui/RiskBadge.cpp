/*
 * Dresses a capsule badge for a safety level: riskStyle gives the look, retranslate fills in title
 * and tooltip, and a change of level redoes both.
 */
#include "ui/RiskBadge.h"

#include "ui/Theme.h"

namespace {

CapsuleStyle riskStyle(SafetyLevel level)
{
    CapsuleStyle style;
    style.foreground = RiskBadge::levelColor(level);
    style.fill = RiskBadge::levelColor(level);
    style.fillOpacity = 0.14;
    style.font = Theme::fontCaption();
    style.horizontalPadding = 8;
    style.verticalPadding = 4;
    style.spacing = 5;
    style.dotDiameter = 6;
    return style;
}

} // namespace

RiskBadge::RiskBadge(SafetyLevel level, QWidget* parent)
    : CapsuleBadge(riskStyle(level), {}, {}, parent)
    , m_level(level)
{
    retranslate();
}

void RiskBadge::setLevel(SafetyLevel level)
{
    // Stored first, because retranslate reads m_level rather than a parameter.
    m_level = level;
    setStyle(riskStyle(level));
    retranslate();
}

void RiskBadge::retranslate()
{
    setContent({}, title(m_level));
    setToolTip(explanation(m_level));
}

const ThemeColor& RiskBadge::levelColor(SafetyLevel level)
{
    switch (level) {
    case SafetyLevel::safe:
        return Theme::success();
    case SafetyLevel::caution:
        return Theme::warning();
    case SafetyLevel::risky:
        return Theme::danger();
    }
    // Reached only by a value outside the three levels, which gets the warning colour.
    return Theme::warning();
}
