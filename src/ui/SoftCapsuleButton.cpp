/*
 * Draws a pill button in one of two looks, picked by a single flag that the label colour, the fill
 * and the outline all consult afresh when asked, so switching looks needs no more than a repaint.
 */
#include "ui/SoftCapsuleButton.h"

#include "ui/Theme.h"

#include <QPainter>
#include <QPainterPath>

SoftCapsuleButton::SoftCapsuleButton(const QString& text, const QString& symbol, bool onColor, QWidget* parent)
    : CapsuleButton(text, symbol, Theme::font(12, QFont::DemiBold), 14, 7, parent)
    , m_onColor(onColor)
{
}

void SoftCapsuleButton::setOnColor(bool onColor)
{
    if (onColor == m_onColor)
        return;
    m_onColor = onColor;
    update();
}

QColor SoftCapsuleButton::labelColor(ColorScheme scheme) const
{
    return m_onColor ? QColor(Qt::white) : Theme::accent().resolve(scheme);
}

void SoftCapsuleButton::paintCapsule(QPainter& painter, const QRectF& capsule, ColorScheme scheme)
{
    // Pressed is a state here, not a motion: the fill steps without easing.
    const bool pressed = isDown();
    // Half the height as radius turns the ends into semicircles: a capsule 30 high gets a radius
    // of 15.
    const qreal radius = capsule.height() / 2;
    QPainterPath shape;
    shape.addRoundedRect(capsule, radius, radius);
    if (m_onColor)
        painter.fillPath(shape, withOpacity(Qt::white, pressed ? 0.3 : 0.2));
    else
        painter.fillPath(shape, Theme::accent().resolve(scheme, pressed ? 0.18 : 0.1));
    if (m_onColor) {
        // Half the pen's width of 0.8: the stroke straddles its path, so its outer edge lands on
        // the capsule's edge and does not spill past it.
        const qreal inset = 0.4;
        const QRectF inner = capsule.adjusted(inset, inset, -inset, -inset);
        QPainterPath border;
        border.addRoundedRect(inner, inner.height() / 2, inner.height() / 2);
        painter.setPen(QPen(withOpacity(Qt::white, 0.45), 0.8));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(border);
    }
}
