/*
 * Draws a button as bare text and leaves clicks and state to QAbstractButton, whose text and font
 * both sizeHint() and paintEvent() read.
 */
#include "ui/TextButton.h"

#include "ui/KeyboardAccess.h"
#include "ui/Theme.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

TextButton::TextButton(const QString& text, const ThemeColor& color, const QFont& font, QWidget* parent)
    : QAbstractButton(parent)
    , m_color(color)
{
    setText(text);
    setFont(font);
    setCursor(Qt::PointingHandCursor);
    // Tab reaches the button, but a mouse click doesn't move focus to it.
    setFocusPolicy(Qt::TabFocus);
    KeyboardAccess::activateOnReturn(*this);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void TextButton::setColor(const ThemeColor& color)
{
    m_color = color;
    update();
}

QSize TextButton::sizeHint() const
{
    const QFontMetricsF metrics(font());
    // Rounds up before adding a small margin: a 40.3-pixel title gives a width of 45.
    return QSize(int(std::ceil(metrics.horizontalAdvance(text()))) + 4, int(std::ceil(metrics.height())) + 2);
}

void TextButton::paintEvent(QPaintEvent*)
{
    const ColorScheme scheme = schemeOf(*this);
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Disabled is tested first, so it decides even if the button is down.
    p.setOpacity(!isEnabled() ? 0.45 : isDown() ? 0.6 : 1.0);
    p.setPen(m_color.resolve(scheme));
    p.setFont(font());
    p.drawText(rect(), Qt::AlignCenter, text());
    if (hasFocus())
        KeyboardAccess::paintFocusRing(p, QRectF(rect()), 4, scheme);
}
