#pragma once

#include "ui/Theme.h"
#include "ui/ThemeColor.h"

#include <QFont>
#include <QPainterPath>
#include <QWidget>

#include <functional>
#include <optional>

class QPainter;
class QVariantAnimation;

// Figures drawn with every digit in a slot of one width (the face's widest digit), so a number
// that counts up keeps its place while its digits change: Qt 6.4 has no switch for a face's
// tabular digits. Runs of other letters (a unit, a sign) are drawn as the face shapes them, in
// the order the text reads; the outline starts at x 0 with its baseline at y 0.
namespace TabularFigures {
QPainterPath outline(const QFont& font, const QString& text);
qreal width(const QFont& font, const QString& text);
// Draws `text` in the painter's font and pen colour, placed in `rect` as `alignment` says (the
// horizontal part mirrored in a right-to-left painter, as QPainter::drawText does). False, with
// nothing drawn, when the text is wider than `rect`: the caller elides it as plain text then.
bool draw(QPainter& painter, const QRectF& rect, Qt::Alignment alignment, const QString& text);
} // namespace TabularFigures

// A byte count in large tabular digits that counts up (or down) to each new value over half a
// second instead of jumping; while motion is reduced, or before it is on screen, it lands at
// once. Filled with a colour, or with a gradient across the figure.
class CountingFigure : public QWidget {
    Q_OBJECT
public:
    using Format = std::function<QString(qint64)>;

    CountingFigure(const QFont& font, const ThemeColor& color, Format format, QWidget* parent = nullptr);

    void setGradient(std::optional<ThemeGradient> gradient);
    // Where the figure sits across the widget; leading by default.
    void setAlignment(Qt::Alignment alignment);

    // The value the figure settles on; a change counts towards it from what is shown now.
    void setValue(qint64 value);
    qint64 value() const { return m_target; }
    // The text of the value it settles on, and of what is drawn at this moment.
    QString text() const { return m_format(m_target); }
    QString shownText() const { return m_format(m_shown); }
    qint64 shownValue() const { return m_shown; }
    bool isCounting() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void showValue(qint64 value);

    QFont m_font;
    ThemeColor m_color;
    std::optional<ThemeGradient> m_gradient;
    Format m_format;
    Qt::Alignment m_alignment = Qt::AlignLeading;
    qint64 m_target = 0;
    qint64 m_shown = 0;
    QVariantAnimation* m_count = nullptr;
};
