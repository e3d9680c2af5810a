#pragma once

#include "ui/ThemeColor.h"

#include <QLabel>

// A label drawn in a theme colour, which it resolves again whenever the scheme changes.
class ThemedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ThemedLabel(const QString& text = {}, QWidget* parent = nullptr);
    ThemedLabel(const QString& text, const QFont& font, const ThemeColor& color, QWidget* parent = nullptr);

    void setColor(const ThemeColor& color);
    const ThemeColor& color() const { return m_color; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyColor();

    ThemeColor m_color;
    bool m_applying = false;
};
