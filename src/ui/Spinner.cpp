/*
 * Shows ongoing work as an arc turning over a faint full ring. Showing the widget starts a timer,
 * whose ticks advance the angle and ask for a repaint, and hiding it stops the timer, so a hidden
 * spinner causes no wakeups.
 */
#include "ui/Spinner.h"

#include "ui/Appearance.h"
#include "ui/Theme.h"

#include <QPainter>
#include <QTimer>

#include <cmath>

Spinner::Spinner(qreal diameter, QWidget* parent)
    : QWidget(parent)
    , m_diameter(diameter)
    , m_timer(new QTimer(this))
{
    m_timer->setInterval(40);
    connect(m_timer, &QTimer::timeout, this, [this] {
        // 24 degrees every 40 ms makes a full turn in 15 ticks, about 0.6 seconds.
        m_angle = (m_angle + 24) % 360;
        update();
    });
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

bool Spinner::isTurning() const
{
    return m_timer->isActive();
}

QSize Spinner::sizeHint() const
{
    const int side = int(std::ceil(m_diameter));
    return QSize(side, side);
}

void Spinner::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The motion setting is read at each show; without the timer the arc stays at its last angle.
    if (!Appearance::reduceMotion())
        m_timer->start();
}

void Spinner::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_timer->stop();
}

void Spinner::paintEvent(QPaintEvent*)
{
    const ColorScheme scheme = schemeOf(*this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal pen = std::max<qreal>(1.5, m_diameter / 8);
    // The stroke is centred on the circle's outline, so taking off one pen width keeps it inside:
    // a diameter of 14 gives a pen of 1.75 and a circle of 12.25.
    const qreal side = std::min<qreal>(std::min(width(), height()), m_diameter) - pen;
    const QRectF circle((width() - side) / 2, (height() - side) / 2, side, side);
    p.setPen(QPen(Theme::textSecondary().resolve(scheme, 0.25), pen));
    p.drawEllipse(circle);
    // The negative span sweeps clockwise: at angle 0 the arc covers 100 degrees from twelve
    // o'clock.
    p.setPen(QPen(Theme::textSecondary().resolve(scheme), pen, Qt::SolidLine, Qt::RoundCap));
    // Qt counts angles anticlockwise in sixteenths of a degree.
    p.drawArc(circle, (90 - m_angle) * 16, -100 * 16);
}
