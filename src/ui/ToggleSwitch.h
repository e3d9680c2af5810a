#pragma once

#include "ui/ColorScheme.h"

#include <QAbstractButton>

class QVariantAnimation;

// An on/off switch: a capsule track with a round knob, at the trailing end when on (so it
// mirrors in right-to-left layouts). Flipped by the pointer or by Space, and announced to
// assistive tools as a check box named by its text, which is never drawn.
//
// Bound to a value someone else holds (`setHoldsState(false)`), a flip changes nothing by
// itself: it only asks through `flipRequested`, and the switch shows what the owner sets next.
class ToggleSwitch : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr QSize kTrackSize{38, 22};

    explicit ToggleSwitch(const QString& accessibleText = {}, QWidget* parent = nullptr);

    void setHoldsState(bool holds) { m_holdsState = holds; }
    bool holdsState() const { return m_holdsState; }

    // Drawn and answering as a disabled switch (a flip asks for nothing) while it keeps the
    // keyboard focus: disabling the focused control would hand the focus to the next one, and
    // the page would scroll to show that.
    void setInert(bool inert);
    bool isInert() const { return m_inert; }

    // 0 at the off end … 1 at the on end, between while the knob slides.
    qreal knobPosition() const { return m_position; }
    // The knob's circle in a track rectangle, for a position and a direction.
    static QRectF knobRect(const QRectF& track, qreal position, Qt::LayoutDirection direction);

    static void paintSwitch(QPainter& painter, const QRectF& track, qreal position, bool enabled, bool focused,
                            ColorScheme scheme, Qt::LayoutDirection direction);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    // The state a flip asks for, when the switch does not hold its state.
    void flipRequested(bool wanted);

protected:
    void paintEvent(QPaintEvent* event) override;
    void nextCheckState() override;
    bool hitButton(const QPoint& pos) const override;

private:
    void slideTo(bool on);

    bool m_holdsState = true;
    bool m_inert = false;
    qreal m_position = 0;
    QVariantAnimation* m_slide = nullptr;
};
