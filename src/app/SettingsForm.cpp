/*
 * Building blocks for a settings page: addSection() puts a card on the page and returns the column
 * inside it, and the other helpers make lines to add there. Those lines come back without a
 * parent, so the caller must place them in a layout or delete them.
 */
#include "app/SettingsForm.h"

#include "ui/Card.h"
#include "ui/SectionTitle.h"
#include "ui/SymbolView.h"
#include "ui/Theme.h"
#include "ui/ThemedLabel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace settingsform {

QVBoxLayout* addSection(QVBoxLayout* page, const QString& header)
{
    // An empty header gives a card with no title above it.
    if (!header.isEmpty())
        page->addWidget(new SectionTitle(header));
    auto* card = new Card(16);
    auto* column = new QVBoxLayout(card);
    column->setSpacing(10);
    page->addWidget(card);
    return column;
}

// Adding `control` to the line makes it a child of the returned box, which then deletes it.
QWidget* row(const QString& label, QWidget* control)
{
    auto* box = new QWidget;
    auto* line = new QHBoxLayout(box);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(12);
    auto* text = new ThemedLabel(label, Theme::fontBody(), Theme::textPrimary());
    text->setWordWrap(true);
    // The label names its control for a screen reader.
    text->setBuddy(control);
    // The label takes all the spare width and wraps, while the control keeps its own width at the
    // far end.
    line->addWidget(text, 1);
    line->addWidget(control, 0, Qt::AlignVCenter);
    return box;
}

QWidget* symbolLine(const QString& symbol, const QString& text, const ThemeColor& color)
{
    auto* box = new QWidget;
    auto* line = new QHBoxLayout(box);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    // Aligned to the top, so the symbol stays beside the first line when the text wraps.
    line->addWidget(new SymbolView(symbol, color, 18), 0, Qt::AlignTop);
    auto* label = new ThemedLabel(text, Theme::fontBody(), color);
    label->setWordWrap(true);
    line->addWidget(label, 1);
    return box;
}

QWidget* caption(const QString& text)
{
    auto* label = new ThemedLabel(text, Theme::fontCallout(), Theme::textSecondary());
    label->setWordWrap(true);
    return label;
}

} // namespace settingsform
