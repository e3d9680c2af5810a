#pragma once

#include "models/SafetyLevel.h"
#include "ui/CapsuleBadge.h"

// A safety level named in its own colour, led by a dot, on a faint capsule of that colour;
// the tooltip explains the level.
class RiskBadge : public CapsuleBadge {
    Q_OBJECT
public:
    explicit RiskBadge(SafetyLevel level, QWidget* parent = nullptr);

    SafetyLevel level() const { return m_level; }
    void setLevel(SafetyLevel level);
    // Looks the title and the explanation up again.
    void retranslate();

    // success, warning or danger.
    static const ThemeColor& levelColor(SafetyLevel level);

private:
    SafetyLevel m_level;
};
