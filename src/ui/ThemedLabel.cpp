#include "ui/ThemedLabel.h"

#include "ui/Theme.h"

#include <QEvent>

ThemedLabel::ThemedLabel(const QString& text, QWidget* parent)
    : ThemedLabel(text, Theme::fontCallout(), Theme::textPrimary(), parent)
{
}

ThemedLabel::ThemedLabel(const QString& text, const QFont& font, const ThemeColor& color, QWidget* parent)
    : QLabel(text, parent)
    , m_color(color)
{
    setFont(font);
    setTextFormat(Qt::PlainText);
    applyColor();
}

void ThemedLabel::setColor(const ThemeColor& color)
{
    if (color == m_color)
        return;
    m_color = color;
    applyColor();
}

void ThemedLabel::setEdgeAlignment(Qt::Alignment alignment)
{
    m_edge = alignment;
    applyEdgeAlignment();
}

void ThemedLabel::applyEdgeAlignment()
{
    if (!m_edge)
        return;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    Qt::Alignment resolved = (m_edge & Qt::AlignVertical_Mask) | Qt::AlignAbsolute;
    if (m_edge & Qt::AlignTrailing)
        resolved |= rtl ? Qt::AlignLeft : Qt::AlignRight;
    else if (m_edge & Qt::AlignHCenter)
        resolved |= Qt::AlignHCenter;
    else
        resolved |= rtl ? Qt::AlignRight : Qt::AlignLeft;
    setAlignment(resolved);
}

void ThemedLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && !m_applying)
        applyColor();
    if (event->type() == QEvent::LayoutDirectionChange)
        applyEdgeAlignment();
}

void ThemedLabel::applyColor()
{
    m_applying = true;
    QPalette p = palette();
    p.setColor(QPalette::WindowText, m_color.resolve(schemeOf(*this)));
    p.setColor(QPalette::Text, m_color.resolve(schemeOf(*this)));
    setPalette(p);
    m_applying = false;
}
