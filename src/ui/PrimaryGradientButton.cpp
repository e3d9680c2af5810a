#include "ui/PrimaryGradientButton.h"

#include "ui/Appearance.h"
#include "ui/SoftShadow.h"
#include "ui/Theme.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

PrimaryGradientButton::PrimaryGradientButton(const QString& text, const QString& symbol, QWidget* parent)
    : PrimaryGradientButton(text, symbol, ControlSize::regular, parent)
{
}

PrimaryGradientButton::PrimaryGradientButton(const QString& text, const QString& symbol, ControlSize size, QWidget* parent)
    : CapsuleButton(text, symbol, Theme::font(size == ControlSize::large ? 15 : 13, QFont::DemiBold),
                    size == ControlSize::large ? 24 : 18, size == ControlSize::large ? 12 : 9, parent)
{
    m_shadow = new SoftShadow(this, [this] {
        QColor color = colorFromHex(u"6D5DF6");
        color.setAlphaF(isEnabled() ? 0.3f : 0.0f);
        return ShadowSpec{color, 10, QPointF(0, 5), -1};
    });
}

void PrimaryGradientButton::setTint(std::optional<ThemeColor> tint)
{
    m_tint = std::move(tint);
    update();
}

qreal PrimaryGradientButton::paintOpacity() const
{
    if (!isEnabled())
        return 0.45;
    return 1.0 - 0.12 * pressProgress();
}

qreal PrimaryGradientButton::paintScale() const
{
    return Appearance::reduceMotion() ? 1.0 : 1.0 - 0.03 * pressProgress();
}

void PrimaryGradientButton::changeEvent(QEvent* event)
{
    CapsuleButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange && m_shadow)
        m_shadow->refresh();
}

void PrimaryGradientButton::paintCapsule(QPainter& painter, const QRectF& capsule, ColorScheme scheme)
{
    const qreal radius = capsule.height() / 2;
    QPainterPath shape;
    shape.addRoundedRect(capsule, radius, radius);
    if (m_tint)
        painter.fillPath(shape, m_tint->resolve(scheme));
    else
        painter.fillPath(shape, Theme::brandGradient().in(capsule, layoutDirection()));
    const qreal inset = 0.4;
    QPainterPath border;
    const QRectF inner = capsule.adjusted(inset, inset, -inset, -inset);
    border.addRoundedRect(inner, inner.height() / 2, inner.height() / 2);
    painter.setPen(QPen(withOpacity(Qt::white, 0.35), 0.8));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(border);
}
