#pragma once

#include "ui/ColorScheme.h"

#include <QCheckBox>

// A checkbox drawn in the theme's colours: a rounded square with a clear outline in both
// schemes, filled with the accent and a white tick when on. `paintIndicator` draws the same
// box for list delegates and for every stock check box (KitStyle).
class CheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit CheckBox(const QString& text, QWidget* parent = nullptr);

    static void paintIndicator(QPainter& painter, const QRectF& box, bool checked, bool enabled, bool focused,
                               ColorScheme scheme);
    // The same with a third state: partly ticked shows a bar in place of the tick.
    static void paintIndicator(QPainter& painter, const QRectF& box, Qt::CheckState state, bool enabled,
                               bool focused, ColorScheme scheme);

protected:
    void paintEvent(QPaintEvent* event) override;
};
