/*
 * Measures and paints a small capsule label, either on a bare painter or as a widget.
 * capsuleSize() and paintCapsule() work out lead, gap and text width in the same way, so a
 * rectangle of the measured size fits what is painted into it. CapsuleBadge keeps a style and its
 * content, reports the rounded-up size to layouts and passes the exact size to the painting.
 */
#include "ui/CapsuleBadge.h"

#include "ui/Symbols.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// Width of the item before the text. A dot takes precedence over a symbol, and with neither the
// lead is 0, which also removes the gap.
qreal leadWidth(const CapsuleStyle& style, const QString& symbol)
{
    if (style.dotDiameter > 0)
        return style.dotDiameter;
    return symbol.isEmpty() ? 0 : Symbols::glyphSizeForText(style.font.pixelSize());
}

} // namespace

QSizeF capsuleSize(const CapsuleStyle& style, const QString& symbol, const QString& text)
{
    const QFontMetricsF metrics(style.font);
    const qreal lead = leadWidth(style, symbol);
    const qreal textWidth = text.isEmpty() ? 0 : metrics.horizontalAdvance(text);
    const qreal gap = lead > 0 && textWidth > 0 ? style.spacing : 0;
    const qreal glyph = symbol.isEmpty() ? 0 : Symbols::glyphSizeForText(style.font.pixelSize());
    const qreal height = std::max({metrics.height(), glyph, style.dotDiameter});
    // A 6 wide dot, a gap of 4, 30 of text and padding of 8 on both sides make 56; a minimumWidth
    // of 64 would raise that to 64.
    return QSizeF(std::max(lead + gap + textWidth + 2 * style.horizontalPadding, style.minimumWidth),
                  height + 2 * style.verticalPadding);
}

void paintCapsule(QPainter& painter, const QRectF& rect, const CapsuleStyle& style, const QString& symbol,
                  const QString& text, ColorScheme scheme, Qt::LayoutDirection direction)
{
    // The painter belongs to the caller, so its pen, font, hints and layout direction are put back
    // at the end.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const qreal radius = rect.height() / 2;
    QPainterPath shape;
    shape.addRoundedRect(rect, radius, radius);
    painter.fillPath(shape, style.fill.resolve(scheme, style.fillOpacity));
    if (style.border && style.borderWidth > 0) {
        // A stroke is centred on its path, so moving the path in by half the pen width keeps the
        // border inside rect.
        const qreal inset = style.borderWidth / 2;
        const QRectF inner = rect.adjusted(inset, inset, -inset, -inset);
        QPainterPath border;
        border.addRoundedRect(inner, inner.height() / 2, inner.height() / 2);
        painter.setPen(QPen(style.border->resolve(scheme, style.borderOpacity), style.borderWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(border);
    }

    const QColor color = style.foreground.resolve(scheme);
    const QFontMetricsF metrics(style.font);
    const qreal lead = leadWidth(style, symbol);
    const qreal textWidth = text.isEmpty() ? 0 : metrics.horizontalAdvance(text);
    const qreal gap = lead > 0 && textWidth > 0 ? style.spacing : 0;
    const qreal content = lead + gap + textWidth;
    const bool rtl = direction == Qt::RightToLeft;
    // Content is centred; its leading item sits on the reading side.
    const qreal start = rect.center().x() - content / 2;
    // With rect 56 wide from x 0, a lead of 6, a gap of 4 and text of 30, start is 8. Left to
    // right puts the lead at 8 and the text at 18; right to left puts the text at 8 and the lead
    // at 42.
    const qreal leadLeft = rtl ? start + content - lead : start;
    const qreal textLeft = rtl ? start : start + lead + gap;
    const qreal cy = rect.center().y();
    if (style.dotDiameter > 0) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawEllipse(QRectF(leadLeft, cy - style.dotDiameter / 2, style.dotDiameter, style.dotDiameter));
    } else if (lead > 0) {
        Symbols::draw(painter, QRectF(leadLeft, cy - lead / 2, lead, lead), symbol, color, lead, direction);
    }
    if (textWidth > 0) {
        // The text's own direction decides its order ("-1.2 GB" stays as written in an
        // Arabic layout); only its place follows the layout.
        painter.setLayoutDirection(Qt::LayoutDirectionAuto);
        painter.setFont(style.font);
        painter.setPen(color);
        // textLeft is already the final position, so AlignAbsolute stops Qt from mirroring
        // AlignLeft for right-to-left text.
        painter.drawText(QRectF(textLeft, rect.top(), textWidth + 1, rect.height()), Qt::AlignVCenter | Qt::AlignLeft | Qt::AlignAbsolute, text);
    }
    painter.restore();
}

CapsuleBadge::CapsuleBadge(const CapsuleStyle& style, const QString& symbol, const QString& text, QWidget* parent)
    : QWidget(parent)
    , m_style(style)
    , m_symbol(symbol)
    , m_text(text)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void CapsuleBadge::setContent(const QString& symbol, const QString& text)
{
    if (symbol == m_symbol && text == m_text)
        return;
    m_symbol = symbol;
    m_text = text;
    // The size hint depends on the content, so the layout has to ask for it again besides the
    // repaint.
    updateGeometry();
    update();
}

void CapsuleBadge::setStyle(const CapsuleStyle& style)
{
    m_style = style;
    updateGeometry();
    update();
}

QSize CapsuleBadge::sizeHint() const
{
    const QSizeF size = capsuleSize(m_style, m_symbol, m_text);
    return QSize(int(std::ceil(size.width())), int(std::ceil(size.height())));
}

void CapsuleBadge::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QSizeF size = capsuleSize(m_style, m_symbol, m_text);
    // The widget is at least a fraction larger than the capsule when sizes were rounded up: 55.4
    // becomes 56 and the capsule starts at 0.3.
    const QRectF rect((width() - size.width()) / 2, (height() - size.height()) / 2, size.width(), size.height());
    paintCapsule(p, rect, m_style, m_symbol, m_text, schemeOf(*this), layoutDirection());
}
