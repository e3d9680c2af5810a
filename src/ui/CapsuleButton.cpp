/*
 * Lays out and paints a capsule button's label and tracks how far it is pressed, while subclasses
 * supply the capsule and the label colour. Qt's pressed and released signals run animatePress(),
 * which moves m_pressProgress towards 1 or 0 and requests repaints; subclasses can read that value
 * while painting. sizeHint() and paintEvent() measure with the same font, glyph size and spacing,
 * so a change to one needs the same change in the other.
 */
#include "ui/CapsuleButton.h"

#include "ui/Appearance.h"
#include "ui/KeyboardAccess.h"
#include "ui/Symbols.h"
#include "ui/Theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <cmath>

namespace {

constexpr qreal kSymbolSpacing = 6;

} // namespace

CapsuleButton::CapsuleButton(const QString& text, const QString& symbol, QFont font, int horizontalPadding,
                             int verticalPadding, QWidget* parent)
    : QAbstractButton(parent)
    , m_symbol(symbol)
    , m_font(std::move(font))
    , m_hPad(horizontalPadding)
    , m_vPad(verticalPadding)
{
    setText(text);
    setFont(m_font);
    // Tab reaches the button but a click does not give it the focus, so clicking alone brings up
    // no focus ring.
    setFocusPolicy(Qt::TabFocus);
    KeyboardAccess::activateOnReturn(*this);
    KeyboardAccess::keepFocusThroughWork(*this);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::pressed, this, [this] { animatePress(true); });
    connect(this, &QAbstractButton::released, this, [this] { animatePress(false); });
}

void CapsuleButton::setSymbol(const QString& symbol)
{
    if (symbol == m_symbol)
        return;
    m_symbol = symbol;
    updateGeometry();
    update();
}

void CapsuleButton::setSymbolTrailing(bool trailing)
{
    // The symbol changes sides but the total width stays the same, so a repaint is enough.
    m_symbolTrailing = trailing;
    update();
}

void CapsuleButton::setMinimumCapsuleHeight(int height)
{
    if (height == m_minimumHeight)
        return;
    m_minimumHeight = height;
    updateGeometry();
    update();
}

QSize CapsuleButton::sizeHint() const
{
    const QFontMetricsF metrics(font());
    const qreal glyph = Symbols::glyphSizeForText(font().pixelSize());
    qreal width = metrics.horizontalAdvance(text());
    if (!m_symbol.isEmpty())
        width += glyph + (text().isEmpty() ? 0 : kSymbolSpacing);
    const qreal height = std::max(metrics.height(), m_symbol.isEmpty() ? 0.0 : glyph);
    // Text 17 high with a padding of 8 gives 33; a minimum of 40 raises it to 40, and the default
    // minimum of 0 has no effect.
    return QSize(int(std::ceil(width)) + 2 * m_hPad, std::max(int(std::ceil(height)) + 2 * m_vPad, m_minimumHeight));
}

qreal CapsuleButton::paintOpacity() const
{
    return isEnabled() ? 1.0 : 0.45;
}

void CapsuleButton::animatePress(bool pressed)
{
    const qreal target = pressed ? 1.0 : 0.0;
    // A running animation is stopped before the value is set, or its next tick would overwrite the
    // final state.
    if (Appearance::reduceMotion()) {
        if (m_pressAnimation)
            m_pressAnimation->stop();
        m_pressProgress = target;
        update();
        return;
    }
    if (!m_pressAnimation) {
        m_pressAnimation = new QVariantAnimation(this);
        m_pressAnimation->setDuration(120);
        m_pressAnimation->setEasingCurve(QEasingCurve::OutQuad);
        connect(m_pressAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            m_pressProgress = value.toReal();
            update();
        });
    }
    m_pressAnimation->stop();
    // Starting from the current progress avoids a jump: a release at 0.6 eases from 0.6 to 0, not
    // from 1.
    m_pressAnimation->setStartValue(m_pressProgress);
    m_pressAnimation->setEndValue(target);
    m_pressAnimation->start();
}

void CapsuleButton::paintEvent(QPaintEvent*)
{
    const ColorScheme scheme = schemeOf(*this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setOpacity(paintOpacity());
    const QRectF bounds = QRectF(rect());
    const qreal scale = paintScale();
    if (scale != 1.0) {
        // Moving the centre to the origin, scaling and moving back makes the button shrink or grow
        // about its middle. The label and focus ring are drawn under the same transform.
        p.translate(bounds.center());
        p.scale(scale, scale);
        p.translate(-bounds.center());
    }
    paintCapsule(p, bounds, scheme);

    // The label, centred: symbol on the leading side of the text.
    const QColor color = labelColor(scheme);
    const QFontMetricsF metrics(font());
    const qreal glyph = Symbols::glyphSizeForText(font().pixelSize());
    const qreal textWidth = metrics.horizontalAdvance(text());
    const bool hasSymbol = !m_symbol.isEmpty();
    const qreal total = textWidth + (hasSymbol ? glyph + (text().isEmpty() ? 0 : kSymbolSpacing) : 0);
    // The symbol leads the text, or follows it when asked to; "leading" flips with the layout.
    const bool symbolOnRight = (layoutDirection() == Qt::RightToLeft) != m_symbolTrailing;
    // In a capsule 120 wide, a glyph of 16, spacing of 6 and text of 60 total 82, so x is 19. A
    // symbol on the left sits at 19 with the text at 41; on the right the text stays at 19 and the
    // symbol sits at 85.
    qreal x = bounds.center().x() - total / 2;
    QRectF symbolRect, textRect;
    if (hasSymbol) {
        symbolRect = QRectF(symbolOnRight ? x + total - glyph : x, bounds.center().y() - glyph / 2, glyph, glyph);
        x = symbolOnRight ? x : x + glyph + kSymbolSpacing;
    }
    textRect = QRectF(x, bounds.top(), textWidth, bounds.height());
    if (hasSymbol)
        Symbols::draw(p, symbolRect, m_symbol, color, glyph, layoutDirection());
    p.setPen(color);
    p.setFont(font());
    p.drawText(textRect, Qt::AlignCenter, text());

    if (hasFocus())
        paintFocusRing(p, bounds, scheme);
}

void CapsuleButton::paintFocusRing(QPainter& painter, const QRectF& capsule, ColorScheme scheme) const
{
    KeyboardAccess::paintFocusRing(painter, capsule, capsule.height() / 2, scheme);
}
