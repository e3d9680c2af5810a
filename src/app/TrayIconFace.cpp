#include "app/TrayIconFace.h"

#include "ui/AppIdentity.h"
#include "ui/Theme.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// One pixel of air on each side keeps the figure off the neighbouring icons.
constexpr int kSideMargin = 1;
// The unit is drawn smaller than the figure, on the same baseline.
constexpr qreal kUnitScale = 0.72;
// A label under the figure needs a cell this tall, and is never drawn smaller than this.
constexpr int kLabelledCell = 22;
constexpr int kLabelPixels = 7;
constexpr qreal kLabelGap = 2;

bool isSign(QChar c)
{
    return c == QLatin1Char('-') || c == QChar(0x2212);
}

bool isDecimalSeparator(QChar c)
{
    return c == QLatin1Char('.') || c == QLatin1Char(',') || c == QChar(0x066B);   // Arabic decimal separator
}

// Formatting marks (direction marks, joiners) and spaces carry nothing a cell can show.
QString visibleText(const QString& text)
{
    QString out;
    for (QChar c : text)
        if (c.category() != QChar::Other_Format && !c.isSpace())
            out += c;
    return out;
}

// The number at the start of the value and what follows it: "47°C" is 47 and "°C".
std::pair<QString, QString> splitValue(const QString& text)
{
    const QString shown = visibleText(text);
    qsizetype end = 0;
    if (end < shown.size() && isSign(shown[end]))
        ++end;
    const qsizetype digitsFrom = end;
    while (end < shown.size() && (shown[end].isDigit() || (end > digitsFrom && isDecimalSeparator(shown[end]))))
        ++end;
    // A separator left at the end belongs to no number ("3." reads as 3).
    while (end > digitsFrom && isDecimalSeparator(shown[end - 1]))
        --end;
    if (end == digitsFrom)
        return {QString(), shown};
    return {shown.left(end), shown.mid(end)};
}

// "18.6" as "19", "2.49" as "2", in the digits it was written in.
QString roundedToWhole(const QString& figure)
{
    const qsizetype separator = std::find_if(figure.begin(), figure.end(), isDecimalSeparator) - figure.begin();
    if (separator >= figure.size())
        return figure;
    QString whole = figure.left(separator);
    const bool up = separator + 1 < figure.size() && figure[separator + 1].digitValue() >= 5;
    if (!up)
        return whole;
    for (qsizetype i = whole.size() - 1; i >= 0; --i) {
        const int value = whole[i].digitValue();
        if (value < 0)
            break;   // the sign
        const char16_t zero = char16_t(whole[i].unicode() - value);
        if (value < 9) {
            whole[i] = QChar(char16_t(zero + value + 1));
            return whole;
        }
        whole[i] = QChar(zero);
        if (i == 0 || whole[i - 1].digitValue() < 0) {
            whole.insert(i, QChar(char16_t(zero + 1)));
            return whole;
        }
    }
    return whole;
}

// The one-character units a cell has room for: percent, degrees (of either scale) and watts.
QString cellUnit(const QString& unit)
{
    if (unit.startsWith(QChar(0x00B0)))
        return QString(QChar(0x00B0));
    if (unit.size() == 1)
        return unit;
    return {};
}

// Medium rather than bold: bold digits of most faces are too wide for three in a cell.
QFont cellFont(int pixelSize)
{
    return Theme::font(pixelSize, QFont::Medium);
}

// The widest digit of the figure's own script at this size: every digit takes that much room.
qreal tabularAdvance(const QFontMetricsF& metrics, const QString& figure)
{
    char16_t zero = u'0';
    for (QChar c : figure)
        if (c.digitValue() >= 0) {
            zero = char16_t(c.unicode() - c.digitValue());
            break;
        }
    qreal widest = 0;
    for (int digit = 0; digit < 10; ++digit)
        widest = std::max(widest, metrics.horizontalAdvance(QChar(char16_t(zero + digit))));
    return widest;
}

qreal figureWidth(const QFontMetricsF& metrics, const QString& figure, qreal digitAdvance)
{
    qreal width = 0;
    for (QChar c : figure)
        width += c.digitValue() >= 0 ? digitAdvance : metrics.horizontalAdvance(c);
    return width;
}

// The face of `figure` and `unit` at the largest size from `largest` down to `smallest` that fits
// `room`; none fits when pixelSize stays 0.
TrayCellFace fitted(const QString& figure, const QString& unit, qreal room, int largest, int smallest)
{
    for (int size = largest; size >= smallest; --size) {
        TrayCellFace face;
        face.figure = figure;
        face.unit = unit;
        face.pixelSize = size;
        face.font = cellFont(size);
        const QFontMetricsF metrics(face.font);
        face.digitAdvance = tabularAdvance(metrics, figure);
        face.width = figureWidth(metrics, figure, face.digitAdvance);
        if (!unit.isEmpty())
            face.width += QFontMetricsF(cellFont(std::max(1, int(std::lround(size * kUnitScale))))).horizontalAdvance(unit);
        if (face.width <= room)
            return face;
    }
    return {};
}

} // namespace

int trayMinimumPixelSize(int cellSize)
{
    return std::max(8, int(std::lround(cellSize * 0.45)));
}

QColor trayInk(ColorScheme panelScheme)
{
    return panelScheme == ColorScheme::dark ? QColor(0xF5, 0xF5, 0xF7) : QColor(0x1D, 0x1D, 0x1F);
}

TrayCellFace trayCellFace(const QString& valueText, int cellSize, ColorScheme panelScheme, const QString& label)
{
    const QColor ink = trayInk(panelScheme);
    const auto [figure, rest] = splitValue(valueText);
    if (figure.isEmpty() || cellSize <= 0) {
        TrayCellFace none;
        none.ink = ink;
        return none;
    }
    const qreal room = cellSize - 2 * kSideMargin;
    // The label under the figure: only in a cell tall enough for both at legible sizes, and
    // only a label that fits the width. Heights are the inked ones of the very glyphs drawn, not
    // the font's cap height: other scripts' digits and a decimal comma reach lower, and a label
    // that touches the figure reads as neither.
    if (const QString shortLabel = visibleText(label); !shortLabel.isEmpty() && cellSize >= kLabelledCell) {
        const QFont labelFont = cellFont(std::max(kLabelPixels, int(std::lround(cellSize * 0.32))));
        const QFontMetricsF labelMetrics(labelFont);
        const int smallest = trayMinimumPixelSize(cellSize);
        const qreal labelHeight = std::ceil(labelMetrics.tightBoundingRect(shortLabel).height());
        const qreal height = cellSize - 2 * kSideMargin - kLabelGap - labelHeight;
        const auto fitsAbove = [&](const TrayCellFace& face) {
            return face.pixelSize > 0
                   && std::ceil(QFontMetricsF(face.font).tightBoundingRect(face.figure).height()) <= height;
        };
        if (labelMetrics.horizontalAdvance(shortLabel) <= room && height > 0) {
            TrayCellFace face;
            for (const QString& shown : {figure, roundedToWhole(figure)}) {
                for (int size = cellSize; size >= smallest && !fitsAbove(face); --size)
                    face = fitted(shown, QString(), room, size, size);
                if (fitsAbove(face))
                    break;
            }
            if (fitsAbove(face)) {
                face.label = shortLabel;
                face.labelFont = labelFont;
                face.ink = ink;
                return face;
            }
        }
    }
    const int largest = std::max(1, int(std::lround(cellSize * 0.64)));
    const int smallest = std::min(largest, trayMinimumPixelSize(cellSize));
    // Below 20 pixels a unit is a speck beside the figure, not a sign.
    const QString unit = cellSize >= 20 ? cellUnit(rest) : QString();

    // The figure alone as large as it fits; the unit joins it when that costs at most two pixels
    // of size. A figure too long even at the smallest size loses its decimals.
    TrayCellFace face = fitted(figure, QString(), room, largest, smallest);
    if (face.pixelSize == 0)
        face = fitted(roundedToWhole(figure), QString(), room, largest, smallest);
    if (face.pixelSize == 0) {
        // Wider than the cell at the smallest legible size: narrowed to fit rather than made
        // smaller or cut.
        face = fitted(roundedToWhole(figure), QString(), 1e9, smallest, smallest);
        face.squeeze = std::max(0.6, room / face.width);
        face.width *= face.squeeze;
    } else if (!unit.isEmpty()) {
        const TrayCellFace withUnit = fitted(face.figure, unit, room, face.pixelSize, std::max(smallest, face.pixelSize - 2));
        if (withUnit.pixelSize > 0)
            face = withUnit;
    }
    face.ink = ink;
    return face;
}

namespace {

// The figure and its unit on `baseline`, centred across the cell.
void drawFigure(QPainter& painter, const TrayCellFace& face, int side, qreal baseline)
{
    const QFontMetricsF metrics(face.font);
    painter.save();
    painter.translate((side - face.width) / 2, 0);
    painter.scale(face.squeeze, 1);
    qreal x = 0;
    painter.setPen(face.ink);
    painter.setFont(face.font);
    for (QChar c : face.figure) {
        const bool digit = c.digitValue() >= 0;
        const qreal advance = digit ? face.digitAdvance : metrics.horizontalAdvance(c);
        // Each digit centred in its slot, so a narrow 1 does not pull the rest along.
        const qreal inset = digit ? (advance - metrics.horizontalAdvance(c)) / 2 : 0;
        painter.drawText(QPointF(x + inset, baseline), QString(c));
        x += advance;
    }
    if (!face.unit.isEmpty()) {
        painter.setFont(cellFont(std::max(1, int(std::lround(face.pixelSize * kUnitScale)))));
        painter.drawText(QPointF(x, baseline), face.unit);
    }
    painter.restore();
}

} // namespace

QPixmap renderTrayCell(const TrayCellFace& face, int cellSize, qreal devicePixelRatio)
{
    const int side = std::max(1, cellSize);
    QPixmap image(QSize(side, side) * devicePixelRatio);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!face.showsValue()) {
        AppIdentity::icon().paint(&painter, QRect(0, 0, side, side));
        return image;
    }
    // Figures read left to right in every language; centred on the cell by their inked height
    // (the figure and the label under it centred as one block, a clear gap between them).
    const QFontMetricsF metrics(face.font);
    if (face.label.isEmpty()) {
        drawFigure(painter, face, side, std::round((side - metrics.capHeight()) / 2 + metrics.capHeight()));
    } else {
        const QFontMetricsF labelMetrics(face.labelFont);
        const QRectF figureInk = metrics.tightBoundingRect(face.figure);
        const QRectF labelInk = labelMetrics.tightBoundingRect(face.label);
        const qreal figureHeight = std::ceil(figureInk.height());
        const qreal top = std::floor((side - (figureHeight + kLabelGap + std::ceil(labelInk.height()))) / 2);
        const qreal baseline = std::floor(top - figureInk.top());
        painter.setPen(face.ink);
        painter.setFont(face.labelFont);
        const qreal labelWidth = labelMetrics.horizontalAdvance(face.label);
        painter.drawText(QPointF((side - labelWidth) / 2, std::ceil(top + figureHeight + kLabelGap - labelInk.top())),
                         face.label);
        drawFigure(painter, face, side, baseline);
    }
    return image;
}
