#pragma once

#include "ui/ThemeColor.h"

#include <QPointF>
#include <QSizeF>
#include <QWidget>

#include <span>
#include <vector>

// A line through a series of samples, scaled between its smallest and largest value, with a
// soft gradient area under it. Oldest sample at the leading edge.
class Sparkline : public QWidget {
    Q_OBJECT
public:
    Sparkline(std::vector<double> values, const ThemeColor& tint, qreal lineWidth, QWidget* parent = nullptr);

    void setValues(std::vector<double> values);
    void setTint(const ThemeColor& tint);

    // The points to draw in a left-to-right area of `size`: none for fewer than two samples or
    // an empty area. Samples that are not finite are left out first.
    static std::vector<QPointF> points(std::span<const double> values, QSizeF size, qreal lineWidth);

    QSize sizeHint() const override { return QSize(100, 28); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<double> m_values;
    ThemeColor m_tint;
    qreal m_lineWidth;
};
