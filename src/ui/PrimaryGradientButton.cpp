#include "ui/PrimaryGradientButton.h"

#include "ui/Appearance.h"
#include "ui/ColorContrast.h"
#include "ui/KeyboardAccess.h"
#include "ui/SoftShadow.h"
#include "ui/Theme.h"

#include <QEvent>
#include <QHash>
#include <QPainter>
#include <QPainterPath>

namespace {

// The tint as the button's fill: the tone itself where the white label reads on it, else the
// same tone deepened just enough. The dark scheme's tones are pale, made to be read as text on
// a dark ground, and white on them stands barely 2:1.
QColor fillUnderWhite(const QColor& tint)
{
    // A handful of theme tones reach here; each is worked out once, not on every paint.
    static QHash<QRgb, QRgb> deepened;
    if (const auto known = deepened.constFind(tint.rgba()); known != deepened.constEnd())
        return QColor::fromRgba(*known);
    const QColor fill = deepenedUnderWhite(tint);
    deepened.insert(tint.rgba(), fill.rgba());
    return fill;
}

// The brand gradient as the button's fill, each stop deepened as a tint is: white stands little
// more than 2.6:1 from its pink end. Between two stops the fill is never paler than the paler of
// them (the blend runs in gamma-encoded sRGB, whose midpoints are darker than linear light's), so
// white reading on every stop reads across the whole capsule. Worked out once; the theme's own
// gradient stays as it is for the orb, the brand mark and the big figures.
const ThemeGradient& brandFillUnderWhite()
{
    static const ThemeGradient gradient = [] {
        ThemeGradient deepened = Theme::brandGradient();
        for (QGradientStop& stop : deepened.stops)
            stop.second = deepenedUnderWhite(stop.second);
        return deepened;
    }();
    return gradient;
}

} // namespace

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
        painter.fillPath(shape, fillUnderWhite(m_tint->resolve(scheme)));
    else
        painter.fillPath(shape, brandFillUnderWhite().in(capsule, layoutDirection()));
    const qreal inset = 0.4;
    QPainterPath border;
    const QRectF inner = capsule.adjusted(inset, inset, -inset, -inset);
    border.addRoundedRect(inner, inner.height() / 2, inner.height() / 2);
    painter.setPen(QPen(withOpacity(Qt::white, 0.35), 0.8));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(border);
}

void PrimaryGradientButton::paintFocusRing(QPainter& painter, const QRectF& capsule, ColorScheme scheme) const
{
    // The accent ring alone melts into a fill of the same blues and violets: a white line just
    // inside it parts the two, and white reads on every fill this button paints.
    const qreal ring = KeyboardAccess::kRingWidth;
    const qreal line = 1.5;
    const QRectF inner = capsule.adjusted(ring + line / 2, ring + line / 2, -ring - line / 2, -ring - line / 2);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, line));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(inner, inner.height() / 2, inner.height() / 2);
    painter.restore();
    CapsuleButton::paintFocusRing(painter, capsule, scheme);
}
