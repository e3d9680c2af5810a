#include "ui/PrimaryGradientButton.h"

#include "ui/Appearance.h"
#include "ui/ColorContrast.h"
#include "ui/SoftShadow.h"
#include "ui/Theme.h"

#include <QEvent>
#include <QHash>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

double linear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
double encoded(double c)
{
    c = std::clamp(c, 0.0, 1.0);
    return c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1 / 2.4) - 0.055;
}

// The white label must read on the fill at 4.5:1, as body text must.
constexpr double kLabelContrast = 4.5;

bool whiteReadsOn(const QColor& fill) { return contrastRatio(fill, Qt::white) >= kLabelContrast; }

// A perceptual lightness, chroma and hue of a colour (OKLab), so a tint can be deepened without
// drifting towards another hue or turning muddy.
std::array<double, 3> toLab(const QColor& color)
{
    const double r = linear(color.redF()), g = linear(color.greenF()), b = linear(color.blueF());
    const double l = std::cbrt(0.4122214708 * r + 0.5363325363 * g + 0.0514459929 * b);
    const double m = std::cbrt(0.2119034982 * r + 0.6806995451 * g + 0.1073969566 * b);
    const double s = std::cbrt(0.0883024619 * r + 0.2817188376 * g + 0.6299787005 * b);
    return {0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s,
            1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s,
            0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s};
}

QColor fromLab(const std::array<double, 3>& lab, float alpha)
{
    const double l = std::pow(lab[0] + 0.3963377774 * lab[1] + 0.2158037573 * lab[2], 3);
    const double m = std::pow(lab[0] - 0.1055613458 * lab[1] - 0.0638541728 * lab[2], 3);
    const double s = std::pow(lab[0] - 0.0894841775 * lab[1] - 1.2914855480 * lab[2], 3);
    return QColor::fromRgbF(float(encoded(4.0767416621 * l - 3.3077115913 * m + 0.2309699292 * s)),
                            float(encoded(-1.2684380046 * l + 2.6097574011 * m - 0.3413193965 * s)),
                            float(encoded(-0.0041960863 * l - 0.7034186147 * m + 1.7076147010 * s)), alpha);
}

// The tint as the button's fill: the tone itself where the white label reads on it, else the
// same tone deepened just enough. The dark scheme's tones are pale, made to be read as text on
// a dark ground, and white on them stands barely 2:1.
QColor fillUnderWhite(const QColor& tint)
{
    if (whiteReadsOn(tint))
        return tint;
    // A handful of theme tones reach here; each is worked out once, not on every paint.
    static QHash<QRgb, QRgb> deepened;
    if (const auto known = deepened.constFind(tint.rgba()); known != deepened.constEnd())
        return QColor::fromRgba(*known);
    std::array<double, 3> lab = toLab(tint);
    QColor fill = tint;
    while (!whiteReadsOn(fill) && lab[0] > 0) {
        lab[0] -= 0.005;
        fill = QColor::fromRgba(fromLab(lab, tint.alphaF()).rgba());   // judged as it will be drawn, 8 bits a channel
    }
    deepened.insert(tint.rgba(), fill.rgba());
    return fill;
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
        painter.fillPath(shape, Theme::brandGradient().in(capsule, layoutDirection()));
    const qreal inset = 0.4;
    QPainterPath border;
    const QRectF inner = capsule.adjusted(inset, inset, -inset, -inset);
    border.addRoundedRect(inner, inner.height() / 2, inner.height() / 2);
    painter.setPen(QPen(withOpacity(Qt::white, 0.35), 0.8));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(border);
}
