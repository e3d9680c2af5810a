/*
 * Checks the exact text the formatting functions give for sizes, rates, percentages, measurements
 * and dates in several languages. The functions take no language argument: they read the
 * process-wide one in LanguageState, so a test sets it through LanguageScope and must format while
 * that scope is alive. Tables therefore hold either raw inputs or callables, and checkRows runs
 * each callable again under each language. Where a test opens no scope, its English expectations
 * rely on earlier tests having put English back.
 */
#include "common/Formatters.h"

#include "common/LanguageState.h"
#include "common/Localized.h"
#include "common/NumberAndUnit.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <cmath>
#include <limits>

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace formatterstest {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
const QString kDash = QStringLiteral("\u2014");

// Sets the lookup language for one test and puts English back afterwards.
class LanguageScope {
public:
    // The setting is shared by the whole process, so this must live in a named local variable: an
    // unnamed temporary would be destroyed at once and the formatting after it would run in
    // English. The destructor sets English, not the earlier value, so after a nested scope ends
    // the outer one no longer has its language.
    explicit LanguageScope(Lang lang) { LanguageState::shared().setValue(lang); }
    ~LanguageScope() { LanguageState::shared().setValue(Lang::en); }
};

// One expectation per language for one call. The call is stored as a function because the text
// depends on the language at the time of formatting; a ready-made string would be fixed in
// whatever language was set while the table was built.
struct Row {
    std::function<QString()> format;
    const char* en;
    const char* de;
    const char* ar;
    const char* fr = nullptr;   // checked where given
};

// Each row is formatted in English, German and Arabic (and French where given): other
// separators, other digits, and a percent sign placed differently.
void checkRows(const std::vector<Row>& rows)
{
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        const std::pair<Lang, const char*> expectations[] = {{Lang::en, row.en}, {Lang::de, row.de}, {Lang::ar, row.ar},
                                                             {Lang::fr, row.fr}};
        for (const auto& [lang, expected] : expectations) {
            // A row without a French text leaves that pointer null. It has to be skipped before
            // the comparison, since building a std::string from a null pointer is undefined.
            if (!expected)
                continue;
            // Declared inside the loop body, so the language goes back to English after each
            // comparison and the next pass starts from the same state.
            LanguageScope scope(lang);
            // Both sides are compared as UTF-8 std::string, which lets a failure print readable
            // text; the row index and language code tell which of the many comparisons failed.
            EXPECT_EQ(row.format().toStdString(), std::string(expected)) << "row " << i << " in " << rawValue(lang).toStdString();
        }
    }
}

} // namespace

// A size is the language's figure and the language's own short unit name, after one plain
// space where the language writes a space (German's no-break and French's narrow one included);
// the Latin kilobyte reads "KB". Arabic uses its own digits and words, figure first, the whole
// size one isolated run.
TEST(Formatters, ByteCountsInTheLanguagesOwnUnits)
{
    // Adds the first-strong isolate (U+2068) and its closing mark (U+2069), which keep figure and
    // unit together inside text of either direction. They are invisible, so the table holds the
    // bare Arabic text and the marks are added here.
    const auto isolated = [](const char* text) { return "\u2068" + std::string(text) + "\u2069"; };
    // The kilobyte is the smallest unit, so 999 bytes round up to 1 KB, and a negative count reads
    // as nothing. Rounding can move a size to the next unit: 999,999 bytes are 1 MB, not 1,000 KB.
    // Gigabytes show two decimals here (1,234,567,890 gives 1.23), and the terabyte is the largest
    // unit, so 5,000,000,000,000,000 bytes become 5,000 TB with the language's own grouping mark.
    const struct {
        qint64 bytes;
        const char* en;
        const char* de;
        const char* fr;
        const char* ko;
        const char* ar;
    } rows[] = {
        {0, "0 KB", "0 KB", "0 ko", "0KB", "٠ ك.ب"},
        {-5, "0 KB", "0 KB", "0 ko", "0KB", "٠ ك.ب"},
        {999, "1 KB", "1 KB", "1 ko", "1KB", "١ ك.ب"},
        {532'000, "532 KB", "532 KB", "532 ko", "532KB", "٥٣٢ ك.ب"},
        {999'999, "1 MB", "1 MB", "1 Mo", "1MB", "١ م.ب"},
        {1'500'000, "1.5 MB", "1,5 MB", "1,5 Mo", "1.5MB", "١٫٥ م.ب"},
        {1'234'567'890, "1.23 GB", "1,23 GB", "1,23 Go", "1.23GB", "١٫٢٣ غ.ب"},
        {2'000'000'000'000, "2 TB", "2 TB", "2 To", "2TB", "٢ ت.ب"},
        {5'000'000'000'000'000, "5,000 TB", "5.000 TB", "5\u202f000 To", "5,000TB", "٥٬٠٠٠ ت.ب"},
    };
    for (const auto& row : rows) {
        // Built as std::string rather than const char* because the Arabic text is put together at
        // run time and needs an owner until the comparison is done.
        const std::pair<Lang, std::string> expectations[] = {
            {Lang::en, row.en}, {Lang::de, row.de}, {Lang::fr, row.fr}, {Lang::ko, row.ko}, {Lang::ar, isolated(row.ar)}};
        for (const auto& [lang, expected] : expectations) {
            LanguageScope scope(lang);
            EXPECT_EQ(formatBytes(row.bytes).toStdString(), expected) << row.bytes << " in " << rawValue(lang).toStdString();
        }
    }
}

// A summary's count and size read as two figures in every language: Arabic sets them apart with
// its comma, where the middle dot looks like its zero ("٢٣ · ٣٢٫٢"), and a size of nothing has
// the short unit every other size has.
TEST(Formatters, ASummarysCountAndSizeReadApart)
{
    // Both texts come from the same localized pattern, so a row shows the label, the separator and
    // the two arguments together. The Arabic row has the isolating marks twice, and both pairs
    // must be present for the comparison to hold.
    const struct {
        Lang lang;
        const char* some;      // 23 items of 32.2 MB
        const char* nothing;   // no items, no bytes
    } rows[] = {
        {Lang::en, "Items: 23 · 32.2 MB", "Items: 0 · 0 KB"},
        {Lang::zhHans, "项目：23 · 32.2 MB", "项目：0 · 0 KB"},
        // The size is isolated as a size, and again as an argument of a right-to-left text.
        {Lang::ar, "العناصر: ٢٣، \u2068\u2068٣٢٫٢ م.ب\u2069\u2069", "العناصر: ٠، \u2068\u2068٠ ك.ب\u2069\u2069"},
    };
    for (const auto& row : rows) {
        LanguageScope scope(row.lang);
        // The size is formatted first and passed in as finished text, while the count is passed as
        // a number and gets the language's digits from localizedFormat: 23 appears as ٢٣ in
        // Arabic. Both calls need the scope above to be alive.
        EXPECT_EQ(localizedFormat(QStringLiteral("comp.confirm.summary"), {23, formatBytes(32'200'000)}).toStdString(),
                  std::string(row.some)) << rawValue(row.lang).toStdString();
        EXPECT_EQ(localizedFormat(QStringLiteral("comp.confirm.summary"), {0, formatBytes(0)}).toStdString(),
                  std::string(row.nothing)) << rawValue(row.lang).toStdString();
    }
}

// Every language, one size of each unit: its own unit names for sizes, the fixed Latin ones for
// decimal sizes and rates.
TEST(Formatters, EachLanguageNamesSizesItsOwnWayAndDecimalSizesAlike)
{
    // The four texts stand in the order of the sizes table below, smallest unit first; the loop
    // pairs them by index, so a new unit needs an entry in both tables and in the expected array.
    const struct {
        Lang lang;
        const char* kilobytes;   // formatBytes of 288,000 … 3 TB
        const char* megabytes;
        const char* gigabytes;
        const char* terabytes;
    } rows[] = {
        {Lang::en, "288 KB", "1.5 MB", "2 GB", "3 TB"},
        {Lang::ko, "288KB", "1.5MB", "2GB", "3TB"},
        {Lang::ja, "288 KB", "1.5 MB", "2 GB", "3 TB"},
        {Lang::zhHans, "288 KB", "1.5 MB", "2 GB", "3 TB"},
        {Lang::zhHant, "288 KB", "1.5 MB", "2 GB", "3 TB"},
        {Lang::es, "288 KB", "1,5 MB", "2 GB", "3 TB"},
        {Lang::fr, "288 ko", "1,5 Mo", "2 Go", "3 To"},
        {Lang::de, "288 KB", "1,5 MB", "2 GB", "3 TB"},
        {Lang::ptBR, "288 KB", "1,5 MB", "2 GB", "3 TB"},
        {Lang::ar, "\u2068٢٨٨ ك.ب\u2069", "\u2068١٫٥ م.ب\u2069", "\u2068٢ غ.ب\u2069", "\u2068٣ ت.ب\u2069"},
    };
    const struct {
        // The unit starts with a space on purpose: matching " KB" at the end of the text also
        // proves that a space stands before it, even in Korean, where formatBytes writes none.
        qint64 bytes;
        const char* decimalUnit;
    } sizes[] = {{288'000, " KB"}, {1'500'000, " MB"}, {2'000'000'000, " GB"}, {3'000'000'000'000, " TB"}};
    for (const auto& row : rows) {
        LanguageScope scope(row.lang);
        const char* expected[] = {row.kilobytes, row.megabytes, row.gigabytes, row.terabytes};
        for (std::size_t i = 0; i < std::size(sizes); ++i) {
            EXPECT_EQ(formatBytes(sizes[i].bytes).toStdString(), std::string(expected[i])) << rawValue(row.lang).toStdString();
            const QString unit = QString::fromLatin1(sizes[i].decimalUnit);
            // Only the ending is compared, because the figure in front differs by language (1.5,
            // 1,5 or ١٫٥) while the unit must not.
            EXPECT_TRUE(formatDecimalBytes(double(sizes[i].bytes)).endsWith(unit)) << formatDecimalBytes(double(sizes[i].bytes)).toStdString();
            EXPECT_TRUE(formatRate(double(sizes[i].bytes)).endsWith(unit + QStringLiteral("/s"))) << formatRate(double(sizes[i].bytes)).toStdString();
        }
        // A rate below 1,000 stays in plain bytes, a unit that formatBytes does not show in these
        // tables: its smallest is the kilobyte.
        EXPECT_TRUE(formatRate(12).endsWith(QStringLiteral(" B/s"))) << rawValue(row.lang).toStdString();
    }
}

TEST(Formatters, DecimalBytesAndRates)
{
    checkRows({
        {[] { return formatDecimalBytes(0); }, "0 B", "0 B", "٠ B", "0 B"},
        {[] { return formatDecimalBytes(-12); }, "0 B", "0 B", "٠ B", "0 B"},
        {[] { return formatDecimalBytes(999); }, "999 B", "999 B", "٩٩٩ B", "999 B"},
        {[] { return formatDecimalBytes(999.96); }, "1000 B", "1000 B", "١٠٠٠ B", "1000 B"},
        {[] { return formatDecimalBytes(1000); }, "1 KB", "1 KB", "١ KB", "1 KB"},
        {[] { return formatDecimalBytes(1'500'000); }, "1.5 MB", "1,5 MB", "١٫٥ MB", "1,5 MB"},
        {[] { return formatDecimalBytes(999'950); }, "1 MB", "1 MB", "١ MB", "1 MB"},
        {[] { return formatDecimalBytes(999'949); }, "999.9 KB", "999,9 KB", "٩٩٩٫٩ KB", "999,9 KB"},
        {[] { return formatDecimalBytes(4.2e9); }, "4.2 GB", "4,2 GB", "٤٫٢ GB", "4,2 GB"},
        {[] { return formatDecimalBytes(7e15); }, "7 PB", "7 PB", "٧ PB", "7 PB"},
        {[] { return formatDecimalBytes(2.5e18); }, "2.5 EB", "2,5 EB", "٢٫٥ EB", "2,5 EB"},
        {[] { return formatDecimalBytes(1e30); }, "1000000000000 EB", "1000000000000 EB", "١٠٠٠٠٠٠٠٠٠٠٠٠ EB",
         "1000000000000 EB"},
        {[] { return formatDecimalBytes(kNaN); }, "—", "—", "—", "—"},
        {[] { return formatDecimalBytes(-kInf); }, "—", "—", "—", "—"},
        {[] { return formatRate(0); }, "0 B/s", "0 B/s", "٠ B/s", "0 B/s"},
        {[] { return formatRate(1'500); }, "1.5 KB/s", "1,5 KB/s", "١٫٥ KB/s", "1,5 KB/s"},
        {[] { return formatRate(kInf); }, "—", "—", "—", "—"},
    });
}

// The parts are for callers that show figure and unit separately. With an unknown rate the dash
// goes into the number and the unit is empty, so no unit is left standing beside a dash.
TEST(Formatters, RateParts)
{
    const struct {
        double rate;
        const char* number;
        const char* unit;
    } cases[] = {
        {2'300'000, "2.3", "MB/s"},
        {0, "0", "B/s"},
        {1'500, "1.5", "KB/s"},
        {kNaN, "—", ""},
    };
    for (const auto& c : cases) {
        const NumberAndUnit parts = formatRateParts(c.rate);
        EXPECT_EQ(parts.number, QString::fromUtf8(c.number)) << c.rate;
        EXPECT_EQ(parts.unit, QString::fromUtf8(c.unit)) << c.rate;
    }
    // Opened only after the loop, whose expectations are English. It lasts to the end of the test;
    // only the figure changes, from 2.3 to ٢٫٣, while the unit keeps its Latin letters.
    LanguageScope arabic(Lang::ar);
    const NumberAndUnit parts = formatRateParts(2'300'000);
    EXPECT_EQ(parts.number, QStringLiteral("٢٫٣"));
    EXPECT_EQ(parts.unit, QStringLiteral("MB/s"));
}

// formatPercent takes a fraction and limits it to 0 to 1, so 1.7 gives 100% and -0.2 gives 0%; the
// decimals are limited too, 5 acting as 3 and -1 as 0. formatPercentTenths takes a value already
// in percent, with one fixed decimal and no limit at 100: 250 gives 250.0%. NaN and infinity read
// as zero here, not as a dash. The Arabic texts end in an invisible Arabic letter mark after the
// sign, which is easily lost when a row is retyped.
TEST(Formatters, Percentages)
{
    checkRows({
        {[] { return formatPercent(0.456, 0); }, "46%", "46\u00a0%", "٤٦٪؜"},
        {[] { return formatPercent(0.4566, 1); }, "45.7%", "45,7\u00a0%", "٤٥٫٧٪؜"},
        {[] { return formatPercent(1.7, 0); }, "100%", "100\u00a0%", "١٠٠٪؜"},
        {[] { return formatPercent(-0.2, 0); }, "0%", "0\u00a0%", "٠٪؜"},
        {[] { return formatPercent(-0.0, 0); }, "0%", "0\u00a0%", "٠٪؜"},
        {[] { return formatPercent(kNaN, 0); }, "0%", "0\u00a0%", "٠٪؜"},
        {[] { return formatPercent(0.5, 5); }, "50.000%", "50,000\u00a0%", "٥٠٫٠٠٠٪؜"},
        {[] { return formatPercent(0.5, -1); }, "50%", "50\u00a0%", "٥٠٪؜"},
        {[] { return formatPercentTenths(45.66); }, "45.7%", "45,7\u00a0%", "٤٥٫٧٪؜"},
        {[] { return formatPercentTenths(250); }, "250.0%", "250,0\u00a0%", "٢٥٠٫٠٪؜"},
        {[] { return formatPercentTenths(-3); }, "0.0%", "0,0\u00a0%", "٠٫٠٪؜"},
        {[] { return formatPercentTenths(kInf); }, "0.0%", "0,0\u00a0%", "٠٫٠٪؜"},
    });
}

TEST(Formatters, TemperaturesAndMeasurements)
{
    checkRows({
        {[] { return formatCelsius(47.4); }, "47°C", "47°C", "\u2068٤٧°C\u2069"},
        {[] { return formatCelsius(1234.4); }, "1,234°C", "1.234°C", "\u2068١٬٢٣٤°C\u2069"},
        {[] { return formatCelsius(kNaN); }, "—", "—", "—"},
        {[] { return formatInteger(59.6); }, "60", "60", "٦٠"},
        {[] { return formatInteger(-0.4); }, "0", "0", "٠"},
        {[] { return formatInteger(12345.5); }, "12,346", "12.346", "١٢٬٣٤٦"},
        {[] { return formatInteger(kNaN); }, "—", "—", "—"},
        {[] { return formatInteger(-kInf); }, "—", "—", "—"},
        {[] { return formatMeasurement(12.0, QStringLiteral("V"), 2); }, "12.00 V", "12,00 V", "١٢٫٠٠ V"},
        {[] { return formatMeasurement(-1.5, QStringLiteral("A"), 2); }, "-1.50 A", "-1,50 A", "-١٫٥٠ A"},
        {[] { return formatMeasurement(4500.0, QStringLiteral("mAh"), 0); }, "4,500 mAh", "4.500 mAh", "٤٬٥٠٠ mAh"},
        {[] { return formatMeasurement(std::nullopt, QStringLiteral("W"), 1); }, "—", "—", "—"},
        {[] { return formatMeasurement(kInf, QStringLiteral("W"), 1); }, "—", "—", "—"},
    });
}

TEST(Formatters, RelativeDates)
{
    // A fixed reference instead of the clock keeps the results the same on any day. The lambdas
    // below capture it by reference, which holds because checkRows calls them before it returns.
    const QDateTime reference(QDate(2024, 3, 15), QTime(12, 0));
    checkRows({
        {[&] { return formatRelativeDate(reference.addSecs(-3 * 3600), reference); }, "3 hr. ago", "vor 3 Std.", "قبل ٣ ساعات"},
        {[&] { return formatRelativeDate(reference.addDays(2), reference); }, "in 2 days", "in 2 Tagen", "خلال يومين"},
        {[&] { return formatRelativeDate(std::nullopt, reference); }, "—", "—", "—"},
        // A file made a moment ago, its time a little ahead of the reference or not.
        {[&] { return formatRelativeDate(reference.addMSecs(400), reference); }, "just now", "gerade eben", "الآن"},
    });

    // The largest whole calendar unit decides, counting in either direction.
    const struct {
        // Units are cut off, not rounded: 119 seconds are 1 minute, 5 hours 59 minutes are 5
        // hours, and 13 days are 1 week. Less than a minute either way is "just now". Months and
        // years follow the calendar, not a fixed number of days: one month before 15 March 2024 is
        // 29 days, which would be 4 weeks, yet it reads as 1 month.
        QDateTime date;
        const char* text;
    } units[] = {
        {reference, "just now"},
        {reference.addSecs(-45), "just now"},
        {reference.addSecs(3), "just now"},
        {reference.addSecs(-60), "1 min. ago"},
        {reference.addSecs(-119), "1 min. ago"},
        {reference.addSecs(5 * 3600 + 59 * 60), "in 5 hr."},
        {reference.addDays(-6).addSecs(-3600), "6 days ago"},
        {reference.addDays(-13), "1 wk. ago"},
        {reference.addDays(15), "in 2 wk."},
        {reference.addMonths(-1), "1 mo. ago"},
        {reference.addMonths(11).addDays(20), "in 11 mo."},
        {reference.addYears(-3).addMonths(-5), "3 yr. ago"},
        {reference.addYears(1), "in 1 yr."},
    };
    for (const auto& u : units)
        EXPECT_EQ(formatRelativeDate(u.date, reference), QString::fromUtf8(u.text)) << u.text;
}

// A missing date and an invalid QDateTime are both shown as a dash. The English time has a narrow
// no-break space (U+202F) before PM, written as an escape because it looks like a plain space.
TEST(Formatters, DatesAndTimes)
{
    const QDateTime afternoon(QDate(2023, 11, 14), QTime(15, 5));
    checkRows({
        {[&] { return formatDate(afternoon); }, "Nov 14, 2023", "14. Nov. 2023", "١٤ نوفمبر ٢٠٢٣"},
        {[&] { return formatDate(std::nullopt); }, "—", "—", "—"},
        {[&] { return formatDate(QDateTime()); }, "—", "—", "—"},
        {[&] { return formatTime(afternoon); }, "3:05\u202fPM", "15:05", "٣:٠٥ م"},
    });
}

// Runs over allLangs(), so a language added there is covered without touching the test. It looks
// only for empty results; exact wording is compared in the tables of the other tests.
TEST(Formatters, EveryLanguageFormats)
{
    // Each language builds its own formatters; none may fall back to English digits or fail.
    for (Lang lang : allLangs()) {
        LanguageScope scope(lang);
        EXPECT_FALSE(formatBytes(1'500'000).isEmpty()) << rawValue(lang).toStdString();
        EXPECT_FALSE(formatPercent(0.5).isEmpty());
        // The clock is read twice and may move on between the two calls. That does not matter
        // here, as the check is only that some text comes back.
        EXPECT_FALSE(formatRelativeDate(QDateTime::currentDateTime().addDays(-1), QDateTime::currentDateTime()).isEmpty());
        EXPECT_FALSE(formatDate(QDateTime::currentDateTime()).isEmpty());
        EXPECT_FALSE(formatTime(QDateTime::currentDateTime()).isEmpty());
    }
}
} // namespace formatterstest
