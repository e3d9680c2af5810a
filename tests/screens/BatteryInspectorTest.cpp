/*
 * Checks how a battery snapshot becomes text, and how the inspector widget shows that text. Most
 * tests build a snapshot with present(), pass it to batteryInspectorText() and read single values
 * back by position, through the Place constants and at(). The widget tests go through
 * BatteryInspector instead and find the same values, in the same order, in its tiles and rows. The
 * expected figures are written in English form, while the current language is state shared by the
 * whole process, so a test that changes it has to put English back.
 */
#include "common/LanguageState.h"
#include "common/Localized.h"
#include "screens/monitors/BatteryInspector.h"
#include "screens/monitors/BatteryInspectorText.h"
#include "screens/monitors/TelemetryRow.h"
#include "ui/EmptyStateView.h"
#include "ui/ThemedLabel.h"

#include <QScopeGuard>

#include <gtest/gtest.h>

#include <functional>

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace batteryinspectortest {
namespace {

// Titles and states are expected by key and looked up in the current language, so rewording a
// table does not break these tests. Figures are written out literally.
QString text(const char* key)
{
    return localized(QString::fromLatin1(key));
}

// Where each value sits: a tile, or a row of one of the three sections.
struct Place {
    int section;   // -1 for the power tiles
    // Counted from zero, within the tiles or within the section.
    int row;
};

// These positions repeat the order that the titles test below checks. When a tile or row moves,
// both have to change, or the value cases read a neighbour's value.
constexpr Place kInputTile{-1, 0}, kSystemTile{-1, 1}, kBatteryPowerTile{-1, 2};
constexpr Place kVoltage{0, 0}, kCurrent{0, 1}, kBatteryPower{0, 2}, kTemperature{0, 3}, kTimeToFull{0, 4},
    kTimeLeft{0, 5};
constexpr Place kRemaining{1, 0}, kMaximum{1, 1}, kDesign{1, 2}, kRatio{1, 3}, kCycles{1, 4}, kCondition{1, 5};
// Input and system power appear twice, here and in the tiles; the Adapter case checks both places.
constexpr Place kRated{2, 0}, kAdapterInput{2, 1}, kInputVoltage{2, 2}, kInputCurrent{2, 3}, kCurrentLimit{2, 4},
    kAdapterSystem{2, 5};

// at() throws when a tile, section or row is absent, so a layout that has shrunk fails the test
// and is not read past its end.
QString at(const BatteryInspectorText& t, Place place)
{
    if (place.section < 0)
        return t.powerTiles.at(std::size_t(place.row)).value;
    return t.sections.at(std::size_t(place.section)).rows.at(std::size_t(place.row)).value;
}

// Sets just enough for a battery at 57 % that is not plugged in; the other readings keep their
// defaults, which the tests expect to be shown as missing. The change runs last, so it can
// override these values too.
BatterySnapshot present(std::function<void(BatterySnapshot&)> change = {})
{
    BatterySnapshot battery;
    battery.isPresent = true;
    battery.percentage = 57;
    battery.isPluggedIn = false;
    // Calling an empty std::function throws, so the default argument has to be skipped.
    if (change)
        change(battery);
    return battery;
}

TEST(BatteryInspectorText, WithoutABatteryOnlyTheEmptyStateWhateverElseTheSnapshotHolds)
{
    BatterySnapshot battery = present([](BatterySnapshot& b) {
        b.electrical.voltage = 12.5;
        b.cycleCount = 300;
    });
    // The readings stay in the snapshot, so the test shows that isPresent alone decides: neither
    // the voltage nor the cycles bring a table back.
    battery.isPresent = false;
    const BatteryInspectorText t = batteryInspectorText(battery);
    EXPECT_FALSE(t.isPresent);
    EXPECT_EQ(t.emptyTitle, text("dash.battery.noBattery"));
    EXPECT_TRUE(t.charge.isEmpty());
    EXPECT_TRUE(t.powerTiles.empty());
    EXPECT_TRUE(t.sections.empty());
    EXPECT_TRUE(t.note.isEmpty());
}

TEST(BatteryInspectorText, TitlesInTheirOrderAndEveryMissingReadingAsADash)
{
    const BatteryInspectorText t = batteryInspectorText(present());
    ASSERT_TRUE(t.isPresent);
    EXPECT_EQ(t.charge, QStringLiteral("57%"));
    // The share runs from 0 to 1 where the snapshot holds percent: 57 becomes 0.57.
    EXPECT_DOUBLE_EQ(t.chargeFraction, 0.57);
    EXPECT_EQ(t.chargeState, text("dash.battery.onBattery"));
    EXPECT_EQ(t.note, text("power.note"));

    // Several titles occur twice: input, system and battery power each name a tile and a row, and
    // voltage and current stand in both the battery and the adapter section. Only the position
    // tells them apart, so the order is part of what is tested.
    const std::vector<QString> tiles = {text("power.input"), text("power.system"), text("power.batteryWatts")};
    const std::vector<std::vector<QString>> rows = {
        {text("power.voltage"), text("power.current"), text("power.batteryWatts"), text("dash.card.temperature"),
         text("power.chargeTime"), text("detail.timeLeft")},
        {text("power.remaining"), text("power.maximum"), text("power.design"), text("power.ratio"),
         text("detail.cycles"), text("detail.condition")},
        {text("power.rated"), text("power.input"), text("power.voltage"), text("power.current"),
         text("power.currentLimit"), text("power.system")},
    };
    const std::vector<QString> sections = {text("power.battery"), text("power.capacity"), text("power.adapter")};
    // Fatal, because the loop below indexes the tiles, sections and rows without a bounds check.
    ASSERT_EQ(t.powerTiles.size(), 3u);
    ASSERT_EQ(t.sections.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(t.powerTiles[i].title, tiles[i]);
        EXPECT_EQ(t.powerTiles[i].value, QStringLiteral("—"));
        EXPECT_EQ(t.sections[i].title, sections[i]);
        ASSERT_EQ(t.sections[i].rows.size(), 6u);
        for (std::size_t r = 0; r < 6; ++r) {
            EXPECT_EQ(t.sections[i].rows[r].title, rows[i][r]) << i << "/" << r;
            EXPECT_EQ(t.sections[i].rows[r].value, QStringLiteral("—")) << i << "/" << r;
        }
    }
}

struct ValueCase {
    const char* name;
    // Applied to the snapshot from present(), so a case names only the readings it is about.
    std::function<void(BatterySnapshot&)> change;
    // Places left out of this list are not checked for the case.
    std::vector<std::pair<Place, const char*>> expected;
};

class BatteryValues : public ::testing::TestWithParam<ValueCase> {};

TEST_P(BatteryValues, ShowsEachReadingInItsPlace)
{
    const BatteryInspectorText t = batteryInspectorText(present(GetParam().change));
    for (const auto& [place, value] : GetParam().expected)
        EXPECT_EQ(at(t, place), QString::fromUtf8(value)) << place.section << "/" << place.row;
}

// Battery power is voltage times current, 12.5 V × -1.2 A = -15.0 W, and a dash when either is
// missing. The ratio is maximum over design capacity in whole percent: 4510 / 5000 = 90.2 gives
// "90 %", and 5200 / 5000 gives "104 %" without a cap. A design capacity of 0 is still shown as a
// reading, but its ratio is a dash, as there is nothing to divide by.
INSTANTIATE_TEST_SUITE_P(Battery, BatteryValues, ::testing::Values(
    ValueCase{"VoltageOnly", [](BatterySnapshot& b) { b.electrical.voltage = 12.5; },
              {{kVoltage, "12.50 V"}, {kCurrent, "—"}, {kBatteryPower, "—"}, {kBatteryPowerTile, "—"}}},
    ValueCase{"CurrentOnly", [](BatterySnapshot& b) { b.electrical.current = -1.2; },
              {{kVoltage, "—"}, {kCurrent, "-1.20 A"}, {kBatteryPower, "—"}, {kBatteryPowerTile, "—"}}},
    // Discharging: the sign stays, no absolute value is taken.
    ValueCase{"DischargingPower", [](BatterySnapshot& b) { b.electrical.voltage = 12.5; b.electrical.current = -1.2; },
              {{kBatteryPower, "-15.0 W"}, {kBatteryPowerTile, "-15.0 W"}}},
    ValueCase{"DesignCapacityZero", [](BatterySnapshot& b) { b.electrical.maximumCapacity = 5000; b.electrical.designCapacity = 0; },
              {{kMaximum, "5,000 mAh"}, {kDesign, "0 mAh"}, {kRatio, "—"}}},
    ValueCase{"MaximumMissing", [](BatterySnapshot& b) { b.electrical.designCapacity = 5000; },
              {{kMaximum, "—"}, {kDesign, "5,000 mAh"}, {kRatio, "—"}}},
    ValueCase{"WornBattery", [](BatterySnapshot& b) { b.electrical.maximumCapacity = 4510; b.electrical.designCapacity = 5000; },
              {{kRatio, "90 %"}}},
    ValueCase{"AboveDesign", [](BatterySnapshot& b) { b.electrical.maximumCapacity = 5200; b.electrical.designCapacity = 5000; },
              {{kRatio, "104 %"}}},
    ValueCase{"TimesCyclesAndCondition", [](BatterySnapshot& b) {
                  b.timeToFullMinutes = 42;
                  // More than a day, and still given in minutes: times are not broken down into
                  // hours.
                  b.timeToEmptyMinutes = 1500;
                  b.cycleCount = 1234;
                  // A known condition is translated to the interface's own word, here "Normal";
                  // the next case shows that an unknown one passes through.
                  b.health = QStringLiteral("Good");
                  b.electrical.currentCapacity = 3100;
                  // Temperature keeps one decimal, rounded: 31.26 becomes 31.3.
                  b.electrical.temperature = 31.26;
              },
              {{kTimeToFull, "42 min"}, {kTimeLeft, "1500 min"}, {kCycles, "1234"}, {kCondition, "Normal"},
               {kRemaining, "3,100 mAh"}, {kTemperature, "31.3 °C"}}},
    ValueCase{"UnknownConditionShownAsItIs", [](BatterySnapshot& b) { b.health = QStringLiteral("Calibrating"); },
              {{kCondition, "Calibrating"}}},
    ValueCase{"Adapter", [](BatterySnapshot& b) {
                  b.isPluggedIn = true;
                  // The rating is shown in whole watts, 65.4 as "65 W", while measured power keeps
                  // one decimal, 38.26 as "38.3 W".
                  b.electrical.adapterRatedWatts = 65.4;
                  b.electrical.inputWatts = 38.26;
                  b.electrical.inputVoltage = 20.0;
                  // Currents and voltages keep two decimals: 1.913 becomes "1.91 A".
                  b.electrical.inputCurrent = 1.913;
                  b.electrical.adapterCurrentLimit = 3.25;
                  b.electrical.systemWatts = 17.04;
              },
              {{kRated, "65 W"}, {kAdapterInput, "38.3 W"}, {kInputVoltage, "20.00 V"}, {kInputCurrent, "1.91 A"},
               {kCurrentLimit, "3.25 A"}, {kAdapterSystem, "17.0 W"}, {kInputTile, "38.3 W"}, {kSystemTile, "17.0 W"}}}),
    [](const auto& info) { return std::string(info.param.name); });

struct ChargeCase {
    const char* name;
    qint64 percentage;
    bool charging;
    bool pluggedIn;
    const char* charge;
    // May exceed 1, unlike the headline.
    double fraction;
    // Kept as a key and looked up only when the test runs, since the parameters are built earlier,
    // when the tests are registered.
    const char* stateKey;
};

class BatteryCharge : public ::testing::TestWithParam<ChargeCase> {};

TEST_P(BatteryCharge, HeadlineAndState)
{
    const ChargeCase& c = GetParam();
    const BatteryInspectorText t = batteryInspectorText(present([&](BatterySnapshot& b) {
        b.percentage = c.percentage;
        b.isCharging = c.charging;
        b.isPluggedIn = c.pluggedIn;
    }));
    EXPECT_EQ(t.charge, QString::fromUtf8(c.charge));
    // The bar gets the share unchanged; only the headline is limited.
    EXPECT_DOUBLE_EQ(t.chargeFraction, c.fraction);
    EXPECT_EQ(t.chargeState, text(c.stateKey));
}

// Charging takes precedence over the plug: a charging battery reads as charging even with
// isPluggedIn false. Plugged in without charging comes next, and on battery is what remains. At
// 104 % the headline stops at "100%" while the share stays 1.04.
INSTANTIATE_TEST_SUITE_P(Battery, BatteryCharge, ::testing::Values(
    ChargeCase{"OnBattery",          80,  false, false, "80%",  0.80, "dash.battery.onBattery"},
    ChargeCase{"PluggedNotCharging", 100, false, true,  "100%", 1.00, "dash.battery.pluggedIn"},
    ChargeCase{"Charging",           35,  true,  true,  "35%",  0.35, "dash.battery.charging"},
    ChargeCase{"ChargingUnplugged",  35,  true,  false, "35%",  0.35, "dash.battery.charging"},
    ChargeCase{"AboveFull",          104, false, true,  "100%", 1.04, "dash.battery.pluggedIn"}),
    [](const auto& info) { return std::string(info.param.name); });

// The cycle count is a count: plain digits, ungrouped, in every language. The capacity ratio is a
// measurement: the language's digits before a "%" that is the same everywhere.
TEST(BatteryInspectorText, CyclesArePlainDigitsAndTheRatioAMeasurement)
{
    // The guard runs on every way out, a failed assertion included, so the tests that follow in
    // this process find English again.
    const auto restore = qScopeGuard([] { LanguageState::shared().setValue(Lang::en); });
    const struct {
        Lang lang;
        const char* cycles;
        const char* ratio;
    } cases[] = {{Lang::en, "1234", "90 %"}, {Lang::de, "1234", "90 %"}, {Lang::ar, "1234", "٩٠ %"}};
    for (const auto& c : cases) {
        // Set before the text is built, because the figures are formatted during that call.
        LanguageState::shared().setValue(c.lang);
        const BatteryInspectorText t = batteryInspectorText(present([](BatterySnapshot& b) {
            b.cycleCount = 1234;
            b.electrical.maximumCapacity = 4510;
            b.electrical.designCapacity = 5000;
        }));
        EXPECT_EQ(at(t, kCycles), QString::fromUtf8(c.cycles)) << rawValue(c.lang).toStdString();
        EXPECT_EQ(at(t, kRatio), QString::fromUtf8(c.ratio)) << rawValue(c.lang).toStdString();
    }
}

TEST(BatteryInspector, SwitchesBetweenTheEmptyStateAndTheTablesAndUpdatesInPlace)
{
    BatterySnapshot none;
    BatteryInspector inspector(none);
    EXPECT_NE(inspector.findChild<EmptyStateView*>(), nullptr);
    EXPECT_TRUE(inspector.tableRows().empty());

    BatterySnapshot battery = present([](BatterySnapshot& b) { b.electrical.voltage = 12.5; });
    inspector.setBattery(battery);
    // findChild also finds a child that is only waiting for deleteLater, so the empty view has to
    // be out of the widget tree by the time setBattery returns.
    EXPECT_EQ(inspector.findChild<EmptyStateView*>(), nullptr);
    // Three sections of six rows in one flat list, section after section, so index 0 is the
    // battery's voltage.
    ASSERT_EQ(inspector.tableRows().size(), 18u);
    // Held across the next update on purpose: while the battery stays present, setBattery must
    // change the existing rows. If it rebuilt them, this pointer would no longer be the first row.
    TelemetryRow* voltage = inspector.tableRows()[0];
    EXPECT_EQ(voltage->value(), QStringLiteral("12.50 V"));

    battery.electrical.voltage = 11.9;
    inspector.setBattery(battery);
    EXPECT_EQ(inspector.tableRows()[0], voltage);   // the same row, a new value
    EXPECT_EQ(voltage->value(), QStringLiteral("11.90 V"));

    // Losing the battery removes the rows again, so voltage must not be used from here on.
    inspector.setBattery(none);
    EXPECT_NE(inspector.findChild<EmptyStateView*>(), nullptr);
    EXPECT_TRUE(inspector.tableRows().empty());
}

// A discharging battery's power is negative. Its tile and its table row draw the same text, and
// in Arabic too it reads left to right with its unit, the minus before the digits as in a
// positive figure's place: a direction mark left in the tile would turn it round.
TEST(BatteryInspector, ANegativePowerReadsTheSameInItsTileAndItsRow)
{
    const auto restore = qScopeGuard([] { LanguageState::shared().setValue(Lang::en); });
    for (Lang lang : {Lang::en, Lang::ar, Lang::de}) {
        LanguageState::shared().setValue(lang);
        // A new inspector for each language, built after the switch, so its texts are made in that
        // language. The battery's power is 12.0 V × -1.0 A = -12.0 W.
        BatteryInspector inspector(present([](BatterySnapshot& b) {
            b.electrical.voltage = 12.0;
            b.electrical.current = -1.0;
            b.electrical.systemWatts = 9.5;
        }));
        ASSERT_EQ(inspector.tileValues().size(), 3u);
        const QString tile = inspector.tileValues()[2]->text();
        // Index 2 is battery power in both lists: the third tile, and the third row of the first
        // section.
        EXPECT_EQ(tile, inspector.tableRows()[2]->value()) << int(lang);
        EXPECT_TRUE(tile.startsWith(u'-')) << int(lang);
        EXPECT_TRUE(tile.endsWith(QStringLiteral(" W"))) << int(lang);
        // Both signs set their figure in one direction, so minus and unit keep their sides.
        for (const QString& figure : {tile, inspector.tableRows()[1]->value(), inspector.tileValues()[1]->text()})
            EXPECT_FALSE(figure.isRightToLeft()) << int(lang) << ' ' << figure.toStdString();
    }
}

TEST(TelemetryRow, TheValueCanBeSelectedForCopying)
{
    TelemetryRow row(QStringLiteral("Voltage"), QStringLiteral("12.50 V"));
    EXPECT_EQ(row.title(), QStringLiteral("Voltage"));
    EXPECT_EQ(row.value(), QStringLiteral("12.50 V"));
    // Tested as one flag among others, so the label may allow further kinds of interaction.
    EXPECT_TRUE(row.valueLabel()->textInteractionFlags() & Qt::TextSelectableByMouse);
}

} // namespace
} // namespace batteryinspectortest
