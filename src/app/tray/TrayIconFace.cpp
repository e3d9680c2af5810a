#include "app/tray/TrayIconFace.h"

#include "app/tray/MenuBarStatusText.h"
#include "common/Formatters.h"
#include "common/LanguageState.h"
#include "common/MenuBarDisplayStyle.h"
#include "common/SettingsStore.h"
#include "ui/AppIdentity.h"
#include "ui/Symbols.h"
#include "ui/Theme.h"

#include <QFontMetricsF>
#include <QHash>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <mutex>
#include <vector>

namespace {

// Shares of the square, so a picture shrunk by the host keeps its proportions: the plate's padding
// and corners, the caption's size and the gap between the figure and the caption.
constexpr qreal kPaddingShare = 1.0 / 16;
constexpr qreal kCornerShare = 0.2;
constexpr qreal kCaptionShare = 0.34;
constexpr qreal kGapShare = 0.125;
// A caption needs a square this large: below it the caption is a smudge that costs the figure
// half its height, and the figure stands alone, as large as fits.
constexpr int kCaptionedCell = 22;
// The gauge symbol beside the caption reads only in a square this large; in a smaller one it is a
// blot that, beside a letter, reads as a degree sign.
constexpr int kSymbolCell = 32;
// A percent or degree sign needs a square this large; below it the sign is a speck.
constexpr int kSignedCell = 22;
// The figure at the largest font setting fills the room it has; each point less takes this share
// of its height off (a pixel at least).
constexpr qreal kLargestPoints = 13;
constexpr qreal kHeightLostPerPoint = 0.12;
// How far a figure too wide for the square is narrowed before it is drawn smaller: a decimal one
// less, as its separator is narrow already.
constexpr qreal kDecimalSqueeze = 0.65;
constexpr qreal kWholeSqueeze = 0.6;
// The degree sign is drawn smaller than the figure, on its baseline; a unit letter or the percent
// sign nearly as large, since it is part of the reading.
constexpr qreal kDegreeScale = 0.72;
constexpr qreal kLetterScale = 0.8;
// The room, in pixels, kept between the ink of the figure's digits and of its unit letter or sign:
// a clear pixel, and half of one for fitting both to whole pixels, which moves a flank outwards
// by up to most of a pixel; the drawing moves them apart where that is not enough.
constexpr qreal kUnitClearance = 1.5;
// Each glyph of the figure, digits and sign alike, is laid on this many times: a pass deepens the
// pixels its strokes only partly cover (to 1 - (1 - a)^n), the edges of a diagonal or a bowl, and
// leaves the solid ones and the plate as they are, so a stem fitted to whole columns stays as
// narrow. Drawn once, the small percent sign is a grey speck the eye skips (under the compact
// caption the picture reads "100 C", a temperature), and the digits' diagonals and bowls grey.
constexpr int kFigurePasses = 3;
// Outline the figure's strokes gain, as a share of the square, in the picture a host may draw
// shrunk to a quarter of its size: there a stroke of the face's own weight comes out under a pixel
// wide, grey on the plate.
constexpr qreal kShrunkStrokeShare = 0.06;
// How much wider the counters of such a figure are kept than the face draws them, in pixels.
constexpr qreal kCounterWidening = 1.5;
// Not quite opaque: the ink stays the strongest colour of the picture.
constexpr qreal kPlateOpacity = 0.9;
// Pixels of outline the caption's strokes gain per pixel of square above the smallest captioned,
// so a large picture a host shrinks keeps them as strong as those drawn at a panel's own size.
constexpr qreal kCaptionStrokeGrowth = 0.025;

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

// At most one decimal, none from ten up, and no decimal zero, which at this size reads as a dot:
// "78.75" reads "79", "1.14" reads "1.1", "1.96" reads "2". Rounded once, from the digits
// written: "14.46" rounded to tenths first would read "15".
QString shortFigure(const QString& figure)
{
    if (wholeDigits(figure) >= 2)
        return rounded(figure, 0);
    QString tenths = rounded(figure, 1);
    // "9.96" carries to "10.0": the zero decimal goes, as from ten up.
    if (tenths.size() >= 2 && isDecimalSeparator(tenths[tenths.size() - 2]) && tenths.back().digitValue() == 0)
        tenths.chop(2);
    return tenths;
}

enum class UnitKind { none, degree, percent, letter };

bool isSignUnit(UnitKind kind)
{
    return kind == UnitKind::degree || kind == UnitKind::percent;
}

// What the picture keeps of the unit: the degree sign of either scale, the percent sign, or an
// amount's first letter ("G" of "GB", "M" of "MB/s", "W"); the caption says the rest.
std::pair<QString, UnitKind> cellUnit(const QString& rest)
{
    if (rest.isEmpty())
        return {{}, UnitKind::none};
    if (rest.startsWith(QChar(0x00B0)))
        return {QString(QChar(0x00B0)), UnitKind::degree};
    if (rest[0] == QLatin1Char('%') || rest[0] == QChar(0x066A))
        return {QString(rest[0]), UnitKind::percent};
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
    return figureFont(int(std::lround(figurePixels * (kind == UnitKind::degree ? kDegreeScale : kLetterScale))));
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

// The room a character of the figure takes: a digit the widest digit's, so changing values do
// not jitter; a decimal separator its ink and a quarter digit, where a face of one figure width
// would give it a whole digit's room.
qreal advanceOf(QChar c, const QFontMetricsF& metrics, qreal digitAdvance)
{
    if (c.digitValue() >= 0)
        return digitAdvance;
    if (isDecimalSeparator(c))
        return std::min(metrics.horizontalAdvance(c), metrics.tightBoundingRect(QString(c)).width() + digitAdvance / 4);
    return metrics.horizontalAdvance(c);
}

// Where a character's ink stands from the start of its room: a digit centred in its slot, a
// decimal separator's ink centred in its narrower room, anything else at its own origin.
qreal insetOf(QChar c, const QFontMetricsF& metrics, qreal digitAdvance)
{
    if (c.digitValue() >= 0)
        return (digitAdvance - metrics.horizontalAdvance(c)) / 2;
    if (isDecimalSeparator(c)) {
        const QRectF ink = metrics.tightBoundingRect(QString(c));
        return (advanceOf(c, metrics, digitAdvance) - ink.width()) / 2 - ink.left();
    }
    return 0;
}

// The ink of `text` in `font` from its origin, to a fraction of a pixel: the metrics' tight box
// is rounded out to whole pixels, as much as the bearings it would measure. Kept: the search for
// the figure's size asks for every digit's at each size it tries, and the outlines the font gives
// may move by a 64th of a pixel from one call to the next, which would shift a rounding here and
// there between two drawings of the same figure.
QRectF inkOf(const QFont& font, const QString& text)
{
    static std::mutex lock;
    static QHash<QString, QRectF> known;
    const QString key = font.key() + u'|' + text;
    const std::lock_guard<std::mutex> guard(lock);
    if (const auto found = known.constFind(key); found != known.constEnd())
        return *found;
    QPainterPath path;
    path.addText(QPointF(0, 0), font, text);
    // The sizes and scripts a tray shows are few; a cap keeps odd ones from piling up.
    if (known.size() >= 4096)
        known.clear();
    return *known.insert(key, path.boundingRect());
}

// Where the ink of the character `c` stands in its room, from its left to its right; for a digit
// the widest span any digit of its script takes in the slot, as any of them may come to stand
// there.
std::pair<qreal, qreal> roomInk(QChar c, const QFont& font, qreal digitAdvance)
{
    const QFontMetricsF metrics(font);
    if (c.digitValue() < 0) {
        const QRectF ink = inkOf(font, QString(c));
        const qreal inset = insetOf(c, metrics, digitAdvance);
        return {inset + ink.left(), inset + ink.right()};
    }
    const char16_t zero = char16_t(c.unicode() - c.digitValue());
    std::pair<qreal, qreal> span(digitAdvance, 0);
    for (int digit = 0; digit < 10; ++digit) {
        const QChar d(char16_t(zero + digit));
        const QRectF ink = inkOf(font, QString(d));
        const qreal inset = insetOf(d, metrics, digitAdvance);
        span = {std::min(span.first, inset + ink.left()), std::max(span.second, inset + ink.right())};
    }
    return span;
}

// The room the glyphs' own bearings leave between the figure and its unit letter or sign, on the
// side the unit stands, before any narrowing.
qreal unitBearings(const TrayCellFace& face)
{
    if (face.unit.isEmpty() || face.figure.isEmpty())
        return 0;
    const QRectF unitInk = inkOf(face.unitFont, face.unit);
    if (face.unitFirst)
        return QFontMetricsF(face.unitFont).horizontalAdvance(face.unit) - unitInk.right()
               + roomInk(face.figure.front(), face.font, face.digitAdvance).first;
    const QChar last = face.figure.back();
    return advanceOf(last, QFontMetricsF(face.font), face.digitAdvance) - roomInk(last, face.font, face.digitAdvance).second
           + unitInk.left();
}

// The room kept between the figure and its unit, in the square's pixels and not narrowed with the
// figure, for the figure narrowed to `squeeze`: what the bearings leave falls short of a clear
// pixel once each glyph is fitted to whole pixels, which may move a flank most of a pixel
// outwards, so "100%" reads as "100k" and "2.3M" as one shape.
qreal unitGapAt(qreal bearings, qreal squeeze)
{
    return std::max(0.0, kUnitClearance - bearings * squeeze);
}

// The figure and unit set at `size`, the unit before the figure where `unitFirst`, measured.
TrayCellFace setFigure(const QString& figure, const QString& unit, UnitKind kind, bool unitFirst, int size)
{
    TrayCellFace face;
    face.figure = figure;
    face.unit = unit;
    face.unitFirst = unitFirst && !unit.isEmpty();
    face.pixelSize = size;
    face.font = figureFont(size);
    face.unitFont = unitFontFor(size, kind);
    const QFontMetricsF metrics(face.font);
    face.digitAdvance = tabularAdvance(metrics, figure);
    for (QChar c : figure)
        face.width += advanceOf(c, metrics, face.digitAdvance);
    if (!unit.isEmpty()) {
        face.width += QFontMetricsF(face.unitFont).horizontalAdvance(unit);
        face.unitGap = unitGapAt(unitBearings(face), 1);
        face.width += face.unitGap;
    }
    return face;
}

// The face narrowed as far as `room` asks, never widened; the gap before or after the unit grows
// by what the narrowing takes from the bearings.
void narrowTo(TrayCellFace& face, qreal room)
{
    const qreal glyphs = face.width - face.unitGap;
    const qreal bearings = unitBearings(face);
    qreal squeeze = 1;
    if (face.width > room && glyphs > 0) {
        squeeze = room / glyphs;
        if (unitGapAt(bearings, squeeze) > 0 && glyphs > bearings)
            squeeze = (room - kUnitClearance) / (glyphs - bearings);
    }
    face.squeeze = std::clamp(squeeze, 0.1, 1.0);
    face.unitGap = face.unit.isEmpty() ? 0 : unitGapAt(bearings, face.squeeze);
    // Not wider than the room by the division's rounding.
    face.width = std::min(glyphs * face.squeeze + face.unitGap, std::max(room, glyphs * face.squeeze));
}

// The inked height of the figure: other scripts' digits and a decimal comma reach lower than the
// Latin cap height, and a unit letter may stand taller than the digits.
qreal figureInkHeight(const TrayCellFace& face)
{
    const QRectF figure = QFontMetricsF(face.font).tightBoundingRect(face.figure);
    const QRectF unit = face.unit.isEmpty() ? figure : QFontMetricsF(face.unitFont).tightBoundingRect(face.unit);
    return std::ceil(std::max(figure.bottom(), unit.bottom()) - std::min(figure.top(), unit.top()));
}

// The figure at the largest size that fits `height` down and, narrowed at most so far, `room`
// across: with its decimal if it can, else the whole number. From there each font point below the
// largest takes `step` of its ink height off, so every setting draws a figure of its own height,
// the sign or letter always with it. PixelSize 0 when even the smallest size is too tall.
TrayCellFace fitFigure(const QString& figure, const QString& whole, const QString& unit, UnitKind kind, bool unitFirst,
                       qreal room, qreal height, int smallest, qreal pointsBelowLargest)
{
    for (const QString& shown : {figure, whole}) {
        const qreal narrowest = shown == whole ? kWholeSqueeze : kDecimalSqueeze;
        // The unit's gap narrows the glyphs a little further rather than costing the figure a
        // size: a pixel of it at 22 px is a size step, which would draw two font settings alike.
        const auto fits = [&](const TrayCellFace& face) {
            return figureInkHeight(face) <= height && (face.width - face.unitGap) * narrowest <= room;
        };
        // The largest size that fits, tried from the top down. Every size tried loads a font of its
        // own, so the sizes far too large are skipped first, halving the span between one that fits
        // and one that does not: ink and width grow with the size, though hinting may let one size
        // stand a pixel lower or narrower than the one below it, hence the margin above the edge.
        // Digits of every script stand more than half their size tall.
        const int largest = int(std::ceil(2 * height));
        if (largest < smallest)
            continue;
        int fitting = smallest;
        for (int tooLarge = largest + 1; tooLarge - fitting > 1;) {
            const int middle = fitting + (tooLarge - fitting) / 2;
            (fits(setFigure(shown, unit, kind, unitFirst, middle)) ? fitting : tooLarge) = middle;
        }
        int size = std::min(largest, fitting + 2 + fitting / 4);
        TrayCellFace face = setFigure(shown, unit, kind, unitFirst, size);
        while (!fits(face) && size > smallest)
            face = setFigure(shown, unit, kind, unitFirst, --size);
        if (!fits(face))
            continue;
        const qreal ink = figureInkHeight(face);
        // Point by point, each from the height the last one reached: hinted sizes skip heights.
        const qreal step = std::max(1.0, std::round(ink * kHeightLostPerPoint));
        qreal reached = ink;
        for (long point = std::lround(pointsBelowLargest); point > 0; --point) {
            while (size > smallest && figureInkHeight(face) > reached - step)
                face = setFigure(shown, unit, kind, unitFirst, --size);
            reached = figureInkHeight(face);
        }
        narrowTo(face, room);
        return face;
    }
    return {};
}

qsizetype letterCount(const QString& text)
{
    return std::count_if(text.begin(), text.end(), [](QChar c) { return c.isLetter(); });
}

QRectF symbolInk(qreal pixelSize)
{
    return Symbols::outline(QStringView(kGauge), pixelSize).boundingRect();
}

// The caption's row: the label as the display style writes it, a little narrowed where it must
// be, with the symbol before it when asked for, the square is large enough for both to read and
// the label is more than a letter (a blot beside a lone letter reads as a degree sign). The
// row's ink height, or 0 when it stays empty.
qreal fitCaption(TrayCellFace& face, const QString& caption, int cellSize, qreal room, bool symbol, ColorScheme scheme)
{
    const int pixels = std::max(6, int(std::lround(cellSize * kCaptionShare)));
    // Thicker strokes in a larger square, so a host that shrinks the picture keeps them as
    // strong as those drawn at the smallest captioned size.
    // Light ink on a dark plate spreads by itself, shrunk or not, and there an outline would
    // close the narrow notches of the label's bold letters (an arrow has none).
    const bool spreads = scheme == ColorScheme::dark && letterCount(caption) > 0;
    face.captionStroke = spreads ? 0 : std::max(0.0, (cellSize - kCaptionedCell) * kCaptionStrokeGrowth);
    const bool symbolReads = symbol && cellSize >= kSymbolCell && letterCount(caption) >= 2;
    for (bool withSymbol : {symbolReads, false}) {
        // Smaller rather than narrowed much, whose strokes would close its letters' counters;
        // beside the symbol smaller still, rather than go without it.
        const int smallest = int(std::lround(pixels * (withSymbol ? 0.75 : 0.8)));
        for (int size = pixels; size >= smallest; --size) {
            face.captionFont = captionFontFor(size);
            const qreal capitals =
                std::ceil(QFontMetricsF(face.captionFont).tightBoundingRect(QStringLiteral("H")).height());
            // A taller glyph (the arrows) is drawn smaller rather than taller than the capitals.
            for (int smaller = size - 1;
                 smaller > 4 && std::ceil(QFontMetricsF(face.captionFont).tightBoundingRect(caption).height()) > capitals;
                 --smaller)
                face.captionFont = captionFontFor(smaller);
            const QFontMetricsF metrics(face.captionFont);
            // The symbol as tall as the label's capitals.
            face.symbolPixelSize = std::floor(capitals * 100 / symbolInk(100).height());
            const qreal besides = withSymbol ? symbolInk(face.symbolPixelSize).width() + 2 * face.captionStroke
                                                   + std::max(1.0, std::round(size * 0.15))
                                             : 0;
            const qreal width = metrics.horizontalAdvance(caption) + face.captionStroke;
            const qreal squeeze = std::min(1.0, (room - besides) / width);
            if (squeeze >= (withSymbol ? 0.92 : 1) || (size == smallest && (squeeze >= 0.8 || (!withSymbol && squeeze > 0)))) {
                face.caption = caption;
                face.captionSqueeze = squeeze;
                face.symbol = withSymbol;
                const qreal text = std::ceil(metrics.tightBoundingRect(caption).height() + face.captionStroke);
                return withSymbol ? std::max(text, std::ceil(symbolInk(face.symbolPixelSize).height() + face.captionStroke))
                                  : text;
            }
        }
    }
    face.caption.clear();
    face.symbol = false;
    return 0;
}

} // namespace

int trayMinimumPixelSize(int cellSize)
{
    return std::max(7, int(std::lround(cellSize * 0.4)));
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

namespace {

// The face, drawn at the square's own size or, where `shrinks`, for a host that draws it smaller:
// then the figure alone with strokes thick enough to survive, since no caption, symbol or sign
// reads at 16 or 22 px drawn from a picture of this size.
TrayCellFace faceFor(const QString& valueText, int cellSize, ColorScheme desktopScheme, const QString& caption,
                     const TrayFaceStyle& style, bool shrinks)
{
    const auto [written, rest] = splitValue(valueText);
    if (written.isEmpty() || cellSize <= 0) {
        TrayCellFace none;
        none.ink = trayInk(desktopScheme);
        none.plate = trayPlate(desktopScheme);
        return none;
    }
    const QString figure = shortFigure(written);
    // Without its decimal, rounded from the digits written ("1.46" reads "1", not "1.5" rounded).
    const QString whole = rounded(written, 0);
    const auto [writtenUnit, kind] = cellUnit(rest);
    // An amount always keeps its letter; a sign needs a square large enough to show it, which a
    // picture shrunk to 16 px is not: there its rings close, and beside three digits even at
    // 22 px the percent sign reads as a letter ("100b").
    const QString unit = isSignUnit(kind) && (cellSize < kSignedCell || shrinks) ? QString() : writtenUnit;
    const qreal margin = std::ceil(std::max(1.0, cellSize * kPaddingShare));
    const qreal stroke = shrinks ? cellSize * kShrunkStrokeShare : 0;
    // The outline takes half its width on every side of the strokes, and as much again between
    // two characters, which would otherwise run into one.
    const qreal room = cellSize - 2 * margin - stroke * qreal(figure.size() + (unit.isEmpty() ? 0 : 1));
    const int smallest = trayMinimumPixelSize(cellSize);
    const qreal points = std::clamp(std::isnan(style.fontPoints) ? 11.0 : style.fontPoints, 11.0, kLargestPoints);
    // The smallest square shows the figure as large as it fits, whatever the font setting, and so
    // does a picture a host shrinks to such a square.
    const qreal below = cellSize < kCaptionedCell || shrinks ? 0 : kLargestPoints - points;
    // The unit letter or sign stands where right-to-left text would set it: before the figure.
    const bool unitFirst = kind != UnitKind::none && valueText.isRightToLeft();
    const auto fit = [&, figure = figure, kind = kind](qreal height) {
        return fitFigure(figure, whole, unit, kind, unitFirst, room, height, smallest, below);
    };

    TrayCellFace face;
    qreal captionHeight = 0;
    qreal gap = 0;
    if (cellSize >= kCaptionedCell && !shrinks && !visibleText(caption).isEmpty()) {
        captionHeight = fitCaption(face, visibleText(caption), cellSize, room, style.showsSymbol, desktopScheme);
        gap = std::max(1.0, std::round(cellSize * kGapShare));
    }
    TrayCellFace figureFace = captionHeight > 0 ? fit(room - gap - captionHeight) : TrayCellFace();
    if (figureFace.pixelSize == 0) {
        // No room for both: the figure alone.
        face.caption.clear();
        face.symbol = false;
        gap = 0;
        figureFace = fit(room);
    }
    if (figureFace.pixelSize == 0) {
        // A square too small for even that: the whole number at the smallest size, narrowed to fit.
        figureFace = setFigure(whole, unit, kind, unitFirst, smallest);
        narrowTo(figureFace, room);
    }
    face.figure = figureFace.figure;
    face.unit = figureFace.unit;
    face.unitFirst = unitFirst;
    face.pixelSize = figureFace.pixelSize;
    face.font = figureFace.font;
    face.unitFont = figureFace.unitFont;
    face.digitAdvance = figureFace.digitAdvance;
    face.squeeze = figureFace.squeeze;
    face.unitGap = figureFace.unitGap;
    face.width = figureFace.width + stroke * face.squeeze * qreal(face.figure.size() + (face.unit.isEmpty() ? 0 : 1) - 1);
    face.figureStroke = stroke;
    face.gap = gap;
    face.ink = trayInk(desktopScheme);
    face.plate = trayPlate(desktopScheme);
    return face;
}

} // namespace

TrayCellFace trayCellFace(const QString& valueText, int cellSize, ColorScheme desktopScheme, const QString& caption,
                          const TrayFaceStyle& style)
{
    return faceFor(valueText, cellSize, desktopScheme, caption, style, false);
}

namespace {

// The counters of `path`: its contours inside an odd number of others, filled.
QPainterPath counters(const QPainterPath& path)
{
    const QList<QPolygonF> contours = path.toSubpathPolygons();
    QPainterPath inside;
    for (qsizetype i = 0; i < contours.size(); ++i) {
        if (contours[i].isEmpty())
            continue;
        qsizetype around = 0;
        for (qsizetype j = 0; j < contours.size(); ++j)
            around += j != i && contours[j].containsPoint(contours[i].first(), Qt::OddEvenFill);
        if (around % 2 == 1)
            inside.addPolygon(contours[i]);
    }
    return inside;
}

// One straight stretch of a glyph's outline across the axis being fitted (along y when fitting x):
// where it stands, whether the ink lies after it, and the span it runs along.
struct OutlineEdge {
    qreal at = 0;
    bool inkAfter = false;
    qreal from = 0;
    qreal to = 0;
    qsizetype contour = 0;   // and its points from `first` to `last`
    qsizetype first = 0;
    qsizetype last = 0;
};

// Whether `point` lies in the ink of `contours`, filled by the non-zero rule as glyphs are.
bool inInk(const QList<QPolygonF>& contours, QPointF point)
{
    int winding = 0;
    for (const QPolygonF& contour : contours)
        for (qsizetype i = 0; i + 1 < contour.size(); ++i) {
            const QPointF a = contour[i];
            const QPointF b = contour[i + 1];
            if ((a.y() <= point.y()) != (b.y() <= point.y())) {
                const qreal x = a.x() + (point.y() - a.y()) / (b.y() - a.y()) * (b.x() - a.x());
                if (x > point.x())
                    winding += b.y() > a.y() ? 1 : -1;
            }
        }
    return winding != 0;
}

// The stretches of `contours` that run upright for at least `shortest`: stems, and the flanks of
// bowls where they stand upright. Each stands at its outermost point away from its ink.
std::vector<OutlineEdge> uprightEdges(const QList<QPolygonF>& contours, qreal shortest)
{
    std::vector<OutlineEdge> edges;
    for (qsizetype index = 0; index < contours.size(); ++index) {
        const QPolygonF& contour = contours[index];
        qsizetype i = 0;
        while (i + 1 < contour.size()) {
            const auto upright = [&](qsizetype at) {
                const QPointF d = contour[at + 1] - contour[at];
                return d.y() != 0 && std::abs(d.x()) <= 0.25 * std::abs(d.y());
            };
            if (!upright(i)) {
                ++i;
                continue;
            }
            qsizetype end = i;
            qreal least = contour[i].x(), most = least, top = contour[i].y(), bottom = top;
            while (end + 1 < contour.size() && upright(end)) {
                ++end;
                least = std::min(least, contour[end].x());
                most = std::max(most, contour[end].x());
                top = std::min(top, contour[end].y());
                bottom = std::max(bottom, contour[end].y());
            }
            // Long enough to matter, and upright rather than a steep diagonal (of a "W", a "7"),
            // which standing upright would fold the outline over itself.
            if (bottom - top >= shortest && most - least <= std::max(0.5, (bottom - top) * 0.1)) {
                // Which side the ink is on, tried just beside the stretch's middle segment: a
                // tapering stroke may be thinner there than the stretch is wide.
                const qsizetype half = (i + end) / 2;
                const QPointF middle = (contour[half] + contour[half + 1]) / 2;
                OutlineEdge edge;
                edge.inkAfter = inInk(contours, middle + QPointF(0.05, 0));
                edge.at = edge.inkAfter ? least : most;
                edge.from = top;
                edge.to = bottom;
                edge.contour = index;
                edge.first = i;
                edge.last = end;
                edges.push_back(edge);
            }
            i = end;
        }
    }
    return edges;
}

// Moves the outline across (x), piecewise in proportion, so its upright stems and flanks stand on
// whole pixels: each stem rounded to whole pixels wide (one at least) about its middle, a lone
// flank to a pixel's edge.
void fitAcross(QList<QPolygonF>& contours, qreal glyphHeight)
{
    std::vector<OutlineEdge> edges = uprightEdges(contours, std::max(1.0, glyphHeight * 0.1));
    std::sort(edges.begin(), edges.end(), [](const OutlineEdge& a, const OutlineEdge& b) { return a.at < b.at; });
    std::vector<std::pair<qreal, qreal>> moves;   // from, to
    std::vector<bool> placed(edges.size(), false);
    for (std::size_t i = 0; i < edges.size(); ++i) {
        if (placed[i] || !edges[i].inkAfter)
            continue;
        // The stem's far side: the nearest edge beyond it with ink before it, alongside it.
        for (std::size_t j = i + 1; j < edges.size(); ++j) {
            if (placed[j] || edges[j].inkAfter || edges[j].from >= edges[i].to || edges[i].from >= edges[j].to)
                continue;
            const qreal width = edges[j].at - edges[i].at;
            if (width > glyphHeight * 0.35)
                break;
            const qreal whole = std::max(1.0, std::round(width));
            const qreal near = std::round((edges[i].at + edges[j].at - whole) / 2);
            moves.emplace_back(edges[i].at, near);
            moves.emplace_back(edges[j].at, near + whole);
            placed[i] = placed[j] = true;
            break;
        }
    }
    // A lone flank keeps a pixel its ink covers by a fifth or more: the glyph stays as tall and as
    // wide as it reads unfitted.
    for (std::size_t i = 0; i < edges.size(); ++i)
        if (!placed[i])
            moves.emplace_back(edges[i].at, edges[i].inkAfter ? std::floor(edges[i].at + 0.2) : std::ceil(edges[i].at - 0.2));
    if (moves.empty())
        return;
    std::sort(moves.begin(), moves.end());
    // In order, never folding the outline over itself, and a gap of most of a pixel (a counter,
    // the room between two strokes) a pixel still, so no counter closes.
    std::vector<std::pair<qreal, qreal>> map;
    for (const auto& move : moves) {
        if (!map.empty() && move.first - map.back().first < 0.05)
            continue;
        const qreal least = map.empty() ? move.second
                                        : map.back().second + (move.first - map.back().first >= 0.6 ? 1.0 : 0.0);
        map.emplace_back(move.first, std::max(move.second, least));
    }
    const auto moved = [&](qreal x) {
        if (x <= map.front().first)
            return x + map.front().second - map.front().first;
        if (x >= map.back().first)
            return x + map.back().second - map.back().first;
        const auto after = std::upper_bound(map.begin(), map.end(), x,
                                            [](qreal value, const auto& point) { return value < point.first; });
        const auto before = std::prev(after);
        return before->second
               + (x - before->first) * (after->second - before->second) / (after->first - before->first);
    };
    // A stretch that runs nearly upright stands upright, on its pixel's edge, as a stem does.
    std::vector<qreal> straightened;
    for (const OutlineEdge& edge : edges)
        straightened.push_back(moved(edge.at));
    for (QPolygonF& contour : contours)
        for (QPointF& point : contour)
            point.setX(moved(point.x()));
    for (std::size_t i = 0; i < edges.size(); ++i) {
        QPolygonF& contour = contours[edges[i].contour];
        for (qsizetype at = edges[i].first; at <= edges[i].last; ++at)
            contour[at].setX(straightened[i]);
        // A closed contour repeats its first point at its end.
        if (edges[i].first == 0 && contour.size() > 1 && contour.front() != contour.back())
            contour.back().setX(straightened[i]);
    }
}

QList<QPolygonF> transposed(QList<QPolygonF> contours)
{
    for (QPolygonF& contour : contours)
        for (QPointF& point : contour)
            point = QPointF(point.y(), point.x());
    return contours;
}

// The glyph's outline in device pixels (`scale` from the face's pixels), its origin at (0, 0),
// fitted to the pixel grid both ways: set on a whole device pixel, its stems fill whole rows and
// columns instead of straddling two in grey (a "1" is one dark column). The faces' own hinting
// fits only rows, and none of it reaches a glyph drawn narrowed or at a fractional ratio. Fitted
// once per glyph, face and scale.
QPainterPath fittedGlyph(const QString& glyph, const QFont& font, QSizeF scale)
{
    static std::mutex lock;
    static QHash<QString, QPainterPath> fitted;
    const QString key = font.key() + u'|' + glyph + u'|' + QString::number(scale.width()) + u'|'
                        + QString::number(scale.height());
    const std::lock_guard<std::mutex> guard(lock);
    if (const auto known = fitted.constFind(key); known != fitted.constEnd())
        return *known;
    QPainterPath outline;
    outline.addText(QPointF(0, 0), font, glyph);
    // Curves flattened finely: at a glyph's own size a flattened bowl would show its corners.
    constexpr qreal kFine = 8;
    QList<QPolygonF> contours =
        QTransform::fromScale(scale.width() * kFine, scale.height() * kFine).map(outline).toSubpathPolygons();
    for (QPolygonF& contour : contours)
        for (QPointF& point : contour)
            point /= kFine;
    const qreal height = outline.boundingRect().height() * scale.height();
    fitAcross(contours, height);
    contours = transposed(contours);
    fitAcross(contours, height);
    contours = transposed(contours);
    QPainterPath shape;
    shape.setFillRule(Qt::WindingFill);
    for (const QPolygonF& contour : contours)
        shape.addPolygon(contour);
    // The figures a tray shows are few; a cap keeps odd sizes from piling up.
    if (fitted.size() >= 4096)
        fitted.clear();
    fitted.insert(key, shape);
    return shape;
}

// The figure and its unit on `baseline`, centred across the square, the unit's gap between them;
// with an outline as thick as the face asks, drawn as one outline.
void drawFigure(QPainter& painter, const TrayCellFace& face, int side, qreal baseline)
{
    const QFontMetricsF metrics(face.font);
    const QFontMetricsF unitMetrics(face.unitFont);
    painter.save();
    painter.translate(std::round((side - face.width) / 2 * 4) / 4, 0);
    painter.scale(face.squeeze, 1);
    QPainterPath outline;
    outline.setFillRule(Qt::WindingFill);
    const bool fitted = face.figureStroke <= 0;
    const QTransform device = painter.deviceTransform();
    const QTransform toDevice = painter.worldTransform().inverted() * device;
    const QSizeF scale(device.m11(), device.m22());
    // Each glyph fitted to whole device pixels, its origin on the nearest one, `shift` device
    // pixels further right.
    const auto placed = [&](QPointF origin, qreal shift) {
        const QPointF at = device.map(origin);
        return QPointF(std::round(at.x()) + shift, std::round(at.y()));
    };
    const auto text = [&](QPointF origin, const QFont& font, const QString& shown, qreal shift) {
        if (!fitted) {
            outline.addText(origin, font, shown);
            return;
        }
        const QPainterPath glyph = fittedGlyph(shown, font, scale);
        const QPointF at = placed(origin, shift);
        painter.save();
        painter.setWorldTransform(QTransform::fromTranslate(at.x(), at.y()) * toDevice.inverted());
        for (int pass = 0; pass < kFigurePasses; ++pass)
            painter.fillPath(glyph, face.ink);
        painter.restore();
    };
    // The device columns a glyph so set inks: the first, and the one past the last.
    const auto inkColumns = [&](QPointF origin, const QFont& font, const QString& shown, qreal shift) {
        const QRectF box = fittedGlyph(shown, font, scale).boundingRect();
        const qreal x = placed(origin, shift).x();
        return std::pair(std::floor(x + box.left() + 0.01), std::ceil(x + box.right() - 0.01));
    };
    // Those any digit of the script would ink in the slot at `x`, so the unit keeps its place as
    // the value changes; another character's own.
    const auto roomColumns = [&](qreal x, QChar c, qreal shift) {
        if (c.digitValue() < 0)
            return inkColumns(QPointF(x + insetOf(c, metrics, face.digitAdvance), baseline), face.font, QString(c), shift);
        const char16_t zero = char16_t(c.unicode() - c.digitValue());
        std::pair<qreal, qreal> span(std::numeric_limits<qreal>::max(), std::numeric_limits<qreal>::lowest());
        for (int digit = 0; digit < 10; ++digit) {
            const QChar d(char16_t(zero + digit));
            const auto [from, to] = inkColumns(QPointF(x + insetOf(d, metrics, face.digitAdvance), baseline), face.font, QString(d), shift);
            span = {std::min(span.first, from), std::max(span.second, to)};
        }
        return span;
    };
    // The gap reserved keeps a whole clear device column between the digits and the unit; where
    // the fitting and the rounding to device pixels still close it, the two parts move apart by
    // what it lacks, each by half, so the figure stays centred.
    const auto lacking = [](std::pair<qreal, qreal> first, std::pair<qreal, qreal> second) {
        return std::max(0.0, first.second + 1 - second.first);
    };
    const bool hasUnit = !face.unit.isEmpty();
    const qreal gap = face.unitGap / face.squeeze;
    const qreal figureFrom =
        face.unitFirst && hasUnit ? unitMetrics.horizontalAdvance(face.unit) + face.figureStroke + gap : 0;
    qreal lastRoom = figureFrom;
    qreal figureEnd = figureFrom;
    for (QChar c : face.figure) {
        lastRoom = figureEnd;
        figureEnd += advanceOf(c, metrics, face.digitAdvance) + face.figureStroke;
    }
    const QPointF unitOrigin(face.unitFirst ? 0 : figureEnd + gap, baseline);
    qreal lacks = 0;
    if (fitted && hasUnit && !face.figure.isEmpty())
        lacks = face.unitFirst ? lacking(inkColumns(unitOrigin, face.unitFont, face.unit, 0),
                                         roomColumns(figureFrom, face.figure.front(), 0))
                               : lacking(roomColumns(lastRoom, face.figure.back(), 0),
                                         inkColumns(unitOrigin, face.unitFont, face.unit, 0));
    const qreal before = -std::floor(lacks / 2);
    const qreal after = before + lacks;
    if (hasUnit)
        text(unitOrigin, face.unitFont, face.unit, face.unitFirst ? before : after);
    qreal x = figureFrom;
    for (QChar c : face.figure) {
        // Each digit centred in its slot, so a narrow 1 does not pull the rest along; a separator's
        // ink centred in its narrower room.
        text(QPointF(x + insetOf(c, metrics, face.digitAdvance), baseline), face.font, QString(c),
             face.unitFirst ? after : before);
        x += advanceOf(c, metrics, face.digitAdvance) + face.figureStroke;
    }
    if (face.figureStroke > 0) {
        // Thickened outwards only, across as much as down whatever the figure's narrowing: the
        // counters (of a 4, the rings of a percent sign) stay open, a little wider than the
        // face's own, where an outline would close them and shrinking would grey them over.
        painter.scale(1 / face.squeeze, 1);
        const QPainterPath shown = QTransform::fromScale(face.squeeze, 1).map(outline);
        const QPainterPath open = counters(shown);
        QPainterPathStroker widened;
        widened.setWidth(kCounterWidening);
        QPainterPath outside;
        outside.setFillRule(Qt::OddEvenFill);
        outside.addRect(shown.boundingRect().adjusted(-side, -side, side, side));
        outside.addPath(open.united(widened.createStroke(open)));
        painter.setClipPath(outside);
        painter.fillPath(shown, face.ink);
        painter.strokePath(shown, QPen(face.ink, face.figureStroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    }
    painter.restore();
}

// Filled, and outlined as thick as the face asks.
void drawInk(QPainter& painter, const QPainterPath& path, const TrayCellFace& face)
{
    painter.fillPath(path, face.ink);
    if (face.captionStroke > 0)
        painter.strokePath(path, QPen(face.ink, face.captionStroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
}

// The caption's row, its ink's top at `top`, the symbol (if any) before the label and both
// centred across the square.
void drawCaption(QPainter& painter, const TrayCellFace& face, int side, qreal top, qreal rowHeight)
{
    const QFontMetricsF metrics(face.captionFont);
    const qreal stroke = face.captionStroke;
    const QRectF textInk = metrics.tightBoundingRect(face.caption).adjusted(-stroke / 2, -stroke / 2, stroke / 2, stroke / 2);
    const qreal textWidth = (metrics.horizontalAdvance(face.caption) + stroke) * face.captionSqueeze;
    const QRectF symbolBox =
        face.symbol ? symbolInk(face.symbolPixelSize).adjusted(-stroke / 2, -stroke / 2, stroke / 2, stroke / 2) : QRectF();
    const qreal spacing = face.symbol ? std::max(1.0, std::round(face.captionFont.pixelSize() * 0.15)) + stroke : 0;
    const qreal left = std::round((side - (symbolBox.width() + spacing + textWidth)) / 2);
    if (face.symbol) {
        const QPainterPath gauge = Symbols::outline(QStringView(kGauge), face.symbolPixelSize);
        // Its ink's top on a pixel's edge, so it takes no more rows than it is tall.
        const QPointF at(left - symbolBox.left(),
                         top + std::floor((rowHeight - std::ceil(symbolBox.height())) / 2) - symbolBox.top());
        drawInk(painter, gauge.translated(at), face);
    }
    const qreal textTop = top + std::round((rowHeight - std::ceil(textInk.height())) / 2);
    painter.save();
    painter.translate(left + symbolBox.width() + spacing + stroke / 2 * face.captionSqueeze, std::ceil(textTop - textInk.top()));
    painter.scale(face.captionSqueeze, 1);
    if (stroke > 0) {
        QPainterPath text;
        text.addText(QPointF(0, 0), face.captionFont, face.caption);
        // A glyph may be drawn as overlapping outlines, which the default rule would cut apart.
        text.setFillRule(Qt::WindingFill);
        drawInk(painter, text, face);
    } else {
        // Hinted where nothing thickens it: crisper at the smallest sizes.
        painter.setFont(face.captionFont);
        painter.drawText(QPointF(0, 0), face.caption);
    }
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
        const qreal figureHeight = figureInkHeight(face) + face.figureStroke;
        const QRectF figureInk = metrics.tightBoundingRect(face.figure);
        const QRectF unitInk =
            face.unit.isEmpty() ? figureInk : QFontMetricsF(face.unitFont).tightBoundingRect(face.unit);
        const qreal inkTop = std::min(figureInk.top(), unitInk.top()) - face.figureStroke / 2;
        qreal captionHeight = 0;
        if (!face.caption.isEmpty()) {
            captionHeight =
                std::ceil(QFontMetricsF(face.captionFont).tightBoundingRect(face.caption).height() + face.captionStroke);
            if (face.symbol)
                captionHeight =
                    std::max(captionHeight, std::ceil(symbolInk(face.symbolPixelSize).height() + face.captionStroke));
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

int trayShrunkPictureSize()
{
    // Half as large again as the largest a host draws whole, so a host that picks by size never
    // takes it for a panel's own.
    return trayPictureSizes().back() * 3 / 2;
}

QList<QImage> trayPictures(const QString& valueText, const QString& caption, ColorScheme desktopScheme,
                           const TrayFaceStyle& style, qreal devicePixelRatio)
{
    const qreal ratio = std::max<qreal>(1, devicePixelRatio);
    QList<QImage> pictures;
    // Each laid out at its size in the interface's pixels and drawn at the screen's ratio: a host
    // at twice the ratio takes the picture of twice the pixels, which is the same picture.
    for (int size : trayPictureSizes())
        pictures.append(renderTrayCell(faceFor(valueText, size, desktopScheme, caption, style, false), size, ratio).toImage());
    // Some hosts draw the largest picture at every size, shrunk to their panel's.
    const int shrunk = trayShrunkPictureSize();
    pictures.append(renderTrayCell(faceFor(valueText, shrunk, desktopScheme, caption, style, true), shrunk, ratio).toImage());
    return pictures;
}

namespace {

// Whether the language's size text sets its unit left of the figure: a unit written after the
// number in right-to-left text, as Arabic's is.
bool sizeUnitStandsLeft()
{
    const QString size = visibleText(formatBytes(1'500'000'000));
    const auto digit = std::find_if(size.begin(), size.end(), [](QChar c) { return c.isDigit(); });
    const auto letter = std::find_if(size.begin(), size.end(), [](QChar c) { return c.isLetter(); });
    return size.isRightToLeft() == (letter > digit);
}

// A number with every digit it has, in the language's digits and without its direction marks, so
// the picture rounds it once: the status text's one decimal, rounded again, would read 14.46 GB
// as 15.
QString everyDigit(double value)
{
    QLocale locale(rawValue(LanguageState::shared().value()));
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    QString text = locale.toString(value, 'f', QLocale::FloatingPointShortest);
    text.removeIf([](QChar c) { return c.category() == QChar::Other_Format; });
    return text;
}

// An amount as the picture reads it: bytes at the unit the status text gives them, in its fixed
// letters; watts as they are.
QString pictureAmount(MenuBarMetric metric, double amount)
{
    if (metric == MenuBarMetric::batteryPower || metric == MenuBarMetric::systemPower)
        return everyDigit(amount) + QStringLiteral(" W");
    const QString unit = splitValue(formatDecimalBytes(amount)).second;
    const qsizetype prefix = QStringLiteral("KMGTPE").indexOf(unit.isEmpty() ? QChar() : unit[0]);
    return everyDigit(amount / std::pow(1000.0, double(prefix + 1))) + u' ' + unit;
}

} // namespace

TrayReading trayReading(const MenuBarMonitorSnapshot& snapshot, const SettingsStore& settings)
{
    const QList<MenuBarMetric> metrics = settings.menuBarMetrics();
    const bool unitLeft = sizeUnitStandsLeft();
    const auto readingOf = [&](MenuBarMetric metric) {
        QString value = menuBarMetricValue(metric, snapshot, settings);
        // An amount's unit in the letters the picture draws in every language, its figure
        // unrounded.
        if (const std::optional<double> amount = menuBarMetricAmount(metric, snapshot, settings); amount && std::isfinite(*amount))
            value = pictureAmount(metric, *amount);
        const UnitKind kind = cellUnit(splitValue(value).second).second;
        // The percent sign where the language's percent format shows it: its own text's marks
        // make way for one that says so.
        if (kind == UnitKind::percent)
            value = visibleText(value);
        if ((kind == UnitKind::letter && unitLeft) || (kind == UnitKind::percent && percentSignShowsLeft()))
            value.prepend(QChar(0x200F));   // a right-to-left mark: the letter or sign before the figure
        return TrayReading{value, menuBarMetricLabel(metric, settings.menuBarDisplayStyle(), settings.menuBarDiskPercent())};
    };
    for (MenuBarMetric metric : metrics) {
        TrayReading reading = readingOf(metric);
        if (!splitValue(reading.value).first.isEmpty())
            return reading;
    }
    return metrics.isEmpty() ? TrayReading() : readingOf(metrics.first());
}
