#pragma once

#include "ui/Theme.h"

#include <QWidget>

#include <optional>

// A square tile with a symbol: on a diagonal gradient of two colours with a white symbol, or,
// without colours, on the tint at 12 % with the symbol in the tint.
class IconTile : public QWidget {
    Q_OBJECT
public:
    IconTile(const QString& symbol, const ThemeColor& tint, qreal size,
             std::optional<GradientPair> colors = std::nullopt, QWidget* parent = nullptr);

    void setSymbol(const QString& symbol);
    void setTint(const ThemeColor& tint);
    void setColors(std::optional<GradientPair> colors);

    QSize sizeHint() const override;

    // Draws the tile into `rect` (a square), for delegates and painted rows.
    static void paint(QPainter& painter, const QRectF& rect, const QString& symbol, const QColor& tint,
                      const std::optional<GradientPair>& colors, Qt::LayoutDirection direction);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    ThemeColor m_tint;
    qreal m_size;
    std::optional<GradientPair> m_colors;
};
