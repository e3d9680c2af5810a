#pragma once

#include "ui/ThemeColor.h"

#include <QFont>
#include <QWidget>

#include <optional>

// How a small capsule label looks: an optional symbol before an optional text, both in one
// colour, on a fill with an optional hairline border.
struct CapsuleStyle {
    ThemeColor foreground;
    ThemeColor fill;
    qreal fillOpacity = 1;
    std::optional<ThemeColor> border;
    qreal borderOpacity = 1;
    qreal borderWidth = 0;
    QFont font;
    qreal horizontalPadding = 8;
    qreal verticalPadding = 4;
    qreal spacing = 4;
    // A dot of this diameter in place of a symbol (the risk badge), when > 0.
    qreal dotDiameter = 0;
    // Chips in a column keep one width at least; the content stays centred.
    qreal minimumWidth = 0;
};

// The size and the painting of a capsule label, shared by the badges and chips of the kit and
// by list delegates that paint them without a widget.
QSizeF capsuleSize(const CapsuleStyle& style, const QString& symbol, const QString& text);
void paintCapsule(QPainter& painter, const QRectF& rect, const CapsuleStyle& style, const QString& symbol,
                  const QString& text, ColorScheme scheme, Qt::LayoutDirection direction);

// A capsule label as a widget, with an optional tooltip.
class CapsuleBadge : public QWidget {
    Q_OBJECT
public:
    CapsuleBadge(const CapsuleStyle& style, const QString& symbol, const QString& text, QWidget* parent = nullptr);

    void setContent(const QString& symbol, const QString& text);
    void setStyle(const CapsuleStyle& style);
    const CapsuleStyle& style() const { return m_style; }
    QString text() const { return m_text; }
    QString symbol() const { return m_symbol; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CapsuleStyle m_style;
    QString m_symbol;
    QString m_text;
};
