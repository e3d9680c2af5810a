/*
 * Draws a symbol on a rounded square, either white on a two-colour gradient or tinted on a faint
 * wash of the tint. The setters schedule a repaint only when a value really changes, and
 * paintEvent passes the stored values to the static paint, which other painting code can call
 * without a widget.
 */
#include "ui/IconTile.h"

#include "ui/Symbols.h"

#include <QPainter>
#include <QPainterPath>

IconTile::IconTile(const QString& symbol, const ThemeColor& tint, qreal size,
                   std::optional<GradientPair> colors, QWidget* parent)
    : QWidget(parent)
    , m_symbol(symbol)
    , m_tint(tint)
    , m_size(size)
    , m_colors(std::move(colors))
{
    const int side = qRound(size);
    setFixedSize(side, side);
}

void IconTile::setSymbol(const QString& symbol)
{
    if (symbol == m_symbol)
        return;
    m_symbol = symbol;
    update();
}

void IconTile::setTint(const ThemeColor& tint)
{
    if (tint == m_tint)
        return;
    m_tint = tint;
    update();
}

void IconTile::setColors(std::optional<GradientPair> colors)
{
    if (colors == m_colors)
        return;
    m_colors = std::move(colors);
    update();
}

QSize IconTile::sizeHint() const
{
    return QSize(qRound(m_size), qRound(m_size));
}

// Sizes follow the shorter side of the rectangle: at 40 the corner radius is 12 and the text size
// behind the glyph is 18.4. The painter's state is saved and restored, so the caller's pen and
// render hints survive.
void IconTile::paint(QPainter& painter, const QRectF& rect, const QString& symbol, const QColor& tint,
                     const std::optional<GradientPair>& colors, Qt::LayoutDirection direction)
{
    const qreal size = std::min(rect.width(), rect.height());
    const qreal radius = 0.3 * size;
    QPainterPath shape;
    shape.addRoundedRect(rect, radius, radius);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QColor symbolColor = tint;
    if (colors) {
        // With a gradient, the tint has no effect: the symbol turns white below.
        const ThemeGradient diagonal{{{0.0, (*colors)[0]}, {1.0, (*colors)[1]}}, {0, 0}, {1, 1}};
        painter.fillPath(shape, diagonal.in(rect, direction));
        const qreal inset = 0.3;
        QPainterPath border;
        border.addRoundedRect(rect.adjusted(inset, inset, -inset, -inset), radius - inset, radius - inset);
        painter.setPen(QPen(withOpacity(Qt::white, 0.35), 0.6));
        painter.drawPath(border);
        symbolColor = Qt::white;
    } else {
        painter.fillPath(shape, withOpacity(tint, 0.12));
    }
    Symbols::draw(painter, rect, symbol, symbolColor, Symbols::glyphSizeForText(0.46 * size), direction);
    painter.restore();
}

void IconTile::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const qreal side = std::min(width(), height());
    // Centres the largest square that fits, so the tile keeps its shape if the widget is not
    // square.
    paint(p, QRectF((width() - side) / 2, (height() - side) / 2, side, side), m_symbol,
          m_tint.resolve(schemeOf(*this)), m_colors, layoutDirection());
}
