#pragma once

#include "ui/ColorScheme.h"
#include "ui/ThemeColor.h"

#include <QWidget>

#include <optional>

class QVariantAnimation;

// A circular gauge: an arc from twelve o'clock, clockwise, over a faint full ring, with a
// large centre label (the percentage unless the caller gives one) and an optional caption.
// It takes the frame its caller gives it; the ring's stroke reaches that frame's edges.
class RingGauge : public QWidget {
    Q_OBJECT
public:
    RingGauge(double fraction, qreal lineWidth, std::optional<QString> label = std::nullopt,
              std::optional<QString> caption = std::nullopt, std::optional<ThemeColor> tint = std::nullopt,
              QWidget* parent = nullptr);

    double fraction() const { return m_fraction; }
    void setFraction(double fraction);
    void setLabel(std::optional<QString> label);
    void setCaption(std::optional<QString> caption);
    void setTint(std::optional<ThemeColor> tint);

    // What the centre shows: the caller's label, else the percentage.
    QString centreText() const;
    // "<caption or usage> <percentage>"; the caller's label is not announced.
    QString announcement() const;
    // The circle the stroke is centred on, for a frame of `size`.
    static QRectF circleRect(QSizeF size, qreal lineWidth);
    // The arc's colour as drawn at this moment: on its way from the last colour to the new
    // fraction's while the arc eases.
    QColor arcColor(ColorScheme scheme) const;

    QSize sizeHint() const override { return QSize(130, 130); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void announce();

    double m_fraction;
    qreal m_lineWidth;
    std::optional<QString> m_label;
    std::optional<QString> m_caption;
    std::optional<ThemeColor> m_tint;
    double m_drawn;
    // The arc eases from m_from to the shown fraction, and its colour from m_fromColor (per
    // scheme) to the fraction's tint, both by m_progress.
    double m_from = 0;
    QColor m_fromColor[2];
    double m_progress = 1;
    QVariantAnimation* m_animation = nullptr;
};
