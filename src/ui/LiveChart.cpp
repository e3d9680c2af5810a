/*
 * Lays out and paints a live curve in two stages: relayout() turns the samples, the slide and the
 * label size into a stored geometry, and paintEvent() only draws that. A change to any of these
 * must therefore end in relayout(), with the labels measured first. setPoints() decides whether a
 * change slides; while it does, the animation moves the window of ids and the sample that left is
 * still drawn.
 */
#include "ui/LiveChart.h"

#include "common/Formatters.h"
#include "ui/Appearance.h"
#include "ui/Theme.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace {

// The label texts are made in this order too, and paintEvent() finds a mark's text by its place
// here.
constexpr int kMarks[] = {0, 50, 100};
constexpr qreal kLabelGap = 8;
constexpr qreal kLineWidth = 2;

QFont labelFont()
{
    return Theme::fontCaption();
}

double onScale(double value)
{
    // std::clamp would let NaN through into the path. Infinity counts as 0 as well, not as 100.
    return std::isfinite(value) ? std::clamp(value, 0.0, 100.0) : 0.0;
}

} // namespace

QPainterPath cardinalSpline(std::span<const QPointF> points, qreal tension)
{
    QPainterPath path;
    if (points.empty())
        return path;
    path.moveTo(points.front());
    // Each piece from p1 to p2 leaves p1 along (p2 - p0) and reaches p2 along (p3 - p1), scaled
    // by (1 - tension) / 6 as Bézier handles.
    const qreal k = (1 - tension) / 6;
    const std::size_t n = points.size();
    for (std::size_t i = 0; i + 1 < n; ++i) {
        // With tension 0.5 the factor is 1/12: for points at x = 0, 12 and 24 the first piece has
        // no outer neighbour, so its handles lie at 0 + 12/12 = 1 and 12 - 24/12 = 10.
        const QPointF& p0 = points[i == 0 ? 0 : i - 1];
        const QPointF& p1 = points[i];
        const QPointF& p2 = points[i + 1];
        const QPointF& p3 = points[std::min(i + 2, n - 1)];
        path.cubicTo(p1 + (p2 - p0) * k, p2 - (p3 - p1) * k, p2);
    }
    return path;
}

LiveChartGeometry liveChartGeometry(std::span<const LiveChartPoint> points, double firstId, double lastId,
                                    QSizeF size, QSizeF labelSize, Qt::LayoutDirection direction)
{
    LiveChartGeometry g;
    const qreal labelColumn = labelSize.width() + kLabelGap;
    const qreal inset = labelSize.height() / 2;   // the top and bottom labels stay inside
    const qreal plotWidth = std::max<qreal>(size.width() - labelColumn, 0);
    const qreal plotHeight = std::max<qreal>(size.height() - 2 * inset, 0);
    const bool rtl = direction == Qt::RightToLeft;
    g.plot = QRectF(rtl ? labelColumn : 0, inset, plotWidth, plotHeight);

    for (const int value : kMarks) {
        // In a height of 180 with labels 20 high the plot runs from 10 to 170, so the mark at 50
        // lies at 170 - 160 * 0.5 = 90.
        const qreal y = g.plot.bottom() - g.plot.height() * value / 100.0;
        const qreal labelX = rtl ? 0 : g.plot.right() + kLabelGap;
        g.marks.push_back(LiveChartMark{value, y, QRectF(labelX, y - labelSize.height() / 2, labelSize.width(),
                                                         labelSize.height())});
    }

    const double span = lastId - firstId;
    g.points.reserve(points.size());
    for (const LiveChartPoint& point : points) {
        // Equal ids at both ends, as with a single sample, would divide by zero; such a point goes
        // to the trailing edge. The result is not clamped, since a sliding curve needs points
        // beyond the plot.
        const double along = span > 0 ? (double(point.id) - firstId) / span : 1.0;
        const qreal offset = g.plot.width() * along;
        const qreal x = rtl ? g.plot.right() - offset : g.plot.left() + offset;
        g.points.emplace_back(x, g.plot.bottom() - g.plot.height() * onScale(point.value) / 100.0);
    }
    if (g.points.size() < 2)
        return g;
    g.line = cardinalSpline(g.points, LiveChart::kTension);
    g.area = g.line;
    g.area.lineTo(g.points.back().x(), g.plot.bottom());
    g.area.lineTo(g.points.front().x(), g.plot.bottom());
    g.area.closeSubpath();
    return g;
}

LiveChart::LiveChart(const ThemeColor& tint, QWidget* parent)
    : QWidget(parent)
    , m_tint(tint)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    measureLabels();
    relayout();
}

void LiveChart::setPoints(std::vector<LiveChartPoint> points)
{
    if (points == m_points)
        return;
    // One new sample in, the oldest out: the curve slides by one step instead of jumping.
    const bool advancedByOne = !m_points.empty() && !points.empty() && points.size() == m_points.size()
        && points.front().id == m_points.front().id + 1 && points.back().id == m_points.back().id + 1;
    // A change during a slide ends it where it stands. stop() does not run on to the end value, so
    // the slide and the leaving sample are reset by hand.
    if (m_animation)
        m_animation->stop();
    m_leaving.clear();
    m_slide = 0;
    if (advancedByOne && !Appearance::reduceMotion()) {
        m_leaving.push_back(m_points.front());
        // When ids 5 to 9 become 6 to 10, the window starts at 5 to 9: the old samples stay where
        // they were and 10 waits one step past the trailing edge. At slide 0 the window is 6 to
        // 10.
        m_slide = 1;
        if (!m_animation) {
            m_animation = new QVariantAnimation(this);
            m_animation->setDuration(kSlideMilliseconds);
            m_animation->setEasingCurve(QEasingCurve::Linear);
            m_animation->setStartValue(1.0);
            m_animation->setEndValue(0.0);
            connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
                m_slide = value.toDouble();
                if (m_slide <= 0)
                    m_leaving.clear();
                relayout();
            });
        }
        // The new points go in before the animation starts, because each of its steps lays out
        // m_points.
        m_points = std::move(points);
        relayout();
        m_animation->start();
        return;
    }
    m_points = std::move(points);
    relayout();
}

void LiveChart::measureLabels()
{
    const QFontMetricsF metrics(labelFont());
    qreal width = 0;
    m_markLabels.clear();
    for (const int value : kMarks) {
        m_markLabels.push_back(formatInteger(value));
        width = std::max(width, metrics.horizontalAdvance(m_markLabels.back()));
    }
    m_labelSize = QSizeF(std::ceil(width), std::ceil(metrics.height()));
}

void LiveChart::relayout()
{
    std::vector<LiveChartPoint> drawn;
    drawn.reserve(m_leaving.size() + m_points.size());
    // The leaving sample goes first: it is the older one, and the spline joins points in the order
    // given.
    drawn.insert(drawn.end(), m_leaving.begin(), m_leaving.end());
    drawn.insert(drawn.end(), m_points.begin(), m_points.end());
    const double first = m_points.empty() ? 0 : double(m_points.front().id) - m_slide;
    const double last = m_points.empty() ? 0 : double(m_points.back().id) - m_slide;
    m_geometry = liveChartGeometry(drawn, first, last, QSizeF(size()), m_labelSize, layoutDirection());
    update();
}

void LiveChart::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void LiveChart::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        measureLabels();
    if (event->type() == QEvent::LayoutDirectionChange || event->type() == QEvent::FontChange)
        relayout();
}

void LiveChart::paintEvent(QPaintEvent*)
{
    const ColorScheme scheme = schemeOf(*this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);

    p.setFont(labelFont());
    const QColor grid = Theme::stroke().resolve(scheme);
    const QColor labelColor = Theme::textSecondary().resolve(scheme);
    for (const LiveChartMark& mark : m_geometry.marks) {
        p.setPen(QPen(grid, 1));
        p.drawLine(QPointF(m_geometry.plot.left(), mark.y), QPointF(m_geometry.plot.right(), mark.y));
        p.setPen(labelColor);
        // Leading alignment follows the layout direction, so the text starts on the side next to
        // the plot in both.
        const auto at = std::find(std::begin(kMarks), std::end(kMarks), mark.value) - std::begin(kMarks);
        if (at < m_markLabels.size())
            p.drawText(mark.label, Qt::AlignVCenter | Qt::AlignLeading, m_markLabels[at]);
    }
    if (m_geometry.line.isEmpty())
        return;

    // The curve may bend a little past the scale between samples; the plot keeps it in.
    p.setClipRect(m_geometry.plot.adjusted(0, -kLineWidth, 0, kLineWidth));
    const QColor tint = m_tint.resolve(scheme);
    // The fade spans the plot, not the curve, so a height has the same strength whatever the
    // samples: 12.5 % at the value 50.
    QLinearGradient fade(0, m_geometry.plot.top(), 0, m_geometry.plot.bottom());
    fade.setColorAt(0, withOpacity(tint, 0.25));
    fade.setColorAt(1, withOpacity(tint, 0));
    p.fillPath(m_geometry.area, fade);
    p.setPen(QPen(tint, kLineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // With a brush set, drawPath() would also fill the open curve.
    p.setBrush(Qt::NoBrush);
    p.drawPath(m_geometry.line);
}
