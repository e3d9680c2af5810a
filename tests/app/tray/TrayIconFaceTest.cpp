#include "app/tray/TrayIconFace.h"

#include "common/LanguageState.h"
#include "common/SettingsStore.h"
#include "platform/UserDefaults.h"
#include "ui/ColorContrast.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QScopeGuard>

#include <algorithm>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace trayiconfacetest {
namespace {

constexpr ColorScheme kSchemes[] = {ColorScheme::light, ColorScheme::dark};

// The panels a tray may have, whatever the desktop's scheme: black, dark grey, light grey, white.
const QColor kPanels[] = {QColor(Qt::black), QColor(0x35, 0x35, 0x35), QColor(0xF6, 0xF5, 0xF4), QColor(Qt::white)};

const char* nameOf(ColorScheme scheme)
{
    return scheme == ColorScheme::dark ? "dark" : "light";
}

QImage over(const QImage& picture, const QColor& panel)
{
    QImage out(picture.size(), QImage::Format_RGB32);
    out.fill(panel);
    QPainter painter(&out);
    painter.drawImage(0, 0, picture);
    return out;
}

// The picture as a host shows it in a square of `side` pixels.
QImage shrunk(const QImage& picture, int side)
{
    return picture.width() == side ? picture
                                   : picture.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

struct FaceCase {
    const char* name;
    const char16_t* value;
    int cell;
    const char16_t* figure;   // empty: the application's icon
    const char16_t* unit;     // null: either, as the face's widths decide
};

class TrayFaceTable : public ::testing::TestWithParam<FaceCase> {};

TEST_P(TrayFaceTable, ShowsTheValueLegiblyWithinTheCell)
{
    const FaceCase& c = GetParam();
    const TrayCellFace face = trayCellFace(QString::fromUtf16(c.value), c.cell, ColorScheme::dark);
    EXPECT_EQ(face.figure, QString::fromUtf16(c.figure));
    if (c.unit) {
        EXPECT_EQ(face.unit, QString::fromUtf16(c.unit));
    }
    if (!face.showsValue())
        return;
    EXPECT_LE(face.width, c.cell - 2) << "the text leaves the cell";
    EXPECT_GE(face.pixelSize, trayMinimumPixelSize(c.cell)) << "too small to read at a glance";
}

INSTANTIATE_TEST_SUITE_P(TrayIcon, TrayFaceTable, ::testing::Values(
    FaceCase{"Percent",                    u"24%",         22, u"24",  nullptr},
    FaceCase{"SmallCellsShowNoSign",       u"24%",         16, u"24",  u""},
    FaceCase{"DegreesKeepTheirSign",       u"47°C",        32, u"47",  u"°"},
    FaceCase{"HundredPercent",             u"100%",        22, u"100", nullptr},
    FaceCase{"AmountsKeepTheirLetter",     u"384 GB",      24, u"384", u"G"},
    FaceCase{"RateKeepsOneDecimal",        u"2.3 MB/s",    22, u"2.3", u"M"},
    FaceCase{"KilobytesAreNotMegabytes",   u"2.3 KB/s",    22, u"2.3", u"K"},
    FaceCase{"OneDecimalAtMost",           u"1.14 GB",     64, u"1.1", u"G"},
    FaceCase{"NoDecimalFromTenUp",         u"78.75 GB",    16, u"79",  u"G"},
    FaceCase{"RoundingCarries",            u"99.7 GB",     22, u"100", u"G"},
    FaceCase{"RoundingCarriesPastTheSeparator", u"9.96 GB", 22, u"10", u"G"},
    FaceCase{"NegativePower",              u"-3.2 W",      32, u"-3.2", u"W"},
    FaceCase{"ArabicDigits",               u"\u0664\u0667\u00A0\u00B0C", 22, u"\u0664\u0667", nullptr},
    FaceCase{"DirectionMarksIgnored",      u"\u200F24\u066A", 24, u"24", nullptr},
    // As the Arabic status line writes a percentage and a size: the letter mark dropped, the
    // decimal rounded in the figure's own digits.
    FaceCase{"ArabicPercent",              u"\u0668\u0662\u066A\u061C", 22, u"\u0668\u0662", nullptr},
    FaceCase{"ArabicDecimalIsRounded",     u"\u0661\u0669\u066B\u0667 GB", 16, u"\u0662\u0660", u"G"},
    // Rounded once, from the digits written: never to tenths first and then to whole units.
    FaceCase{"WholeRoundedOnceBelowAHalf", u"14.46 GB",    22, u"14",  u"G"},
    FaceCase{"WholeRoundedOnceAtAHundredth", u"24.45 GB",  22, u"24",  u"G"},
    FaceCase{"WholeRoundedOnceJustBelowAHalf", u"87.49 GB", 22, u"87", u"G"},
    FaceCase{"WholeRoundedUpAtAHalf",      u"14.5 GB",     22, u"15",  u"G"},
    FaceCase{"DecimalDroppedInANarrowCell", u"-1.46 W",    12, u"-1",  u"W"},
    FaceCase{"NoCarryWhenTheDecimalIsDropped", u"9.46 MB", 11, u"9",   u"M"},
    FaceCase{"NoDecimalZero",              u"1.96 GB",     22, u"2",   u"G"},
    FaceCase{"NoArabicDecimalZero",        u"\u0662\u066B\u0660\u0664 GB", 22, u"\u0662", u"G"},
    FaceCase{"NegativeWholePower",         u"-3.04 W",     22, u"-3",  u"W"},
    FaceCase{"NotReadYetShowsTheIcon",     u"—",           22, u"",    u""},
    FaceCase{"NoBatteryShowsTheIcon",      u"AC",          22, u"",    u""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TrayIcon, DigitsKeepOneWidthSoTheFigureDoesNotJitter)
{
    for (int cell : {16, 22, 24}) {
        const TrayCellFace ones = trayCellFace(QStringLiteral("11%"), cell, ColorScheme::dark, QStringLiteral("CPU"));
        const TrayCellFace eights = trayCellFace(QStringLiteral("88%"), cell, ColorScheme::dark, QStringLiteral("CPU"));
        EXPECT_EQ(ones.pixelSize, eights.pixelSize) << cell;
        EXPECT_DOUBLE_EQ(ones.width, eights.width) << cell;
    }
}

TEST(TrayIcon, CellIsDrawnInTheInkAndCentred)
{
    const TrayCellFace face = trayCellFace(QStringLiteral("47°C"), 24, ColorScheme::light);
    const QImage image = renderTrayCell(face, 24, 1).toImage();
    ASSERT_EQ(image.size(), QSize(24, 24));
    int left = 24, right = -1, darkest = 255;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x)
            if (qAlpha(image.pixel(x, y)) > 128) {
                left = std::min(left, x);
                right = std::max(right, x);
                darkest = std::min(darkest, qGray(image.pixel(x, y)));
            }
    ASSERT_GE(right, 0) << "nothing drawn";
    EXPECT_LE(std::abs(left - (23 - right)), 2) << "off centre";
    EXPECT_LT(darkest, 60) << "a light desktop's text is dark";
    // Without a value the cell carries the application's icon.
    const QImage icon = renderTrayCell(trayCellFace(QStringLiteral("—"), 24, ColorScheme::light), 24, 1).toImage();
    EXPECT_GT(qAlpha(icon.pixel(12, 12)), 200);
}

// Rows of `image` (a picture laid over `panel`) that hold ink: a pixel counts once it has moved a
// fifth of the way from the panel to the ink.
std::vector<bool> inkedRows(const QImage& image, const QColor& panel, const QColor& ink)
{
    const auto distance = [](QRgb a, QColor b) {
        return std::abs(qRed(a) - b.red()) + std::abs(qGreen(a) - b.green()) + std::abs(qBlue(a) - b.blue());
    };
    const int full = distance(ink.rgb(), panel);
    std::vector<bool> inked(std::size_t(image.height()), false);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (distance(image.pixel(x, y), panel) * 5 > full)
                inked[std::size_t(y)] = true;
    return inked;
}

// Whether the inked rows run as the figure, at least one clear row, then the caption.
bool figureAndCaptionApart(const std::vector<bool>& inked)
{
    const auto first = std::find(inked.begin(), inked.end(), true);
    const auto last = std::find(inked.rbegin(), inked.rend(), true).base();
    return first < last && std::find(first, last, false) != last;
}

// Under the figure the caption keeps a clear row of its own: a caption touching the digits reads
// as neither. Digits of other scripts and a decimal comma reach lower than the Latin cap height.
TEST(TrayIcon, TheCaptionKeepsClearOfTheFigure)
{
    const struct {
        const char16_t* value;
        const char* caption;
        int cell;
    } cases[] = {
        {u"24%", "CPU", 22},
        {u"47\u00B0C", "TEMP", 22},
        {u"2,3 MB/s", "\u2193", 22},
        {u"\u0662\u0664\u066A", "CPU", 22},
        {u"\u0664\u0667\u00A0\u00B0C", "TEMP", 24},
        {u"\u0662\u066B\u0663 MB/s", "\u2193", 24},
        {u"24%", "CPU", 32},
        {u"1.14 GB", "RAM", 32},
    };
    for (ColorScheme scheme : kSchemes)
        for (bool symbol : {false, true})
            for (const auto& c : cases) {
                const QString value = QString::fromUtf16(c.value);
                const TrayCellFace face = trayCellFace(value, c.cell, scheme, QString::fromUtf8(c.caption), {12, symbol});
                ASSERT_TRUE(face.showsValue()) << c.caption;
                EXPECT_FALSE(face.caption.isEmpty()) << value.toStdString() << " in " << c.cell;
                // Laid on the plate's own colour, only the ink stands out.
                const QColor plate = face.plate.rgb();
                const QImage image = over(renderTrayCell(face, c.cell, 1).toImage(), plate);
                EXPECT_TRUE(figureAndCaptionApart(inkedRows(image, plate, face.ink)))
                    << "the caption touches the figure: " << value.toStdString() << " / " << c.caption << " in "
                    << c.cell << (symbol ? " with the symbol" : "");
            }
}

// No tray says what colour its panel is, and a light desktop may have a dark panel (and the other
// way round): every inked pixel at the edge of a stroke stands at least 4.5:1 from something
// within two pixels of it, on every panel, under either scheme, at every published size.
TEST(TrayIcon, ReadsOnEveryPanelUnderEitherScheme)
{
    const struct {
        const char* value;
        const char* caption;
    } readings[] = {{"24%", "CPU"}, {"78.75 GB", "FREE"}, {"47 °C", "TEMP"}};
    for (ColorScheme scheme : kSchemes)
        for (const auto& reading : readings) {
            const QList<QImage> pictures = trayPictures(QString::fromUtf8(reading.value), QString::fromUtf8(reading.caption),
                                                        scheme, {});
            ASSERT_EQ(pictures.size(), qsizetype(trayPictureSizes().size()) + 1);
            const QColor ink = trayInk(scheme);
            for (const QImage& picture : pictures)
                for (const QColor& panel : kPanels) {
                    const QImage shown = over(picture, panel);
                    // The strokes' own pixels: opaque, and more ink than anything else.
                    const QColor plate = trayPlate(scheme).rgb();
                    const auto isInk = [&](int x, int y) {
                        if (x < 0 || y < 0 || x >= picture.width() || y >= picture.height())
                            return false;
                        const QColor pixel(picture.pixel(x, y));
                        return qAlpha(picture.pixel(x, y)) >= 250 && contrastRatio(pixel, ink) < contrastRatio(pixel, plate);
                    };
                    int edges = 0, unreadable = 0;
                    for (int y = 0; y < picture.height(); ++y)
                        for (int x = 0; x < picture.width(); ++x) {
                            if (!isInk(x, y) || (isInk(x - 1, y) && isInk(x + 1, y) && isInk(x, y - 1) && isInk(x, y + 1)))
                                continue;
                            ++edges;
                            double best = 1;
                            for (int dy = -2; dy <= 2; ++dy)
                                for (int dx = -2; dx <= 2; ++dx) {
                                    const QPoint at(x + dx, y + dy);
                                    if (shown.rect().contains(at))
                                        best = std::max(best, contrastRatio(ink, shown.pixelColor(at)));
                                }
                            if (best < kBodyTextContrast)
                                ++unreadable;
                        }
                    EXPECT_GT(edges, 0) << picture.width() << " px";
                    EXPECT_EQ(unreadable, 0) << reading.value << " at " << picture.width() << " px under the "
                                             << nameOf(scheme) << " scheme on " << panel.name().toStdString() << ": "
                                             << unreadable << " of " << edges << " edge pixels";
                }
        }
}

// "Show icon" acts where the symbol reads beside the caption and the font size where the figure
// has a caption to share the square with; either way the figure still reads with the caption
// under it.
TEST(TrayIcon, TheSymbolAndTheFontSizeChangeThePicture)
{
    const QString value = QStringLiteral("24%");
    const QString caption = QStringLiteral("CPU");
    const QList<QImage> plain = trayPictures(value, caption, ColorScheme::light, {12, false});
    const QList<QImage> symbol = trayPictures(value, caption, ColorScheme::light, {12, true});
    const QList<QImage> small = trayPictures(value, caption, ColorScheme::light, {11, true});
    const QList<QImage> large = trayPictures(value, caption, ColorScheme::light, {13, true});
    for (qsizetype i = 0; i < plain.size(); ++i) {
        const int side = plain[i].width();
        // Not in the largest picture, which hosts may shrink to where the symbol is a blot and the
        // figure alone reads, as large as it fits.
        EXPECT_EQ(plain[i] != symbol[i], side >= 32 && i + 1 < plain.size()) << "the symbol at " << side << " px";
        EXPECT_EQ(small[i] != large[i], side >= 22 && i + 1 < plain.size()) << "the font size at " << side << " px";
    }

    for (int cell : {22, 32})
        for (const TrayFaceStyle& style : {TrayFaceStyle{11, false}, TrayFaceStyle{11, true}, TrayFaceStyle{13, false},
                                           TrayFaceStyle{13, true}}) {
            const TrayCellFace face = trayCellFace(value, cell, ColorScheme::light, caption, style);
            const std::string what = std::to_string(cell) + " px at " + std::to_string(style.fontPoints) + " pt"
                                     + (style.showsSymbol ? " with the symbol" : "");
            EXPECT_EQ(face.figure, QStringLiteral("24")) << what;
            EXPECT_EQ(face.unit, QStringLiteral("%")) << what;
            EXPECT_EQ(face.symbol, style.showsSymbol && cell >= 32) << what;
            EXPECT_EQ(face.caption, caption) << what;
            EXPECT_GE(face.pixelSize, trayMinimumPixelSize(cell)) << what;
            EXPECT_LE(face.width, cell - 2) << what;
            EXPECT_GE(face.gap, 1) << what;
        }
    for (int cell : {22, 64}) {
        EXPECT_LT(trayCellFace(value, cell, ColorScheme::light, caption, {11, true}).pixelSize,
                  trayCellFace(value, cell, ColorScheme::light, caption, {13, true}).pixelSize)
            << cell;
    }
    // One digit with room to grow is not held to the size of two, nor to two thirds of the square.
    for (int cell : {12, 22}) {
        const TrayCellFace one = trayCellFace(QStringLiteral("7%"), cell, ColorScheme::light, {}, {13, false});
        EXPECT_GT(one.pixelSize, trayCellFace(value, cell, ColorScheme::light, {}, {13, false}).pixelSize) << cell;
        EXPECT_GT(one.pixelSize, cell * 0.7) << cell;
    }
}

// Some hosts draw a larger picture shrunk to their panel rather than the one of its size: the gap
// between the figure and the caption shrinks with it and must stay open.
TEST(TrayIcon, EveryPictureKeepsTheCaptionApartWhenShrunk)
{
    const struct {
        const char* value;
        const char* caption;
    } readings[] = {{"24%", "CPU"}, {"1.14 GB", "RAM"}, {"2.3 MB/s", "\u2193"}, {"47 °C", "TEMP"}};
    for (ColorScheme scheme : kSchemes)
        for (bool symbol : {false, true})
            for (const auto& reading : readings) {
                const QList<QImage> pictures = trayPictures(QString::fromUtf8(reading.value),
                                                            QString::fromUtf8(reading.caption), scheme, {12, symbol});
                const QColor plate = trayPlate(scheme).rgb();
                // The smallest picture has no caption, nor has the largest (below).
                for (const QImage& picture : pictures.mid(1, pictures.size() - 2))
                    for (int side : {22, 16}) {
                        if (picture.width() < side)
                            continue;
                        const QImage shown = over(shrunk(picture, side), plate);
                        EXPECT_TRUE(figureAndCaptionApart(inkedRows(shown, plate, trayInk(scheme))))
                            << reading.value << ": the " << picture.width() << "-px picture shrunk to " << side
                            << " px runs the caption into the figure" << (symbol ? " (with the symbol)" : "");
                    }
            }
}

// Runs of inked rows, top down: the figure's, then the caption's when the picture has one.
std::vector<std::pair<int, int>> inkedRuns(const std::vector<bool>& inked)
{
    std::vector<std::pair<int, int>> runs;   // first row, rows
    for (int y = 0; y < int(inked.size()); ++y)
        if (inked[std::size_t(y)]) {
            if (runs.empty() || runs.back().first + runs.back().second < y)
                runs.push_back({y, 0});
            ++runs.back().second;
        }
    return runs;
}

// The share of the pixels a caption's strokes touch (moved a fifth of the way from the plate to
// the ink, in its rows of `image` laid on the plate's own colour) that stand 4.5:1 from the
// plate: most of them where each stroke has a solid core, few where the strokes came out as thin
// grey lines.
double strongShare(const QImage& image, std::pair<int, int> run, const QColor& plate, const QColor& ink)
{
    const auto distance = [&](QColor a) {
        return std::abs(a.red() - plate.red()) + std::abs(a.green() - plate.green()) + std::abs(a.blue() - plate.blue());
    };
    int touched = 0, strong = 0;
    for (int y = run.first; y < run.first + run.second; ++y)
        for (int x = 0; x < image.width(); ++x)
            if (distance(image.pixelColor(x, y)) * 5 > distance(ink)) {
                ++touched;
                strong += contrastRatio(image.pixelColor(x, y), plate) >= kBodyTextContrast;
            }
    return touched == 0 ? 0 : double(strong) / touched;
}

// The height of the ink in the rows of `run` of `image` (laid on `plate`), to a fraction of a
// pixel: each row counts as far as its most inked pixel has gone from the plate towards the ink,
// measured against the run's most inked pixel (a narrowed thin stroke never reaches full ink), so
// a row the glyphs' tops only graze counts for that much.
double inkHeight(const QImage& image, std::pair<int, int> run, const QColor& plate)
{
    const auto distance = [&](QColor a) {
        return std::abs(a.red() - plate.red()) + std::abs(a.green() - plate.green()) + std::abs(a.blue() - plate.blue());
    };
    std::vector<int> rows;
    for (int y = run.first; y < run.first + run.second; ++y) {
        int most = 0;
        for (int x = 0; x < image.width(); ++x)
            most = std::max(most, distance(image.pixelColor(x, y)));
        rows.push_back(most);
    }
    const double full = *std::max_element(rows.begin(), rows.end());
    double height = 0;
    for (int most : rows)
        height += most / full;
    return height;
}

// How many columns the rows of `run` in `image` (laid on `plate`) carry ink in, from the first to
// the last.
int inkedColumns(const QImage& image, std::pair<int, int> run, const QColor& plate, const QColor& ink)
{
    const double touch = 1 + (contrastRatio(ink, plate) - 1) / 5;
    int first = image.width(), last = -1;
    for (int y = run.first; y < run.first + run.second; ++y)
        for (int x = 0; x < image.width(); ++x)
            if (contrastRatio(image.pixelColor(x, y), plate) >= touch) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
    return last - first + 1;
}

qsizetype letterCount(const QString& text)
{
    return std::count_if(text.begin(), text.end(), [](QChar c) { return c.isLetter(); });
}

// Whether the pixel of `image` (laid on `plate`) has moved a fifth of the way towards the ink.
bool touched(const QImage& image, int x, int y, const QColor& plate, const QColor& ink)
{
    const auto distance = [&](QColor a) {
        return std::abs(a.red() - plate.red()) + std::abs(a.green() - plate.green()) + std::abs(a.blue() - plate.blue());
    };
    return image.rect().contains(x, y) && distance(image.pixelColor(x, y)) * 5 > distance(ink);
}

// Of the edge pixels of the ink in the rows of `run` and the columns from `from` up to `to` of
// `image` (laid on `plate`), the share that stand 4.5:1 from the plate. An edge pixel is one the
// ink touches beside one it does not: the pixels that make a stroke crisp or grey.
double strongEdgeShare(const QImage& image, std::pair<int, int> run, int from, int to, const QColor& plate,
                       const QColor& ink)
{
    int edges = 0, strong = 0;
    for (int y = run.first; y < run.first + run.second; ++y)
        for (int x = from; x < to; ++x) {
            if (!touched(image, x, y, plate, ink)
                || (touched(image, x - 1, y, plate, ink) && touched(image, x + 1, y, plate, ink)
                    && touched(image, x, y - 1, plate, ink) && touched(image, x, y + 1, plate, ink)))
                continue;
            ++edges;
            strong += contrastRatio(image.pixelColor(x, y), plate) >= kBodyTextContrast;
        }
    return edges == 0 ? 0 : double(strong) / edges;
}

// Which end of the ink in the rows of `run` of `image` stays as it is in `other`, the same face
// with its digits in reverse order (the same digits, so the figure stands at the same height):
// -1 the left, 1 the right, 0 neither or both.
int unchangedEnd(const QImage& image, const QImage& other, std::pair<int, int> run, const QColor& plate, const QColor& ink)
{
    int first = image.width(), last = -1;
    for (int y = run.first; y < run.first + run.second; ++y)
        for (int x = 0; x < image.width(); ++x)
            if (touched(image, x, y, plate, ink)) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
    const auto unchanged = [&](int x) {
        for (int y = run.first; y < run.first + run.second; ++y)
            if (image.pixel(x, y) != other.pixel(x, y))
                return false;
        return true;
    };
    if (last < 0 || unchanged(first) == unchanged(last))
        return 0;
    return unchanged(first) ? -1 : 1;
}

// A Latin figure or sign as Arabic writes it: its own digits, decimal separator and percent sign.
QString inArabic(const QString& latin)
{
    QString out;
    for (QChar c : latin)
        out += c.isDigit() ? QChar(char16_t(0x0660 + c.digitValue()))
               : c == u'.' ? QChar(0x066B)
               : c == u'%' ? QChar(0x066A)
                           : c;
    return out;
}

// The columns each glyph of a figure of digits alone takes in a square of `side`, left to right:
// each digit its slot, a sign or letter its advance, the unit's gap between them. Empty for a
// figure with a minus or a separator.
std::vector<std::pair<int, int>> glyphColumns(const TrayCellFace& face, int side)
{
    if (!std::all_of(face.figure.begin(), face.figure.end(), [](QChar c) { return c.digitValue() >= 0; }))
        return {};
    const qreal unit = face.unit.isEmpty() ? 0 : QFontMetricsF(face.unitFont).horizontalAdvance(face.unit) * face.squeeze;
    qreal x = (side - face.width) / 2;
    std::vector<std::pair<int, int>> columns;
    const auto take = [&](qreal width) {
        columns.emplace_back(int(std::lround(x)), int(std::lround(x + width)));
        x += width;
    };
    if (face.unitFirst && unit > 0) {
        take(unit);
        x += face.unitGap;
    }
    for (qsizetype i = 0; i < face.figure.size(); ++i)
        take(face.digitAdvance * face.squeeze);
    if (!face.unitFirst && unit > 0) {
        x += face.unitGap;
        take(unit);
    }
    return columns;
}

// The picture as its device pixels stand, whatever ratio it was drawn at.
QImage devicePixels(QImage picture)
{
    picture.setDevicePixelRatio(1);
    return picture;
}

// The first and last columns of `image` (laid on `plate`) the ink touches in the rows of `run`, or
// in every row without one; -1 and -1 where it touches none.
std::pair<int, int> touchedColumns(const QImage& image, const QColor& plate, const QColor& ink, std::pair<int, int> run = {0, -1})
{
    const int bottom = run.second < 0 ? image.height() : run.first + run.second;
    std::pair<int, int> span(-1, -1);
    for (int x = 0; x < image.width(); ++x)
        for (int y = run.first; y < bottom; ++y)
            if (touched(image, x, y, plate, ink)) {
                span = {span.first < 0 ? x : span.first, x};
                break;
            }
    return span;
}

// Whether, in the figure's rows of the picture of `face` drawn at `ratio`, the sign or letter and
// the digit beside it stand apart: a whole device-pixel column clear of ink between them. Each
// glyph is fitted to whole device pixels and set on one, so the sign drawn alone (on a figure of
// nothing but a space, without the caption) inks as many columns as it does at the figure's end;
// the column past those is to be clear, with the digits' ink beyond it.
bool signStandsApart(const TrayCellFace& face, int side, qreal ratio, std::string& why)
{
    const QColor plate = face.plate.rgb();
    const QImage whole = over(devicePixels(renderTrayCell(face, side, ratio).toImage()), plate);
    const auto runs = inkedRuns(inkedRows(whole, plate, face.ink));
    TrayCellFace alone = face;
    alone.figure = QStringLiteral(" ");
    alone.caption.clear();
    alone.symbol = false;
    const auto [signFrom, signTo] = touchedColumns(over(devicePixels(renderTrayCell(alone, side, ratio).toImage()), plate), plate, face.ink);
    if (runs.empty() || signFrom < 0) {
        why = "nothing drawn";
        return false;
    }
    const int signColumns = signTo - signFrom + 1;
    const auto [from, to] = touchedColumns(whole, plate, face.ink, runs[0]);
    const int clear = face.unitFirst ? from + signColumns : to - signColumns;
    bool inked = false;
    for (int y = runs[0].first; y < runs[0].first + runs[0].second; ++y)
        inked = inked || touched(whole, clear, y, plate, face.ink);
    why = "the figure inks columns " + std::to_string(from) + " to " + std::to_string(to) + ", the sign "
          + std::to_string(signColumns) + " of them, and the column past it is " + (inked ? "inked" : "clear");
    return !inked && (face.unitFirst ? to > clear : from < clear);
}

// The counters of the ink in `image` (laid on `plate`): stretches of the plate's colour, more
// plate than ink, that the ink closes all round. A "4" has one, an "8" two, a percent sign two.
int counters(const QImage& image, const QColor& plate, const QColor& ink)
{
    const auto distance = [&](QColor a) {
        return std::abs(a.red() - plate.red()) + std::abs(a.green() - plate.green()) + std::abs(a.blue() - plate.blue());
    };
    const int width = image.width();
    const int height = image.height();
    std::vector<int> region(std::size_t(width * height), 0);   // -1 ink, 0 not yet reached
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (distance(image.pixelColor(x, y)) * 2 > distance(ink))
                region[std::size_t(y * width + x)] = -1;
    int closed = 0;
    int label = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            if (region[std::size_t(y * width + x)] != 0)
                continue;
            ++label;
            bool open = false;
            std::vector<QPoint> pending{{x, y}};
            region[std::size_t(y * width + x)] = label;
            while (!pending.empty()) {
                const QPoint at = pending.back();
                pending.pop_back();
                open = open || at.x() == 0 || at.y() == 0 || at.x() == width - 1 || at.y() == height - 1;
                for (const QPoint step : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
                    const QPoint next = at + step;
                    if (!image.rect().contains(next) || region[std::size_t(next.y() * width + next.x())] != 0)
                        continue;
                    region[std::size_t(next.y() * width + next.x())] = label;
                    pending.push_back(next);
                }
            }
            closed += !open;
        }
    return closed;
}

// Hosts that pick a picture by size draw it whole, up to 64 px where a panel scales its icons to
// fit: every size up to 64 keeps its caption, and at twice the device ratio it is the same caption
// at twice the pixels, no smaller and no greyer. The last picture, which some hosts shrink to their
// panel, is larger than any a host draws whole and holds the figure alone.
TEST(TrayIcon, EverySizeUpTo64HasItsCaptionAndTheLargestTheFigureAlone)
{
    const struct {
        const char* value;
        const char* caption;
    } readings[] = {{"24%", "CPU"}, {"1.14 GB", "RAM"}, {"47 °C", "TEMP"}, {"2.3 MB/s", "\u2193"}};
    for (ColorScheme scheme : kSchemes)
        for (bool symbol : {false, true})
            for (const auto& reading : readings) {
                const QString value = QString::fromUtf8(reading.value);
                const QString caption = QString::fromUtf8(reading.caption);
                const QColor plate = trayPlate(scheme).rgb();
                const QColor ink = trayInk(scheme);
                const QList<QImage> once = trayPictures(value, caption, scheme, {12, symbol}, 1);
                const QList<QImage> twice = trayPictures(value, caption, scheme, {12, symbol}, 2);
                ASSERT_EQ(once.size(), qsizetype(trayPictureSizes().size()) + 1);
                ASSERT_EQ(twice.size(), once.size());
                for (qsizetype i = 0; i < once.size(); ++i) {
                    const bool largest = i + 1 == once.size();
                    const int side = largest ? trayShrunkPictureSize() : trayPictureSizes()[std::size_t(i)];
                    const std::string where = std::string(reading.value) + " in the " + std::to_string(side) + "-px picture under the "
                                              + nameOf(scheme) + " scheme" + (symbol ? " with the symbol" : "");
                    const QImage one = devicePixels(once[i]);
                    const QImage two = devicePixels(twice[i]);
                    ASSERT_EQ(one.size(), QSize(side, side)) << where;
                    ASSERT_EQ(two.size(), QSize(2 * side, 2 * side)) << where;
                    const auto runsOnce = inkedRuns(inkedRows(over(one, plate), plate, ink));
                    const auto runsTwice = inkedRuns(inkedRows(over(two, plate), plate, ink));
                    if (largest) {
                        EXPECT_GT(side, trayPictureSizes().back()) << where;
                        EXPECT_EQ(runsOnce.size(), 1u) << where << ": more than the figure";
                        EXPECT_EQ(runsTwice.size(), 1u) << where << " at twice the ratio: more than the figure";
                        continue;
                    }
                    if (side < 22)
                        continue;   // the figure alone, as large as fits
                    ASSERT_EQ(runsOnce.size(), 2u) << where << ": no caption";
                    ASSERT_EQ(runsTwice.size(), 2u) << where << " at twice the ratio: no caption";
                    // Hinting may set either a pixel taller or fainter, no more.
                    EXPECT_GE(runsTwice[1].second, 2 * runsOnce[1].second - 2)
                        << where << ": the caption at twice the ratio is smaller";
                    EXPECT_GE(strongShare(over(two, plate), runsTwice[1], plate, ink),
                              strongShare(over(one, plate), runsOnce[1], plate, ink) - 0.15)
                        << where << ": the caption at twice the ratio is greyer";
                }
            }
}

// The largest picture, which some hosts shrink to 22 or 16 px, shows a percent or degree sign only
// where its counters stay open there, else none: never a smear that reads as a letter ("100b").
TEST(TrayIcon, TheShrunkPicturesSignKeepsItsCountersOrIsLeftOut)
{
    const struct {
        const char16_t* value;
        const char16_t* bare;   // the same figure without its sign
        int signCounters;
    } cases[] = {
        {u"100%", u"100", 2},
        {u"47%", u"47", 2},
        {u"5%", u"5", 2},
        {u"\u200F\u0664\u0667\u066A", u"\u0664\u0667", 2},
        {u"47 \u00B0C", u"47", 1},
    };
    for (ColorScheme scheme : kSchemes)
        for (const auto& c : cases) {
            const QString value = QString::fromUtf16(c.value);
            const QImage largest = trayPictures(value, QStringLiteral("CPU"), scheme, {12, true}).back();
            const QImage bare = trayPictures(QString::fromUtf16(c.bare), QStringLiteral("CPU"), scheme, {12, true}).back();
            const QColor plate = trayPlate(scheme).rgb();
            // Left out: the same picture as the bare figure's, give or take a grey level where a
            // face's first outline was hinted otherwise.
            const QImage seen = over(shrunk(largest, 22), plate);
            const QImage seenBare = over(shrunk(bare, 22), plate);
            int largestChange = 0;
            for (int y = 0; y < seen.height(); ++y)
                for (int x = 0; x < seen.width(); ++x)
                    largestChange = std::max(largestChange, std::abs(qGray(seen.pixel(x, y)) - qGray(seenBare.pixel(x, y))));
            if (largestChange <= 16)
                continue;
            for (int side : {22, 16})
                EXPECT_EQ(counters(over(shrunk(largest, side), plate), plate, trayInk(scheme)),
                          counters(over(shrunk(bare, side), plate), plate, trayInk(scheme)) + c.signCounters)
                    << value.toStdString() << " shrunk to " << side << " px under the " << nameOf(scheme)
                    << " scheme: the sign's counters close";
        }
}

// What the picture is built from, for every kind of metric as the status text gives it, and how
// it reads: at 16, 22, 24, 32, 48 and 64 px and the 64-px picture shrunk to 22, at each font size,
// with the symbol asked for and not, in English and in Arabic.
struct MetricCase {
    const char* name;
    MenuBarMetric metric;
    std::function<void(SettingsStore&, MenuBarMonitorSnapshot&)> configure;
    const char16_t* figure;   // in Latin digits; Arabic writes it in its own
    const char16_t* unit;     // an amount's letter, kept at every size; or a sign, from 22 px up
    const char* caption;      // the detailed style's label
};

MenuBarMonitorSnapshot sampled()
{
    MenuBarMonitorSnapshot s;
    s.cpu = 0.24;
    s.memFraction = 0.58;
    s.memUsedBytes = 1'140'000'000;
    s.diskFree = 78'750'000'000;
    s.diskUsedFraction = 0.62;
    s.temperature = 47;
    s.network.downBytesPerSec = 2'300'000;
    s.network.upBytesPerSec = 2'300;
    s.battery.isPresent = true;
    s.battery.percentage = 80;
    s.battery.electrical.voltage = 12;
    s.battery.electrical.current = -1.6;
    s.battery.electrical.systemWatts = 21.7;
    s.hasSample = true;
    for (MenuBarMetric metric : allMenuBarMetrics())
        s.markSampled(metric);
    return s;
}

// The sizes a picture is seen at: drawn at the panel's size, or the largest one shrunk to it.
struct Seen {
    int drawn;
    int shown;
};
constexpr Seen kSeen[] = {{16, 16}, {22, 22}, {24, 24}, {32, 32}, {48, 48}, {64, 64}, {64, 22}};

// How much stronger than its weakest digit the sign may stand: a quarter of its edge pixels.
constexpr double kStrengthStep = 0.25;

class TrayMetricTable : public ::testing::TestWithParam<MetricCase> {};

TEST_P(TrayMetricTable, ThePictureReadsAtEverySizeFontAndSymbolInEnglishAndArabic)
{
    const MetricCase& c = GetParam();
    const auto restore = qScopeGuard([] { LanguageState::shared().setValue(Lang::en); });
    for (Lang lang : {Lang::en, Lang::ar}) {
        LanguageState::shared().setValue(lang);
        platform::MemoryUserDefaults defaults;
        SettingsStore settings(defaults);
        settings.setMenuBarMetrics({c.metric});
        MenuBarMonitorSnapshot snapshot = sampled();
        if (c.configure)
            c.configure(settings, snapshot);
        const TrayReading reading = trayReading(snapshot, settings);
        const QString caption = QString::fromUtf8(c.caption);
        EXPECT_EQ(reading.caption, caption);
        const bool arabic = lang == Lang::ar;
        const QString figure = arabic ? inArabic(QString::fromUtf16(c.figure)) : QString::fromUtf16(c.figure);
        const QString unit = arabic ? inArabic(QString::fromUtf16(c.unit)) : QString::fromUtf16(c.unit);
        const bool letter = unit[0].isLetter();
        const bool percent = unit == u"%" || unit == u"\u066A";
        for (const ColorScheme scheme : kSchemes)
            for (const Seen seen : kSeen) {
                const bool captioned = seen.drawn >= 22;
                QList<QImage> withoutSymbol;
                for (bool symbol : {false, true}) {
                    std::vector<double> heights;   // as drawn
                    std::vector<double> built;     // as the face sets it
                    for (double points : {11.0, 12.0, 13.0}) {
                        const TrayCellFace face = trayCellFace(reading.value, seen.drawn, scheme, reading.caption, {points, symbol});
                        const std::string where = reading.value.toStdString() + " at " + std::to_string(seen.drawn)
                                                  + " px shown at " + std::to_string(seen.shown) + ", "
                                                  + std::to_string(int(points)) + " pt" + (symbol ? ", symbol" : "")
                                                  + " under the " + nameOf(scheme) + " scheme";
                        EXPECT_EQ(face.figure, figure) << where;
                        EXPECT_EQ(face.unit, letter || captioned ? unit : QString()) << where;
                        // Where the language's size text sets its unit and its percent format
                        // its sign: on the left in Arabic.
                        EXPECT_EQ(face.unitFirst, (letter || percent) && arabic) << where;
                        EXPECT_EQ(face.caption, captioned ? caption : QString()) << where;
                        // Only where both read: never below 32 px nor beside a lone letter or an arrow,
                        // always beside a three-letter label.
                        const bool symbolFits = symbol && seen.drawn >= 32 && letterCount(caption) >= 2;
                        if (symbolFits && letterCount(caption) == 3 && caption.size() == 3) {
                            EXPECT_TRUE(face.symbol) << where;
                        } else if (!symbolFits) {
                            EXPECT_FALSE(face.symbol) << where;
                        }

                        const QColor plate = face.plate.rgb();
                        const QImage drawn = renderTrayCell(face, seen.drawn, 1).toImage();
                        // At 16 to 24 px the symbol asked for changes nothing: the figure keeps its size.
                        if (seen.drawn <= 24 && seen.drawn == seen.shown) {
                            if (symbol)
                                EXPECT_EQ(drawn, withoutSymbol.takeFirst()) << where;
                            else
                                withoutSymbol << drawn;
                        }
                        const QImage shown = over(shrunk(drawn, seen.shown), plate);
                        const auto runs = inkedRuns(inkedRows(shown, plate, face.ink));
                        ASSERT_EQ(runs.size(), captioned ? 2u : 1u) << where << ": the caption touches the figure";
                        heights.push_back(inkHeight(shown, runs[0], plate));
                        const QRectF digits = QFontMetricsF(face.font).tightBoundingRect(face.figure);
                        const QRectF unitInk = QFontMetricsF(face.unitFont).tightBoundingRect(face.unit);
                        built.push_back(std::max(digits.bottom(), unitInk.bottom()) - std::min(digits.top(), unitInk.top()));
                        if (captioned) {
                            const double strong = strongShare(shown, runs[1], plate, face.ink);
                            EXPECT_GE(strong, 0.35)
                                << where << ": the caption's strokes are too faint";
                        }
                        // Each digit, laid on whole pixels, reads as strongly as the sign must:
                        // half its edge pixels or more at 4.5:1 (a "1" one dark column, never
                        // two grey ones).
                        const auto columns = captioned && seen.drawn == seen.shown
                                                 ? glyphColumns(face, seen.drawn)
                                                 : std::vector<std::pair<int, int>>();
                        double weakestDigit = 1;
                        for (std::size_t i = 0; i < columns.size(); ++i) {
                            const bool unitColumn = !face.unit.isEmpty() && (face.unitFirst ? i == 0 : i + 1 == columns.size());
                            if (unitColumn)
                                continue;
                            const double digit = strongEdgeShare(shown, runs[0], columns[i].first, columns[i].second, plate, face.ink);
                            EXPECT_GE(digit, 0.5) << where << ": the digit in columns " << columns[i].first << " to "
                                                  << columns[i].second << " is too faint";
                            weakestDigit = std::min(weakestDigit, digit);
                        }
                        if (percent && captioned && seen.drawn == seen.shown) {
                            // The sign is drawn as strongly as the digits: half its edge pixels
                            // at 4.5:1 or more, as theirs, and no stronger than the weakest of
                            // them by more than a step; and it stands at the end of the figure
                            // its language's format puts it.
                            const qreal unitWidth = QFontMetricsF(face.unitFont).horizontalAdvance(face.unit) * face.squeeze;
                            const qreal left = (seen.drawn - face.width) / 2;
                            const int boundary = int(std::lround(face.unitFirst ? left + unitWidth : left + face.width - unitWidth));
                            const auto [from, to] = face.unitFirst ? std::pair(0, boundary) : std::pair(boundary, seen.drawn);
                            const double sign = strongEdgeShare(shown, runs[0], from, to, plate, face.ink);
                            EXPECT_GE(sign, 0.5) << where << ": the sign's strokes are too faint";
                            if (!columns.empty()) {
                                EXPECT_LE(sign, weakestDigit + kStrengthStep)
                                    << where << ": the sign (" << sign << ") is stronger than its digits (" << weakestDigit << ")";
                            }
                            TrayCellFace reversed = face;
                            std::reverse(reversed.figure.begin(), reversed.figure.end());
                            const QImage other = over(renderTrayCell(reversed, seen.drawn, 1).toImage(), plate);
                            EXPECT_EQ(unchangedEnd(shown, other, runs[0], plate, face.ink), arabic ? -1 : 1)
                                << where << ": the sign is not at the end of the figure the language puts it";
                        }
                        if (!face.unit.isEmpty() && seen.drawn == seen.shown && seen.drawn >= 22) {
                            // A clear column between the digits and the letter or sign at every
                            // ratio, else "100%" reads as "100k" and "2.3M" runs into one shape.
                            for (qreal ratio : {1.0, 2.0}) {
                                std::string why;
                                EXPECT_TRUE(signStandsApart(face, seen.drawn, ratio, why))
                                    << where << " at a ratio of " << ratio << ": the unit touches the digits (" << why << ")";
                            }
                        }
                        if (points == 13) {
                            // The largest font fills the room: the figure, the gap and the caption
                            // from its top to its bottom, or the figure from side to side.
                            const int room = seen.shown - 2 * int(std::ceil(seen.shown / 16.0));
                            const int tall = runs.back().first + runs.back().second - runs.front().first;
                            const int spare = std::max(2, room / 12);
                            EXPECT_TRUE(tall >= room - spare || inkedColumns(shown, runs[0], plate, face.ink) >= room - 2 * spare)
                                << where << ": " << tall << " px tall in a room of " << room;
                        }
                    }
                    // Each font size sets a figure of its own height, and as drawn the largest stands
                    // clearly taller than the smallest.
                    const std::string sizes = reading.value.toStdString() + " at " + std::to_string(seen.drawn)
                                              + " px shown at " + std::to_string(seen.shown) + ": "
                                              + std::to_string(heights[0]) + ", " + std::to_string(heights[1]) + ", "
                                              + std::to_string(heights[2]) + " px tall at 11, 12, 13 pt";
                    if (captioned) {
                        EXPECT_LT(built[0], built[1]) << sizes;
                        EXPECT_LT(built[1], built[2]) << sizes;
                        EXPECT_GE(heights[2] - heights[0], 0.5) << sizes;
                    } else {
                        // The figure alone is as large as fits, whatever the font setting.
                        EXPECT_EQ(heights[0], heights[2]) << sizes;
                    }
                }
            }
    }
}

using M = MenuBarMetric;

INSTANTIATE_TEST_SUITE_P(TrayIcon, TrayMetricTable, ::testing::Values(
    MetricCase{"Processor", M::cpu, {}, u"24", u"%", "CPU"},
    MetricCase{"ProcessorOneAndSeven", M::cpu, [](SettingsStore&, MenuBarMonitorSnapshot& snapshot) { snapshot.cpu = 0.17; },
               u"17", u"%", "CPU"},
    MetricCase{"ProcessorOneAndSix", M::cpu, [](SettingsStore&, MenuBarMonitorSnapshot& snapshot) { snapshot.cpu = 0.16; },
               u"16", u"%", "CPU"},
    MetricCase{"BatterySevenAndFour", M::battery,
               [](SettingsStore&, MenuBarMonitorSnapshot& snapshot) { snapshot.battery.percentage = 74; }, u"74", u"%", "BAT"},
    MetricCase{"MemoryShare", M::memory, {}, u"58", u"%", "RAM"},
    MetricCase{"MemoryAmount", M::memory, [](SettingsStore& s, MenuBarMonitorSnapshot&) { s.setMenuBarMemoryBytes(true); },
               u"1.1", u"G", "RAM"},
    MetricCase{"WholeAmountHasNoDecimalZero", M::memory,
               [](SettingsStore& s, MenuBarMonitorSnapshot& snapshot) {
                   s.setMenuBarMemoryBytes(true);
                   snapshot.memUsedBytes = 1'960'000'000;
               },
               u"2", u"G", "RAM"},
    // The reading keeps every digit for the picture to round once: the status text's one
    // decimal, rounded again, would read 14.46 GB as 15.
    MetricCase{"AmountRoundedOnce", M::memory,
               [](SettingsStore& s, MenuBarMonitorSnapshot& snapshot) {
                   s.setMenuBarMemoryBytes(true);
                   snapshot.memUsedBytes = 14'460'000'000;
               },
               u"14", u"G", "RAM"},
    MetricCase{"FreeSpaceRoundedOnce", M::diskFree,
               [](SettingsStore&, MenuBarMonitorSnapshot& snapshot) { snapshot.diskFree = 87'490'000'000; }, u"87", u"G", "FREE"},
    MetricCase{"RateRoundedOnce", M::networkDown,
               [](SettingsStore&, MenuBarMonitorSnapshot& snapshot) { snapshot.network.downBytesPerSec = 24'450'000; },
               u"24", u"M", "\u2193"},
    MetricCase{"PowerRoundedOnce", M::systemPower,
               [](SettingsStore&, MenuBarMonitorSnapshot& snapshot) { snapshot.battery.electrical.systemWatts = 21.46; },
               u"21", u"W", "SYS"},
    MetricCase{"Temperature", M::temperature, {}, u"47", u"\u00B0", "TEMP"},
    MetricCase{"Fahrenheit", M::temperature, [](SettingsStore& s, MenuBarMonitorSnapshot&) { s.setMenuBarFahrenheit(true); },
               u"117", u"\u00B0", "TEMP"},
    MetricCase{"FreeSpace", M::diskFree, {}, u"79", u"G", "FREE"},
    MetricCase{"DiskUsed", M::diskFree, [](SettingsStore& s, MenuBarMonitorSnapshot&) { s.setMenuBarDiskPercent(true); },
               u"62", u"%", "DISK"},
    MetricCase{"Download", M::networkDown, {}, u"2.3", u"M", "\u2193"},
    MetricCase{"UploadInKilobytes", M::networkUp, {}, u"2.3", u"K", "\u2191"},
    MetricCase{"Battery", M::battery, {}, u"80", u"%", "BAT"},
    MetricCase{"BatteryPower", M::batteryPower, {}, u"-19", u"W", "BAT\u26A1"},
    MetricCase{"SystemPower", M::systemPower, {}, u"22", u"W", "SYS"}),
    [](const auto& info) { return std::string(info.param.name); });

// The widest figures beside their sign or letter, in either order: a full processor's three digits
// and a rate's decimal leave the least room for the clear column between them and the unit.
TEST(TrayIcon, TheUnitStandsApartFromTheDigitsInEitherOrder)
{
    const char16_t* values[] = {u"100%", u"16%", u"2.3 MB/s", u"-19.2 W",
                                u"\u200F\u0661\u0660\u0660\u066A", u"\u200F\u0661\u0666\u066A",
                                u"\u200F\u0662\u066B\u0663 MB/s", u"\u200F-\u0661\u0669\u066B\u0662 W"};
    for (const char16_t* value : values)
        for (ColorScheme scheme : kSchemes)
            for (int cell : {22, 24, 32, 48})
                for (double points : {11.0, 12.0, 13.0})
                    for (qreal ratio : {1.0, 2.0}) {
                        const QString text = QString::fromUtf16(value);
                        const TrayCellFace face = trayCellFace(text, cell, scheme, QStringLiteral("CPU"), {points, false});
                        ASSERT_FALSE(face.unit.isEmpty()) << text.toStdString();
                        EXPECT_EQ(face.unitFirst, text.isRightToLeft()) << text.toStdString();
                        EXPECT_LE(face.width, cell - 2) << text.toStdString() << " at " << cell;
                        std::string why;
                        EXPECT_TRUE(signStandsApart(face, cell, ratio, why))
                            << text.toStdString() << " at " << cell << " px, " << points << " pt, a ratio of " << ratio
                            << " under the " << nameOf(scheme) << " scheme: the unit touches the digits (" << why << ")";
                    }
}

// Some hosts draw the largest picture at every size, shrunk smoothly to their panel's: there it
// shows the figure alone, no caption or symbol smudged beside it, and the pixels its strokes
// touch stand 4.5:1 from the plate on at least half of them, as a figure drawn at that size does.
TEST(TrayIcon, TheLargestPictureReadsShrunk)
{
    const auto restore = qScopeGuard([] { LanguageState::shared().setValue(Lang::en); });
    const struct {
        MenuBarMetric metric;
        MenuBarDisplayStyle style;
    } cases[] = {{M::cpu, MenuBarDisplayStyle::detailed},   {M::cpu, MenuBarDisplayStyle::compact},
                 {M::memory, MenuBarDisplayStyle::detailed}, {M::temperature, MenuBarDisplayStyle::detailed},
                 {M::networkDown, MenuBarDisplayStyle::detailed}, {M::batteryPower, MenuBarDisplayStyle::detailed},
                 {M::diskFree, MenuBarDisplayStyle::detailed}};
    for (Lang lang : {Lang::en, Lang::ar}) {
        LanguageState::shared().setValue(lang);
        for (const auto& c : cases) {
            platform::MemoryUserDefaults defaults;
            SettingsStore settings(defaults);
            settings.setMenuBarMetrics({c.metric});
            settings.setMenuBarDisplayStyle(c.style);
            settings.setMenuBarMemoryBytes(true);
            MenuBarMonitorSnapshot snapshot = sampled();
            snapshot.cpu = 1;
            snapshot.memUsedBytes = 14'460'000'000;
            const TrayReading reading = trayReading(snapshot, settings);
            for (ColorScheme scheme : kSchemes)
                for (double points : {11.0, 13.0})
                    for (int side : {22, 16}) {
                        const QImage largest = trayPictures(reading.value, reading.caption, scheme, {points, true}).back();
                        const QColor plate = trayPlate(scheme).rgb();
                        const QColor ink = trayInk(scheme);
                        const QImage shown = over(shrunk(largest, side), plate);
                        const std::string where = reading.value.toStdString() + " (" + reading.caption.toStdString()
                                                  + ") shrunk to " + std::to_string(side) + " px at "
                                                  + std::to_string(int(points)) + " pt under the " + nameOf(scheme) + " scheme";
                        const auto runs = inkedRuns(inkedRows(shown, plate, ink));
                        ASSERT_EQ(runs.size(), 1u) << where << ": something is drawn apart from the figure";
                        EXPECT_GE(strongShare(shown, runs[0], plate, ink), 0.5) << where << ": the figure is grey";
                    }
        }
    }
}

// The caption is the display style's label: the compact style's letter stands alone, without the
// symbol a blot beside it would read as a degree sign; values only shows the figure alone.
TEST(TrayIcon, TheCaptionIsTheDisplayStylesLabel)
{
    const struct {
        MenuBarDisplayStyle style;
        MenuBarMetric metric;
        const char* caption;
    } cases[] = {
        {MenuBarDisplayStyle::detailed, M::cpu, "CPU"},
        {MenuBarDisplayStyle::compact, M::cpu, "C"},
        {MenuBarDisplayStyle::compact, M::temperature, "T"},
        {MenuBarDisplayStyle::compact, M::batteryPower, "B\u26A1"},
        {MenuBarDisplayStyle::valuesOnly, M::cpu, ""},
        {MenuBarDisplayStyle::valuesOnly, M::networkDown, "\u2193"},
    };
    for (const auto& c : cases) {
        platform::MemoryUserDefaults defaults;
        SettingsStore settings(defaults);
        settings.setMenuBarMetrics({c.metric});
        settings.setMenuBarDisplayStyle(c.style);
        const TrayReading reading = trayReading(sampled(), settings);
        EXPECT_EQ(reading.caption, QString::fromUtf8(c.caption));
        for (int cell : {22, 32, 64}) {
            const TrayCellFace face = trayCellFace(reading.value, cell, ColorScheme::dark, reading.caption, {12, true});
            EXPECT_EQ(face.caption, QString::fromUtf8(c.caption)) << c.caption << " at " << cell;
            EXPECT_EQ(face.symbol, cell >= 32 && c.style == MenuBarDisplayStyle::detailed) << c.caption << " at " << cell;
        }
    }
}

// A metric the machine cannot read gives the picture to the next one that has a reading.
TEST(TrayIcon, ShowsTheFirstMetricThatHasAReading)
{
    platform::MemoryUserDefaults defaults;
    SettingsStore settings(defaults);
    MenuBarMonitorSnapshot snapshot = sampled();
    snapshot.temperature.reset();
    snapshot.battery = MenuBarMonitorSnapshot::noBattery();

    settings.setMenuBarMetrics({M::temperature, M::battery, M::memory, M::cpu});
    TrayReading reading = trayReading(snapshot, settings);
    EXPECT_EQ(reading.value, QStringLiteral("58%"));
    EXPECT_EQ(reading.caption, QStringLiteral("RAM"));

    // Nothing read at all: the first metric, which shows the application's icon.
    settings.setMenuBarMetrics({M::temperature, M::battery});
    reading = trayReading(snapshot, settings);
    EXPECT_EQ(reading.caption, QStringLiteral("TEMP"));
    EXPECT_FALSE(trayCellFace(reading.value, 22, ColorScheme::light, reading.caption).showsValue());

    // Before the first sample every metric waits, and so does the picture.
    settings.setMenuBarMetrics({M::cpu, M::memory});
    reading = trayReading(MenuBarMonitorSnapshot::empty(), settings);
    EXPECT_EQ(reading.caption, QStringLiteral("CPU"));
    EXPECT_FALSE(trayCellFace(reading.value, 22, ColorScheme::light, reading.caption).showsValue());

    settings.setMenuBarMetrics({});
    reading = trayReading(snapshot, settings);
    EXPECT_TRUE(reading.value.isEmpty());
    EXPECT_TRUE(reading.caption.isEmpty());
}

} // namespace
} // namespace trayiconfacetest
