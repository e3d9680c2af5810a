#pragma once

#include "ui/Theme.h"

#include <QWidget>

// A capsule track with a gradient capsule filling it from the leading edge by a fraction, never
// narrower than a minimum, so a share too small to see still shows as a sliver (the space
// map's volume and share bars).
class GradientBar : public QWidget {
    Q_OBJECT
public:
    GradientBar(qreal height, qreal minimumFill, ThemeGradient fill, QWidget* parent = nullptr);

    double fraction() const { return m_fraction; }
    void setFraction(double fraction);
    void setFill(const ThemeGradient& fill);
    // The track: the accent at this opacity.
    void setTrackOpacity(qreal opacity);

    // Where the fill lies in a bar of `size`: the fraction (limited to 0…1, 0 when not finite)
    // of the width, at least `minimumFill`, at most the whole bar.
    static QRectF fillRect(QSizeF size, double fraction, qreal minimumFill, Qt::LayoutDirection direction);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal m_height;
    qreal m_minimumFill;
    ThemeGradient m_fill;
    qreal m_trackOpacity = 0.1;
    double m_fraction = 0;
};
