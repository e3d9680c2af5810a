/*
 * Checks how localized texts are read from .strings files, looked up and filled with arguments.
 * The fixture writes a small resources folder, points the process-wide tables at it, and its tests
 * switch the shared language and compare what localized() and localizedFormat() return. The tests
 * outside the fixture build tables from a folder or from literal entries, or hand a format and a
 * locale straight to formatLocalized(). The override must be in place before the tables are
 * rebuilt, and both are undone after a fixture test because they outlive it.
 */
#include "common/LanguageState.h"
#include "common/Localized.h"
#include "platform/ResourcesFolder.h"
#include "support/Fifo.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace localizedtest {
namespace {

// Points the process-wide tables at a folder of the test's own, and puts everything back.
class LocalizedTables : public ::testing::Test {
protected:
    // The files differ in what they leave out: French lacks enOnly, Arabic lacks both, and German
    // has no file, so each step of the fallback has a key to show it.
    void SetUp() override
    {
        m_dir.writeText("resources/en.lproj/Localizable.strings",
                        "\"both\" = \"Both EN\";\n\"enOnly\" = \"English only\";\n"
                        "\"count\" = \"%lld files\";\n");
        m_dir.writeText("resources/fr.lproj/Localizable.strings",
                        "\"both\" = \"Les deux\";\n\"count\" = \"%lld fichiers\";\n");
        // The Arabic format numbers its arguments: %1$lld takes the first and %2$@ the second,
        // wherever the sentence puts them.
        m_dir.writeText("resources/ar.lproj/Localizable.strings",
                        "\"count\" = \"%1$lld ملفات في %2$@\";\n\"size\" = \"%.1f\";\n");
        // ja.lproj deliberately missing.
        platform::setResourcesFolderOverride(m_dir / "resources");
        // A table is kept once it is read, so without this a language loaded by an earlier test
        // would go on answering with that test's texts.
        rebuildLocalizationTables();
    }

    void TearDown() override
    {
        LanguageState::shared().setValue(Lang::en);
        platform::setResourcesFolderOverride(std::nullopt);
        // Comes after the override is cleared; the other way round, the new tables would still
        // belong to the test's folder.
        rebuildLocalizationTables();
    }

    // A member, so that the folder lasts for the whole test: tables are read from it at the first
    // lookup and not in SetUp.
    TempDir m_dir;
};

TEST_F(LocalizedTables, FallsBackFromLanguageToEnglishToKey)
{
    LanguageState::shared().setValue(Lang::fr);
    EXPECT_EQ(localized("both"), QStringLiteral("Les deux"));
    EXPECT_EQ(localized("enOnly"), QStringLiteral("English only"));
    EXPECT_EQ(localized("nowhere.key"), QStringLiteral("nowhere.key"));

    LanguageState::shared().setValue(Lang::ja);   // no folder at all
    EXPECT_EQ(localized("both"), QStringLiteral("Both EN"));
    // The English answer came from the lookup. The Japanese table itself stays empty and is not
    // filled up with English texts.
    EXPECT_TRUE(localizationTables().table(Lang::ja).isEmpty());

    LanguageState::shared().setValue(Lang::en);
    EXPECT_EQ(localized("both"), QStringLiteral("Both EN"));
    EXPECT_EQ(localized("nowhere.key"), QStringLiteral("nowhere.key"));
}

TEST_F(LocalizedTables, ReadsEachLanguageWhenItIsFirstAskedFor)
{
    LanguageState::shared().setValue(Lang::fr);
    EXPECT_EQ(localized("both"), QStringLiteral("Les deux"));
    // French had the key: English was not needed, and nothing else was read.
    for (Lang lang : allLangs())
        EXPECT_EQ(localizationTables().isLoaded(lang), lang == Lang::fr) << rawValue(lang).toStdString();
    // French has no such key, so the lookup goes on to English, and that is what loads the English
    // table.
    EXPECT_EQ(localized("enOnly"), QStringLiteral("English only"));
    EXPECT_TRUE(localizationTables().isLoaded(Lang::en));
    EXPECT_FALSE(localizationTables().isLoaded(Lang::de));

    // A language switched to later is read then, so a table that appeared after the start is
    // found, and switching back finds the first one as it was.
    m_dir.writeText("resources/de.lproj/Localizable.strings", "\"both\" = \"Beide\";\n");
    LanguageState::shared().setValue(Lang::de);
    EXPECT_EQ(localized("both"), QStringLiteral("Beide"));
    // The new German file has no count, so the English format is filled: 2 in "%lld files" gives
    // "2 files".
    EXPECT_EQ(localizedFormat("count", {2}), QStringLiteral("2 files"));
    LanguageState::shared().setValue(Lang::fr);
    EXPECT_EQ(localizedFormat("count", {2}), QStringLiteral("2 fichiers"));
}

// Nothing has read Arabic since SetUp, so the eight threads may race for its first load. Equal
// addresses show that they share one table.
TEST_F(LocalizedTables, ThreadsAskingForAnUnreadLanguageTogetherGetTheOneTable)
{
    // Has its full size from the start: each thread writes its own element and the vector never
    // grows, so the writes need no lock.
    std::vector<const LocalizationTable*> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = &localizationTables().table(Lang::ar); });
    // After the joins the writes are finished, and the loop below can read the pointers.
    for (std::thread& thread : threads)
        thread.join();
    for (const LocalizationTable* table : seen) {
        EXPECT_EQ(table, seen.front());
        EXPECT_EQ(table->value("size"), QStringLiteral("%.1f"));
    }
}

TEST_F(LocalizedTables, FormatsInTheCurrentLanguageWithItsDigits)
{
    LanguageState::shared().setValue(Lang::fr);
    EXPECT_EQ(localizedFormat("count", {12}), QStringLiteral("12 fichiers"));

    LanguageState::shared().setValue(Lang::ar);
    // The folder's name is set apart inside the right-to-left sentence; the number is not.
    EXPECT_EQ(localizedFormat("count", {1234, "Downloads"}), QStringLiteral("١٢٣٤ ملفات في \u2068Downloads\u2069"));
    // 2.26 rounds to 2.3 and is written with the Arabic digits and decimal separator.
    EXPECT_EQ(localizedFormat("size", {2.26}), QStringLiteral("٢٫٣"));

    LanguageState::shared().setValue(Lang::ja);
    EXPECT_EQ(localizedFormat("count", {3}), QStringLiteral("3 files"));   // English text, Japanese locale

    // A key found nowhere is its own format.
    LanguageState::shared().setValue(Lang::de);
    // 12.26 rounds to 12.3, German writes the comma, and %% comes out as one percent sign.
    EXPECT_EQ(localizedFormat("Free: %.1f%%", {12.26}), QStringLiteral("Free: 12,3%"));
}

TEST_F(LocalizedTables, MissingResourcesFolderGivesEmptyTables)
{
    platform::setResourcesFolderOverride(m_dir / "does-not-exist");
    // SetUp has already rebuilt the tables for its own folder, so the new override needs a rebuild
    // of its own.
    rebuildLocalizationTables();
    for (Lang lang : allLangs())
        EXPECT_TRUE(localizationTables().table(lang).isEmpty()) << rawValue(lang).toStdString();
    EXPECT_EQ(localized("both"), QStringLiteral("both"));
}

// Localizable.strings is read first and the others follow by name. So "shared" comes from
// Localizable although A has it too, and "ab" comes from A before B is reached.
TEST(LocalizationTable, MergesFilesInOrderWithTheFirstDefinitionWinning)
{
    TempDir dir;
    const auto folder = dir / "de.lproj";
    dir.writeText("de.lproj/Localizable.strings", "\"shared\" = \"from Localizable\";");
    dir.writeText("de.lproj/A.strings", "\"shared\" = \"from A\";\n\"ab\" = \"from A\";");
    dir.writeText("de.lproj/B.strings", "\"ab\" = \"from B\";\n\"onlyB\" = \"B\";");
    dir.writeText("de.lproj/0.strings", "\"zero\" = \"0\";");   // sorts before Localizable by name
    // Passed over for its name, although its extension and syntax are those of a table.
    dir.writeText("de.lproj/InfoPlist.strings", "\"info\" = \"ignored\";");
    dir.writeText("de.lproj/C.stringsdict", "\"stringsdict\" = \"ignored\";");
    // The extension is compared with its case, so ".Strings" does not count.
    dir.writeText("de.lproj/D.Strings", "\"upper\" = \"ignored\";");
    dir.writeText("de.lproj/E.strings", "(\"list\", \"ignored\")");
    // Ends after the equals sign. A file that cannot be parsed adds nothing and does not keep the
    // others from loading.
    dir.writeText("de.lproj/F.strings", "\"broken\" = ");
    dir.makeDir("de.lproj/G.strings");   // a folder is no readable table

    const LocalizationTable table = loadLocalizationTable(folder);
    EXPECT_EQ(table.value("shared"), QStringLiteral("from Localizable"));
    EXPECT_EQ(table.value("ab"), QStringLiteral("from A"));
    EXPECT_EQ(table.value("onlyB"), QStringLiteral("B"));
    EXPECT_EQ(table.value("zero"), QStringLiteral("0"));
    for (const char* ignored : {"info", "stringsdict", "upper", "list", "broken"})
        EXPECT_FALSE(table.contains(ignored)) << ignored;
    // Exactly shared, ab, onlyB and zero; a stray entry that the loop does not name would show
    // here.
    EXPECT_EQ(table.size(), 4);

    EXPECT_TRUE(loadLocalizationTable(dir / "missing.lproj").isEmpty());
}

// A table names its summaries' separator once; it stands wherever the texts write " · ".
TEST(LocalizationTable, TheLanguagesSummarySeparatorStandsForTheMiddleDot)
{
    TempDir dir;
    dir.writeText("ar.lproj/Localizable.strings", "\"common.summarySeparator\" = \"، \";\n"
                                                  "\"summary\" = \"العناصر: %lld · %@\";");
    // The separator is defined in Localizable.strings, yet it applies to this file's texts too.
    // The dot in "a·b" has no spaces around it and therefore stays.
    dir.writeText("ar.lproj/Storage.strings", "\"usage\" = \"%@ · %@ · %@\";\n\"word\" = \"a·b\";");
    const LocalizationTable arabic = loadLocalizationTable(dir / "ar.lproj");
    EXPECT_EQ(arabic.value("summary"), QStringLiteral("العناصر: %lld، %@"));
    EXPECT_EQ(arabic.value("usage"), QStringLiteral("%@، %@، %@"));
    EXPECT_EQ(arabic.value("word"), QStringLiteral("a·b"));

    // English names the middle dot itself and German names no separator, so both keep their texts
    // as written.
    dir.writeText("en.lproj/Localizable.strings", "\"common.summarySeparator\" = \" · \";\n\"summary\" = \"Items: %lld · %@\";");
    dir.writeText("de.lproj/Localizable.strings", "\"summary\" = \"Objekte: %lld · %@\";");
    EXPECT_EQ(loadLocalizationTable(dir / "en.lproj").value("summary"), QStringLiteral("Items: %lld · %@"));
    EXPECT_EQ(loadLocalizationTable(dir / "de.lproj").value("summary"), QStringLiteral("Objekte: %lld · %@"));

    // The shipped Arabic texts keep no middle dot at all.
    const LocalizationTables shipped = buildLocalizationTables(platform::resourcesFolder());
    const LocalizationTable& shippedArabic = shipped.table(Lang::ar);
    for (auto it = shippedArabic.cbegin(); it != shippedArabic.cend(); ++it)
        EXPECT_FALSE(it.value().contains(QChar(0x00B7))) << it.key().toStdString() << ": " << it.value().toStdString();
}

// Opening a FIFO for reading normally blocks until a writer comes, so a loader that simply opened
// each name ending in .strings would hang here.
TEST(LocalizationTable, AFifoNamedLikeATableIsPassedOverWithoutWaiting)
{
    TempDir dir;
    dir.writeText("de.lproj/Localizable.strings", "\"kept\" = \"yes\";");
    const FifoInPlaceOfFile fifo(dir / "de.lproj/Fifo.strings", "\"fromFifo\" = \"no\";");
    const LocalizationTable table = loadLocalizationTable(dir / "de.lproj");
    EXPECT_EQ(table.value("kept"), QStringLiteral("yes"));
    EXPECT_FALSE(table.contains("fromFifo"));
    EXPECT_FALSE(fifo.releasedAWaitingReader());
}

TEST(LocalizationTable, FileOrderPutsLocalizableFirstThenCodePoints)
{
    std::vector<std::filesystem::path> names{"b.strings", "Z.strings", "Localizable.strings",
                                             "0.strings", "a.strings", "É.strings"};
    // Code points put digits before capitals, capitals before small letters, and É (U+00C9) after
    // all of ASCII.
    std::sort(names.begin(), names.end(), stringsFileOrder);
    const std::vector<std::filesystem::path> expected{"Localizable.strings", "0.strings", "Z.strings",
                                                      "a.strings", "b.strings", "É.strings"};
    EXPECT_EQ(names, expected);
}

// Sets the tables by hand to test the chain alone: "a" is found in Korean, "b" in English, and "c"
// nowhere, which gives back the key.
TEST(LocalizationTable, LooksUpWithTheFallbackChain)
{
    LocalizationTables tables;
    tables.setTable(Lang::en, {{"a", "A"}, {"b", "B"}});
    tables.setTable(Lang::ko, {{"a", "가"}});
    EXPECT_EQ(tables.lookup(Lang::ko, "a"), QStringLiteral("가"));
    EXPECT_EQ(tables.lookup(Lang::ko, "b"), QStringLiteral("B"));
    EXPECT_EQ(tables.lookup(Lang::ko, "c"), QStringLiteral("c"));
    EXPECT_EQ(tables.lookup(Lang::en, "c"), QStringLiteral("c"));
}

// Needs the real resources folder, which it gets because the fixture clears its override after
// each test.
TEST(LocalizationTable, ShippedTablesAreFoundBesideTheExecutable)
{
    // The build copies resources/ beside the test binaries, as it does for the app.
    const LocalizationTables tables = buildLocalizationTables(platform::resourcesFolder());
    EXPECT_FALSE(tables.table(Lang::en).isEmpty());
}

struct FormatCase {
    // Becomes part of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    const char* locale;
    const char* format;
    // Plain specifiers take these in order; numbered ones such as %2$@ count from 1.
    std::vector<FormatArg> args;
    QString expected;
};

class FormatTable : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatTable, FillsTheArguments)
{
    const FormatCase& c = GetParam();
    // Formats hold Arabic and accented text and are read as UTF-8; locale names are ASCII, for
    // which Latin-1 is enough.
    EXPECT_EQ(formatLocalized(QString::fromUtf8(c.format), QLocale(QString::fromLatin1(c.locale)), c.args),
              c.expected)
        << c.format;
}

// -1 wraps to 32 bits for %u and to 64 for %lu. A missing argument prints nothing, while an
// unknown specifier stays as written. The sign counts in the width, so %05d of -42 gives -0042. %c
// takes a code point, and 3.9 as %d is cut to 3.
INSTANTIATE_TEST_SUITE_P(LocalizedFormat, FormatTable, ::testing::Values(
    FormatCase{"Text", "en", "Hello %@!", {"you"}, "Hello you!"},
    FormatCase{"Integers", "en", "%d %i %ld %lld", {1, -2, 3, 1234567890123LL}, "1 -2 3 1234567890123"},
    FormatCase{"NoGroupingByDefault", "en", "%lld", {1234567}, "1234567"},
    FormatCase{"GroupingOnRequest", "de", "%'lld", {1234567}, "1.234.567"},
    FormatCase{"Unsigned", "en", "%u %lu %llu", {7, 8, 9}, "7 8 9"},
    FormatCase{"NegativeUnsignedWraps", "en", "%u|%lu", {-1, -1}, "4294967295|18446744073709551615"},
    FormatCase{"FloatPrecision", "en", "%.2f|%f|%.0f", {3.14159, 1.5, 2.4}, "3.14|1.500000|2"},
    FormatCase{"GermanDecimalComma", "de", "%.1f GB", {12.34}, "12,3 GB"},
    FormatCase{"IntegerIntoFloat", "en", "%.1f", {3}, "3.0"},
    FormatCase{"Percent", "en", "%d%% done", {50}, "50% done"},
    FormatCase{"Positional", "en", "%2$@ has %1$lld items", {42, "Trash"}, "Trash has 42 items"},
    FormatCase{"PositionalRepeated", "en", "%1$@-%1$@", {"x"}, "x-x"},
    FormatCase{"ArabicDigits", "ar", "%lld / %.1f", {2024, 0.5}, "٢٠٢٤ / ٠٫٥"},
    FormatCase{"ArabicDigitsInText", "ar", "%@", {15}, "١٥"},
    // A text filled into a right-to-left sentence is set apart, so "~/.cache" cannot read
    // "cache./~"; numbers and left-to-right languages are left as they are.
    FormatCase{"ArabicPathIsolated", "ar", "حُذف %@ نهائيًا", {"~/.cache"}, "حُذف \u2068~/.cache\u2069 نهائيًا"},
    FormatCase{"ArabicTextsIsolatedEach", "ar", "%2$@ في %1$@", {"~/a b", "1.5 MB"}, "\u20681.5 MB\u2069 في \u2068~/a b\u2069"},
    FormatCase{"ArabicEmptyTextNotIsolated", "ar", "[%@]", {""}, "[]"},
    FormatCase{"LeftToRightNotIsolated", "de", "In %@ gelöscht", {"~/.cache"}, "In ~/.cache gelöscht"},
    FormatCase{"MissingArgumentPrintsNothing", "en", "%@ and %@ and %lld", {"a"}, "a and  and "},
    FormatCase{"MissingPositional", "en", "[%3$@]", {"a", "b"}, "[]"},
    FormatCase{"NoArguments", "en", "%@ %d %f", {}, "  "},
    FormatCase{"UnknownSpecifierKept", "en", "100%k %@", {"x"}, "100%k x"},
    FormatCase{"TrailingPercent", "en", "50%", {}, "50%"},
    FormatCase{"TextForANumber", "en", "%lld files", {"many"}, "many files"},
    FormatCase{"Width", "en", "[%5d|%-5d|%05d|%05d]", {42, 42, 42, -42}, "[   42|42   |00042|-0042]"},
    FormatCase{"Sign", "en", "%+d %+d", {5, -5}, "+5 -5"},
    FormatCase{"Hex", "en", "%x %X %o", {255, 255, 8}, "ff FF 10"},
    FormatCase{"TextPrecision", "en", "%.3s", {"abcdef"}, "abc"},
    FormatCase{"Character", "en", "%c", {0x263A}, "☺"},
    FormatCase{"DoubleAsInteger", "en", "%d", {3.9}, "3"}),
    [](const auto& info) { return std::string(info.param.name); });

// A format may ask for any number, so width and precision must be capped before they decide how
// much text is made.
TEST(LocalizedFormat, HugeWidthsAndPositionsStayBounded)
{
    const QString out = formatLocalized("%999999999d|%99999999$@|%.99999f", QLocale("en"),
                                        std::vector<FormatArg>{1, 2.0});
    EXPECT_LT(out.size(), 4096);
    EXPECT_TRUE(out.startsWith(QLatin1Char(' ')));
    // The 1 ends its padded field, the position far beyond the two arguments leaves nothing
    // between the bars, and 2.0 keeps at least four decimals.
    EXPECT_TRUE(out.contains(QLatin1String("1||2.0000"))) << out.right(80).toStdString();
}

} // namespace
} // namespace localizedtest
