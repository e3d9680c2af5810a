/*
 * Checks the path from colour text to the palette a widget ends up with: hex strings become
 * colours, light and dark pairs resolve to one of them by scheme, and a scheme becomes a palette
 * from which it can be read back. Hex parsing and the choice of scheme run as value-parameterized
 * tables, where one test body serves a list of named rows. The other tests call the theme
 * functions directly, and many take colorFromHex as their yardstick, so a parsing error shows up
 * there too. The last test drives the shared Appearance object, which changes the palette of the
 * whole application.
 */
#include "models/CleanGroup.h"
#include "ui/Appearance.h"
#include "ui/DesktopAppearance.h"
#include "ui/Theme.h"

#include <QDBusVariant>
#include <QApplication>
#include <QWidget>
#include <gtest/gtest.h>

#include <cmath>

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace themetest {
namespace {

struct HexCase {
    // Becomes the last part of the test's name through the lambda at the end of the table, so it
    // must be unique there and hold only letters, digits and underscores.
    const char* name;
    const char16_t* text;
    int red, green, blue, alpha;
};

class HexTable : public ::testing::TestWithParam<HexCase> {};

TEST_P(HexTable, ReadsAsHexScannersDo)
{
    const HexCase& c = GetParam();
    const QColor color = colorFromHex(c.text);
    EXPECT_EQ(color.red(), c.red);
    EXPECT_EQ(color.green(), c.green);
    EXPECT_EQ(color.blue(), c.blue);
    EXPECT_EQ(color.alpha(), c.alpha);
}

// Eight characters are read as red, green, blue, alpha, so 5B4FE080 ends in alpha 0x80 = 128;
// other lengths use the low 24 bits and are opaque. FFF is therefore 0x000FFF, giving 00, 0F, FF,
// and the nine digits AB5B4FE0F keep only B4FE0F. Reading stops at the first character that is no
// hex digit, and no digits at all give opaque black. Nineteen digits overflow 64 bits and come out
// as all ones, hence white.
INSTANTIATE_TEST_SUITE_P(Theme, HexTable, ::testing::Values(
    HexCase{"SixDigits",           u"5B4FE0",        0x5B, 0x4F, 0xE0, 255},
    HexCase{"LowerCase",           u"5b4fe0",        0x5B, 0x4F, 0xE0, 255},
    HexCase{"NumberSign",          u"#5B4FE0",       0x5B, 0x4F, 0xE0, 255},
    HexCase{"SpacesAndNewlines",   u" \n\t5B4FE0 \r\n", 0x5B, 0x4F, 0xE0, 255},
    HexCase{"EightDigitsAlpha",    u"5B4FE080",      0x5B, 0x4F, 0xE0, 128},
    HexCase{"ThreeDigitsNotExpanded", u"FFF",        0x00, 0x0F, 0xFF, 255},
    HexCase{"Empty",               u"",              0, 0, 0, 255},
    HexCase{"NoHexDigits",         u"purple",        0, 0, 0, 255},
    HexCase{"TwoNumberSigns",      u"##5B4FE0",      0, 0, 0, 255},
    HexCase{"TrailingJunkIgnored", u"5B4FE0z",       0x5B, 0x4F, 0xE0, 255},
    // Eight characters decide the layout even when fewer of them are digits.
    HexCase{"EightCharsSixDigits", u"5B4FE0zz",      0x00, 0x5B, 0x4F, 0xE0},
    HexCase{"HexPrefixSkipped",    u"0x5B4FE0",      0x00, 0x5B, 0x4F, 0xE0},
    HexCase{"HigherBitsIgnored",   u"AB5B4FE0F",     0xB4, 0xFE, 0x0F, 255},
    HexCase{"OverflowSaturates",   u"123456789ABCDEF0123", 0xFF, 0xFF, 0xFF, 255}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Theme, AdaptiveTokensFollowTheScheme)
{
    // The surface is checked against literal components, so it does not depend on colorFromHex as
    // the accent below does.
    EXPECT_EQ(Theme::surface().resolve(ColorScheme::dark), QColor(0x1E, 0x1D, 0x27));
    EXPECT_EQ(Theme::surface().resolve(ColorScheme::light), QColor(Qt::white));
    EXPECT_EQ(Theme::accent().resolve(ColorScheme::dark), colorFromHex(u"A79CFF"));
    EXPECT_EQ(Theme::accent().resolve(ColorScheme::light), colorFromHex(u"5B4FE0"));
    // The same constant every time.
    EXPECT_EQ(&Theme::textSecondary(), &Theme::textSecondary());
}

// The product is clamped, not the opacity: at opacity 2 the dark alpha 128 doubles to 256 and is
// cut to 255, where an opacity clamped to 1 first would leave it at 128. At 0.5 the light alpha
// 255 gives 127.5, which rounds to 128.
TEST(Theme, AFadedTokenKeepsItsHuesAndScalesItsOwnAlphaInBothSchemes)
{
    const ThemeColor token(u"A79CFF80", u"5B4FE0");
    struct Case {
        qreal opacity;
        int darkAlpha, lightAlpha;
    };
    for (const Case& c : {Case{1, 128, 255}, Case{0.5, 64, 128}, Case{0, 0, 0}, Case{2, 255, 255}, Case{-1, 0, 0}}) {
        const ThemeColor faded = fadedColor(token, c.opacity);
        const QColor dark = faded.resolve(ColorScheme::dark);
        const QColor light = faded.resolve(ColorScheme::light);
        // rgb() reports full alpha whatever the colour's own is, so this compares the hues alone.
        EXPECT_EQ(dark.rgb(), colorFromHex(u"A79CFF").rgb()) << c.opacity;
        EXPECT_EQ(light.rgb(), colorFromHex(u"5B4FE0").rgb()) << c.opacity;
        EXPECT_EQ(dark.alpha(), c.darkAlpha) << c.opacity;
        EXPECT_EQ(light.alpha(), c.lightAlpha) << c.opacity;
    }
}

TEST(Theme, GroupTints)
{
    // Compared with the accent token instead of a hex value, so a new accent colour needs no
    // change here.
    for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark})
        EXPECT_EQ(Theme::tint(CleanGroup::storage).resolve(scheme), Theme::accent().resolve(scheme));
    EXPECT_EQ(Theme::tint(CleanGroup::developer).resolve(ColorScheme::dark), colorFromHex(u"BF5AF2"));
    EXPECT_EQ(Theme::tint(CleanGroup::system).resolve(ColorScheme::light), colorFromHex(u"5AC8FA"));
}

TEST(Theme, GradientsMirrorAlongTheLine)
{
    const QRectF rect(10, 0, 100, 20);
    const QLinearGradient ltr = Theme::heroGradient().in(rect, Qt::LeftToRight);
    const QLinearGradient rtl = Theme::heroGradient().in(rect, Qt::RightToLeft);
    // The line runs at half the rectangle's height, 20 / 2 = 10, from x = 10 to 10 + 100 = 110;
    // right to left it starts at the 110 end.
    EXPECT_EQ(ltr.start(), QPointF(10, 10));
    EXPECT_EQ(ltr.finalStop(), QPointF(110, 10));
    EXPECT_EQ(rtl.start(), QPointF(110, 10));
    // Fatal on failure, because the next check indexes the second stop.
    ASSERT_EQ(ltr.stops().size(), 3);
    EXPECT_DOUBLE_EQ(ltr.stops()[1].first, 0.5);
    EXPECT_EQ(Theme::gradientBlue()[0], colorFromHex(u"3D8EF2"));
}

// pixelSize() is -1 for a font sized in points, so these checks also fail if a font changes its
// unit.
TEST(Theme, FontsUsePixelSizes)
{
    EXPECT_EQ(Theme::fontDisplay().pixelSize(), 28);
    EXPECT_EQ(Theme::fontCallout().pixelSize(), 13);
    EXPECT_EQ(Theme::fontCaptionBold().weight(), QFont::DemiBold);
}

TEST(Theme, PaletteCarriesTheSchemeBack)
{
    QWidget widget;
    for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        widget.setPalette(Theme::palette(scheme));
        EXPECT_EQ(schemeOf(widget), scheme);
        EXPECT_EQ(widget.palette().color(QPalette::Base), Theme::surface().resolve(scheme));
    }
    // A child on a gradient keeps its parent's scheme.
    widget.setPalette(Theme::palette(ColorScheme::light));
    QWidget child(&widget);
    QPalette onGradient = child.palette();
    // A gradient brush has no single colour to tell light from dark by, so schemeOf must not
    // depend on this role being a plain colour.
    onGradient.setBrush(QPalette::Window, QLinearGradient(0, 0, 10, 0));
    child.setPalette(onGradient);
    EXPECT_EQ(schemeOf(child), ColorScheme::light);
}

struct SchemeCase {
    const char* name;
    AppearanceMode mode;
    // Empty when the desktop states no preference; the window colour then decides.
    std::optional<ColorScheme> desktop;
    // An invalid colour stands for an unknown one, and the result is then light.
    QColor desktopWindow;
    ColorScheme expected;
};

class SchemeTable : public ::testing::TestWithParam<SchemeCase> {};

TEST_P(SchemeTable, ForcedBeatsDesktop)
{
    const SchemeCase& c = GetParam();
    EXPECT_EQ(resolveColorScheme(c.mode, c.desktop, c.desktopWindow), c.expected);
}

// In the forced rows both the desktop preference and the window colour contradict the mode, so a
// leak from either would fail the row.
INSTANTIATE_TEST_SUITE_P(Theme, SchemeTable, ::testing::Values(
    SchemeCase{"ForcedDarkOnLightDesktop", AppearanceMode::dark, ColorScheme::light, Qt::white, ColorScheme::dark},
    SchemeCase{"ForcedLightOnDarkDesktop", AppearanceMode::light, ColorScheme::dark, Qt::black, ColorScheme::light},
    SchemeCase{"SystemTakesPreference", AppearanceMode::system, ColorScheme::dark, Qt::white, ColorScheme::dark},
    SchemeCase{"SystemFallsBackToPalette", AppearanceMode::system, std::nullopt, QColor(30, 30, 30), ColorScheme::dark},
    SchemeCase{"SystemLightPalette", AppearanceMode::system, std::nullopt, QColor(240, 240, 240), ColorScheme::light},
    SchemeCase{"NothingKnown", AppearanceMode::system, std::nullopt, QColor(), ColorScheme::light}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Theme, PortalColorSchemeValues)
{
    EXPECT_EQ(DesktopAppearance::schemeFromPortalValue(QVariant(1u)), ColorScheme::dark);
    EXPECT_EQ(DesktopAppearance::schemeFromPortalValue(QVariant(2u)), ColorScheme::light);
    EXPECT_EQ(DesktopAppearance::schemeFromPortalValue(QVariant(0u)), std::nullopt);
    // Older portals wrap the value once more.
    EXPECT_EQ(DesktopAppearance::schemeFromPortalValue(QVariant::fromValue(QDBusVariant(QVariant(1u)))),
              ColorScheme::dark);
    // Text is not interpreted, even when it spells a scheme.
    EXPECT_EQ(DesktopAppearance::schemeFromPortalValue(QVariant(QStringLiteral("dark"))), std::nullopt);
}

TEST(Theme, AppearanceFollowsModeAndAppliesPalette)
{
    Appearance& appearance = Appearance::shared();
    // Set before the mode is forced to dark, which hides it; it takes effect once the mode returns
    // to system below.
    appearance.setDesktopPreference(ColorScheme::light);
    appearance.setMode(AppearanceMode::dark);
    EXPECT_EQ(appearance.scheme(), ColorScheme::dark);
    QWidget widget;
    EXPECT_EQ(schemeOf(widget), ColorScheme::dark);
    appearance.setMode(AppearanceMode::system);
    EXPECT_EQ(appearance.scheme(), ColorScheme::light);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), Theme::background().resolve(ColorScheme::light));
    QWidget later;
    EXPECT_EQ(schemeOf(later), ColorScheme::light);
}

} // namespace
} // namespace themetest
