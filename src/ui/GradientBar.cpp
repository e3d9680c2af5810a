/*
 * Paints a rounded track with a gradient fill on top. The setters store their value and schedule a
 * repaint; paintEvent then has fillRect work out the fill from the origin and moves the result
 * onto the track.
 */
#include "ui/GradientBar.h"

#include "ui/UsageBar.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

GradientBar::GradientBar(qreal height, qreal minimumFill, ThemeGradient fill, QWidget* parent)
    : QWidget(parent)
    , m_height(height)
    , m_minimumFill(minimumFill)
    , m_fill(std::move(fill))
{
    // Widgets have whole-pixel heights, so 5.5 becomes 6 and paintEvent centres the track in the
    // spare half pixel.
    setFixedHeight(int(std::ceil(height)));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void GradientBar::setFraction(double fraction)
{
    if (fraction == m_fraction)
        return;
    m_fraction = fraction;
    update();
}

void GradientBar::setFill(const ThemeGradient& fill)
{
    m_fill = fill;
    update();
}

void GradientBar::setTrackOpacity(qreal opacity)
{
    m_trackOpacity = opacity;
    update();
}

QRectF GradientBar::fillRect(QSizeF size, double fraction, qreal minimumFill, Qt::LayoutDirection direction)
{
    // For a width of 200, a fraction of 0.01 and a minimum of 6, the share of 2 is raised to 6;
    // right to left it then starts at 194. The outer limit comes last, so a bar narrower than the
    // minimum is simply full.
    const qreal width = std::min(std::max(size.width() * shownFraction(fraction), minimumFill), size.width());
    const qreal x = direction == Qt::RightToLeft ? size.width() - width : 0;
    return QRectF(x, 0, std::max(width, 0.0), size.height());
}

QSize GradientBar::sizeHint() const
{
    return QSize(120, int(std::ceil(m_height)));
}

QSize GradientBar::minimumSizeHint() const
{
    return QSize(int(std::ceil(m_minimumFill)), int(std::ceil(m_height)));
}

void GradientBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track(0, (height() - m_height) / 2, width(), m_height);
    const qreal radius = m_height / 2;
    QPainterPath trackPath;
    trackPath.addRoundedRect(track, radius, radius);
    p.fillPath(trackPath, Theme::accent().resolve(schemeOf(*this), m_trackOpacity));
    const QRectF fill = fillRect(track.size(), m_fraction, m_minimumFill, layoutDirection()).translated(track.topLeft());
    if (fill.width() <= 0)
        return;
    QPainterPath fillPath;
    // A fill narrower than its height gets a smaller horizontal radius, so its two ends meet
    // without overlapping.
    fillPath.addRoundedRect(fill, std::min(radius, fill.width() / 2), radius);
    p.fillPath(fillPath, m_fill.in(fill, layoutDirection()));
}
