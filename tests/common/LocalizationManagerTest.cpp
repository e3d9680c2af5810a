/*
 * Checks how the user's language choice turns into the language used for lookups.
 * LocalizationManager reads a raw name from the user defaults, resolves it, with the list of
 * preferred languages when the choice is `system`, and sets the result in the process-wide
 * LanguageState; a later assignment also stores the choice and emits a signal. The remaining tests
 * cover the resolving rules, the raw names and codes, and the display names. Tests that change the
 * lookup language or the resources folder must undo it, because both outlive the test.
 */
#include "common/AppLanguage.h"
#include "common/LanguageState.h"
#include "common/LocalizationManager.h"
#include "common/Localized.h"
#include "platform/ResourcesFolder.h"
#include "platform/UserDefaults.h"
#include "support/TempDir.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace localizationmanagertest {
namespace {

// Every test leaves the process-wide lookup language as it found it: English.
class LocalizationManagerTest : public ::testing::Test {
protected:
    void TearDown() override { LanguageState::shared().setValue(Lang::en); }

    // An in-memory store, created anew with the fixture for each test, so a stored choice does not
    // reach the next test.
    platform::MemoryUserDefaults m_defaults;
    // The managers get a lambda that reads this list whenever it is called, not a copy of it. A
    // test can therefore change the list after building a manager and see which operations ask for
    // it again.
    QStringList m_preferred;
};

TEST_F(LocalizationManagerTest, LoadsTheStoredChoiceWithoutWritingItBack)
{
    {
        LocalizationManager manager(m_defaults, [this] { return m_preferred; });
        EXPECT_EQ(manager.language(), AppLanguage::system);
        // Starting with nothing stored must leave the store empty, so that "never chosen" stays
        // distinct from a stored `system`.
        EXPECT_FALSE(m_defaults.hasStoredValue("appLanguage"));
    }
    // A stored value counts only if it is a string that matches a raw name exactly, including
    // case: "French", the code "fr", an empty string and a number all fall back to `system`.
    const struct {
        QVariant stored;
        AppLanguage expected;
    } cases[] = {
        {QStringLiteral("french"), AppLanguage::french},
        {QStringLiteral("chineseTraditional"), AppLanguage::chineseTraditional},
        {QStringLiteral("French"), AppLanguage::system},
        {QStringLiteral("fr"), AppLanguage::system},
        {QString(), AppLanguage::system},
        {QVariant(qint64(3)), AppLanguage::system},
    };
    for (const auto& c : cases) {
        m_defaults.setValue("appLanguage", c.stored);
        LocalizationManager manager(m_defaults, [this] { return m_preferred; });
        EXPECT_EQ(manager.language(), c.expected) << c.stored.toString().toStdString();
        // The fallback applies in memory only. Even a value that was not understood stays in the
        // store as it was.
        EXPECT_EQ(m_defaults.value("appLanguage"), c.stored);   // untouched
    }
}

TEST_F(LocalizationManagerTest, StartUpSetsTheLookupLanguage)
{
    m_defaults.setValue("appLanguage", QStringLiteral("german"));
    LocalizationManager german(m_defaults, [this] { return m_preferred; });
    EXPECT_EQ(LanguageState::shared().value(), Lang::de);

    m_defaults.removeValue("appLanguage");
    m_preferred = {"ko-KR", "en-US"};
    // Built while the first manager still exists: the lookup language is shared, so the later
    // constructor replaces German. With nothing stored the choice is `system`, and the first
    // preferred entry, ko-KR, decides.
    LocalizationManager system(m_defaults, [this] { return m_preferred; });
    EXPECT_EQ(LanguageState::shared().value(), Lang::ko);
}

TEST_F(LocalizationManagerTest, EveryAssignmentPersistsSwitchesAndNotifies)
{
    LocalizationManager manager(m_defaults, [this] { return m_preferred; });
    QSignalSpy changed(&manager, &LocalizationManager::languageChanged);

    manager.setLanguage(AppLanguage::japanese);
    EXPECT_EQ(m_defaults.value("appLanguage").toString(), QStringLiteral("japanese"));
    EXPECT_EQ(LanguageState::shared().value(), Lang::ja);
    EXPECT_EQ(changed.count(), 1);

    // The same value again still writes and notifies.
    m_defaults.removeValue("appLanguage");
    // The stored value was removed just before so that a repeated write can be seen; without that,
    // the old value would satisfy the check even if nothing had been written.
    manager.setLanguage(AppLanguage::japanese);
    EXPECT_EQ(m_defaults.value("appLanguage").toString(), QStringLiteral("japanese"));
    EXPECT_EQ(changed.count(), 2);

    // `system` is stored as such, and resolves with the list of the moment of assignment.
    m_preferred = {"es-419"};
    manager.setLanguage(AppLanguage::system);
    EXPECT_EQ(m_defaults.value("appLanguage").toString(), QStringLiteral("system"));
    EXPECT_EQ(LanguageState::shared().value(), Lang::es);
    m_preferred = {"fr"};
    EXPECT_EQ(LanguageState::shared().value(), Lang::es);   // not until the next assignment
}

TEST_F(LocalizationManagerTest, LanguageIsANotifyingProperty)
{
    LocalizationManager manager(m_defaults, [this] { return m_preferred; });
    QSignalSpy changed(&manager, &LocalizationManager::languageChanged);
    // setProperty returns false when the class declares no such writable property, so the test
    // stops there. The checks after it show that writing through the property system has the same
    // effects as calling the setter: one signal and a new lookup language.
    ASSERT_TRUE(manager.setProperty("language", QVariant::fromValue(AppLanguage::arabic)));
    EXPECT_EQ(manager.property("language").value<AppLanguage>(), AppLanguage::arabic);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(LanguageState::shared().value(), Lang::ar);
}

TEST_F(LocalizationManagerTest, LayoutDirectionFollowsTheResolvedLanguageAtEachCall)
{
    LocalizationManager manager(m_defaults, [this] { return m_preferred; });
    manager.setLanguage(AppLanguage::arabic);
    EXPECT_EQ(manager.layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(manager.locale().language(), QLocale::Arabic);
    manager.setLanguage(AppLanguage::english);
    EXPECT_EQ(manager.layoutDirection(), Qt::LeftToRight);

    manager.setLanguage(AppLanguage::system);
    // No assignment follows this change, yet the direction does. layoutDirection() resolves the
    // choice afresh at each call, unlike the shared lookup language, which keeps its value until
    // the next assignment. In the second list German comes first, so Arabic further down has no
    // effect.
    m_preferred = {"ar-SA", "en"};
    EXPECT_EQ(manager.layoutDirection(), Qt::RightToLeft);
    m_preferred = {"de-DE", "ar"};
    EXPECT_EQ(manager.layoutDirection(), Qt::LeftToRight);
}

// As above, the name ends up in the test's name. The list is in order of preference, with entries
// as a system may report them: with or without script and region, joined by dashes or underscores.
struct ResolveCase {
    const char* name;
    QStringList preferred;
    Lang expected;
};

class SystemResolution : public ::testing::TestWithParam<ResolveCase> {};

TEST_P(SystemResolution, PicksTheFirstSupportedLanguage)
{
    const ResolveCase& c = GetParam();
    EXPECT_EQ(resolvedLang(AppLanguage::system, c.preferred), c.expected) << c.preferred.join(',').toStdString();
}

// Entries are tried in order and the first supported one wins; if none is, the result is English.
// A language matches as a whole code or when a dash follows it, after case and underscores have
// been evened out: "DE_at" is German, but "arn" is not Arabic, so the next entry decides. Chinese
// is traditional with the script Hant or the regions TW, HK and MO, and otherwise simplified, as
// for "zh-SG" or a bare "zh". Any Portuguese gives the Brazilian one.
INSTANTIATE_TEST_SUITE_P(AppLanguage, SystemResolution, ::testing::Values(
    ResolveCase{"HantScript", {"zh-Hant-TW"}, Lang::zhHant},
    ResolveCase{"Taiwan", {"zh-TW"}, Lang::zhHant},
    ResolveCase{"HongKongUnderscore", {"zh_HK"}, Lang::zhHant},
    ResolveCase{"Macau", {"zh-MO"}, Lang::zhHant},
    ResolveCase{"HansScript", {"zh-Hans-CN"}, Lang::zhHans},
    ResolveCase{"Mainland", {"zh-CN"}, Lang::zhHans},
    ResolveCase{"BareChinese", {"zh"}, Lang::zhHans},
    ResolveCase{"SingaporeHasNoHant", {"zh-SG"}, Lang::zhHans},
    ResolveCase{"EuropeanPortuguese", {"pt-PT"}, Lang::ptBR},
    ResolveCase{"BarePortuguese", {"pt"}, Lang::ptBR},
    ResolveCase{"PortugueseIsNotAPrefixOfAnother", {"pus", "fr"}, Lang::fr},
    ResolveCase{"BritishEnglish", {"en-GB"}, Lang::en},
    ResolveCase{"LatinAmericanSpanish", {"es-419"}, Lang::es},
    ResolveCase{"CaseAndUnderscoreIgnored", {"DE_at"}, Lang::de},
    ResolveCase{"KoreanFirst", {"ko-KR", "en"}, Lang::ko},
    ResolveCase{"SkipsUnsupported", {"it-IT", "fr-FR"}, Lang::fr},
    ResolveCase{"PrefixNeedsADash", {"arn", "ja"}, Lang::ja},
    ResolveCase{"NothingSupported", {"it"}, Lang::en},
    ResolveCase{"EmptyList", {}, Lang::en}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AppLanguage, CasesRawValuesAndFixedResolutions)
{
    // The rows must keep the order of allAppLanguages(), which the loop compares by position.
    // `system` has no row, since its language and display name are not fixed.
    const struct {
        AppLanguage language;
        const char* raw;
        Lang lang;
        const char* name;
    } rows[] = {
        {AppLanguage::korean, "korean", Lang::ko, "한국어"},
        {AppLanguage::english, "english", Lang::en, "English"},
        {AppLanguage::japanese, "japanese", Lang::ja, "日本語"},
        {AppLanguage::chineseSimplified, "chineseSimplified", Lang::zhHans, "简体中文"},
        {AppLanguage::chineseTraditional, "chineseTraditional", Lang::zhHant, "繁體中文"},
        {AppLanguage::spanish, "spanish", Lang::es, "Español"},
        {AppLanguage::french, "french", Lang::fr, "Français"},
        {AppLanguage::german, "german", Lang::de, "Deutsch"},
        {AppLanguage::portuguese, "portuguese", Lang::ptBR, "Português (Brasil)"},
        {AppLanguage::arabic, "arabic", Lang::ar, "العربية"},
    };
    ASSERT_EQ(allAppLanguages().size(), 11u);
    EXPECT_EQ(allAppLanguages().front(), AppLanguage::system);
    EXPECT_EQ(rawValue(AppLanguage::system), QStringLiteral("system"));
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const auto& row = rows[i];
        // Shifted by one because `system` stands first: row 0, Korean, is entry 1. The size check
        // above makes sure that the last index exists.
        EXPECT_EQ(allAppLanguages()[i + 1], row.language);
        EXPECT_EQ(rawValue(row.language), QLatin1String(row.raw));
        EXPECT_EQ(appLanguageFromRawValue(QLatin1String(row.raw)), row.language);
        // A fixed choice ignores the preferred languages.
        EXPECT_EQ(resolvedLang(row.language, {"ar"}), row.lang);
        // Each language is named in its own words, whatever the lookup language is, so that users
        // can find theirs even when the interface is in one they cannot read.
        EXPECT_EQ(displayName(row.language), QString::fromUtf8(row.name));
    }
    EXPECT_FALSE(appLanguageFromRawValue(QStringLiteral("System")).has_value());
}

TEST(AppLanguage, SystemDisplayNameIsLocalized)
{
    TempDir dir;
    dir.writeText("res/en.lproj/Localizable.strings", "\"set.lang.system\" = \"Match the system\";");
    dir.writeText("res/de.lproj/Localizable.strings", "\"set.lang.system\" = \"Wie das System\";");
    // The order matters: the files must exist and the override must be set before the tables are
    // rebuilt, because the rebuild is what reads them.
    platform::setResourcesFolderOverride(dir / "res");
    rebuildLocalizationTables();
    EXPECT_EQ(displayName(AppLanguage::system), QStringLiteral("Match the system"));
    LanguageState::shared().setValue(Lang::de);
    // Switching the language needs no rebuild; both tables were loaded above.
    EXPECT_EQ(displayName(AppLanguage::system), QStringLiteral("Wie das System"));
    LanguageState::shared().setValue(Lang::en);
    // Clears the override before rebuilding, or the tables would be read from the temporary folder
    // again and later tests would find its texts. The language is reset by hand because this test
    // does not use the fixture. EXPECT failures do not end a test, so these lines run even after
    // one.
    platform::setResourcesFolderOverride(std::nullopt);
    rebuildLocalizationTables();
}

// Codes are compared strictly here, case and separator included: "pt-br" and "zh_Hans" give no
// result, although the resolving of preferred languages accepts such forms.
TEST(Lang, CodesMatchExactly)
{
    ASSERT_EQ(allLangs().size(), 10u);
    for (Lang lang : allLangs())
        EXPECT_EQ(langFromRawValue(rawValue(lang)), lang);
    EXPECT_EQ(rawValue(Lang::zhHans), QStringLiteral("zh-Hans"));
    EXPECT_EQ(rawValue(Lang::ptBR), QStringLiteral("pt-BR"));
    EXPECT_FALSE(langFromRawValue(QStringLiteral("pt-br")).has_value());
    EXPECT_FALSE(langFromRawValue(QStringLiteral("zh_Hans")).has_value());
    // A Lang hashes like its code string with the same seed, so the hash depends on the code and
    // not on the position of the value in the enum.
    EXPECT_EQ(qHash(Lang::ar, 1), qHash(QStringLiteral("ar"), 1));
}

} // namespace
} // namespace localizationmanagertest
