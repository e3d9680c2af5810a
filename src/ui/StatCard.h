#pragma once

#include "ui/Card.h"
#include "ui/ThemeColor.h"

#include <optional>

class FitLabel;
class SymbolView;

// One statistic, compact: an optional small symbol and a letter-spaced title, the figure
// (shrinking before it elides) and an optional subtitle line. No hover, no action.
class StatCard : public Card {
    Q_OBJECT
public:
    StatCard(const QString& title, const QString& value, std::optional<QString> subtitle = std::nullopt,
             std::optional<QString> systemImage = std::nullopt, const ThemeColor& tint = {}, QWidget* parent = nullptr);

    // For figures that change in place (the monitors' live cards).
    void setValue(const QString& value);
    void setTint(const ThemeColor& tint);

    FitLabel* valueLabel() const { return m_value; }
    const ThemeColor& tint() const { return m_tint; }
    bool hasSymbol() const { return m_hasSymbol; }
    bool hasSubtitle() const { return m_hasSubtitle; }

private:
    FitLabel* m_value = nullptr;
    SymbolView* m_symbol = nullptr;
    ThemeColor m_tint;
    bool m_hasSymbol = false;
    bool m_hasSubtitle = false;
};
