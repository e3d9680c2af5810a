#include "ui/UsageBar.h"

#include "common/Formatters.h"
#include "ui/Appearance.h"
#include "ui/Theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QTimeLine>

#include <cmath>

double shownFraction(double fraction)
{
    if (!std::isfinite(fraction) || fraction <= 0)
        return 0;
    return std::min(fraction, 1.0);
}

ThemeColor usageTint(double fraction, const std::optional<ThemeColor>& tint)
{
    if (tint)
        return *tint;
    if (fraction < 0.7)
        return Theme::success();
    if (fraction < 0.9)
        return Theme::warning();
    return Theme::danger();
}

namespace {

QColor mix(const QColor& a, const QColor& b, qreal t)
{
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t), float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

void fillCapsule(QPainter& p, const QRectF& rect, const QColor& color)
{
    if (rect.width() <= 0)
        return;
    const qreal radius = std::min(rect.width(), rect.height()) / 2;
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    p.fillPath(path, color);
}

} // namespace

UsageBar::UsageBar(double fraction, qreal height, std::optional<ThemeColor> tint, QWidget* parent)
    : QWidget(parent)
    , m_fraction(fraction)
    , m_tint(std::move(tint))
    , m_height(height)
    , m_drawn(shownFraction(fraction))
    , m_fromTint(usageTint(fraction, m_tint))
{
    setFixedHeight(qRound(height));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(formatPercent(shownFraction(fraction), 0));
}

void UsageBar::setFraction(double fraction)
{
    if (fraction == m_fraction || (std::isnan(fraction) && std::isnan(m_fraction)))
        return;
    const ThemeColor oldTint = usageTint(m_fraction, m_tint);
    m_fraction = fraction;
    setAccessibleName(formatPercent(shownFraction(fraction), 0));
    // A change the bar cannot show (under half a pixel, same colour) neither animates nor
    // repaints: a monitor sets a new value every second.
    const bool resting = !m_animation || m_animation->state() != QTimeLine::Running;
    if (resting && std::abs(shownFraction(fraction) - m_drawn) * width() < 0.5
        && usageTint(fraction, m_tint) == oldTint) {
        m_drawn = shownFraction(fraction);
        return;
    }
    if (m_animation)
        m_animation->stop();
    // Motion is for the window the user works in; elsewhere the bar takes its new length at once.
    if (Appearance::reduceMotion() || !window()->isActiveWindow()) {
        m_drawn = shownFraction(fraction);
        m_tintProgress = 1;
        update();
        return;
    }
    if (!m_animation) {
        m_animation = new QTimeLine(350, this);
        m_animation->setEasingCurve(QEasingCurve::InOutQuad);
        // Every frame draws the bar and what lies under it again; a bar moving a few pixels
        // looks the same at 30 frames a second as at 60.
        m_animation->setUpdateInterval(33);
    }
    disconnect(m_animation, nullptr, this, nullptr);
    const double from = m_drawn;
    const double to = shownFraction(fraction);
    m_fromTint = oldTint;
    connect(m_animation, &QTimeLine::valueChanged, this, [this, from, to](qreal t) {
        m_drawn = from + (to - from) * t;
        m_tintProgress = t;
        update();
    });
    // The last frame of the timer may fall short of the end: the bar comes to rest where it goes.
    connect(m_animation, &QTimeLine::finished, this, [this, to] {
        if (m_drawn == to && m_tintProgress >= 1)
            return;
        m_drawn = to;
        m_tintProgress = 1;
        update();
    });
    m_animation->start();
}

void UsageBar::setTint(std::optional<ThemeColor> tint)
{
    // A monitor sets the same tint with every sample: nothing to draw again, and an ease under
    // way keeps its blend of colours.
    if (tint == m_tint)
        return;
    m_tint = std::move(tint);
    m_tintProgress = 1;
    update();
}

QRectF UsageBar::fillRect(QSizeF size, double fraction, Qt::LayoutDirection direction)
{
    const qreal width = std::max(0.0, size.width() * shownFraction(fraction));
    const qreal left = direction == Qt::RightToLeft ? size.width() - width : 0;
    return QRectF(left, 0, width, size.height());
}

QSize UsageBar::sizeHint() const
{
    return QSize(120, qRound(m_height));
}

QSize UsageBar::minimumSizeHint() const
{
    return QSize(qRound(m_height), qRound(m_height));
}

void UsageBar::paintEvent(QPaintEvent*)
{
    const ColorScheme scheme = schemeOf(*this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    fillCapsule(p, QRectF(rect()), Theme::textSecondary().resolve(scheme, 0.12));
    const QColor target = usageTint(m_fraction, m_tint).resolve(scheme);
    const QColor color = m_tintProgress >= 1 ? target : mix(m_fromTint.resolve(scheme), target, m_tintProgress);
    fillCapsule(p, fillRect(QSizeF(size()), m_drawn, layoutDirection()), color);
}
