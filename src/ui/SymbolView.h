#pragma once

#include "ui/ThemeColor.h"

#include <QWidget>

// One symbol as a widget, in a theme colour, centred in a square of its glyph size.
class SymbolView : public QWidget {
    Q_OBJECT
public:
    SymbolView(const QString& symbol, const ThemeColor& color, qreal glyphSize, QWidget* parent = nullptr);

    void setSymbol(const QString& symbol);
    QString symbol() const { return m_symbol; }
    void setColor(const ThemeColor& color);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    ThemeColor m_color;
    qreal m_glyphSize;
};
