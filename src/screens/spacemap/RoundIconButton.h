#pragma once

#include "ui/ThemeColor.h"

#include <QAbstractButton>

// A symbol on a faint accent circle, as the space map's up and reveal buttons: no chrome of
// its own beyond the circle, whose wash the owner sets (stronger while usable or hovered).
class RoundIconButton : public QAbstractButton {
    Q_OBJECT
public:
    RoundIconButton(const QString& symbol, qreal diameter, qreal glyphTextSize, QWidget* parent = nullptr);

    void setSymbolColor(const ThemeColor& color);
    // The accent's opacity on the circle.
    void setWash(qreal opacity);
    qreal wash() const { return m_wash; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    qreal m_diameter;
    qreal m_glyph;
    ThemeColor m_color;
    qreal m_wash = 0.1;
};
