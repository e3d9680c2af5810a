#pragma once

#include "ui/CapsuleButton.h"
#include "ui/ThemeColor.h"

#include <optional>

class SoftShadow;

// The main call to action: white label on a capsule of the brand gradient (or of a tint),
// with a coloured shadow while enabled. Pressing dims and shrinks it slightly.
class PrimaryGradientButton : public CapsuleButton {
    Q_OBJECT
public:
    // The large control stands alone as a screen's one action (a selection bar's Clean): a
    // bigger label and more padding than the regular one.
    enum class ControlSize { regular, large };

    explicit PrimaryGradientButton(const QString& text, const QString& symbol = {}, QWidget* parent = nullptr);
    PrimaryGradientButton(const QString& text, const QString& symbol, ControlSize size, QWidget* parent = nullptr);

    void setTint(std::optional<ThemeColor> tint);

protected:
    void paintCapsule(QPainter& painter, const QRectF& capsule, ColorScheme scheme) override;
    QColor labelColor(ColorScheme) const override { return Qt::white; }
    qreal paintOpacity() const override;
    qreal paintScale() const override;
    void paintFocusRing(QPainter& painter, const QRectF& capsule, ColorScheme scheme) const override;
    void changeEvent(QEvent* event) override;

private:
    std::optional<ThemeColor> m_tint;
    SoftShadow* m_shadow = nullptr;
};
