/*
 * Checks the functions that turn scores, flags, byte counts and sensor snapshots into the tones,
 * texts and card looks of the dashboard. They are called directly with no model or services,
 * mostly through tables whose rows sit on either side of a threshold. Expected texts are looked up
 * with the same localization helpers or written out for a given language. The current language is
 * shared state, so a test that switches it must put English back before the next one runs.
 */
#include "screens/dashboard/DashboardRules.h"

#include "common/Formatters.h"
#include "common/LanguageState.h"
#include "common/Localized.h"

#include <QScopeGuard>

#include <gtest/gtest.h>

using namespace DashboardRules;

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace dashboardrulestest {
namespace {

const QString kDash = QStringLiteral("\u2014");
// Stands for "a scan has happened". Most rules look only at whether there is a time; statusText
// also formats it.
const QDateTime kScanned(QDate(2026, 3, 14), QTime(9, 30));

QString text(const char* key)
{
    return localized(QString::fromLatin1(key));
}

TEST(DashboardRules, HealthCapsule)
{
    struct Case {
        qint64 score;
        Tone expected;
    };
    // Both thresholds belong to the better tone: 80 is still success and 79 warning, 50 is still
    // warning and 49 danger.
    for (const Case& c : {Case{100, Tone::success}, Case{80, Tone::success}, Case{79, Tone::warning},
                          Case{50, Tone::warning}, Case{49, Tone::danger}, Case{0, Tone::danger}})
        EXPECT_EQ(healthTone(c.score), c.expected) << c.score;
    // The empty score hides the capsule, so a dashboard that has measured nothing does not show a
    // rating; a computed score shows it.
    EXPECT_FALSE(showsHealth(HealthScore::empty()));
    EXPECT_TRUE(showsHealth(HealthScore::compute(1000, 500, MemorySnapshot{}, 0.1)));
}

TEST(DashboardRules, HomeCardStateAndButtonsFollowTheFlags)
{
    const std::optional<QDateTime> none;
    EXPECT_EQ(homeState(false, none), HomeState::notScanned);
    EXPECT_EQ(homeState(false, kScanned), HomeState::ready);
    // A running estimate wins over the scan time: the state is estimating whether or not an
    // earlier scan exists.
    EXPECT_EQ(homeState(true, none), HomeState::estimating);
    EXPECT_EQ(homeState(true, kScanned), HomeState::estimating);
    EXPECT_TRUE(showsScanNow(none, false));
    EXPECT_FALSE(showsScanNow(none, true));   // the row with Scan again shows while the first estimate runs
    EXPECT_FALSE(showsScanNow(kScanned, false));
    EXPECT_FALSE(showsHeadline(none));
    EXPECT_TRUE(showsHeadline(kScanned));
    EXPECT_EQ(statusText(none), text("home.notScanned"));
    EXPECT_EQ(statusTone(none), Tone::warning);
    EXPECT_EQ(statusText(kScanned), localizedFormat(QStringLiteral("home.scanComplete"), {formatTime(kScanned)}));
    EXPECT_EQ(statusTone(kScanned), Tone::success);

    struct Case {
        const char* name;
        Flags flags;
        bool scanNow, clean, scanAgain;
    };
    // The flags are positional, in the order the row names give: loading, estimating, preparing,
    // cleaning. An estimate blocks only Scan again, and preparing a clean leaves only Scan now
    // enabled, while loading and cleaning block all three buttons.
    const Case cases[] = {
        {"idle", {}, true, true, true},
        {"loading", {true, false, false, false}, false, false, false},
        {"estimating", {false, true, false, false}, true, true, false},
        {"preparing", {false, false, true, false}, true, false, false},
        {"cleaning", {false, false, false, true}, false, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(scanNowEnabled(c.flags), c.scanNow) << c.name;
        EXPECT_EQ(cleanEnabled(c.flags), c.clean) << c.name;
        EXPECT_EQ(scanAgainEnabled(c.flags), c.scanAgain) << c.name;
    }
}

TEST(DashboardRules, SizesSplitAtTheFirstOrdinarySpace)
{
    struct Case {
        const char* formatted;
        std::optional<QString> number, unit;
    };
    // Only the first ordinary space counts, so "1 234 kB" splits into "1" and "234 kB". A leading
    // space yields no empty number: " MB" becomes the number "MB" without a unit. An empty text
    // gives neither part.
    const Case cases[] = {
        {"12.3 MB", QStringLiteral("12.3"), QStringLiteral("MB")},
        {"1 234 kB", QStringLiteral("1"), QStringLiteral("234 kB")},
        {"42", QStringLiteral("42"), std::nullopt},
        {"12\u00a0MB", QStringLiteral("12\u00a0MB"), std::nullopt},   // a no-break space does not split
        // A right-to-left size comes isolated; each part is drawn on its own, without the marks.
        {"\u2068١٫٥ م.ب\u2069", QStringLiteral("١٫٥"), QStringLiteral("م.ب")},
        {"", std::nullopt, std::nullopt},
        {" MB", QStringLiteral("MB"), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(splitSize(QString::fromUtf8(c.formatted)), (SizeParts{c.number, c.unit})) << c.formatted;

    const SizeParts zero = heroFigure(0);
    ASSERT_TRUE(zero.number);
    // Joins the parts again with the one space the split removed, which must give the formatted
    // text back. Written this way, the check holds whether or not the zero size has a unit.
    EXPECT_EQ(*zero.number + (zero.unit ? QStringLiteral(" ") + *zero.unit : QString()), formatBytes(0));

    // The home card's figure in languages whose sizes put another space, or none, before the unit.
    const struct {
        Lang lang;
        std::optional<QString> number, unit;
    } heroes[] = {
        {Lang::fr, QStringLiteral("1,5"), QStringLiteral("Mo")},
        {Lang::de, QStringLiteral("1,23"), QStringLiteral("GB")},
        {Lang::ar, QStringLiteral("١٫٥"), QStringLiteral("م.ب")},
        {Lang::ko, QStringLiteral("1.5MB"), std::nullopt},   // written without a space: drawn whole
    };
    // The language outlives the test, so the guard restores English however the scope is left;
    // otherwise later tests would compare against Korean, the last language in the table.
    const auto restore = qScopeGuard([] { LanguageState::shared().setValue(Lang::en); });
    for (const auto& hero : heroes) {
        LanguageState::shared().setValue(hero.lang);
        // German gets a size in the billions to reach GB with two decimals, 1,23; the others get
        // 1.5 million bytes and show one decimal in megabytes.
        const qint64 bytes = hero.lang == Lang::de ? 1'234'567'890 : 1'500'000;
        EXPECT_EQ(heroFigure(bytes), (SizeParts{hero.number, hero.unit})) << rawValue(hero.lang).toStdString();
    }
}

TEST(DashboardRules, TilesShowADashUntilKnownAndKeepTheirUnits)
{
    // Without a scan the byte count is ignored, even 5,000,000, and the dash stands without a
    // unit.
    EXPECT_EQ(cleanupTile(std::nullopt, 5'000'000), (TileFigure{kDash, std::nullopt}));
    const SizeParts parts = splitSize(formatBytes(5'000'000));
    EXPECT_EQ(cleanupTile(kScanned, 5'000'000), (TileFigure{*parts.number, parts.unit}));
    const QString unit = text("tile.speed.unit");
    // Unlike the cleanup tile, a count tile keeps its unit beside the dash, because the caller
    // supplies the unit and it does not depend on the value.
    EXPECT_EQ(countTile(std::nullopt, unit), (TileFigure{kDash, unit}));
    EXPECT_EQ(countTile(std::nullopt, QStringLiteral("/ 100")), (TileFigure{kDash, QStringLiteral("/ 100")}));
}

// Counts, the tiles' scores and the battery's charge are plain digits, ungrouped, in every
// language; the temperature beside them and the health capsule's score, a number filled into a
// localized sentence, are in the language's digits.
struct FigureCase {
    const char* name;
    Lang lang;
    const char* degrees;  // of 63.2 °C
    const char* health;   // the capsule of a score of 76
};

class DashboardFigures : public ::testing::TestWithParam<FigureCase> {};

TEST_P(DashboardFigures, CountsArePlainDigitsAndReadingsFollowTheLanguage)
{
    const FigureCase& c = GetParam();
    // Set before any text is built, since the expected strings depend on the language current at
    // the time of the call.
    LanguageState::shared().setValue(c.lang);
    const auto restore = qScopeGuard([] { LanguageState::shared().setValue(Lang::en); });

    const QString unit = QStringLiteral("items");
    // Five digits would show a grouping separator if one were added: "12345", not "12,345".
    EXPECT_EQ(countTile(12345, unit), (TileFigure{QStringLiteral("12345"), unit}));
    EXPECT_EQ(countTile(75, QStringLiteral("/ 100")), (TileFigure{QStringLiteral("75"), QStringLiteral("/ 100")}));
    EXPECT_EQ(countTile(76, QStringLiteral("/ 100")), (TileFigure{QStringLiteral("76"), QStringLiteral("/ 100")}));
    EXPECT_EQ(healthText(76).toStdString(), std::string(c.health));

    BatterySnapshot battery;
    battery.isPresent = true;
    battery.percentage = 82;
    const CardLook charge = batteryCard(battery);
    EXPECT_EQ(charge.value, QStringLiteral("82"));
    EXPECT_EQ(charge.unit, QStringLiteral("%"));

    TemperatureSnapshot temperature;
    temperature.cpu = 63.2;
    // The reading is rounded to a whole number, 63.2 to 63, and the value carries no degree sign.
    EXPECT_EQ(temperatureCard(temperature, TemperatureSource::cpu).value, QString::fromUtf8(c.degrees));
}

// The last argument names each case after its first field. GoogleTest accepts only letters, digits
// and underscores there, and the names must be unique.
INSTANTIATE_TEST_SUITE_P(DashboardRules, DashboardFigures, ::testing::Values(
    FigureCase{"English",  Lang::en,     "63", "Health 76"},
    FigureCase{"German",   Lang::de,     "63", "Zustand 76"},
    FigureCase{"French",   Lang::fr,     "63", "Santé 76"},
    FigureCase{"Chinese",  Lang::zhHans, "63", "健康度 76"},
    FigureCase{"Arabic",   Lang::ar,     "٦٣", "الصحة ٧٦"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DashboardRules, BatteryCard)
{
    BatterySnapshot none;
    // Plugged in but with no battery present: the card takes its mains form, with no progress,
    // status or unit.
    none.isPluggedIn = true;
    const CardLook ac = batteryCard(none);
    EXPECT_EQ(ac.value, QStringLiteral("AC"));
    EXPECT_EQ(ac.icon, QStringLiteral("powerplug.fill"));
    EXPECT_EQ(ac.tint, Tint::grey);
    EXPECT_EQ(ac.caption, text("dash.battery.noBattery"));
    EXPECT_FALSE(ac.progress || ac.statusText || ac.unit);

    struct Case {
        qint64 percent;
        bool charging, plugged;
        const char* icon;
        const char* status;
        Tone tone;
    };
    // The tone follows the charge alone: 19 is danger even while charging, and 20 is success. The
    // icon follows charging alone, so 19 and 100 percent share one picture when not charging.
    // Charging also wins over plugged in for the status text.
    const Case cases[] = {
        {20, false, false, "battery.75", "dash.battery.onBattery", Tone::success},
        {19, false, false, "battery.75", "dash.battery.onBattery", Tone::danger},
        {19, true, false, "battery.100.bolt", "dash.battery.charging", Tone::danger},
        {80, true, true, "battery.100.bolt", "dash.battery.charging", Tone::success},
        {100, false, true, "battery.75", "dash.battery.pluggedIn", Tone::success},
    };
    for (const Case& c : cases) {
        BatterySnapshot battery;
        battery.isPresent = true;
        battery.percentage = c.percent;
        battery.isCharging = c.charging;
        battery.isPluggedIn = c.plugged;
        const CardLook look = batteryCard(battery);
        EXPECT_EQ(look.icon, QString::fromLatin1(c.icon)) << c.percent;
        EXPECT_EQ(look.statusText, text(c.status)) << c.percent;
        EXPECT_EQ(look.statusTone, c.tone) << c.percent;
        EXPECT_EQ(look.value, QString::number(c.percent));
        EXPECT_EQ(look.unit, QStringLiteral("%"));
        // Progress is a fraction of one, so 80 percent gives 0.8.
        EXPECT_EQ(look.progress, double(c.percent) / 100);
        // The tint stays green at 19 percent too; a low charge shows only in the status tone.
        EXPECT_EQ(look.tint, Tint::green);
    }
}

TEST(DashboardRules, TemperatureCardReadsOnlyTheChosenSource)
{
    struct Case {
        double celsius;
        Tint tint;
        const char* shown;
    };
    // The tint is chosen from the unrounded reading. 59.6 shows as "60" but keeps the success
    // tint, and 79.9 shows as "80" but is still a warning; exactly 60 and 80 move to the next
    // tint.
    for (const Case& c : {Case{59.6, Tint::success, "60"}, Case{60, Tint::warning, "60"}, Case{79.9, Tint::warning, "80"},
                          Case{80, Tint::danger, "80"}}) {
        TemperatureSnapshot snapshot;
        snapshot.cpu = c.celsius;
        // A decoy: if the card read the average in place of the chosen source, the value would be
        // "40" and the tint would not change with the rows.
        snapshot.average = 40;
        const CardLook look = temperatureCard(snapshot, TemperatureSource::cpu);
        EXPECT_EQ(look.tint, c.tint) << c.celsius;
        EXPECT_EQ(look.value, QString::fromLatin1(c.shown)) << c.celsius;
        EXPECT_EQ(look.caption, text("temp.src.cpu"));
    }

    TemperatureSnapshot averageOnly;
    averageOnly.average = 45;
    averageOnly.maxValue = 70;
    // The chosen source has no reading while the average does, so the card says that this source
    // is unavailable and does not borrow another value.
    const CardLook gpu = temperatureCard(averageOnly, TemperatureSource::gpu);
    EXPECT_EQ(gpu.value, text("dash.temp.unavailable"));
    EXPECT_EQ(gpu.caption, text("sensor.sourceUnavailable"));
    EXPECT_EQ(gpu.tint, Tint::grey);
    EXPECT_EQ(temperatureCard(averageOnly, TemperatureSource::max).caption, text("temp.src.max"));

    // A processor card with only a graphics reading gets the unsupported caption, the same one as
    // a snapshot with no readings at all, and not the one for a missing source.
    TemperatureSnapshot gpuOnly;
    gpuOnly.gpu = 50;
    EXPECT_EQ(temperatureCard(gpuOnly, TemperatureSource::cpu).caption, text("dash.temp.unsupported"));
    EXPECT_EQ(temperatureCard(TemperatureSnapshot::empty(), TemperatureSource::average).caption,
              text("dash.temp.unsupported"));
}

} // namespace
} // namespace dashboardrulestest
