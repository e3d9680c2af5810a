/*
 * Keeps a label's palette, alignment and size in step with its settings. The colour is written
 * into the widget's palette, and palette changes trigger the write again; the edge alignment is
 * likewise worked out again when the layout direction changes. Painting and size hints both
 * consult the tabular flag and the text, so the room asked for matches what is drawn.
 */
#include "ui/ThemedLabel.h"

#include "ui/CountingFigure.h"
#include "ui/FixedWidthText.h"
#include "ui/Theme.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

ThemedLabel::ThemedLabel(const QString& text, QWidget* parent)
    : ThemedLabel(text, Theme::fontCallout(), Theme::textPrimary(), parent)
{
}

ThemedLabel::ThemedLabel(const QString& text, const QFont& font, const ThemeColor& color, QWidget* parent)
    : QLabel(text, parent)
    , m_color(color)
{
    setFont(font);
    setTextFormat(Qt::PlainText);
    applyColor();
}

void ThemedLabel::setColor(const ThemeColor& color)
{
    if (color == m_color)
        return;
    m_color = color;
    applyColor();
}

void ThemedLabel::setEdgeAlignment(Qt::Alignment alignment)
{
    m_edge = alignment;
    applyEdgeAlignment();
}

void ThemedLabel::applyEdgeAlignment()
{
    // With no edge set, the label's current alignment is left untouched.
    if (!m_edge)
        return;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // AlignAbsolute stops Qt from mirroring left and right a second time, since the swap is done
    // here: trailing with AlignVCenter becomes AlignLeft with AlignVCenter in a right-to-left
    // layout.
    Qt::Alignment resolved = (m_edge & Qt::AlignVertical_Mask) | Qt::AlignAbsolute;
    if (m_edge & Qt::AlignTrailing)
        resolved |= rtl ? Qt::AlignLeft : Qt::AlignRight;
    else if (m_edge & Qt::AlignHCenter)
        resolved |= Qt::AlignHCenter;
    else
        resolved |= rtl ? Qt::AlignRight : Qt::AlignLeft;
    setAlignment(resolved);
}

void ThemedLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    // setPalette() in applyColor() sends a PaletteChange straight back here; the flag keeps that
    // from recursing.
    if (event->type() == QEvent::PaletteChange && !m_applying)
        applyColor();
    if (event->type() == QEvent::LayoutDirectionChange)
        applyEdgeAlignment();
}

void ThemedLabel::applyColor()
{
    m_applying = true;
    QPalette p = palette();
    // The scheme is read from the Window role, which this method never writes, so the label's own
    // colour cannot sway it.
    p.setColor(QPalette::WindowText, m_color.resolve(schemeOf(*this)));
    p.setColor(QPalette::Text, m_color.resolve(schemeOf(*this)));
    setPalette(p);
    m_applying = false;
}

void ThemedLabel::setTabularDigits(bool tabular)
{
    if (tabular == m_tabular)
        return;
    m_tabular = tabular;
    updateGeometry();
    update();
}

void ThemedLabel::paintEvent(QPaintEvent* event)
{
    // Slots suit a single line only; wrapped or multi-line text keeps QLabel's own painting.
    if (!m_tabular || wordWrap() || text().contains(QLatin1Char('\n'))) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter p(this);
    p.setFont(font());
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
    p.setLayoutDirection(layoutDirection());
    const QRectF box = QRectF(contentsRect()).adjusted(margin(), margin(), -margin(), -margin());
    if (!TabularFigures::draw(p, box, alignment(), text())) {
        // QLabel opens its own painter on this widget, and only one may be active at a time.
        p.end();
        QLabel::paintEvent(event);
    }
}

QSize ThemedLabel::sizeHint() const
{
    QSize size = withJoinedLetters(QLabel::sizeHint());
    if (m_tabular && !wordWrap()) {
        const int natural = int(std::ceil(QFontMetricsF(font()).horizontalAdvance(text())));
        // Only extra width is added: a natural width of 40 against 44 in slots adds 4, while 38 in
        // slots adds nothing.
        size.rwidth() += std::max(0, int(std::ceil(TabularFigures::width(font(), text()))) - natural);
    }
    return size;
}

QSize ThemedLabel::minimumSizeHint() const
{
    return withJoinedLetters(QLabel::minimumSizeHint());
}

QSize ThemedLabel::withJoinedLetters(QSize size) const
{
    // The label measures its text in the fixed-width face alone, where every Arabic letter takes a
    // cell; the style draws those letters joined, in the Arabic face, narrower or wider.
    if (wordWrap() || textFormat() == Qt::RichText || text().contains(QLatin1Char('\n'))
        || !FixedWidthText::joinsLetters(font(), text()))
        return size;
    const QFontMetricsF metrics(font());
    const int apart = int(std::ceil(metrics.horizontalAdvance(text())));
    const int joined = int(std::ceil(FixedWidthText::advance(font(), text())));
    // The difference may be negative: 80 apart and 66 joined takes 14 off the hint.
    size.rwidth() += joined - apart;
    return size;
}
