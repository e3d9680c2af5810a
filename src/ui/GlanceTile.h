#pragma once

#include "ui/SoftShadow.h"
#include "ui/Theme.h"

#include <QWidget>

#include <functional>
#include <optional>

class FitLabel;
class SoftCapsuleButton;
class SoftShadow;

// A large shortcut tile on a diagonal two-colour gradient with white text: a small icon and
// title, a big figure (shrinking before it elides) with an optional unit, a caption of up to
// two lines and an action button at the foot. Only the button reacts to clicks.
class GlanceTile : public QWidget {
    Q_OBJECT
public:
    GlanceTile(const QString& title, const QString& icon, std::vector<QColor> colors, const QString& value,
               std::optional<QString> unit, const QString& caption, const QString& action,
               std::function<void()> perform, QWidget* parent = nullptr);

    static constexpr int kMinimumHeight = 190;
    static constexpr qreal kCornerRadius = 18;

    // The gradient along the tile, from the top-leading to the bottom-trailing corner.
    static QLinearGradient background(const std::vector<QColor>& colors, const QRectF& rect, Qt::LayoutDirection direction);
    // The shadow: the last colour (black without colours) at 25 %, radius 14, 8 down.
    static ShadowSpec shadowSpec(const std::vector<QColor>& colors);

    FitLabel* valueLabel() const { return m_value; }
    FitLabel* captionLabel() const { return m_caption; }
    SoftCapsuleButton* actionButton() const { return m_button; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<QColor> m_colors;
    FitLabel* m_value = nullptr;
    FitLabel* m_caption = nullptr;
    SoftCapsuleButton* m_button = nullptr;
    SoftShadow* m_shadow = nullptr;
};
