/*
 * Draws a check box by hand and, with wrapping on, works out how tall its text needs it to be.
 * Painting takes the box and label rectangles from the style, then hands the box to a static
 * painter that reads nothing from a widget, so other code can draw the same box. Wrapping runs
 * from width to height: the width left beside the box decides the lines, heightForWidth() turns
 * them into a height, and resizeEvent() makes that the minimum height.
 */
#include "ui/CheckBox.h"

#include "ui/KeyboardAccess.h"
#include "ui/Theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionButton>

#include <algorithm>

CheckBox::CheckBox(const QString& text, QWidget* parent)
    : QCheckBox(text, parent)
{
}

void CheckBox::setWordWrap(bool wrap)
{
    // Setting the value it already has touches nothing, so a size policy the caller has set in the
    // meantime survives; a real change overwrites the vertical policy.
    if (wrap == m_wordWrap)
        return;
    m_wordWrap = wrap;
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(wrap);
    // A fixed height would hold it to one line whatever the width asks for.
    policy.setVerticalPolicy(wrap ? QSizePolicy::Minimum : QSizePolicy::Fixed);
    setSizePolicy(policy);
    updateGeometry();
}

int CheckBox::textOffset() const
{
    return style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, this) +
           style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, this);
}

QSize CheckBox::minimumSizeHint() const
{
    if (!m_wordWrap)
        return QCheckBox::minimumSizeHint();
    // As narrow as the longest word allows; the height follows the width.
    int widest = 0;
    // The split is at plain spaces, so words joined by a no-break space count as one; an empty
    // text leaves room for the box, its spacing and one pixel.
    for (const QString& word : text().split(QLatin1Char(' '), Qt::SkipEmptyParts))
        widest = std::max(widest, fontMetrics().horizontalAdvance(word));
    return {textOffset() + widest + 1, QCheckBox::minimumSizeHint().height()};
}

bool CheckBox::hasHeightForWidth() const
{
    return m_wordWrap || QCheckBox::hasHeightForWidth();
}

int CheckBox::heightForWidth(int width) const
{
    if (!m_wordWrap)
        return QCheckBox::heightForWidth(width);
    // With a one-line hint of 20, a font height of 16 and three lines measuring 48, the result is
    // 48 + 20 - 16 = 52.
    const int oneLine = QCheckBox::sizeHint().height();
    // A width smaller than the box and its spacing would leave the text a negative width, so at
    // least one pixel is kept.
    const QRect text = fontMetrics().boundingRect(QRect(0, 0, std::max(1, width - textOffset()), QWIDGETSIZE_MAX),
                                                  Qt::TextWordWrap | Qt::TextShowMnemonic, this->text());
    // The single line's room above and below stays around the lines.
    return std::max(oneLine, text.height() + oneLine - fontMetrics().height());
}

void CheckBox::paintIndicator(QPainter& painter, const QRectF& box, bool checked, bool enabled, bool focused,
                              ColorScheme scheme)
{
    paintIndicator(painter, box, checked ? Qt::Checked : Qt::Unchecked, enabled, focused, scheme);
}

void CheckBox::paintIndicator(QPainter& painter, const QRectF& box, Qt::CheckState state, bool enabled,
                              bool focused, ColorScheme scheme)
{
    // Paired with the restore at the end, so a delegate's painter gets back its own pen, brush,
    // opacity and hints.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Multiplied into the opacity already set, so a caller fading the row to 0.5 gets a disabled
    // box at 0.225.
    painter.setOpacity(painter.opacity() * (enabled ? 1.0 : 0.45));
    // A 16 pixel box becomes a 15 pixel square from 0.5 to 15.5, and the one pixel outline centred
    // on it fills whole pixels instead of blurring over two.
    const QRectF square = box.adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(square, 3.5, 3.5);
    if (state != Qt::Unchecked) {
        painter.fillPath(shape, Theme::accent().resolve(scheme));
        QPainterPath tick;
        if (state == Qt::PartiallyChecked) {
            tick.moveTo(square.left() + square.width() * 0.28, square.center().y());
            tick.lineTo(square.left() + square.width() * 0.72, square.center().y());
        } else {
            tick.moveTo(square.left() + square.width() * 0.24, square.top() + square.height() * 0.52);
            tick.lineTo(square.left() + square.width() * 0.43, square.top() + square.height() * 0.70);
            tick.lineTo(square.left() + square.width() * 0.76, square.top() + square.height() * 0.32);
        }
        // A square of 15 gives a stroke of 1.875; from 12 down the stroke stays at 1.5, so a small
        // tick remains readable.
        painter.setPen(QPen(Qt::white, std::max<qreal>(1.5, square.width() / 8), Qt::SolidLine, Qt::RoundCap,
                            Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(tick);
    } else {
        painter.fillPath(shape, Theme::surface().resolve(scheme));
        painter.setPen(QPen(Theme::controlStroke().resolve(scheme), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(shape);
    }
    if (focused) {
        // The ring's rectangle is larger than the square on every side, so the caller must leave
        // room around the box; the corner radius grows by the same reach to follow the box's
        // corners.
        const qreal reach = KeyboardAccess::kRingWidth + 1;
        KeyboardAccess::paintFocusRing(painter, square.adjusted(-reach, -reach, reach, reach), 4 + reach, scheme);
    }
    painter.restore();
}

void CheckBox::resizeEvent(QResizeEvent* event)
{
    QCheckBox::resizeEvent(event);
    // A box layout shares out its height by what its items asked for before their widths were
    // known: the lines this width needs are the least height the layout may give.
    if (m_wordWrap) {
        // Raising the minimum can resize the widget and come back here; the width is then
        // unchanged, the heights agree and the round ends.
        const int lines = heightForWidth(width());
        if (lines != minimumHeight())
            setMinimumHeight(lines);
    }
}

void CheckBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QRect indicator = style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, this);
    const QRect label = style()->subElementRect(QStyle::SE_CheckBoxContents, &option, this);
    const ColorScheme scheme = schemeOf(*this);
    // Whole pixels, so the outline half a pixel inside lies on pixel centres.
    const int side = std::min(indicator.width(), indicator.height());
    // The box is the largest square that fits, centred: an indicator of 18 by 16 gives a side of
    // 16, moved 1 pixel right.
    const QRectF box(indicator.x() + (indicator.width() - side) / 2, indicator.y() + (indicator.height() - side) / 2,
                     side, side);
    paintIndicator(p, box, checkState(), isEnabled(), hasFocus(), scheme);
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    p.setFont(font());
    // The wrap and mnemonic flags must match those heightForWidth() measures with, or the lines
    // drawn may differ from the lines given room.
    const int wrap = m_wordWrap ? int(Qt::TextWordWrap) : 0;
    style()->drawItemText(&p, label, Qt::AlignVCenter | Qt::AlignLeading | Qt::TextShowMnemonic | wrap, palette(),
                          isEnabled(), text(), QPalette::WindowText);
}
