#pragma once

#include "ui/ThemeColor.h"

#include <QAbstractButton>

// A borderless button: its title alone, in a theme colour, dimmed while pressed or disabled.
class TextButton : public QAbstractButton {
    Q_OBJECT
public:
    TextButton(const QString& text, const ThemeColor& color, const QFont& font, QWidget* parent = nullptr);

    void setColor(const ThemeColor& color);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ThemeColor m_color;
};
