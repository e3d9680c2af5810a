#include "app/tray/TrayIconFace.h"

#include "app/tray/MenuBarStatusText.h"
#include "common/MenuBarDisplayStyle.h"
#include "common/SettingsStore.h"
#include "ui/AppIdentity.h"
#include "ui/Symbols.h"
#include "ui/Theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

// Shares of the square, so a picture shrunk by the host keeps its proportions: the plate's padding
// and corners, the caption's size and the gap between the figure and the caption.
constexpr qreal kPaddingShare = 1.0 / 16;
constexpr qreal kCornerShare = 0.2;
constexpr qreal kCaptionShare = 0.34;
constexpr qreal kGapShare = 0.125;
// A caption needs a square this large; smaller ones show the figure alone.
constexpr int kCaptionedCell = 16;
// The figure at the largest font setting fills the room it has; each point less takes this much off.
constexpr qreal kLargestPoints = 13;
constexpr qreal kShareLostPerPoint = 0.12;
// The percent and degree signs are drawn smaller than the figure, on its baseline; a unit letter
// nearly as large, since it is part of the reading.
constexpr qreal kSignScale = 0.72;
constexpr qreal kLetterScale = 0.8;
// Not quite opaque: the ink stays the strongest colour of the picture.
constexpr qreal kPlateOpacity = 0.9;

constexpr char16_t kGauge[] = u"gauge.with.dots.needle.bottom.50percent";

bool isSign(QChar c)
{
    return c == QLatin1Char('-') || c == QChar(0x2212);
}

bool isDecimalSeparator(QChar c)
{
    return c == QLatin1Char('.') || c == QLatin1Char(',') || c == QChar(0x066B);   // Arabic decimal separator
}

// Formatting marks (direction marks, joiners) and spaces carry nothing a picture can show.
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

// The figure rounded to `decimals` digits after its separator, in the digits it was written in:
// "18.6" to none is "19", "1.14" to one is "1.1", "99.96" to one is "100.0".
QString rounded(const QString& figure, int decimals)
{
    const qsizetype separator = std::find_if(figure.begin(), figure.end(), isDecimalSeparator) - figure.begin();
    const qsizetype keep = decimals == 0 ? separator : separator + 1 + decimals;
    if (separator >= figure.size() || keep >= figure.size() || (decimals == 0 && keep + 1 >= figure.size()))
        return figure.left(std::min(keep, figure.size()));
    QString out = figure.left(keep);
    // The first digit dropped decides; without decimals the separator goes too.
    if (figure[decimals == 0 ? keep + 1 : keep].digitValue() < 5)
        return out;
    for (qsizetype i = out.size() - 1; i >= 0; --i) {
        if (isDecimalSeparator(out[i]))
            continue;
        const int value = out[i].digitValue();
        if (value < 0)
            break;   // the sign
        const char16_t zero = char16_t(out[i].unicode() - value);
        if (value < 9) {
            out[i] = QChar(char16_t(zero + value + 1));
            return out;
        }
        out[i] = QChar(zero);
        if (i == 0 || isSign(out[i - 1])) {
            out.insert(i, QChar(char16_t(zero + 1)));
            return out;
        }
    }
    return out;
}

qsizetype wholeDigits(const QString& figure)
{
    return std::count_if(figure.begin(), std::find_if(figure.begin(), figure.end(), isDecimalSeparator),
                         [](QChar c) { return c.digitValue() >= 0; });
}

// At most one decimal, and none from ten up: "78.75" reads "79", "1.14" reads "1.1".
QString shortFigure(const QString& figure)
{
    const QString tenths = rounded(figure, 1);
    return wholeDigits(tenths) >= 2 ? rounded(tenths, 0) : tenths;
}

enum class UnitKind { none, sign, letter };

// What the picture keeps of the unit: the degree sign of either scale, the percent sign, or an
// amount's first letter ("G" of "GB", "M" of "MB/s", "W"); the caption says the rest.
std::pair<QString, UnitKind> cellUnit(const QString& rest)
{
    if (rest.isEmpty())
        return {{}, UnitKind::none};
    if (rest.startsWith(QChar(0x00B0)))
        return {QString(QChar(0x00B0)), UnitKind::sign};
    if (rest[0] == QLatin1Char('%') || rest[0] == QChar(0x066A))
        return {QString(rest[0]), UnitKind::sign};
    if (rest[0].isLetter())
        return {QString(rest[0]), UnitKind::letter};
    return {{}, UnitKind::none};
}

// Medium rather than bold: bold digits of most faces are too wide for three in a square.
QFont figureFont(int pixelSize)
{
    return Theme::font(std::max(1, pixelSize), QFont::Medium);
}

QFont unitFontFor(int figurePixels, UnitKind kind)
{
    return figureFont(int(std::lround(figurePixels * (kind == UnitKind::letter ? kLetterScale : kSignScale))));
}

// The caption is bolder than the figure: it is drawn small.
QFont captionFontFor(int pixelSize)
{
    return Theme::font(std::max(1, pixelSize), QFont::DemiBold);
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

// The figure and unit set at `size`, measured.
TrayCellFace setFigure(const QString& figure, const QString& unit, UnitKind kind, int size)
{
    TrayCellFace face;
    face.figure = figure;
    face.unit = unit;
    face.pixelSize = size;
    face.font = figureFont(size);
    face.unitFont = unitFontFor(size, kind);
    const QFontMetricsF metrics(face.font);
    face.digitAdvance = tabularAdvance(metrics, figure);
    for (QChar c : figure)
        face.width += c.digitValue() >= 0 ? face.digitAdvance : metrics.horizontalAdvance(c);
    if (!unit.isEmpty())
        face.width += QFontMetricsF(face.unitFont).horizontalAdvance(unit);
    return face;
}

// The inked height of the figure: other scripts' digits and a decimal comma reach lower than the
// Latin cap height, and a unit letter may stand taller than the digits.
qreal figureInkHeight(const TrayCellFace& face)
{
    const QRectF figure = QFontMetricsF(face.font).tightBoundingRect(face.figure);
    const QRectF unit = face.unit.isEmpty() ? figure : QFontMetricsF(face.unitFont).tightBoundingRect(face.unit);
    return std::ceil(std::max(figure.bottom(), unit.bottom()) - std::min(figure.top(), unit.top()));
}

// The largest size from `largest` down to `smallest` at which the figure fits `room` across and
// `height` down; pixelSize 0 when none does.
TrayCellFace largestFitting(const QString& figure, const QString& unit, UnitKind kind, qreal room, qreal height,
                            int largest, int smallest)
{
    for (int size = largest; size >= smallest; --size) {
        TrayCellFace face = setFigure(figure, unit, kind, size);
        if (face.width <= room && figureInkHeight(face) <= height)
            return face;
    }
    return {};
}

// The fixed label's one-letter form ("CPU" is "C", "RAM" is "M"), for a square too small for the
// whole label; the label itself when it names no metric.
QString letterCaption(const QString& caption)
{
    for (MenuBarMetric metric : allMenuBarMetrics())
        for (bool diskPercent : {false, true})
            if (menuBarMetricLabel(metric, MenuBarDisplayStyle::detailed, diskPercent) == caption)
                return menuBarMetricLabel(metric, MenuBarDisplayStyle::compact, diskPercent);
    return caption;
}

QRectF symbolInk(qreal pixelSize)
{
    return Symbols::outline(QStringView(kGauge), pixelSize).boundingRect();
}

// The caption's row: the label, else its letter, with the symbol before it when asked for and
// there is room. The caption's ink height, or 0 when the row stays empty.
qreal fitCaption(TrayCellFace& face, const QString& caption, int cellSize, qreal room, bool symbol)
{
    const int pixels = std::max(6, int(std::lround(cellSize * kCaptionShare)));
    face.captionFont = captionFontFor(pixels);
    const qreal capitals = std::ceil(QFontMetricsF(face.captionFont).tightBoundingRect(QStringLiteral("H")).height());
    // A taller glyph (the arrows) stands a little above the capitals where the square has a row
    // to spare, and is drawn smaller rather than taller than that.
    const qreal tallest = cellSize >= 22 ? std::round(capitals * 1.4) : capitals;
    for (int smaller = pixels - 1;
         smaller >= 4 && std::ceil(QFontMetricsF(face.captionFont).tightBoundingRect(caption).height()) > tallest; --smaller)
        face.captionFont = captionFontFor(smaller);
    const QFontMetricsF metrics(face.captionFont);
    // The symbol as tall as the label's capitals.
    face.symbolPixelSize = std::floor(capitals * 100 / symbolInk(100).height());
    const qreal symbolWidth = symbolInk(face.symbolPixelSize).width();
    const qreal spacing = std::max(1.0, std::round(pixels * 0.15));
    // The symbol, when asked for, rather than the whole label: the letter still names the metric.
    for (bool withSymbol : {symbol, false}) {
        for (const QString& shown : {caption, letterCaption(caption)}) {
            const qreal besides = withSymbol ? symbolWidth + spacing : 0;
            const qreal width = metrics.horizontalAdvance(shown);
            // A little narrower rather than the letter alone.
            const qreal squeeze = std::min(1.0, (room - besides) / width);
            if (squeeze >= 0.8) {
                face.caption = shown;
                face.captionSqueeze = squeeze;
                face.symbol = withSymbol;
                const qreal text = std::ceil(metrics.tightBoundingRect(shown).height());
                return withSymbol ? std::max(text, std::ceil(symbolInk(face.symbolPixelSize).height())) : text;
            }
        }
        if (!symbol)
            break;
    }
    face.caption.clear();
    face.symbol = false;
    return 0;
}

} // namespace

int trayMinimumPixelSize(int cellSize)
{
    return std::max(8, int(std::lround(cellSize * 0.45)));
}

QColor trayInk(ColorScheme desktopScheme)
{
    return desktopScheme == ColorScheme::dark ? QColor(0xF5, 0xF5, 0xF7) : QColor(0x1D, 0x1D, 0x1F);
}

QColor trayPlate(ColorScheme desktopScheme)
{
    QColor plate = desktopScheme == ColorScheme::dark ? QColor(0x1D, 0x1D, 0x1F) : QColor(Qt::white);
    plate.setAlphaF(float(kPlateOpacity));
    return plate;
}

TrayCellFace trayCellFace(const QString& valueText, int cellSize, ColorScheme desktopScheme, const QString& caption,
                          const TrayFaceStyle& style)
{
    const auto [written, rest] = splitValue(valueText);
    if (written.isEmpty() || cellSize <= 0) {
        TrayCellFace none;
        none.ink = trayInk(desktopScheme);
        none.plate = trayPlate(desktopScheme);
        return none;
    }
    const QString figure = shortFigure(written);
    const auto [unit, kind] = cellUnit(rest);
    const qreal margin = std::ceil(std::max(1.0, cellSize * kPaddingShare));
    const qreal room = cellSize - 2 * margin;
    const int smallest = trayMinimumPixelSize(cellSize);
    const qreal points = std::clamp(std::isnan(style.fontPoints) ? 11.0 : style.fontPoints, 11.0, kLargestPoints);
    const qreal share = 1 - (kLargestPoints - points) * kShareLostPerPoint;

    // A sign joins the figure when that costs at most two pixels of its size, and only in a
    // square of 20 pixels or more, below which it is a speck; an amount's letter always does. A
    // figure too wide at the smallest size is narrowed a little before it loses its decimal, then
    // as far as it must.
    const QString sign = kind == UnitKind::sign && cellSize >= 20 ? unit : QString();
    const QString letter = kind == UnitKind::letter ? unit : QString();
    const auto fit = [&, figure = figure, kind = kind](qreal height) {
        const QString whole = rounded(figure, 0);
        for (const QString& shown : {figure, whole}) {
            TrayCellFace face = largestFitting(shown, letter, kind, room, height, cellSize, smallest);
            if (face.pixelSize > 0) {
                // The largest font setting fills the room; smaller ones leave part of it.
                const int size = std::max(smallest, int(std::lround(face.pixelSize * share)));
                face = setFigure(face.figure, letter, kind, size);
                if (!sign.isEmpty()) {
                    const TrayCellFace withSign =
                        largestFitting(face.figure, sign, kind, room, height, size, std::max(smallest, size - 2));
                    if (withSign.pixelSize > 0)
                        face = withSign;
                }
                return face;
            }
            face = setFigure(shown, letter, kind, smallest);
            const qreal squeeze = room / face.width;
            if (figureInkHeight(face) <= height && squeeze >= (shown == whole ? 0.6 : 0.75)) {
                face.squeeze = squeeze;
                face.width = room;
                return face;
            }
        }
        return TrayCellFace();
    };

    TrayCellFace face;
    qreal captionHeight = 0;
    qreal gap = 0;
    if (cellSize >= kCaptionedCell && !visibleText(caption).isEmpty()) {
        captionHeight = fitCaption(face, visibleText(caption), cellSize, room, style.showsSymbol);
        gap = std::max(1.0, std::round(cellSize * kGapShare));
    }
    TrayCellFace figureFace = captionHeight > 0 ? fit(room - gap - captionHeight) : TrayCellFace();
    if (figureFace.pixelSize == 0) {
        // No room for both at legible sizes: the figure alone.
        face.caption.clear();
        face.symbol = false;
        gap = 0;
        figureFace = fit(room);
    }
    if (figureFace.pixelSize == 0) {
        // A square too small for even that: the whole number, narrowed to fit.
        figureFace = setFigure(rounded(figure, 0), letter, kind, smallest);
        figureFace.squeeze = std::min(1.0, room / figureFace.width);
        figureFace.width *= figureFace.squeeze;
    }
    face.figure = figureFace.figure;
    face.unit = figureFace.unit;
    face.pixelSize = figureFace.pixelSize;
    face.font = figureFace.font;
    face.unitFont = figureFace.unitFont;
    face.digitAdvance = figureFace.digitAdvance;
    face.squeeze = figureFace.squeeze;
    face.width = figureFace.width;
    face.gap = gap;
    face.ink = trayInk(desktopScheme);
    face.plate = trayPlate(desktopScheme);
    return face;
}

namespace {

// The figure and its unit on `baseline`, centred across the square.
void drawFigure(QPainter& painter, const TrayCellFace& face, int side, qreal baseline)
{
    const QFontMetricsF metrics(face.font);
    painter.save();
    painter.translate(std::round((side - face.width) / 2 * 4) / 4, 0);
    painter.scale(face.squeeze, 1);
    qreal x = 0;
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
        painter.setFont(face.unitFont);
        painter.drawText(QPointF(x, baseline), face.unit);
    }
    painter.restore();
}

// The caption's row, its ink's top at `top`, the symbol (if any) before the label and both
// centred across the square.
void drawCaption(QPainter& painter, const TrayCellFace& face, int side, qreal top, qreal rowHeight)
{
    const QFontMetricsF metrics(face.captionFont);
    const QRectF textInk = metrics.tightBoundingRect(face.caption);
    const qreal textWidth = metrics.horizontalAdvance(face.caption) * face.captionSqueeze;
    const QRectF symbolBox = face.symbol ? symbolInk(face.symbolPixelSize) : QRectF();
    const qreal spacing = face.symbol ? std::max(1.0, std::round(face.captionFont.pixelSize() * 0.15)) : 0;
    const qreal left = std::round((side - (symbolBox.width() + spacing + textWidth)) / 2);
    if (face.symbol) {
        const QPainterPath gauge = Symbols::outline(QStringView(kGauge), face.symbolPixelSize);
        // Its ink's top on a pixel's edge, so it takes no more rows than it is tall.
        const QPointF at(left - symbolBox.left(),
                         top + std::floor((rowHeight - std::ceil(symbolBox.height())) / 2) - symbolBox.top());
        painter.fillPath(gauge.translated(at), painter.pen().color());
    }
    const qreal textTop = top + std::round((rowHeight - std::ceil(textInk.height())) / 2);
    painter.save();
    painter.translate(left + symbolBox.width() + spacing, std::ceil(textTop - textInk.top()));
    painter.scale(face.captionSqueeze, 1);
    painter.setFont(face.captionFont);
    painter.drawText(QPointF(0, 0), face.caption);
    painter.restore();
}

} // namespace

QPixmap renderTrayCell(const TrayCellFace& face, int cellSize, qreal devicePixelRatio)
{
    const int side = std::max(1, cellSize);
    QImage picture(QSize(side, side) * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(devicePixelRatio);
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        if (!face.showsValue()) {
            AppIdentity::icon().paint(&painter, QRect(0, 0, side, side));
            painter.end();
            return QPixmap::fromImage(picture);
        }
        // The plate first: it vanishes into a panel of its own colour and carries the ink on
        // one of the other.
        painter.setPen(Qt::NoPen);
        painter.setBrush(face.plate);
        const qreal corner = side * kCornerShare;
        painter.drawRoundedRect(QRectF(0, 0, side, side), corner, corner);
        painter.setPen(face.ink);
        // Figures read left to right in every language. The figure and the caption's row are
        // centred as one block by their inked heights, the gap clear between them.
        const QFontMetricsF metrics(face.font);
        const qreal figureHeight = figureInkHeight(face);
        const QRectF figureInk = metrics.tightBoundingRect(face.figure);
        const QRectF unitInk =
            face.unit.isEmpty() ? figureInk : QFontMetricsF(face.unitFont).tightBoundingRect(face.unit);
        const qreal inkTop = std::min(figureInk.top(), unitInk.top());
        qreal captionHeight = 0;
        if (!face.caption.isEmpty()) {
            captionHeight = std::ceil(QFontMetricsF(face.captionFont).tightBoundingRect(face.caption).height());
            if (face.symbol)
                captionHeight = std::max(captionHeight, std::ceil(symbolInk(face.symbolPixelSize).height()));
        }
        const qreal block = figureHeight + (captionHeight > 0 ? face.gap + captionHeight : 0);
        // On whole pixels, and the caption measured from where the figure's ink really ends,
        // so no row of the gap takes a shade of either.
        const qreal baseline = std::round(std::floor((side - block) / 2) - inkTop);
        drawFigure(painter, face, side, baseline);
        if (captionHeight > 0) {
            const qreal inkBottom = baseline + std::max(figureInk.bottom(), unitInk.bottom());
            drawCaption(painter, face, side, std::ceil(inkBottom + face.gap), captionHeight);
        }
    }
    return QPixmap::fromImage(picture);
}

std::span<const int> trayPictureSizes()
{
    static constexpr std::array<int, 6> sizes = {16, 22, 24, 32, 48, 64};
    return sizes;
}

QList<QImage> trayPictures(const QString& valueText, const QString& caption, ColorScheme desktopScheme,
                           const TrayFaceStyle& style)
{
    QList<QImage> pictures;
    for (int size : trayPictureSizes())
        pictures.append(renderTrayCell(trayCellFace(valueText, size, desktopScheme, caption, style), size, 1).toImage());
    return pictures;
}

TrayReading trayReading(const MenuBarMonitorSnapshot& snapshot, const SettingsStore& settings)
{
    const QList<MenuBarMetric> metrics = settings.menuBarMetrics();
    // The caption names the metric whatever the style: with the number alone a glance cannot
    // tell the processor from the memory.
    const auto readingOf = [&](MenuBarMetric metric) {
        return TrayReading{menuBarMetricValue(metric, snapshot, settings),
                           menuBarMetricLabel(metric, MenuBarDisplayStyle::detailed, settings.menuBarDiskPercent())};
    };
    for (MenuBarMetric metric : metrics) {
        TrayReading reading = readingOf(metric);
        if (!splitValue(reading.value).first.isEmpty())
            return reading;
    }
    return metrics.isEmpty() ? TrayReading() : readingOf(metrics.first());
}
