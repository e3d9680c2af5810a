/*
 * Paints a rounded panel with a fill, a thin edge, and optional hover and focus outlines. The
 * pointer events lead to setHovering(), which fades m_hoverOpacity, and paintEvent() draws the
 * accent outline from that value. A standard card also owns a SoftShadow that gets its look from
 * shadowSpec() through a callback; a glass card leaves m_shadow null.
 */
#include "ui/Card.h"

#include "ui/Appearance.h"
#include "ui/KeyboardAccess.h"
#include "ui/Theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace {

constexpr qreal kHoverOpacity = 0.4;

QPainterPath rounded(const QRectF& rect, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

} // namespace

Card::Card(qreal padding, bool elevated, QWidget* parent)
    : Card(Kind::standard, padding, parent)
{
    // Set in the body because a delegating constructor cannot have member initialisers of its own.
    m_elevated = elevated;
}

Card::Card(Kind kind, qreal padding, QWidget* parent)
    : QWidget(parent)
    , m_kind(kind)
{
    setPadding(padding);
    if (kind == Kind::standard)
        m_shadow = new SoftShadow(this, [this] { return shadowSpec(schemeOf(*this), m_elevated); });
}

void Card::setElevated(bool elevated)
{
    if (elevated == m_elevated)
        return;
    m_elevated = elevated;
    // The shadow's callback reads m_elevated when it is called, so the shadow has to be told that
    // the value changed.
    if (m_shadow)
        m_shadow->refresh();
}

void Card::setPadding(qreal padding)
{
    // Contents margins are whole numbers, so a padding of 12.5 becomes 13.
    const int p = qRound(padding);
    setContentsMargins(p, p, p, p);
}

void Card::setHoverLift(bool enabled)
{
    m_hoverLift = enabled;
    setAttribute(Qt::WA_Hover, enabled);
    // Fades out an outline that is showing; leaveEvent() no longer does so once the lift is off.
    if (!enabled)
        setHovering(false);
}

ShadowSpec Card::shadowSpec(ColorScheme scheme, bool elevated)
{
    ShadowSpec spec;
    spec.color = colorFromHex(u"3B2F8F");
    spec.cornerRadius = kCornerRadius;
    switch (scheme) {
    case ColorScheme::dark:
        // Dark keeps the shadow object and makes it fully transparent, so a scheme change needs a
        // new spec and not a new object.
        spec.color.setAlphaF(0);
        break;
    case ColorScheme::light:
        spec.color.setAlphaF(elevated ? 0.1f : 0.05f);
        break;
    }
    spec.blurRadius = elevated ? 22 : 14;
    spec.offset = QPointF(0, elevated ? 10 : 6);
    return spec;
}

void Card::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    if (m_hoverLift)
        setHovering(true);
}

void Card::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    if (m_hoverLift)
        setHovering(false);
}

void Card::setHovering(bool hovering)
{
    // Repeated calls with the same state must not restart the fade.
    if (hovering == m_hovering)
        return;
    m_hovering = hovering;
    const qreal target = hovering ? kHoverOpacity : 0.0;
    if (Appearance::reduceMotion()) {
        // Stopped first, since a later tick of a running fade would overwrite the target.
        if (m_hoverAnimation)
            m_hoverAnimation->stop();
        m_hoverOpacity = target;
        update();
        return;
    }
    if (!m_hoverAnimation) {
        m_hoverAnimation = new QVariantAnimation(this);
        m_hoverAnimation->setDuration(300);
        // A quick spring that settles without a visible bounce.
        m_hoverAnimation->setEasingCurve(QEasingCurve::OutCubic);
        connect(m_hoverAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            m_hoverOpacity = value.toReal();
            update();
        });
    }
    m_hoverAnimation->stop();
    // A pointer that leaves when the outline has reached 0.25 fades it from 0.25 to 0, without
    // first jumping to 0.4.
    m_hoverAnimation->setStartValue(m_hoverOpacity);
    m_hoverAnimation->setEndValue(target);
    m_hoverAnimation->start();
}

void Card::paintEvent(QPaintEvent*)
{
    const ColorScheme scheme = schemeOf(*this);
    const bool dark = scheme == ColorScheme::dark;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = QRectF(rect());

    switch (m_kind) {
    case Kind::standard: {
        // The material under the fill stands in as the surface colour, slightly translucent.
        p.fillPath(rounded(bounds, kCornerRadius), Theme::surface().resolve(scheme, dark ? 0.92 : 0.86));
        const qreal width = 0.8;
        QLinearGradient edge(bounds.topLeft(), bounds.bottomLeft());
        edge.setColorAt(0, withOpacity(Qt::white, 0.7));
        edge.setColorAt(1, Theme::stroke().resolve(scheme, 0.6));
        p.save();
        // Scales both gradient stops at once: the white at the top goes from 0.7 to about 0.25 in
        // the dark scheme. The save and restore around it keep this opacity away from the hover
        // outline and focus ring.
        p.setOpacity(dark ? 0.35 : 1.0);
        p.setPen(QPen(QBrush(edge), width));
        p.setBrush(Qt::NoBrush);
        // The path moves in by half the pen, 0.4, and its radius drops to 17.6, so the stroke's
        // outer edge follows the edge of the fill.
        const qreal inset = width / 2;
        p.drawPath(rounded(bounds.adjusted(inset, inset, -inset, -inset), kCornerRadius - inset));
        p.restore();
        break;
    }
    case Kind::glass: {
        p.fillPath(rounded(bounds, kCornerRadius), Theme::surface().resolve(scheme, dark ? 0.55 : 0.6));
        const qreal inset = 0.25;
        p.setPen(QPen(withOpacity(Qt::white, 0.08), 0.5));
        p.drawPath(rounded(bounds.adjusted(inset, inset, -inset, -inset), kCornerRadius - inset));
        break;
    }
    }

    // Drawn after the card's own edge, so it lies over it for both kinds.
    if (m_hoverOpacity > 0) {
        const qreal inset = 0.5;
        p.setPen(QPen(Theme::accent().resolve(scheme, m_hoverOpacity), 1));
        p.setBrush(Qt::NoBrush);
        p.drawPath(rounded(bounds.adjusted(inset, inset, -inset, -inset), kCornerRadius - inset));
    }

    // A card pressed as one control (a live card opening its detail) shows the keyboard on it;
    // one that only holds the focus for a moment while a control inside it works does not.
    if (hasFocus() && (focusPolicy() & Qt::TabFocus) == Qt::TabFocus)
        KeyboardAccess::paintFocusRing(p, bounds, kCornerRadius, scheme);
}
