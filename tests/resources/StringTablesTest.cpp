// Keeps the shipped string tables honest: every table parses, every language has exactly the
// English keys with compatible placeholders, and every key the code looks up exists.
#include "common/AppearanceMode.h"
#include "common/Lang.h"
#include "common/MenuBarDisplayStyle.h"
#include "common/MenuBarMetric.h"
#include "common/MenuBarRefreshRate.h"
#include "common/StringsFile.h"
#include "models/BrowserDataKind.h"
#include "models/CleanCategory.h"
#include "models/CleanCategoryID.h"
#include "models/MemoryPressure.h"
#include "models/NavItem.h"
#include "models/RemovalMode.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace stringtablestest {
namespace {

// The environment variable is read at each call and wins over the path compiled in. qgetenv gives
// an empty array both for an unset and for an empty variable, so either one falls back.
QString sourceDir()
{
    const QByteArray dir = qgetenv("FERNSBY_SOURCE_DIR");
    return dir.isEmpty() ? QStringLiteral(FERNSBY_SOURCE_DIR_FALLBACK) : QString::fromLocal8Bit(dir);
}

QStringList tableFiles(Lang lang)
{
    QDir folder(sourceDir() + QStringLiteral("/resources/") + rawValue(lang) + QStringLiteral(".lproj"));
    QStringList files = folder.entryList({QStringLiteral("*.strings")}, QDir::Files, QDir::Name);
    files.removeAll(QStringLiteral("InfoPlist.strings"));
    return files;
}

// Every table of a language folder, merged; each file must parse on its own.
std::optional<QHash<QString, QString>> loadTable(Lang lang)
{
    const QString folder = sourceDir() + QStringLiteral("/resources/") + rawValue(lang) + QStringLiteral(".lproj/");
    const QStringList files = tableFiles(lang);
    // A folder that does not exist lists no files, so a missing language ends here as a failed
    // load and not as an empty table.
    if (!files.contains(QStringLiteral("Localizable.strings")))
        return std::nullopt;
    QHash<QString, QString> merged;
    for (const QString& name : files) {
        QFile file(folder + name);
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        const auto table = parseStringsFile(file.readAll());
        if (!table)
            return std::nullopt;
        for (auto it = table->cbegin(); it != table->cend(); ++it) {
            // A key repeated in a second file fails the running test but does not stop the load:
            // the insert below then replaces the text with the later file's.
            if (merged.contains(it.key()))
                ADD_FAILURE() << rawValue(lang).toStdString() << ": " << it.key().toStdString() << " twice, again in "
                              << name.toStdString();
            merged.insert(it.key(), it.value());
        }
    }
    return merged;
}

// Loaded on first use and shared by the tests after that. A failed load leaves an empty table
// here, not an empty optional, so a test that relies on it needs a check that it holds something.
const QHash<QString, QString>& english()
{
    static const QHash<QString, QString> table = loadTable(Lang::en).value_or(QHash<QString, QString>{});
    return table;
}

// Lengths are not told apart: "%d" and "%lld" are both integer, and so is "%c". A translation may
// therefore differ from English in length, flags or precision, but not in these three kinds.
enum class ArgKind { text, integer, real };

// The argument kinds a format consumes, by argument position. Conflicting uses of one
// position come back as an empty optional.
std::optional<QMap<int, ArgKind>> argumentKinds(const QString& format)
{
    // Capture 1 is the explicit position, the 2 of "%2$@", and capture 2 the conversion. A space
    // counts as a flag, as in printf, so the "% f" in "5 % free" is read as a real argument; a
    // plain sign is written "%%".
    static const QRegularExpression specifier(QStringLiteral(
        R"(%(?:(\d+)\$)?[-+ 0#']*\d*(?:\.\d+)?(?:hh|h|ll|l|q|z|t|j)?([@diuxXocfFeEgGaA%]))"));
    QMap<int, ArgKind> kinds;
    // Moves on only for specifiers without a position. "%@ %d" and "%2$d %1$@" thus both give {1:
    // text, 2: integer}, which is what lets a translation change the word order.
    int next = 1;
    for (auto it = specifier.globalMatch(format); it.hasNext();) {
        const auto match = it.next();
        const QChar conversion = match.captured(2).at(0);
        if (conversion == u'%')
            continue;
        const int position = match.captured(1).isEmpty() ? next++ : match.captured(1).toInt();
        ArgKind kind = ArgKind::integer;
        if (conversion == u'@')
            kind = ArgKind::text;
        else if (QStringLiteral("fFeEgGaA").contains(conversion))
            kind = ArgKind::real;
        // Using one argument twice is fine as long as the kind stays: "%1$@ %1$@" gives one entry,
        // "%1$@ %1$d" fails.
        if (kinds.contains(position) && kinds.value(position) != kind)
            return std::nullopt;
        kinds.insert(position, kind);
    }
    return kinds;
}

} // namespace

TEST(StringTables, EveryLanguageParsesWithExactlyTheEnglishKeys)
{
    // Stops the test when English did not load; the comparisons below would otherwise measure
    // every language against an empty set.
    ASSERT_GT(english().size(), 500);
    const QList<QString> englishKeys = english().keys();
    const QSet<QString> expected(englishKeys.begin(), englishKeys.end());
    for (Lang lang : allLangs()) {
        SCOPED_TRACE(rawValue(lang).toStdString());
        const auto table = loadTable(lang);
        ASSERT_TRUE(table.has_value()) << "missing or unparsable table";
        // Only the file names are compared. The keys are checked on the merged table, so a key
        // that sits in another file than in English still passes.
        EXPECT_EQ(tableFiles(lang), tableFiles(Lang::en)) << "every language has the same table files";
        const QList<QString> keys = table->keys();
        const QSet<QString> actual(keys.begin(), keys.end());
        // The difference is taken in both directions, so each missing or surplus key is reported
        // by its own name.
        for (const QString& key : expected - actual)
            ADD_FAILURE() << "missing key " << key.toStdString();
        for (const QString& key : actual - expected)
            ADD_FAILURE() << "key not in English " << key.toStdString();
        for (auto it = table->cbegin(); it != table->cend(); ++it)
            EXPECT_FALSE(it.value().trimmed().isEmpty()) << "empty text for " << it.key().toStdString();
    }
}

TEST(StringTables, PlaceholdersMatchEnglishByPositionAndKind)
{
    for (Lang lang : allLangs()) {
        const auto table = loadTable(lang);
        ASSERT_TRUE(table.has_value());
        for (auto it = table->cbegin(); it != table->cend(); ++it) {
            // Surplus keys are reported by the test above. Here value() would return an empty
            // string for them and blame their placeholders instead.
            if (!english().contains(it.key()))
                continue;
            const auto wanted = argumentKinds(english().value(it.key()));
            const auto got = argumentKinds(it.value());
            // Fatal, since a contradictory English text leaves nothing to compare with, and wanted
            // is dereferenced on the next line.
            ASSERT_TRUE(wanted.has_value()) << "English " << it.key().toStdString();
            // The whole maps must be equal: for an English "%@ of %d", "%2$d / %1$@" passes, while
            // "%d / %@" swaps the kinds and "%@" alone drops an argument.
            EXPECT_TRUE(got.has_value() && *got == *wanted)
                << rawValue(lang).toStdString() << " " << it.key().toStdString() << ": "
                << it.value().toStdString();
        }
    }
}

TEST(StringTables, EveryKeyTheSourcesNameExistsInEnglish)
{
    // A dotted literal with one of the interface's key prefixes is a key. Symbol names share
    // some of those prefixes; they are listed here.
    static const QSet<QString> notKeys = {
        QStringLiteral("cpu.fill"), QStringLiteral("battery.100"), QStringLiteral("battery.0"),
        QStringLiteral("battery.25"), QStringLiteral("battery.50"), QStringLiteral("battery.75"),
        QStringLiteral("battery.100.bolt"), QStringLiteral("network.slash"),
        QStringLiteral("menubar.dock.rectangle"),
    };
    // The quotes belong to the match, so the whole literal has to look like a key: "nav." ends in
    // a dot and is passed over, as is a text with spaces. The delimiter re is needed because the
    // pattern itself contains )", which would end a plain raw string.
    static const QRegularExpression literal(QStringLiteral(
        R"re("((?:nav|sidebar|dash|home|tile|detail|health|pressure|thermal|hardware|smart|stor|sd|dev|apps|browser|large|dup|spacemap|speed|protect|mem|cpu|battery|network|telemetry|power|sensor|temp|menubar|menu|set|appearance|comp|common|clean|ui|cat|guard|removal|safety|progress)\.[A-Za-z0-9_.]*[A-Za-z0-9_])")re"));
    int files = 0;
    QDirIterator it(sourceDir() + QStringLiteral("/src"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        ++files;
        // The file is searched as plain text, so a quoted key inside a comment has to exist too.
        const QString text = QString::fromUtf8(file.readAll());
        for (auto match = literal.globalMatch(text); match.hasNext();) {
            const QString key = match.next().captured(1);
            if (!notKeys.contains(key)) {
                EXPECT_TRUE(english().contains(key)) << key.toStdString() << " in " << file.fileName().toStdString();
            }
        }
    }
    // A wrong source folder yields no files, and the loop above would then pass without having
    // looked at anything.
    EXPECT_GT(files, 10);
}

// Asks the key functions themselves for each listed value, so keys they put together from parts,
// which the scan for whole literals cannot find, are checked as well. A value added to one of
// these lists needs its English text.
TEST(StringTables, ComposedKeyFamiliesExistInEnglish)
{
    QStringList keys;
    for (NavItem item : allNavItems())
        keys << titleKey(item);
    // Iterators are used because the category is the map's key, and a range-based for over a Qt
    // map gives only the values.
    for (auto it = CleanCategory::catalogue().cbegin(); it != CleanCategory::catalogue().cend(); ++it)
        keys << titleKey(it.key()) << subtitleKey(it.key());
    for (RemovalMode mode : allRemovalModes())
        keys << titleKey(mode) << explanationKey(mode);
    for (MemoryPressure pressure : allMemoryPressures())
        keys << titleKey(pressure);
    for (BrowserDataKind kind : allBrowserDataKinds())
        keys << labelKey(kind);
    for (AppearanceMode mode : allAppearanceModes())
        keys << titleKey(mode);
    for (MenuBarMetric metric : allMenuBarMetrics())
        keys << titleKey(metric);
    for (MenuBarDisplayStyle style : allMenuBarDisplayStyles())
        keys << titleKey(style);
    for (MenuBarRefreshRate rate : allMenuBarRefreshRates())
        keys << titleKey(rate);
    for (const QString& key : keys)
        EXPECT_TRUE(english().contains(key)) << key.toStdString();
}

// On Linux the monitor lives in the tray: the settings that place it say so in the words the
// tray's own message uses in that language, and never name a menu bar.
TEST(StringTables, TheMonitorsSettingsNameTheTray)
{
    const struct {
        Lang lang;
        const char* tray;       // as "tray.noHost" names it
        const char* menuBar;    // what the texts must no longer say
    } cases[] = {
        {Lang::en, "tray", "menu bar"},
        {Lang::ko, "트레이", "메뉴 막대"},
        {Lang::ja, "トレイ", "メニューバー"},
        {Lang::zhHans, "托盘", "菜单栏"},
        {Lang::zhHant, "系統匣", "選單列"},
        {Lang::es, "bandeja", "barra de menús"},
        {Lang::fr, "zone de notification", "barre des menus"},
        {Lang::de, "Tray", "Menüleiste"},
        {Lang::ptBR, "bandeja", "barra de menus"},
        {Lang::ar, "علبة", "شريط القوائم"},
    };
    for (const auto& c : cases) {
        const auto table = loadTable(c.lang);
        ASSERT_TRUE(table) << rawValue(c.lang).toStdString();
        const QString tray = QString::fromUtf8(c.tray);
        // Proves the word in the case list against the table first. It is fatal because the checks
        // below mean nothing if the tray's message uses another word.
        ASSERT_TRUE(table->value(QStringLiteral("tray.noHost")).contains(tray, Qt::CaseInsensitive))
            << rawValue(c.lang).toStdString();
        for (const char* key : {"set.monitorSection", "set.showMenuBarMonitor", "set.menuBarCaption", "set.tempSourceCaption"}) {
            // A missing key gives an empty text, which fails the check for the tray's word but
            // would pass the one for the menu bar.
            const QString text = table->value(QString::fromLatin1(key));
            EXPECT_TRUE(text.contains(tray, Qt::CaseInsensitive)) << rawValue(c.lang).toStdString() << " " << key;
            EXPECT_FALSE(text.contains(QString::fromUtf8(c.menuBar), Qt::CaseInsensitive))
                << rawValue(c.lang).toStdString() << " " << key;
        }
    }
}

// A path a right-to-left table writes into its own sentence sits inside an isolate, as the paths
// the code fills in do: otherwise "~/.cache" reads "cache./~".
TEST(StringTables, PathsInRightToLeftSentencesAreIsolated)
{
    const auto table = loadTable(Lang::ar);
    ASSERT_TRUE(table);
    // \w covers only ASCII here, so a match ends at the first Arabic letter or closing isolate and
    // does not run on into the sentence.
    static const QRegularExpression path(QStringLiteral(R"(~/[\w.\-/]*)"));
    int paths = 0;
    for (auto it = table->cbegin(); it != table->cend(); ++it) {
        for (auto match = path.globalMatch(it.value()); match.hasNext();) {
            const auto found = match.next();
            ++paths;
            const qsizetype start = found.capturedStart();
            const qsizetype end = found.capturedEnd();
            // Accepts a left-to-right isolate (U+2066) or a first-strong one (U+2068), closed by
            // U+2069. The marks must touch the path: a space between them and "~/" fails. The
            // bounds are tested first, as a path may begin or end the text.
            const bool opened = start > 0 && QStringLiteral("\u2066\u2068").contains(it.value().at(start - 1));
            const bool closed = end < it.value().size() && it.value().at(end) == QChar(0x2069);
            EXPECT_TRUE(opened && closed) << it.key().toStdString() << ": " << found.captured().toStdString();
        }
    }
    EXPECT_GT(paths, 0) << "the Arabic table names at least one folder";
}

// A text holds one language: never a batch of translations pasted whole, keyed by language code.
TEST(StringTables, EachTextHoldsOneLanguage)
{
    for (Lang lang : allLangs()) {
        const auto table = loadTable(lang);
        ASSERT_TRUE(table.has_value());
        for (auto it = table->cbegin(); it != table->cend(); ++it) {
            for (Lang code : allLangs()) {
                const QString quoted = rawValue(code);
                // The quotes and the colon are part of the search because a bare code can be an
                // ordinary word, such as "de" in Spanish. A pasted {'en': 'Home', 'de': 'Start'}
                // is caught by either of its codes.
                EXPECT_FALSE(it.value().contains(QStringLiteral("'") + quoted + QStringLiteral("': "))
                             || it.value().contains(QStringLiteral("\"") + quoted + QStringLiteral("\": ")))
                    << rawValue(lang).toStdString() << " " << it.key().toStdString() << ": " << it.value().toStdString();
            }
        }
    }
}
} // namespace stringtablestest
