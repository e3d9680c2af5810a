/*
 * Paints one symbol through Symbols::draw, resolving its theme colour at each paint so it suits
 * the scheme of the moment.
 */
#include "ui/SymbolView.h"

#include "ui/Symbols.h"

#include <QPainter>

#include <cmath>

SymbolView::SymbolView(const QString& symbol, const ThemeColor& color, qreal glyphSize, QWidget* parent)
    : QWidget(parent)
    , m_symbol(symbol)
    , m_color(color)
    , m_glyphSize(glyphSize)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Clicks pass through to the widget beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void SymbolView::setSymbol(const QString& symbol)
{
    // An unchanged symbol costs no repaint.
    if (symbol == m_symbol)
        return;
    m_symbol = symbol;
    update();
}

void SymbolView::setColor(const ThemeColor& color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
}

QSize SymbolView::sizeHint() const
{
    // Rounded up, so a glyph size of 16.5 gets a 17-pixel square.
    const int side = int(std::ceil(m_glyphSize));
    return QSize(side, side);
}

void SymbolView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    Symbols::draw(p, QRectF(rect()), m_symbol, m_color.resolve(schemeOf(*this)), m_glyphSize, layoutDirection());
}
