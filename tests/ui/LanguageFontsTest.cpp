#include "ui/LanguageFonts.h"
#include "ui/Theme.h"
#include "ui/ThemedLabel.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>

#include <gtest/gtest.h>

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace languagefontstest {
namespace {

struct FontCase {
    Lang lang;
    const char* first;   // the family tried first; the desktop's when empty
};

class LanguageFontTable : public ::testing::TestWithParam<FontCase> {};

TEST_P(LanguageFontTable, TheLanguagesOwnFaceLeadsTheDesktops)
{
    const FontCase& c = GetParam();
    const QStringList families = LanguageFonts::families(c.lang, QStringLiteral("Cantarell"));
    const QString first = *c.first ? QString::fromLatin1(c.first) : QStringLiteral("Cantarell");
    EXPECT_EQ(families.value(0), first);
    EXPECT_EQ(families.value(families.size() - 1), QStringLiteral("Cantarell")) << "Latin keeps the desktop's face";
    if (*c.first) {
        EXPECT_TRUE(QFontDatabase::hasFamily(first)) << c.first << " (fonts-noto-cjk, fonts-noto-core)";
    }
}

INSTANTIATE_TEST_SUITE_P(LanguageFonts, LanguageFontTable, ::testing::Values(
    FontCase{Lang::zhHans, "Noto Sans CJK SC"},
    FontCase{Lang::zhHant, "Noto Sans CJK TC"},
    FontCase{Lang::ja, "Noto Sans CJK JP"},
    FontCase{Lang::ko, "Noto Sans CJK KR"},
    FontCase{Lang::ar, "Noto Sans Arabic"},
    FontCase{Lang::en, ""},
    FontCase{Lang::fr, ""},
    FontCase{Lang::ptBR, ""}),
    [](const auto& info) { return rawValue(info.param.lang).replace(QLatin1Char('-'), QLatin1Char('_')).toStdString(); });

// A desktop already set in one CJK face does not keep it ahead of the app's language.
TEST(LanguageFonts, ADesktopInAnotherCjkFaceComesSecond)
{
    EXPECT_EQ(LanguageFonts::families(Lang::zhHans, QStringLiteral("Noto Sans CJK JP")),
              (QStringList{QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Sans CJK JP")}));
    EXPECT_EQ(LanguageFonts::families(Lang::ja, QStringLiteral("Noto Sans CJK JP")),
              QStringList{QStringLiteral("Noto Sans CJK JP")});
}

// The theme's fonts, and a label that took one before the change, follow the language.
TEST(LanguageFonts, ThemeFontsAndShownLabelsFollowTheLanguage)
{
    ThemedLabel label(QStringLiteral("用户"), Theme::fontTitle(), Theme::textPrimary());
    LanguageFonts::apply(Lang::zhHans);
    QCoreApplication::processEvents();   // widgets hear of the new font through the event loop
    EXPECT_EQ(Theme::fontBody().families().value(0), QStringLiteral("Noto Sans CJK SC"));
    EXPECT_EQ(label.font().families().value(0), QStringLiteral("Noto Sans CJK SC"));
    EXPECT_EQ(label.font().pixelSize(), 22);
    EXPECT_TRUE(Theme::monospaceFont(12).families().contains(QStringLiteral("Noto Sans CJK SC")));
    LanguageFonts::apply(Lang::zhHant);
    QCoreApplication::processEvents();
    EXPECT_EQ(label.font().families().value(0), QStringLiteral("Noto Sans CJK TC"));
    LanguageFonts::apply(Lang::en);
    QCoreApplication::processEvents();
    EXPECT_EQ(label.font().families().value(0), LanguageFonts::desktopFont().family());
}

// Paths and figures keep a fixed-width face whatever the language's own face: a label handed the
// theme's monospace font draws in a face of fixed pitch, the same one in every language.
TEST(LanguageFonts, MonospaceStaysFixedWidthInEveryLanguage)
{
    LanguageFonts::apply(Lang::en);
    const QString english = QFontInfo(Theme::monospaceFont(11)).family();
    for (Lang lang : allLangs()) {
        LanguageFonts::apply(lang);
        QCoreApplication::processEvents();
        ThemedLabel path(QStringLiteral("~/.cache/thumbnails"), Theme::monospaceFont(11), Theme::textSecondary());
        const QFontInfo drawn(path.font());
        EXPECT_TRUE(drawn.fixedPitch()) << rawValue(lang).toStdString() << " draws in " << drawn.family().toStdString();
        EXPECT_EQ(drawn.family(), english) << rawValue(lang).toStdString();
    }
    LanguageFonts::apply(Lang::en);
    QCoreApplication::processEvents();
}

// The face figures are set in. A desktop may name as its fixed-width face one whose figures other
// faces would have to fill in: Noto Sans Mono CJK SC lacks the Arabic-Indic digits (and fontconfig
// does not mark it fixed-pitch), a proportional face sets its signs narrower than its digits. Such
// a face gives way to one that sets every figure of every language in one width.
struct FamilyCase {
    const char* name;
    const char* desktop;
    const char* chosen;
};

class FixedWidthFamilyTable : public ::testing::TestWithParam<FamilyCase> {};

TEST_P(FixedWidthFamilyTable, IsTheDesktopsFaceOnlyWhenItSetsEveryFigureInOneWidth)
{
    const FamilyCase& c = GetParam();
    EXPECT_EQ(Theme::fixedWidthFamily(QString::fromUtf8(c.desktop)), QString::fromUtf8(c.chosen));
}

INSTANTIATE_TEST_SUITE_P(FixedWidthFamily, FixedWidthFamilyTable, ::testing::Values(
    FamilyCase{"EveryFigureInOneWidth", "DejaVu Sans Mono", "DejaVu Sans Mono"},
    FamilyCase{"LacksTheArabicIndicDigits", "Noto Sans Mono CJK SC", "DejaVu Sans Mono"},
    FamilyCase{"ProportionalSigns", "DejaVu Sans", "DejaVu Sans Mono"},
    FamilyCase{"ProportionalArabicFace", "Noto Sans Arabic", "DejaVu Sans Mono"},
    FamilyCase{"NotInstalled", "No Such Face", "DejaVu Sans Mono"},
    FamilyCase{"NoneNamed", "", "DejaVu Sans Mono"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace languagefontstest
