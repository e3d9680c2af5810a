/*
 * Checks how the tray's status line is worded, which temperature it uses and how the finished line
 * is prepared for display. Two tables of cases drive the first two: each status case starts from
 * one fully read snapshot and a settings store over in-memory defaults, lets an optional callback
 * change either, and compares the whole resulting string. The temperature cases vary the stored
 * sensor and the summary source against one fixed set of readings. The last test takes text as
 * input, so it needs no settings or snapshot.
 */
#include "app/MenuBarStatusText.h"

#include "common/SettingsStore.h"
#include "platform/UserDefaults.h"

#include <gtest/gtest.h>

#include <functional>

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace menubarstatustexttest {
namespace {

using Configure = std::function<void(SettingsStore&, MenuBarMonitorSnapshot&)>;

// A snapshot in which every metric has been read.
MenuBarMonitorSnapshot sampled()
{
    // The expected strings in the table are worked out from these numbers, so changing one here
    // changes several cases at once.
    MenuBarMonitorSnapshot s;
    s.cpu = 0.24;
    s.memFraction = 0.58;
    // Byte counts are shown in decimal units: 18,560,000,000 / 10^9 gives the "18.56 GB" of
    // MemoryAsBytes, where binary units would give about 17.29.
    s.memUsedBytes = 18'560'000'000;
    s.diskFree = 384'000'000'000;
    s.diskUsedFraction = 0.62;
    // In Fahrenheit this is 47 × 9 / 5 + 32 = 116.6, which the line rounds to 117.
    s.temperature = 47;
    s.network.downBytesPerSec = 1'200'000;
    s.network.upBytesPerSec = 34'000;
    s.battery.isPresent = true;
    s.battery.percentage = 80;
    s.battery.electrical.voltage = 12.1;
    s.battery.electrical.current = 0;
    s.battery.electrical.systemWatts = 21.7;
    // The flag alone is not enough for a value to appear: each metric also needs its own mark, as
    // MetricNotYetRead shows by setting the flag and marking the processor alone.
    s.hasSample = true;
    for (MenuBarMetric metric : allMenuBarMetrics())
        s.markSampled(metric);
    return s;
}

struct StatusCase {
    const char* name;
    QList<MenuBarMetric> metrics;
    // May be left empty with {}, in which case the sampled snapshot and the store's other settings
    // are used as they are.
    Configure configure;
    const char* expected;
};

using M = MenuBarMetric;

class StatusTextTable : public ::testing::TestWithParam<StatusCase> {};

// The whole line is compared, so the two spaces between metrics, the separators and the unit
// spacing are part of what is checked.
TEST_P(StatusTextTable, JoinsLabelsAndValuesAsConfigured)
{
    const StatusCase& c = GetParam();
    platform::MemoryUserDefaults defaults;
    SettingsStore settings(defaults);
    // The metrics are set and the snapshot filled before the callback runs, so a case can replace
    // the whole snapshot, as BeforeFirstSample does, without it being overwritten afterwards.
    settings.setMenuBarMetrics(c.metrics);
    MenuBarMonitorSnapshot snapshot = sampled();
    if (c.configure)
        c.configure(settings, snapshot);
    // The expected text is decoded as UTF-8 because it holds dashes, arrows and degree signs that
    // are not ASCII.
    EXPECT_EQ(menuBarStatusText(snapshot, settings), QString::fromUtf8(c.expected));
}

INSTANTIATE_TEST_SUITE_P(Tray, StatusTextTable, ::testing::Values(
    StatusCase{"BeforeFirstSample", {M::cpu, M::memory, M::temperature},
               [](SettingsStore&, MenuBarMonitorSnapshot& s) { s = MenuBarMonitorSnapshot::empty(); },
               "CPU —  RAM —  TEMP —"},
    StatusCase{"DefaultDetailed", {M::cpu, M::memory, M::temperature}, {}, "CPU 24%  RAM 58%  TEMP 47 °C"},
    StatusCase{"CompactWithSeparators", {M::cpu, M::memory},
               [](SettingsStore& st, MenuBarMonitorSnapshot&) {
                   // The compact style shortens CPU to C and RAM to M; the separator setting is
                   // independent of it and puts a bar between the metrics, not after the last.
                   st.setMenuBarDisplayStyle(MenuBarDisplayStyle::compact);
                   st.setMenuBarSeparators(true);
               },
               "C 24%  |  M 58%"},
    StatusCase{"ValuesOnlyKeepsArrows", {M::cpu, M::networkDown},
               [](SettingsStore& st, MenuBarMonitorSnapshot&) { st.setMenuBarDisplayStyle(MenuBarDisplayStyle::valuesOnly); },
               "24%  ↓ 1.2 MB/s"},
    StatusCase{"FreeDisk", {M::diskFree}, {}, "FREE 384 GB"},
    StatusCase{"UsedDiskPercent", {M::diskFree},
               [](SettingsStore& st, MenuBarMonitorSnapshot&) { st.setMenuBarDiskPercent(true); }, "DISK 62%"},
    StatusCase{"CompactDiskStaysD", {M::diskFree},
               [](SettingsStore& st, MenuBarMonitorSnapshot&) {
                   // The percent setting alone turns the FREE label into DISK; together with the
                   // compact style the label must be D, with the used share 0.62 shown as 62%.
                   st.setMenuBarDiskPercent(true);
                   st.setMenuBarDisplayStyle(MenuBarDisplayStyle::compact);
               },
               "D 62%"},
    StatusCase{"MemoryAsBytes", {M::memory},
               [](SettingsStore& st, MenuBarMonitorSnapshot&) { st.setMenuBarMemoryBytes(true); }, "RAM 18.56 GB"},
    StatusCase{"Fahrenheit", {M::temperature},
               [](SettingsStore& st, MenuBarMonitorSnapshot&) { st.setMenuBarFahrenheit(true); }, "TEMP 117 °F"},
    StatusCase{"NoTemperature", {M::temperature},
               [](SettingsStore&, MenuBarMonitorSnapshot& s) { s.temperature.reset(); }, "TEMP —"},
    StatusCase{"NoBatteryIsAC", {M::battery, M::systemPower},
               [](SettingsStore&, MenuBarMonitorSnapshot& s) { s.battery = MenuBarMonitorSnapshot::noBattery(); },
               "BAT AC  SYS —"},
    StatusCase{"BatteryPercentAndSystemPower", {M::battery, M::systemPower}, {}, "BAT 80%  SYS 21.7 W"},
    StatusCase{"BatteryPowerWithoutVoltage", {M::batteryPower},
               [](SettingsStore&, MenuBarMonitorSnapshot& s) { s.battery.electrical.voltage.reset(); }, "BAT⚡ —"},
    StatusCase{"DischargingPowerIsNegative", {M::batteryPower},
               [](SettingsStore& st, MenuBarMonitorSnapshot& s) {
                   // Power is voltage times current and keeps the current's sign: 12.0 × -1.5 =
                   // -18.0 W. The sample's own current of 0 would not show a sign.
                   s.battery.electrical.voltage = 12.0;
                   s.battery.electrical.current = -1.5;
                   st.setMenuBarDisplayStyle(MenuBarDisplayStyle::compact);
               },
               "B⚡ -18.0 W"},
    StatusCase{"UpRateAndNonFiniteRate", {M::networkUp, M::networkDown},
               [](SettingsStore&, MenuBarMonitorSnapshot& s) { s.network.downBytesPerSec = qQNaN(); },
               "↑ 34 kB/s  ↓ —"},
    // A metric added after the last sample has never been read: a dash, not a zero.
    StatusCase{"MetricNotYetRead", {M::cpu, M::networkDown},
               [](SettingsStore&, MenuBarMonitorSnapshot& s) {
                   // Starts again from nothing read, then marks the processor alone. Its value of
                   // zero is therefore a real reading and prints as 0%, while the unmarked
                   // download rate prints as a dash.
                   s = MenuBarMonitorSnapshot::empty();
                   s.hasSample = true;
                   s.markSampled(M::cpu);
               },
               "CPU 0%  ↓ —"},
    StatusCase{"EmptyList", {}, {}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

struct TemperatureCase {
    const char* name;
    // Compared with the identifiers of the readings; a reading's name counts when that reading has
    // no identifier of its own.
    const char* sensorID;
    TemperatureSource source;
    // No value means that nothing may be shown, which differs from falling back to another source.
    std::optional<double> expected;
};

class TemperatureChoice : public ::testing::TestWithParam<TemperatureCase> {};

// A chosen sensor that is not among the readings must give no value even though an average of 40
// exists, so the user is not shown some other temperature under that choice.
TEST_P(TemperatureChoice, SensorWinsOverSourceAndMissingSensorGivesNothing)
{
    const TemperatureCase& c = GetParam();
    platform::MemoryUserDefaults defaults;
    SettingsStore settings(defaults);
    settings.setMenuBarSensorID(QString::fromUtf8(c.sensorID));
    settings.setTemperatureSource(c.source);

    TemperatureSnapshot snapshot;
    // The average and maximum differ from each other and from every reading, so a result tells
    // which one was picked. No graphics value is set, which is what AbsentSummary relies on.
    snapshot.average = 40;
    snapshot.maxValue = 70;
    // The three readings cover a match by identifier (55), a match by name where the identifier is
    // missing (33), and a name that must not match because the reading has the identifier "other".
    snapshot.readings = {{QStringLiteral("Package id 0"), 55, QStringLiteral("coretemp:temp1"), 1},
                         {QStringLiteral("acpitz"), 33, QString(), std::nullopt},
                         {QStringLiteral("named-like-id"), 21, QStringLiteral("other"), std::nullopt}};
    EXPECT_EQ(menuBarTemperature(snapshot, settings), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Tray, TemperatureChoice, ::testing::Values(
    TemperatureCase{"AverageSource", "", TemperatureSource::average, 40.0},
    TemperatureCase{"MaxSource", "", TemperatureSource::max, 70.0},
    TemperatureCase{"AbsentSummary", "", TemperatureSource::gpu, std::nullopt},
    TemperatureCase{"BySensorID", "coretemp:temp1", TemperatureSource::average, 55.0},
    TemperatureCase{"ByNameWhenIDEmpty", "acpitz", TemperatureSource::average, 33.0},
    TemperatureCase{"NameNotUsedWhenIDPresent", "named-like-id", TemperatureSource::average, std::nullopt},
    TemperatureCase{"MissingSensorIgnoresSource", "hid:session:7", TemperatureSource::average, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

namespace {

// Text without Arabic digits must come back unchanged, with no invisible marks added.
TEST(MenuBarDisplayText, ArabicDigitsKeepTheirWrittenOrderAmongLatinLabels)
{
    EXPECT_EQ(menuBarDisplayText(QStringLiteral("CPU 24%  RAM 58%")), QStringLiteral("CPU 24%  RAM 58%"));
    const QString arabic = QStringLiteral("CPU ٢٤٪  RAM ٥٨٪");
    // U+202D forces left-to-right order and U+202C ends it. Without the pair, the bidirectional
    // algorithm could reorder the Arabic digits and percent signs around the Latin labels.
    EXPECT_EQ(menuBarDisplayText(arabic), QChar(0x202D) + arabic + QChar(0x202C));
}

} // namespace
} // namespace menubarstatustexttest
