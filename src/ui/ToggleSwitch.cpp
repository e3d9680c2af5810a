/*
 * Turns clicks into state changes and state changes into knob movement. A click reaches
 * nextCheckState(), which either lets the base class toggle or emits a request for the owner to
 * answer with setChecked(). Both routes end in toggled(), which drives slideTo(); that moves
 * m_position, and painting reads the knob's place and the track's colour from it.
 */
#include "ui/ToggleSwitch.h"

#include "ui/Appearance.h"
#include "ui/KeyboardAccess.h"
#include "ui/Theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <algorithm>

namespace {

constexpr qreal kKnobInset = 2;

} // namespace

ToggleSwitch::ToggleSwitch(const QString& accessibleText, QWidget* parent)
    : QAbstractButton(parent)
{
    setCheckable(true);   // a checkable button is what assistive tools present as a check box
    setText(accessibleText);
    setAccessibleName(accessibleText);
    setFocusPolicy(Qt::StrongFocus);
    KeyboardAccess::activateOnReturn(*this);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // toggled() fires on real changes only, whether from a click or from setChecked(), so setting
    // the same state again starts no slide.
    connect(this, &QAbstractButton::toggled, this, &ToggleSwitch::slideTo);
}

// With the 38 by 22 track this gives 44 by 28; paintEvent() centres the track, leaving 3 pixels on
// each side.
QSize ToggleSwitch::sizeHint() const
{
    // Room around the track for the focus ring.
    return kTrackSize + QSize(6, 6);
}

// Refuses the pointer only. Keyboard clicks do not pass through here, so nextCheckState() checks
// m_inert as well.
bool ToggleSwitch::hitButton(const QPoint& pos) const
{
    return !m_inert && rect().contains(pos);
}

void ToggleSwitch::setInert(bool inert)
{
    if (inert == m_inert)
        return;
    m_inert = inert;
    setCursor(inert ? Qt::ArrowCursor : Qt::PointingHandCursor);
    update();
}

void ToggleSwitch::nextCheckState()
{
    if (m_inert)
        return;
    if (m_holdsState) {
        QAbstractButton::nextCheckState();
        return;
    }
    // The checked state is still the old one here: a switch that is off asks for true and stays
    // off until the owner sets it.
    emit flipRequested(!isChecked());
}

void ToggleSwitch::slideTo(bool on)
{
    const qreal target = on ? 1.0 : 0.0;
    // A slide still running would overwrite the position set below with its next frame.
    if (m_slide)
        m_slide->stop();
    // A hidden switch jumps to its place, so a state set before showing is not played as a
    // movement.
    if (Appearance::reduceMotion() || !isVisible()) {
        m_position = target;
        update();
        return;
    }
    if (!m_slide) {
        m_slide = new QVariantAnimation(this);
        m_slide->setDuration(160);
        m_slide->setEasingCurve(QEasingCurve::OutCubic);
        connect(m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            m_position = value.toReal();
            update();
        });
    }
    // Starts from where the knob stands, so a flip halfway through a slide turns back without a
    // jump.
    m_slide->setStartValue(m_position);
    m_slide->setEndValue(target);
    m_slide->start();
}

// In a 38 by 22 track at x = 0 the knob is 18 wide and travels 16. Left to right, its left edge
// goes from 2 (off) to 18 (on), with 10 at position 0.5; right to left it goes from 18 to 2.
QRectF ToggleSwitch::knobRect(const QRectF& track, qreal position, Qt::LayoutDirection direction)
{
    const qreal diameter = track.height() - 2 * kKnobInset;
    const qreal travel = track.width() - 2 * kKnobInset - diameter;
    const qreal along = std::clamp(position, 0.0, 1.0) * travel;
    const qreal left = direction == Qt::RightToLeft ? track.right() - kKnobInset - diameter - along
                                                    : track.left() + kKnobInset + along;
    return QRectF(left, track.top() + kKnobInset, diameter, diameter);
}

void ToggleSwitch::paintSwitch(QPainter& painter, const QRectF& track, qreal position, bool enabled, bool focused,
                               ColorScheme scheme, Qt::LayoutDirection direction)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Multiplies the painter's opacity instead of replacing it, so a fade set by the caller still
    // holds.
    painter.setOpacity(painter.opacity() * (enabled ? 1.0 : 0.45));
    const qreal radius = track.height() / 2;
    QPainterPath capsule;
    capsule.addRoundedRect(track, radius, radius);
    // The off track is a clear grey in both schemes; the on track blends into the accent.
    const QColor off = Theme::textSecondary().resolve(scheme, scheme == ColorScheme::dark ? 0.45 : 0.35);
    const QColor on = Theme::accent().resolve(scheme);
    const qreal t = std::clamp(position, 0.0, 1.0);
    // Alpha is blended too, because the off colour is translucent.
    const QColor fill = QColor::fromRgbF(float(off.redF() + (on.redF() - off.redF()) * t),
                                         float(off.greenF() + (on.greenF() - off.greenF()) * t),
                                         float(off.blueF() + (on.blueF() - off.blueF()) * t),
                                         float(off.alphaF() + (on.alphaF() - off.alphaF()) * t));
    painter.fillPath(capsule, fill);

    const QRectF knob = knobRect(track, t, direction);
    painter.setPen(Qt::NoPen);
    // A faint shadow, drawn first so that the knob covers all but its lower rim.
    painter.setBrush(QColor(0, 0, 0, 40));
    painter.drawEllipse(knob.translated(0, 0.8));
    painter.setBrush(Qt::white);
    painter.drawEllipse(knob);

    if (focused) {
        // The ring's rectangle and radius grow by the same reach, which keeps its curve parallel
        // to the track's.
        const qreal reach = KeyboardAccess::kRingWidth + 1;
        KeyboardAccess::paintFocusRing(painter, track.adjusted(-reach, -reach, reach, reach), radius + reach, scheme);
    }
    painter.restore();
}

void ToggleSwitch::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QSizeF track(kTrackSize);
    const QRectF rect((width() - track.width()) / 2, (height() - track.height()) / 2, track.width(), track.height());
    paintSwitch(p, rect, m_position, isEnabled() && !m_inert, hasFocus(), schemeOf(*this), layoutDirection());
}
