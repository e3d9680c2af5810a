#include "ui/Theme.h"
#include "ui/ThemeHues.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QRawFont>

#include <algorithm>

QLinearGradient ThemeGradient::in(const QRectF& rect, Qt::LayoutDirection direction) const
{
    const auto place = [&](QPointF unit) {
        const qreal x = direction == Qt::RightToLeft ? 1.0 - unit.x() : unit.x();
        return QPointF(rect.left() + x * rect.width(), rect.top() + unit.y() * rect.height());
    };
    QLinearGradient gradient(place(start), place(end));
    gradient.setStops(stops);
    return gradient;
}

namespace Theme {

namespace {

ThemeGradient evenGradient(std::initializer_list<const char16_t*> hexes, QPointF start, QPointF end)
{
    ThemeGradient gradient{{}, start, end};
    const qsizetype count = qsizetype(hexes.size());
    qsizetype index = 0;
    for (const char16_t* hex : hexes)
        gradient.stops.append({count > 1 ? qreal(index++) / qreal(count - 1) : 0.0, colorFromHex(hex)});
    return gradient;
}

// Only size and weight are set: the family is the application font's (the language's, see
// LanguageFonts), and a widget given this font keeps following it when the language changes.
QFont uiFont(int pixelSize, QFont::Weight weight)
{
    QFont font;
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

} // namespace

#define FERNSBY_ADAPTIVE(name, dark, light)            \
    const ThemeColor& name()                           \
    {                                                  \
        static const ThemeColor color(u"" dark, u"" light); \
        return color;                                  \
    }

FERNSBY_ADAPTIVE(background, "131219", "F5F4FA")
FERNSBY_ADAPTIVE(surface, "1E1D27", "FFFFFF")
FERNSBY_ADAPTIVE(sidebarBackground, "17161F", "EFEDF7")
FERNSBY_ADAPTIVE(stroke, "34323F", "E3E0EE")
FERNSBY_ADAPTIVE(accent, "A79CFF", "5B4FE0")
FERNSBY_ADAPTIVE(success, "6FD6A8", "16936A")
FERNSBY_ADAPTIVE(warning, "F2C26B", "C27C0E")
FERNSBY_ADAPTIVE(danger, "FF8A9A", "D9384F")
FERNSBY_ADAPTIVE(textPrimary, "EEEDF5", "16141F")
FERNSBY_ADAPTIVE(textSecondary, "A9A6BA", "686579")
FERNSBY_ADAPTIVE(info, "5AA9FF", "1F6FE0")
FERNSBY_ADAPTIVE(controlStroke, "77738B", "7F7B8F")
FERNSBY_ADAPTIVE(blue, "3B93FF", "0B6FE8")
FERNSBY_ADAPTIVE(purple, "C06AF0", "9B3FD0")
FERNSBY_ADAPTIVE(orange, "FFA233", "E27600")
FERNSBY_ADAPTIVE(teal, "45C8DB", "1A9AAE")
FERNSBY_ADAPTIVE(green, "3CD26A", "22A046")
FERNSBY_ADAPTIVE(pink, "FF5C7E", "E5365E")
FERNSBY_ADAPTIVE(grey, "9C9AA6", "7E7C88")

#undef FERNSBY_ADAPTIVE

#define FERNSBY_PAIR(name, first, second)                               \
    const GradientPair& name()                                          \
    {                                                                   \
        static const GradientPair colors = gradientColors(u"" first, u"" second); \
        return colors;                                                  \
    }

FERNSBY_PAIR(gradientRed, "E5485F", "A3203A")
FERNSBY_PAIR(gradientGreen, "7FB52A", "3E6B12")
FERNSBY_PAIR(gradientIndigo, "7067F0", "3F33C4")
FERNSBY_PAIR(gradientBlue, "3D8EF2", "1D4FB0")
FERNSBY_PAIR(gradientOrange, "F29A3D", "B85A12")
FERNSBY_PAIR(gradientTeal, "2FB3B0", "13706E")

#undef FERNSBY_PAIR

GradientPair gradientColors(QStringView first, QStringView second)
{
    return {colorFromHex(first), colorFromHex(second)};
}

const ThemeGradient& heroGradient()
{
    static const ThemeGradient gradient =
        evenGradient({u"4F46E5", u"8B5CF6", u"E26BB4"}, {0.0, 0.5}, {1.0, 0.5});
    return gradient;
}

const ThemeGradient& brandGradient()
{
    static const ThemeGradient gradient =
        evenGradient({u"6D5DF6", u"A06BF0", u"E77BB8"}, {0.0, 0.0}, {1.0, 1.0});
    return gradient;
}

const ThemeGradient& reclaimGradient()
{
    static const ThemeGradient gradient = evenGradient({u"FF8A6B", u"F2557A"}, {0.0, 0.0}, {1.0, 1.0});
    return gradient;
}

QFont fontDisplay() { return uiFont(28, QFont::ExtraBold); }
QFont fontTitle() { return uiFont(22, QFont::DemiBold); }
QFont fontHeadline() { return uiFont(18, QFont::DemiBold); }
QFont fontBody() { return uiFont(15, QFont::Normal); }
QFont fontBodyMedium() { return uiFont(15, QFont::Medium); }
QFont fontCallout() { return uiFont(13, QFont::Normal); }
QFont fontCaption() { return uiFont(11, QFont::Medium); }
QFont fontCaptionBold() { return uiFont(11, QFont::DemiBold); }

QFont font(int pixelSize, QFont::Weight weight) { return uiFont(pixelSize, weight); }

namespace {

// Every character the interface writes figures with, in any of its languages: Western and
// Arabic-Indic digits, the Arabic decimal and group separators and percent sign, the Latin ones.
constexpr QStringView kFigureCharacters = u"0123456789\u0660\u0661\u0662\u0663\u0664\u0665\u0666\u0667\u0668\u0669\u066B\u066C\u066A.,%";

// Whether `family` is installed and has a glyph of one advance for each figure character. A face
// that lacks some would hand them to the next face in line (the language's, proportional and
// taller), so a figure would change width as it changes and its line would grow.
bool setsFiguresInOneWidth(const QString& family)
{
    QFont font(family);
    font.setPixelSize(48);
    const QRawFont raw = QRawFont::fromFont(font);
    if (!raw.isValid() || raw.familyName().compare(family, Qt::CaseInsensitive) != 0)
        return false;
    const QList<quint32> glyphs = raw.glyphIndexesForString(kFigureCharacters.toString());
    if (glyphs.size() != kFigureCharacters.size() || glyphs.contains(0u))
        return false;
    const QList<QPointF> advances = raw.advancesForGlyphIndexes(glyphs);
    return std::all_of(advances.cbegin(), advances.cend(),
                       [&](QPointF advance) { return qFuzzyCompare(advance.x(), advances.first().x()); });
}

} // namespace

QString fixedWidthFamily(const QString& desktopFamily)
{
    // fonts-dejavu-core, which setup installs and every Debian desktop has.
    const QString dependable = QStringLiteral("DejaVu Sans Mono");
    for (const QString& family : {desktopFamily, dependable})
        if (!family.isEmpty() && setsFiguresInOneWidth(family))
            return family;
    return desktopFamily.isEmpty() ? dependable : desktopFamily;
}

QString monospaceFamily()
{
    // The desktop names its fixed-width font by an alias ("monospace") that only fontconfig
    // resolves. Leading a list of families, an alias is skipped for the first real face, which
    // is the language's (a proportional Arabic or CJK face): so the list starts with the face
    // the alias stands for, or the one standing in for it.
    static const QString family =
        fixedWidthFamily(QFontInfo(QFontDatabase::systemFont(QFontDatabase::FixedFont)).family());
    return family;
}

QFont monospaceFont(int pixelSize, QFont::Weight weight)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // Letters the fixed-width face lacks come from the language's faces, not the system's guess.
    // Arabic letters it has but cannot join: FixedWidthText draws those.
    QStringList families{monospaceFamily()};
    for (const QString& family : QGuiApplication::font().families())
        if (!families.contains(family))
            families << family;
    font.setFamilies(families);
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

ThemeColor tint(CleanGroup group)
{
    switch (group) {
    case CleanGroup::storage:
        return accent();
    case CleanGroup::developer:
        return ThemeColor(u"BF5AF2", u"AF52DE");
    case CleanGroup::system:
        return ThemeColor(u"64D2FF", u"5AC8FA");
    }
    return accent();
}

QPalette palette(ColorScheme scheme)
{
    const auto c = [scheme](const ThemeColor& token) { return token.resolve(scheme); };
    const QColor window = c(background());
    const QColor base = c(surface());
    const QColor text = c(textPrimary());
    const QColor secondary = c(textSecondary());
    const QColor line = c(stroke());
    const QColor highlight = c(accent());
    const QColor onHighlight = scheme == ColorScheme::dark ? window : QColor(Qt::white);

    QPalette p;
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool disabled = group == QPalette::Disabled;
        p.setColor(group, QPalette::Window, window);
        p.setColor(group, QPalette::WindowText, disabled ? secondary : text);
        p.setColor(group, QPalette::Base, base);
        p.setColor(group, QPalette::AlternateBase, c(sidebarBackground()));
        p.setColor(group, QPalette::Text, disabled ? secondary : text);
        p.setColor(group, QPalette::PlaceholderText, secondary);
        p.setColor(group, QPalette::Button, base);
        p.setColor(group, QPalette::ButtonText, disabled ? secondary : text);
        p.setColor(group, QPalette::BrightText, Qt::white);
        p.setColor(group, QPalette::Highlight, disabled ? line : highlight);
        p.setColor(group, QPalette::HighlightedText, onHighlight);
        p.setColor(group, QPalette::Link, highlight);
        p.setColor(group, QPalette::LinkVisited, highlight);
        p.setColor(group, QPalette::ToolTipBase, base);
        p.setColor(group, QPalette::ToolTipText, text);
        // Fusion draws bevels and frames from these.
        p.setColor(group, QPalette::Light, scheme == ColorScheme::dark ? line.lighter(130) : QColor(Qt::white));
        p.setColor(group, QPalette::Midlight, line);
        p.setColor(group, QPalette::Mid, line.darker(scheme == ColorScheme::dark ? 90 : 110));
        p.setColor(group, QPalette::Dark, line.darker(150));
        p.setColor(group, QPalette::Shadow, QColor(0, 0, 0, scheme == ColorScheme::dark ? 160 : 60));
    }
    return p;
}

} // namespace Theme
