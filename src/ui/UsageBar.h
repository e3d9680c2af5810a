#pragma once

#include "ui/ThemeColor.h"

#include <QWidget>

#include <optional>

class QTimeLine;

// The fraction limited to 0…1; a value that is not finite counts as 0, so no geometry ever
// becomes NaN.
double shownFraction(double fraction);
// The usage colours: the caller's tint when given; else success below 0.7, warning from 0.7
// and danger from 0.9 up, read from the unlimited fraction (NaN compares false everywhere and
// so is danger).
ThemeColor usageTint(double fraction, const std::optional<ThemeColor>& tint = std::nullopt);

// A horizontal capsule that fills from the leading edge by a fraction over a faint track.
// A new fraction eases in over 0.35 s unless motion is reduced.
class UsageBar : public QWidget {
    Q_OBJECT
public:
    UsageBar(double fraction, qreal height, std::optional<ThemeColor> tint = std::nullopt, QWidget* parent = nullptr);

    double fraction() const { return m_fraction; }
    void setFraction(double fraction);
    void setTint(std::optional<ThemeColor> tint);
    ThemeColor resolvedTint() const { return usageTint(m_fraction, m_tint); }

    // Where the fill lies in a bar of `size` at the shown fraction.
    static QRectF fillRect(QSizeF size, double fraction, Qt::LayoutDirection direction);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_fraction;
    std::optional<ThemeColor> m_tint;
    qreal m_height;
    double m_drawn;             // the shown fraction being drawn, while easing
    ThemeColor m_fromTint;      // what the fill eases from
    qreal m_tintProgress = 1;   // 0 at the old colour … 1 at the new
    QTimeLine* m_animation = nullptr;
};
