#pragma once

#include "ui/ThemeColor.h"

#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QStringList>
#include <QWidget>

#include <span>
#include <vector>

class QVariantAnimation;

// One value of a live chart, on the chart's fixed 0…100 scale, with the position in its
// sequence of samples as its identity.
struct LiveChartPoint {
    qint64 id = 0;
    double value = 0;

    bool operator==(const LiveChartPoint&) const = default;
};

// A labelled line across the plot at one value of the scale.
struct LiveChartMark {
    int value = 0;       // 0, 50 or 100
    qreal y = 0;
    QRectF label;        // where its text goes, beside the plot on the trailing side
};

// Everything a live chart draws, for one size.
struct LiveChartGeometry {
    QRectF plot;                     // the curve's area; the curve is clipped to it
    std::vector<QPointF> points;     // where the samples lie, in the order given
    QPainterPath line;               // the smoothed curve through them
    QPainterPath area;               // the same curve, closed down to the foot of the plot
    std::vector<LiveChartMark> marks;
};

// The cardinal spline through `points` with the given tension (0 is a Catmull-Rom curve, 1
// straight lines), as cubic pieces that pass through every point. The ends repeat themselves as
// their outer neighbours, so the curve starts and ends heading at the next point.
QPainterPath cardinalSpline(std::span<const QPointF> points, qreal tension);

// The geometry of a chart of `size`: the scale runs from 0 at the plot's foot to 100 at its top
// whatever the values (each kept within it; one that is not finite counts as 0), with marks at
// 0, 50 and 100 whose labels, `labelSize` each, sit at the trailing edge. Sample ids map
// linearly from `firstId` at the leading edge to `lastId` at the trailing one (mirrored in
// right-to-left layouts); points outside that span lie beyond the plot. Fewer than two points
// draw no curve.
LiveChartGeometry liveChartGeometry(std::span<const LiveChartPoint> points, double firstId, double lastId,
                                    QSizeF size, QSizeF labelSize, Qt::LayoutDirection direction);

// The live chart of the monitors: a smoothed curve (tension 0.5) over an area filled with the
// tint fading from 25 % at the top to nothing at the foot, on a fixed 0…100 scale labelled at
// 0, 50 and 100, with no time axis. When a new sample arrives and the oldest leaves, the curve
// slides one step towards the leading edge over a second, unless motion is reduced.
class LiveChart : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal kTension = 0.5;
    static constexpr int kSlideMilliseconds = 1000;

    explicit LiveChart(const ThemeColor& tint, QWidget* parent = nullptr);

    void setPoints(std::vector<LiveChartPoint> points);
    const std::vector<LiveChartPoint>& points() const { return m_points; }
    // How far the curve still has to slide, in steps: 1 just after a new sample, 0 at rest.
    qreal slide() const { return m_slide; }
    // The geometry painted now.
    const LiveChartGeometry& geometry() const { return m_geometry; }
    // The texts of the marks at 0, 50 and 100, in the language's digits.
    const QStringList& markLabels() const { return m_markLabels; }

    QSize sizeHint() const override { return QSize(400, 180); }
    QSize minimumSizeHint() const override { return QSize(120, 80); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void relayout();
    void measureLabels();

    ThemeColor m_tint;
    std::vector<LiveChartPoint> m_points;
    std::vector<LiveChartPoint> m_leaving;   // dropped by the last change, drawn while sliding
    qreal m_slide = 0;
    QSizeF m_labelSize;   // the widest mark label, measured when the font changes
    QStringList m_markLabels;   // made with the size: the screen is built again for another language
    LiveChartGeometry m_geometry;
    QVariantAnimation* m_animation = nullptr;
};
