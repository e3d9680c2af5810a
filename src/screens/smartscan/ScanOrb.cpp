/*
 * Draws a round progress orb that either fills an arc to a fraction or, without one, turns a fixed
 * arc round and round. setFraction() chooses between the two, and updateSpinner() starts or stops
 * the turning whenever the fraction or the visibility changes. The animations only write m_shown
 * and m_spin and ask for a repaint. paintEvent() passes them to ScanOrbGeometry::compute(), which
 * holds the arithmetic apart from the painting.
 */
#include "screens/smartscan/ScanOrb.h"

#include "common/Formatters.h"
#include "ui/AccessibilityHidden.h"
#include "ui/Appearance.h"
#include "ui/ColorScheme.h"
#include "ui/SoftShadow.h"
#include "ui/Symbols.h"
#include "ui/Theme.h"
#include "ui/ThemeColor.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace {

constexpr qreal kInset = 14;
constexpr qreal kLineWidth = 10;
constexpr qreal kSpinnerSweep = 0.28;     // of the circle
constexpr qreal kMinimumSweep = 0.02;     // a dot at 0 %
constexpr int kSpinMs = 6000;
constexpr int kProgressMs = 300;

// Fills `path` centred on `centre` with the brand gradient.
void fillCentred(QPainter& p, QPainterPath path, QPointF centre, Qt::LayoutDirection direction)
{
    // Moved by its bounding box, since text is laid out from its baseline and would sit too high.
    // The gradient is taken after the move so that it covers the shape where it is drawn.
    path.translate(centre - path.boundingRect().center());
    p.fillPath(path, Theme::brandGradient().in(path.boundingRect(), direction));
}

} // namespace

// Works out the circles and the arc, with degrees counted clockwise from twelve o'clock. In a
// frame of 200 by 200 the disc is 168 wide and the track 140; a frame that is not square uses the
// largest centred square.
ScanOrbGeometry ScanOrbGeometry::compute(QSizeF frame, std::optional<double> fraction, qreal spinDegrees)
{
    ScanOrbGeometry g;
    const qreal side = std::min(frame.width(), frame.height());
    const QRectF square((frame.width() - side) / 2, (frame.height() - side) / 2, side, side);
    g.halo = square;
    // The disc sits inside the glow so the glow shows around it.
    g.disc = square.adjusted(side * 0.08, side * 0.08, -side * 0.08, -side * 0.08);
    g.track = g.disc.adjusted(kInset, kInset, -kInset, -kInset);
    g.lineWidth = kLineWidth;
    if (fraction) {
        // std::clamp passes NaN through, so values that are not finite are caught first and count
        // as 0. The minimum then turns 0 into 7.2 degrees, while 0.5 gives 180.
        const double f = std::isfinite(*fraction) ? std::clamp(*fraction, 0.0, 1.0) : 0.0;
        g.startDegrees = 0;
        g.sweepDegrees = 360 * std::max<double>(f, kMinimumSweep);
    } else {
        g.startDegrees = std::fmod(spinDegrees, 360.0);
        g.sweepDegrees = 360 * kSpinnerSweep;
    }
    return g;
}

// Prepares both animations but starts neither: the widget is still hidden, and showEvent() sets
// the spinner going if there is no fraction. The progress animation gets its end points in
// setFraction().
ScanOrb::ScanOrb(std::optional<double> fraction, int side, QWidget* parent)
    : QWidget(parent)
    , m_fraction(fraction)
    , m_side(side)
    , m_shown(fraction.value_or(0))
{
    // The orb is decoration: the phase text and the buttons beside it say everything it shows.
    hideFromAccessibility(staticMetaObject);
    setFixedSize(side, side);
    setAccessibleName(QString());
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_spinner = new QVariantAnimation(this);
    m_spinner->setStartValue(0.0);
    m_spinner->setEndValue(360.0);
    m_spinner->setDuration(kSpinMs);
    // Repeats without end. compute() folds 360 back to 0, so the jump from the last value to the
    // first cannot be seen.
    m_spinner->setLoopCount(-1);
    connect(m_spinner, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_spin = value.toDouble();
        update();
    });
    m_progress = new QVariantAnimation(this);
    m_progress->setDuration(kProgressMs);
    m_progress->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_progress, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_shown = value.toDouble();
        update();
    });
}

bool ScanOrb::isSpinning() const
{
    return m_spinner->state() == QAbstractAnimation::Running;
}

// Eases the arc to a new fraction, or sets it directly when it is hidden, motion is reduced or the
// fraction goes away. Dropping the fraction resets m_shown to 0, so the next progress grows from
// nothing.
void ScanOrb::setFraction(std::optional<double> fraction)
{
    if (fraction == m_fraction)
        return;
    m_fraction = fraction;
    const double target = fraction.value_or(0);
    m_progress->stop();
    if (Appearance::reduceMotion() || !isVisible() || !fraction) {
        m_shown = target;
    } else {
        // Begins at what is on screen, so a fraction that arrives during a run causes no jump
        // back.
        m_progress->setStartValue(m_shown);
        m_progress->setEndValue(target);
        m_progress->start();
    }
    updateSpinner();
    update();
}

// Reads m_fraction and the visibility, so it has to run after either has changed. Qt has already
// updated isVisible() when the show and hide events arrive, which lets both handlers share this
// test.
void ScanOrb::updateSpinner()
{
    const bool spin = !m_fraction && isVisible() && !Appearance::reduceMotion();
    if (spin && !isSpinning())
        m_spinner->start();
    else if (!spin && isSpinning())
        m_spinner->stop();
}

void ScanOrb::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    updateSpinner();
}

void ScanOrb::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    updateSpinner();
}

void ScanOrb::paintEvent(QPaintEvent*)
{
    const ColorScheme scheme = schemeOf(*this);
    const Qt::LayoutDirection direction = layoutDirection();
    // The arc follows the eased value, while the percentage below prints m_fraction itself: going
    // from 0.2 to 0.6, the number changes at once and the arc catches up.
    const std::optional<double> drawn = m_fraction ? std::optional<double>(m_shown) : std::nullopt;
    const ScanOrbGeometry g = ScanOrbGeometry::compute(QSizeF(size()), drawn, m_spin);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);

    // 1. The glow: the brand colours fading out towards the frame's edge.
    QRadialGradient glow(g.halo.center(), g.halo.width() / 2);
    const QGradientStops brand = Theme::brandGradient().stops;
    QColor inner = brand.at(brand.size() / 2).second;
    inner.setAlphaF(0.16);
    // Same colour with no opacity, so the glow fades without shifting its hue. The disc covers the
    // inner 84 % of the radius, which leaves the outermost part of the fade in view.
    QColor outer = inner;
    outer.setAlphaF(0);
    glow.setColorAt(0.55, inner);
    glow.setColorAt(1.0, outer);
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(g.halo);

    // 2. The disc with its soft violet shadow.
    ShadowSpec shadow;
    shadow.color = withOpacity(colorFromHex(u"6D5DF6"), 0.18);
    shadow.blurRadius = 16;
    shadow.offset = QPointF(0, 6);
    shadow.cornerRadius = -1;
    paintSoftShadow(p, g.disc, shadow, devicePixelRatioF());
    p.setBrush(Theme::surface().resolve(scheme));
    p.drawEllipse(g.disc);

    // 3. The track.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Theme::stroke().resolve(scheme, 0.6), g.lineWidth));
    p.drawEllipse(g.track);

    // 4. The arc, clockwise from its start (Qt counts counter-clockwise from three o'clock).
    QPen arcPen(QBrush(Theme::brandGradient().in(g.track, direction)), g.lineWidth, Qt::SolidLine, Qt::RoundCap);
    p.setPen(arcPen);
    // Turns clockwise degrees from twelve into Qt's sixteenths: a start of 90 becomes 0, which is
    // three o'clock, and a sweep of 180 becomes -2880.
    const int start = int(std::lround((90 - g.startDegrees) * 16));
    const int span = -int(std::lround(g.sweepDegrees * 16));
    if (g.sweepDegrees >= 360)
        p.drawEllipse(g.track);
    else
        p.drawArc(g.track, start, span);

    // The centre: the percentage, or the sparkles symbol.
    const QPointF centre = g.track.center();
    if (m_fraction) {
        QFont font = Theme::font(34, QFont::Black);
        font.setStyleHint(QFont::SansSerif);
        QPainterPath percent;
        percent.addText(0, 0, font, formatPercent(*m_fraction, 0));
        fillCentred(p, std::move(percent), centre, direction);
    } else {
        fillCentred(p, Symbols::outline(u"sparkles"_sym, 34), centre, direction);
    }
}
