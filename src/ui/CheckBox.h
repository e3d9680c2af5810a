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

    // Wraps a text too long for the width it is given onto more lines instead of cutting it (a
    // sentence to agree to, in a language that says more). Off by default.
    void setWordWrap(bool wrap);
    bool wordWrap() const { return m_wordWrap; }

    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // From the widget's edge to where the text begins: the box and the space after it.
    int textOffset() const;

    bool m_wordWrap = false;
};
