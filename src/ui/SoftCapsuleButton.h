#pragma once

#include "ui/CapsuleButton.h"

// The secondary action: accent text on a faint accent capsule, or, on a coloured surface,
// white text on a translucent white capsule with a white outline.
class SoftCapsuleButton : public CapsuleButton {
    Q_OBJECT
public:
    explicit SoftCapsuleButton(const QString& text, const QString& symbol = {}, bool onColor = false,
                               QWidget* parent = nullptr);

    bool onColor() const { return m_onColor; }
    void setOnColor(bool onColor);

protected:
    void paintCapsule(QPainter& painter, const QRectF& capsule, ColorScheme scheme) override;
    QColor labelColor(ColorScheme scheme) const override;

private:
    bool m_onColor;
};
