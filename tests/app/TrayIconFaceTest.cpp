#include "app/TrayIconFace.h"

#include <QFontMetricsF>
#include <QImage>

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace trayiconfacetest {
namespace {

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
    FaceCase{"SmallCellsShowNoUnit",       u"24%",         16, u"24",  u""},
    FaceCase{"DegreesKeepTheirSign",       u"47°C",        22, u"47",  u"°"},
    FaceCase{"ThreeDigitsLeaveNoRoom",     u"117°F",       24, u"117", u""},
    FaceCase{"HundredPercent",             u"100%",        22, u"100", u""},
    FaceCase{"BytesShowTheNumber",         u"384 GB",      24, u"384", u""},
    FaceCase{"RateKeepsOneDecimal",        u"2.3 MB/s",    22, u"2.3", u""},
    FaceCase{"LongDecimalIsRounded",       u"18.6 GB",     16, u"19",  u""},
    FaceCase{"RoundingCarries",            u"99.7 GB",     16, u"100", u""},
    FaceCase{"NegativePower",              u"-3.2 W",      24, u"-3.2", u""},
    FaceCase{"ArabicDigits",               u"\u0664\u0667\u00A0\u00B0C", 22, u"\u0664\u0667", u"°"},
    FaceCase{"DirectionMarksIgnored",      u"\u200F24\u066A", 24, u"24", nullptr},
    // As the Arabic status line writes a percentage and a size: the letter mark dropped, the
    // decimal rounded in the figure's own digits.
    FaceCase{"ArabicPercent",              u"\u0668\u0662\u066A\u061C", 22, u"\u0668\u0662", nullptr},
    FaceCase{"ArabicDecimalIsRounded",     u"\u0661\u0669\u066B\u0667 \u063A.\u0628", 16, u"\u0662\u0660", u""},
    FaceCase{"NotReadYetShowsTheIcon",     u"—",           22, u"",    u""},
    FaceCase{"NoBatteryShowsTheIcon",      u"AC",          22, u"",    u""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TrayIcon, InkFollowsThePanelNotTheWindow)
{
    const TrayCellFace onDark = trayCellFace(QStringLiteral("24%"), 22, ColorScheme::dark);
    const TrayCellFace onLight = trayCellFace(QStringLiteral("24%"), 22, ColorScheme::light);
    EXPECT_GT(onDark.ink.lightnessF(), 0.9);
    EXPECT_LT(onLight.ink.lightnessF(), 0.15);
    EXPECT_EQ(trayInk(ColorScheme::dark), onDark.ink);
}

TEST(TrayIcon, DigitsKeepOneWidthSoTheFigureDoesNotJitter)
{
    for (int cell : {16, 22, 24}) {
        const TrayCellFace ones = trayCellFace(QStringLiteral("11%"), cell, ColorScheme::dark);
        const TrayCellFace eights = trayCellFace(QStringLiteral("88%"), cell, ColorScheme::dark);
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
    EXPECT_LT(darkest, 60) << "a light panel needs dark ink";
    // Without a value the cell carries the application's icon.
    const QImage icon = renderTrayCell(trayCellFace(QStringLiteral("—"), 24, ColorScheme::light), 24, 1).toImage();
    EXPECT_GT(qAlpha(icon.pixel(12, 12)), 200);
}

} // namespace

namespace {

// Rows of the cell that hold ink, top to bottom.
std::pair<int, int> inkedRows(const QImage& image)
{
    int top = image.height(), bottom = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 128) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    return {top, bottom};
}

} // namespace

// The square cell names its metric under the number where both stay legible; a smaller cell,
// or a label too wide for it, shows the number alone.
TEST(TrayIcon, TheShortLabelGoesUnderTheFigureWhereItFits)
{
    const struct {
        const char* label;
        int cell;
        bool shown;
    } cases[] = {{"CPU", 22, true}, {"TEMP", 24, true}, {"CPU", 16, false}, {"FREE DISK SPACE", 22, false}};
    for (const auto& c : cases) {
        const TrayCellFace face = trayCellFace(QStringLiteral("47%"), c.cell, ColorScheme::light, QString::fromUtf8(c.label));
        EXPECT_EQ(face.label.isEmpty(), !c.shown) << c.label << " in " << c.cell;
        EXPECT_EQ(face.figure, QStringLiteral("47")) << c.label;
        EXPECT_GE(face.pixelSize, trayMinimumPixelSize(c.cell)) << c.label;
        EXPECT_LE(face.width, c.cell - 2) << c.label;
        if (c.shown) {
            EXPECT_LE(QFontMetricsF(face.labelFont).horizontalAdvance(face.label), c.cell - 2) << c.label;
        }
    }

    // Drawn, the labelled cell's ink reaches further down than the figure alone does, and stays inside.
    const QImage bare = renderTrayCell(trayCellFace(QStringLiteral("47%"), 22, ColorScheme::light), 22, 1).toImage();
    const QImage labelled =
        renderTrayCell(trayCellFace(QStringLiteral("47%"), 22, ColorScheme::light, QStringLiteral("CPU")), 22, 1).toImage();
    const auto [bareTop, bareBottom] = inkedRows(bare);
    const auto [top, bottom] = inkedRows(labelled);
    EXPECT_GT(bottom, bareBottom);
    EXPECT_GE(top, 0);
    EXPECT_LE(bottom, 21);
}

// Under the figure the label keeps a clear row of its own: a label touching the digits reads as
// neither. Digits of other scripts and a decimal comma reach lower than the Latin cap height.
TEST(TrayIcon, TheLabelKeepsClearOfTheFigure)
{
    const struct {
        const char16_t* value;
        const char* label;
        int cell;
    } cases[] = {
        {u"24%", "CPU", 22},
        {u"47\u00B0C", "TEMP", 22},
        {u"2,3 MB/s", "\u2193", 22},
        {u"\u0662\u0664\u066A", "CPU", 22},
        {u"\u0664\u0667\u00A0\u00B0C", "TEMP", 24},
        {u"\u0662\u066B\u0663", "\u2193", 24},
    };
    for (const auto& c : cases) {
        const QString value = QString::fromUtf16(c.value);
        const TrayCellFace face = trayCellFace(value, c.cell, ColorScheme::light, QString::fromUtf8(c.label));
        ASSERT_TRUE(face.showsValue()) << c.label;
        if (face.label.isEmpty())
            continue;   // the number alone is a fine answer; an overlap is not
        const QImage image = renderTrayCell(face, c.cell, 1).toImage();
        // Rows with any ink, top to bottom: the figure's run, at least one clear row, the label's run.
        std::vector<bool> inked(std::size_t(image.height()), false);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) > 24)
                    inked[std::size_t(y)] = true;
        const auto first = std::find(inked.begin(), inked.end(), true);
        const auto last = std::find(inked.rbegin(), inked.rend(), true).base();
        ASSERT_TRUE(first < last) << c.label;
        EXPECT_NE(std::find(first, last, false), last)
            << "the label touches the figure: " << value.toStdString() << " / " << c.label << " in " << c.cell;
    }
}
} // namespace trayiconfacetest
