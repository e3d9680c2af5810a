#include "app/tray/MenuBarStatusText.h"

#include "app/tray/TrayIconFace.h"
#include "common/Formatters.h"
#include "common/LanguageState.h"
#include "common/SettingsStore.h"
#include "platform/UserDefaults.h"
#include "support/VisualOrder.h"

#include <QLocale>
#include <QScopeGuard>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace menubarstatustexttest {
namespace {

using Configure = std::function<void(SettingsStore&, MenuBarMonitorSnapshot&)>;

// A snapshot in which every metric has been read.
MenuBarMonitorSnapshot sampled()
{
    MenuBarMonitorSnapshot s;
    s.cpu = 0.24;
    s.memFraction = 0.58;
    s.memUsedBytes = 18'560'000'000;
    s.diskFree = 384'000'000'000;
    s.diskUsedFraction = 0.62;
    s.temperature = 47;
    s.network.downBytesPerSec = 1'200'000;
    s.network.upBytesPerSec = 34'000;
    s.battery.isPresent = true;
    s.battery.percentage = 80;
    s.battery.electrical.voltage = 12.1;
    s.battery.electrical.current = 0;
    s.battery.electrical.systemWatts = 21.7;
    s.hasSample = true;
    for (MenuBarMetric metric : allMenuBarMetrics())
        s.markSampled(metric);
    return s;
}

struct StatusCase {
    const char* name;
    QList<MenuBarMetric> metrics;
    Configure configure;
    const char* expected;
};

using M = MenuBarMetric;

// The text `make` gives for `metrics` over the sample, after `configure` has changed either.
QString textFor(QString (*make)(const MenuBarMonitorSnapshot&, const SettingsStore&), const QList<MenuBarMetric>& metrics,
                const Configure& configure)
{
    platform::MemoryUserDefaults defaults;
    SettingsStore settings(defaults);
    settings.setMenuBarMetrics(metrics);
    MenuBarMonitorSnapshot snapshot = sampled();
    if (configure)
        configure(settings, snapshot);
    return make(snapshot, settings);
}

class StatusTextTable : public ::testing::TestWithParam<StatusCase> {};

TEST_P(StatusTextTable, JoinsLabelsAndValuesAsConfigured)
{
    const StatusCase& c = GetParam();
    EXPECT_EQ(textFor(&menuBarStatusText, c.metrics, c.configure), QString::fromUtf8(c.expected));
}

INSTANTIATE_TEST_SUITE_P(Tray, StatusTextTable, ::testing::Values(
    StatusCase{"BeforeFirstSample", {M::cpu, M::memory, M::temperature},
               [](SettingsStore&, MenuBarMonitorSnapshot& s) { s = MenuBarMonitorSnapshot::empty(); },
               "CPU —  RAM —  TEMP —"},
    StatusCase{"DefaultDetailed", {M::cpu, M::memory, M::temperature}, {}, "CPU 24%  RAM 58%  TEMP 47 °C"},
    StatusCase{"CompactWithSeparators", {M::cpu, M::memory},
               [](SettingsStore& st, MenuBarMonitorSnapshot&) {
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
                   s.battery.electrical.voltage = 12.0;
                   s.battery.electrical.current = -1.5;
                   st.setMenuBarDisplayStyle(MenuBarDisplayStyle::compact);
               },
               "B⚡ -18.0 W"},
    StatusCase{"UpRateAndNonFiniteRate", {M::networkUp, M::networkDown},
               [](SettingsStore&, MenuBarMonitorSnapshot& s) { s.network.downBytesPerSec = qQNaN(); },
               "↑ 34 KB/s  ↓ —"},
    // A metric added after the last sample has never been read: a dash, not a zero.
    StatusCase{"MetricNotYetRead", {M::cpu, M::networkDown},
               [](SettingsStore&, MenuBarMonitorSnapshot& s) {
                   s = MenuBarMonitorSnapshot::empty();
                   s.hasSample = true;
                   s.markSampled(M::cpu);
               },
               "CPU 0%  ↓ —"},
    StatusCase{"EmptyList", {}, {}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

struct TemperatureCase {
    const char* name;
    const char* sensorID;
    TemperatureSource source;
    std::optional<double> expected;
};

class TemperatureChoice : public ::testing::TestWithParam<TemperatureCase> {};

TEST_P(TemperatureChoice, SensorWinsOverSourceAndMissingSensorGivesNothing)
{
    const TemperatureCase& c = GetParam();
    platform::MemoryUserDefaults defaults;
    SettingsStore settings(defaults);
    settings.setMenuBarSensorID(QString::fromUtf8(c.sensorID));
    settings.setTemperatureSource(c.source);

    TemperatureSnapshot snapshot;
    snapshot.average = 40;
    snapshot.maxValue = 70;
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

using support::visualOrder;

struct ArabicCase {
    const char* name;
    QList<MenuBarMetric> metrics;
    Configure configure;
    const char* seen;   // left to right, as it stands on screen
};

class ArabicStatusLine : public ::testing::TestWithParam<ArabicCase> {
protected:
    // The text `make` gives in Arabic for the case's settings and snapshot.
    QString arabic(QString (*make)(const MenuBarMonitorSnapshot&, const SettingsStore&)) const
    {
        LanguageState::shared().setValue(Lang::ar);
        const auto restore = qScopeGuard([] { LanguageState::shared().setValue(Lang::en); });
        return textFor(make, GetParam().metrics, GetParam().configure);
    }
};

// Latin labels, the language's digits, the rates' fixed units and the sizes' Arabic ones: read left
// to right as the labels are, each figure with its unit in its written order (an Arabic size
// right to left, figure first; a percentage as its format sets it, the sign left of the digits),
// in a right-to-left panel or tooltip as in a left-to-right one.
TEST_P(ArabicStatusLine, ReadsAsWrittenInEitherDirection)
{
    const ArabicCase& c = GetParam();
    const QString shown = arabic(&menuBarDisplayText);
    EXPECT_EQ(visualOrder(shown, Qt::RightToLeft).toStdString(), std::string(c.seen));
    EXPECT_EQ(visualOrder(shown, Qt::LeftToRight).toStdString(), std::string(c.seen));
}

// Hosts draw the tool tip with toolkits of their own, and not all of them honour isolates (one
// set the percent sign on both sides of the digits): the tip holds none, and reads as the line
// does where the toolkit takes the direction from the first letter, the product's name.
TEST_P(ArabicStatusLine, ToolTipReadsAsWrittenWithoutIsolates)
{
    const QString tip = arabic(&menuBarToolTipText);
    EXPECT_FALSE(std::any_of(tip.cbegin(), tip.cend(), [](QChar ch) {
        return (ch.unicode() >= 0x202A && ch.unicode() <= 0x202E) || (ch.unicode() >= 0x2066 && ch.unicode() <= 0x2069);
    })) << "no embeddings, overrides or isolates";
    const std::string seen = "Fernsby \u00B7 " + std::string(GetParam().seen);
    EXPECT_EQ(visualOrder(tip, Qt::LeftToRight).toStdString(), seen);
    EXPECT_EQ(visualOrder(tip, Qt::LayoutDirectionAuto).toStdString(), seen);
}

INSTANTIATE_TEST_SUITE_P(Tray, ArabicStatusLine, ::testing::Values(
    ArabicCase{"Default", {M::cpu, M::memory, M::temperature}, {}, "CPU ٪٢٤  RAM ٪٥٨  TEMP ٤٧ °C"},
    ArabicCase{"BeforeFirstSample", {M::cpu, M::memory, M::temperature},
               [](SettingsStore&, MenuBarMonitorSnapshot& s) { s = MenuBarMonitorSnapshot::empty(); },
               "CPU —  RAM —  TEMP —"},
    // Two figures with nothing strong between them: without their isolates they would trade places.
    ArabicCase{"ValuesOnlyRate", {M::cpu, M::networkDown},
               [](SettingsStore& st, MenuBarMonitorSnapshot&) { st.setMenuBarDisplayStyle(MenuBarDisplayStyle::valuesOnly); },
               "٪٢٤  ↓ ١٫٢ MB/s"},
    ArabicCase{"RatesAndBytesWithSeparators", {M::networkUp, M::memory},
               [](SettingsStore& st, MenuBarMonitorSnapshot&) {
                   st.setMenuBarSeparators(true);
                   st.setMenuBarMemoryBytes(true);
               },
               "↑ ٣٤ KB/s  |  RAM ب.غ ١٨٫٥٦"},
    ArabicCase{"NegativePowerLast", {M::battery, M::batteryPower},
               [](SettingsStore&, MenuBarMonitorSnapshot& s) {
                   s.battery.electrical.voltage = 12.0;
                   s.battery.electrical.current = -1.5;
               },
               "BAT ٪٨٠  BAT⚡ -١٨٫٠ W"}),
    [](const auto& info) { return std::string(info.param.name); });

// The label, the tool tip and the picture beside them set a percentage's sign on one side, the
// one the language's percent format shows it on laid out in the language's direction.
TEST(MenuBarDisplayText, EveryTextSetsThePercentSignWhereTheFormatShowsIt)
{
    const auto restore = qScopeGuard([] { LanguageState::shared().setValue(Lang::en); });
    for (Lang lang : {Lang::en, Lang::ar, Lang::zhHans}) {
        LanguageState::shared().setValue(lang);
        const Qt::LayoutDirection direction = QLocale(rawValue(lang)).textDirection();
        const QString processor = visualOrder(formatPercent(0.24, 0), direction);
        const QString memory = visualOrder(formatPercent(0.58, 0), direction);
        const bool signLeft = !processor.front().isDigit();
        const QString label = visualOrder(textFor(&menuBarDisplayText, {M::cpu, M::memory}, {}), Qt::LeftToRight);
        const QString tip = visualOrder(textFor(&menuBarToolTipText, {M::cpu, M::memory}, {}), Qt::LeftToRight);
        const std::string name = rawValue(lang).toStdString();
        EXPECT_EQ(label, QStringLiteral("CPU ") + processor + QStringLiteral("  RAM ") + memory) << name;
        EXPECT_EQ(tip, QStringLiteral("Fernsby \u00B7 CPU ") + processor + QStringLiteral("  RAM ") + memory) << name;

        platform::MemoryUserDefaults defaults;
        SettingsStore settings(defaults);
        settings.setMenuBarMetrics({M::cpu});
        const TrayReading reading = trayReading(sampled(), settings);
        EXPECT_EQ(trayCellFace(reading.value, 22, ColorScheme::light, reading.caption).unitFirst, signLeft) << name;
    }
}

// In a left-to-right language the line is the status text itself, with nothing added.
TEST(MenuBarDisplayText, LeftToRightLanguagesShowTheStatusText)
{
    const auto restore = qScopeGuard([] { LanguageState::shared().setValue(Lang::en); });
    platform::MemoryUserDefaults defaults;
    SettingsStore settings(defaults);
    for (Lang lang : {Lang::en, Lang::de, Lang::fr}) {
        LanguageState::shared().setValue(lang);
        EXPECT_EQ(menuBarDisplayText(sampled(), settings), menuBarStatusText(sampled(), settings)) << rawValue(lang).toStdString();
    }
    LanguageState::shared().setValue(Lang::de);
    settings.setMenuBarMetrics({M::networkDown, M::memory});
    settings.setMenuBarMemoryBytes(true);
    EXPECT_EQ(menuBarDisplayText(sampled(), settings), QStringLiteral("↓ 1,2 MB/s  RAM 18,56 GB"));
    EXPECT_EQ(menuBarToolTipText(sampled(), settings), QStringLiteral("Fernsby · ↓ 1,2 MB/s  RAM 18,56 GB"));
}

} // namespace
} // namespace menubarstatustexttest
