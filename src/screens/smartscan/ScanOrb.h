#pragma once

#include <QRectF>
#include <QWidget>

#include <optional>

class QVariantAnimation;

// Where the orb's layers lie in a frame, and how much of the circle its arc covers. Pure, so
// tests check it without a window.
struct ScanOrbGeometry {
    QRectF halo;        // the blurred glow, the whole frame
    QRectF disc;        // the surface disc
    QRectF track;       // the circle the track and the arc are stroked on
    qreal lineWidth = 0;
    // The arc: start angle in degrees clockwise from twelve o'clock, and its sweep (0..360).
    qreal startDegrees = 0;
    qreal sweepDegrees = 0;

    // `fraction` absent: the spinner, a quarter-and-a-bit arc turned by `spinDegrees`.
    // Present: the progress arc from twelve o'clock, at least a dot (2 % of the circle).
    static ScanOrbGeometry compute(QSizeF frame, std::optional<double> fraction, qreal spinDegrees);
};

// The smart scan's emblem: a glowing disc with a track and an arc of the brand gradient. With a
// fraction the arc grows clockwise from twelve o'clock and the centre shows the percentage; without
// one a short arc turns slowly around a sparkles symbol. The spinner stands still while motion
// is reduced. Hidden from assistive technology: the header's texts say the same.
class ScanOrb : public QWidget {
    Q_OBJECT
public:
    ScanOrb(std::optional<double> fraction, int side, QWidget* parent = nullptr);

    std::optional<double> fraction() const { return m_fraction; }
    void setFraction(std::optional<double> fraction);
    // The arc as drawn at this moment (it eases towards a new fraction).
    double shownFraction() const { return m_shown; }
    qreal spinDegrees() const { return m_spin; }
    bool isSpinning() const;

    QSize sizeHint() const override { return QSize(m_side, m_side); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void updateSpinner();

    std::optional<double> m_fraction;
    int m_side;
    double m_shown = 0;
    qreal m_spin = 0;
    QVariantAnimation* m_spinner = nullptr;
    QVariantAnimation* m_progress = nullptr;
};
