#include "app/QtTranslations.h"

#include <QCoreApplication>
#include <QDir>

#include <gtest/gtest.h>

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace qttranslationstest {
namespace {

// Without its mnemonic mark, which each language places on a letter of its own.
QString copyText()
{
    return QCoreApplication::translate("QLineEdit", "&Copy").remove(QLatin1Char('&'));
}

TEST(QtTranslations, EveryLanguageButEnglishHasItsCatalogueInstalled)
{
    for (Lang lang : allLangs()) {
        const QString name = QtTranslations::catalogueName(lang);
        if (lang == Lang::en) {
            EXPECT_TRUE(name.isEmpty());
            continue;
        }
        EXPECT_TRUE(QDir(QtTranslations::folder()).exists(name + QStringLiteral(".qm")))
            << name.toStdString() << " (qt6-translations-l10n)";
    }
}

// The context menu of every text field: Qt's own words, in the chosen language, swapped without
// a restart and never stacked on the previous language's.
TEST(QtTranslations, QtsOwnTextsFollowTheLanguage)
{
    QtTranslations translations;
    EXPECT_EQ(copyText(), QStringLiteral("Copy"));
    EXPECT_TRUE(translations.apply(Lang::fr));
    EXPECT_TRUE(copyText().contains(QStringLiteral("Copier"))) << copyText().toStdString();
    EXPECT_TRUE(translations.apply(Lang::zhHans));
    EXPECT_TRUE(copyText().contains(QStringLiteral("复制"))) << copyText().toStdString();
    EXPECT_TRUE(translations.apply(Lang::ar));
    EXPECT_NE(copyText(), QStringLiteral("Copy"));
    EXPECT_FALSE(translations.apply(Lang::en));
    EXPECT_EQ(copyText(), QStringLiteral("Copy"));
}

} // namespace
} // namespace qttranslationstest
