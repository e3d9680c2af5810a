#pragma once

#include "ui/ThemeColor.h"

#include <QWidget>

// A small upper-case status label led by a dot with a soft ring. Only the dot takes the
// colour; the text is always in the accent.
class StatusEyebrow : public QWidget {
    Q_OBJECT
public:
    StatusEyebrow(const QString& text, const ThemeColor& color, QWidget* parent = nullptr);

    void setText(const QString& text);
    void setColor(const ThemeColor& color);
    const ThemeColor& color() const { return m_color; }
    // What is drawn: the text in upper case for the widget's locale.
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    ThemeColor m_color;
};
