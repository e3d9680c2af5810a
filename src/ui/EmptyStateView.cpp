/*
 * Builds a symbol, a title and, if given, a message in one column, all in the constructor; the
 * accessors read the text back from the labels. Equal stretches above and below keep the column in
 * the middle. Without a message no label is made, and message() tests for that null pointer.
 */
#include "ui/EmptyStateView.h"

#include "ui/SymbolView.h"
#include "ui/Symbols.h"
#include "ui/Theme.h"
#include "ui/ThemedLabel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

EmptyStateView::EmptyStateView(const QString& systemImage, const QString& title, std::optional<QString> message,
                               QWidget* parent)
    : QWidget(parent)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(32, 32, 32, 32);
    outer->setSpacing(12);
    outer->addStretch(1);
    outer->addWidget(new SymbolView(systemImage, Theme::textSecondary(), Symbols::glyphSizeForText(42)), 0,
                     Qt::AlignHCenter);
    m_title = new ThemedLabel(title, Theme::fontHeadline(), Theme::textPrimary());
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setWordWrap(true);
    outer->addWidget(m_title);
    if (message) {
        m_message = new ThemedLabel(*message, Theme::fontBody(), Theme::textSecondary());
        m_message->setAlignment(Qt::AlignCenter);
        m_message->setWordWrap(true);
        m_message->setMaximumWidth(380);
        // Centred by stretches, not by an alignment flag, which would lose the wrapping height.
        auto* line = new QHBoxLayout;
        line->addStretch(1);
        // The large factor gives the message nearly all the width until its 380 limit; in a view
        // 600 wide, 536 inside the margins, about 78 is left on each side.
        line->addWidget(m_message, 100);
        line->addStretch(1);
        outer->addLayout(line);
    }
    outer->addStretch(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

QString EmptyStateView::title() const
{
    return m_title->text();
}

QString EmptyStateView::message() const
{
    return m_message ? m_message->text() : QString();
}
