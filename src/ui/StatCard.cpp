/*
 * Stacks a header row, a figure and an optional subtitle in one column. The constructor builds
 * everything once; only the figure and the symbol are kept as pointers, because the setters change
 * them in place while title and subtitle stay as built.
 */
#include "ui/StatCard.h"

#include "ui/FitLabel.h"
#include "ui/SymbolView.h"
#include "ui/Theme.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

StatCard::StatCard(const QString& title, const QString& value, std::optional<QString> subtitle,
                   std::optional<QString> systemImage, const ThemeColor& tint, QWidget* parent)
    : Card(20, false, parent)
    , m_tint(tint)
    , m_hasSymbol(systemImage.has_value())
    , m_hasSubtitle(subtitle.has_value())
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto* header = new QHBoxLayout;
    header->setSpacing(5);
    if (systemImage) {
        m_symbol = new SymbolView(*systemImage, tint, 12);
        header->addWidget(m_symbol);
    }
    QFont titleFont = Theme::fontCaptionBold();
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.2);
    auto* titleLabel = new FitLabel(title, titleFont, Theme::textSecondary());
    // A minimum scale of 1 holds the title at its full font size; the figure below keeps the
    // label's default and may shrink.
    titleLabel->setMinimumScale(1);
    header->addWidget(titleLabel, 1);
    // The header row has no parent until now; joining the column makes the card the parent of its
    // widgets.
    column->addLayout(header);

    QFont big = Theme::font(24, QFont::Bold);
    m_value = new FitLabel(value, big, Theme::textPrimary());
    column->addWidget(m_value);
    if (subtitle) {
        auto* line = new FitLabel(*subtitle, Theme::fontCaption(), Theme::textSecondary());
        line->setMinimumScale(1);
        column->addWidget(line);
    }
    // Takes up spare height, so the lines stay together at the top when the card is stretched.
    column->addStretch(1);
}

void StatCard::setValue(const QString& value)
{
    m_value->setText(value);
}

void StatCard::setTint(const ThemeColor& tint)
{
    m_tint = tint;
    // Null when the card was made without a symbol; the tint is still stored for tint().
    if (m_symbol)
        m_symbol->setColor(tint);
}
