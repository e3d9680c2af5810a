#pragma once

#include "ui/ColorScheme.h"
#include "ui/SoftShadow.h"

#include <QWidget>

class QVariantAnimation;

// The surface every group of content sits on: a rounded panel with a hairline outline and, in
// the light scheme, a soft shadow below it. Content goes into a layout set on the card; the
// padding becomes the card's contents margins. The glass kind is lighter and has no shadow.
// With the hover lift on, an accent outline fades in while the pointer is over the card.
class Card : public QWidget {
    Q_OBJECT
    Q_PROPERTY(qreal hoverOutlineOpacity READ hoverOutlineOpacity)
public:
    enum class Kind { standard, glass };

    static constexpr qreal kCornerRadius = 18;

    explicit Card(qreal padding = 20, bool elevated = false, QWidget* parent = nullptr);
    Card(Kind kind, qreal padding, QWidget* parent = nullptr);

    Kind kind() const { return m_kind; }
    bool elevated() const { return m_elevated; }
    void setElevated(bool elevated);
    void setPadding(qreal padding);

    void setHoverLift(bool enabled);
    bool hoverLift() const { return m_hoverLift; }
    // 0 while the pointer is away, 0.4 while it rests on the card (between while fading).
    qreal hoverOutlineOpacity() const { return m_hoverOpacity; }

    // The shadow of a standard card: none in the dark scheme; in the light scheme twice as
    // strong and further down when elevated.
    static ShadowSpec shadowSpec(ColorScheme scheme, bool elevated);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void setHovering(bool hovering);

    Kind m_kind = Kind::standard;
    bool m_elevated = false;
    bool m_hoverLift = false;
    bool m_hovering = false;
    qreal m_hoverOpacity = 0;
    QVariantAnimation* m_hoverAnimation = nullptr;
    SoftShadow* m_shadow = nullptr;
};
