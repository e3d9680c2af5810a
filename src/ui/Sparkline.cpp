/*
 * Draws a series of samples as a trend line over a fading area. The setters replace the stored
 * samples or tint and schedule a repaint; each paint has points() scale the samples to the
 * widget's current size, mirrors the result for right-to-left layouts, then fills the area and
 * strokes the line. No points are kept between paints, so a resize needs no extra handling.
 */
#include "ui/Sparkline.h"

#include "ui/AccessibilityHidden.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

Sparkline::Sparkline(std::vector<double> values, const ThemeColor& tint, qreal lineWidth, QWidget* parent)
    : QWidget(parent)
    , m_values(std::move(values))
    , m_tint(tint)
    , m_lineWidth(lineWidth)
{
    // The line is drawn for the eye alone: the card around it says the figures in words.
    hideFromAccessibility(staticMetaObject);
    // Clicks and hover pass through to the widget underneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Sparkline::setValues(std::vector<double> values)
{
    m_values = std::move(values);
    update();
}

void Sparkline::setTint(const ThemeColor& tint)
{
    m_tint = tint;
    update();
}

std::vector<QPointF> Sparkline::points(std::span<const double> values, QSizeF size, qreal lineWidth)
{
    std::vector<double> finite;
    finite.reserve(values.size());
    // Dropping a sample leaves no gap: the remaining ones are spread evenly over the full width.
    std::copy_if(values.begin(), values.end(), std::back_inserter(finite), [](double v) { return std::isfinite(v); });
    const std::size_t n = finite.size();
    const qreal w = size.width(), h = size.height();
    if (n < 2 || !(w > 0) || !(h > 0))
        return {};
    const auto [lo, hi] = std::minmax_element(finite.begin(), finite.end());
    // The floor keeps a flat series from dividing by zero; its line then runs along the bottom.
    const double range = std::max(*hi - *lo, 0.0001);
    // Keeps the stroke, which is centred on the points, from being cut off at the top and bottom
    // edges.
    const qreal inset = lineWidth + 1;
    const qreal usable = std::max(1.0, h - 2 * inset);
    std::vector<QPointF> result;
    result.reserve(n);
    // Samples 2, 4, 3 in 100 by 28 with a line width of 2 give an inset of 3 and 22 usable, so the
    // points are (0, 25), (50, 3) and (100, 14).
    for (std::size_t k = 0; k < n; ++k)
        result.emplace_back(w / qreal(n - 1) * qreal(k), inset + (1 - (finite[k] - *lo) / range) * usable);
    return result;
}

void Sparkline::paintEvent(QPaintEvent*)
{
    std::vector<QPointF> pts = points(m_values, QSizeF(size()), m_lineWidth);
    if (pts.size() < 2)
        return;
    // Oldest first from the leading edge: the right one in right-to-left layouts.
    if (layoutDirection() == Qt::RightToLeft)
        for (QPointF& point : pts)
            point.setX(width() - point.x());
    const QColor tint = m_tint.resolve(schemeOf(*this));
    const qreal h = height();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);

    QPainterPath area;
    area.moveTo(pts.front().x(), h);
    for (const QPointF& point : pts)
        area.lineTo(point);
    area.lineTo(pts.back().x(), h);
    area.closeSubpath();
    QLinearGradient fade(0, 0, 0, h);
    fade.setColorAt(0, withOpacity(tint, 0.3));
    fade.setColorAt(1, withOpacity(tint, 0.02));
    // Filled before the line is stroked, so the line stays at full strength on top.
    p.fillPath(area, fade);

    QPainterPath line;
    line.moveTo(pts.front());
    for (std::size_t k = 1; k < pts.size(); ++k)
        line.lineTo(pts[k]);
    p.setPen(QPen(tint, m_lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(line);
}
