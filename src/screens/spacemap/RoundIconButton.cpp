/*
 * Draws a clickable symbol centred on a translucent accent circle of fixed size. The setters store
 * a new colour or wash and ask for a repaint only when the value differs; painting reads them back
 * together with the pressed and focus states.
 */
#include "screens/spacemap/RoundIconButton.h"

#include "ui/KeyboardAccess.h"
#include "ui/Symbols.h"
#include "ui/Theme.h"

#include <QPainter>

#include <cmath>

RoundIconButton::RoundIconButton(const QString& symbol, qreal diameter, qreal glyphTextSize, QWidget* parent)
    : QAbstractButton(parent)
    , m_symbol(symbol)
    , m_diameter(diameter)
    , m_glyph(Symbols::glyphSizeForText(glyphTextSize))
    , m_color(Theme::accent())
{
    setFocusPolicy(Qt::TabFocus);
    KeyboardAccess::activateOnReturn(*this);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void RoundIconButton::setSymbolColor(const ThemeColor& color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
}

void RoundIconButton::setWash(qreal opacity)
{
    if (opacity == m_wash)
        return;
    m_wash = opacity;
    update();
}

QSize RoundIconButton::sizeHint() const
{
    // Rounded up so a fractional diameter still fits: 24.5 gives a square of 25.
    const int side = int(std::ceil(m_diameter));
    return QSize(side, side);
}

void RoundIconButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = schemeOf(*this);
    const QRectF circle((width() - m_diameter) / 2, (height() - m_diameter) / 2, m_diameter, m_diameter);
    p.setPen(Qt::NoPen);
    // A press doubles the wash, capped at full opacity: 0.1 becomes 0.2, while 0.6 stops at 1.0.
    p.setBrush(Theme::accent().resolve(scheme, isDown() ? std::min(1.0, m_wash * 2) : m_wash));
    p.drawEllipse(circle);
    if (hasFocus())
        KeyboardAccess::paintFocusRing(p, circle, circle.height() / 2, scheme);
    Symbols::draw(p, circle, m_symbol, m_color.resolve(scheme), m_glyph, layoutDirection());
}
