/*
 * Paints a status dot with a translucent ring beside a line of upper-case text. Size and painting
 * share the same constants and shownText(), so the hint matches what is drawn. The setters ignore
 * unchanged values; a new text also renews the font and the geometry, while a new colour needs
 * only a repaint.
 */
#include "ui/StatusEyebrow.h"

#include "ui/LetterSpacing.h"
#include "ui/Theme.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr qreal kDot = 6;
// Half of it, 1.5, lies outside the dot, so dot and ring together are 9 across.
constexpr qreal kRing = 3;   // stroke width, centred on the dot's outline
constexpr qreal kSpacing = 6;

QFont eyebrowFont(const QString& text)
{
    return spacedCaptionFont(10, QFont::Medium, 0.8, text);
}

} // namespace

StatusEyebrow::StatusEyebrow(const QString& text, const ThemeColor& color, QWidget* parent)
    : QWidget(parent)
    , m_text(text)
    , m_color(color)
{
    setFont(eyebrowFont(text));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void StatusEyebrow::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    // The font is made from the text, so it must be renewed before the layout asks for a new size
    // hint, which measures with it.
    setFont(eyebrowFont(text));
    updateGeometry();
    update();
}

void StatusEyebrow::setColor(const ThemeColor& color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
}

QString StatusEyebrow::shownText() const
{
    // The plain mapping, not the locale's: none of our languages cases letters its own way, and
    // the locale-aware one costs a megabyte of memory.
    return m_text.toUpper();
}

QSize StatusEyebrow::sizeHint() const
{
    const QFontMetricsF metrics(font());
    // Measures the upper-case form, as that is what gets painted and it is usually wider than the
    // text passed in.
    const qreal width = kRing / 2 + kDot + kSpacing + metrics.horizontalAdvance(shownText());
    const qreal height = std::max(kDot + kRing, metrics.height());
    return QSize(int(std::ceil(width)) + 1, int(std::ceil(height)));
}

void StatusEyebrow::paintEvent(QPaintEvent*)
{
    const ColorScheme scheme = schemeOf(*this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const qreal cy = height() / 2.0;
    // The ring's outer half needs this margin at the widget's edge, or it would be clipped.
    const qreal dotLeft = rtl ? width() - kRing / 2 - kDot : kRing / 2;
    const QRectF dot(dotLeft, cy - kDot / 2, kDot, kDot);
    const QColor color = m_color.resolve(scheme);
    p.setPen(QPen(withOpacity(color, 0.25), kRing));
    p.setBrush(color);
    p.drawEllipse(dot);
    // The second, penless pass covers the ring's inner half with solid colour, leaving only the
    // part outside the dot translucent.
    p.setPen(Qt::NoPen);
    p.drawEllipse(dot);

    const qreal textLeft = rtl ? 0 : dot.right() + kSpacing;
    // In right-to-left layouts this width, starting at 0, ends exactly one spacing before the dot.
    const qreal textWidth = width() - (kRing / 2 + kDot + kSpacing);
    p.setPen(Theme::accent().resolve(scheme));
    p.setFont(font());
    // The side is already chosen by hand; AlignAbsolute stops Qt from mirroring it again in
    // right-to-left layouts.
    p.drawText(QRectF(textLeft, 0, textWidth, height()), Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute,
               shownText());
}
