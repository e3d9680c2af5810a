#include "app/tray/MenuBarPanel.h"

#include "app/tray/MenuBarMonitorViewModel.h"
#include "app/tray/MenuBarStatusText.h"
#include "app/tray/TrayTestSupport.h"
#include "common/Formatters.h"
#include "common/LanguageState.h"
#include "common/LocalizationManager.h"
#include "common/Localized.h"
#include "common/SettingsStore.h"
#include "platform/UserDefaults.h"
#include "screens/monitors/TelemetryRow.h"
#include "support/InterfaceLanguage.h"
#include "ui/PrimaryGradientButton.h"
#include "ui/Symbols.h"
#include "ui/Theme.h"

#include <QApplication>
#include <QScopeGuard>
#include <QScreen>

#include <gtest/gtest.h>

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace menubarpaneltest {
namespace {

using M = MenuBarMetric;

MenuBarMonitorSnapshot sampledWith(const std::function<void(MenuBarMonitorSnapshot&)>& change)
{
    MenuBarMonitorSnapshot s;
    s.hasSample = true;
    for (MenuBarMetric metric : allMenuBarMetrics())
        s.markSampled(metric);
    change(s);
    return s;
}

struct TileCase {
    const char* name;
    M metric;
    std::function<void(MenuBarMonitorSnapshot&)> snapshot;
    const char* symbol;
    ThemeColor color;
    const char* value;   // the text, or a key to look up when it starts with "menubar."
    std::optional<double> bar;
};

class PanelTiles : public ::testing::TestWithParam<TileCase> {};

TEST_P(PanelTiles, SymbolColourValueAndBar)
{
    const TileCase& c = GetParam();
    platform::MemoryUserDefaults defaults;
    SettingsStore settings(defaults);
    const MenuBarPanelTile tile = MenuBarPanel::tile(c.metric, c.snapshot ? sampledWith(c.snapshot) : MenuBarMonitorSnapshot::empty(), settings);
    EXPECT_EQ(tile.symbol, QString::fromUtf8(c.symbol));
    EXPECT_EQ(tile.symbolColor, c.color);
    const QString value = QString::fromUtf8(c.value);
    EXPECT_EQ(tile.value, value.startsWith(QStringLiteral("menubar.")) ? localized(value) : value);
    EXPECT_EQ(tile.bar, c.bar);
}

const auto battery = [](qint64 percent, bool charging) {
    return [=](MenuBarMonitorSnapshot& s) {
        s.battery.isPresent = true;
        s.battery.percentage = percent;
        s.battery.isCharging = charging;
    };
};

INSTANTIATE_TEST_SUITE_P(Tray, PanelTiles, ::testing::Values(
    TileCase{"BatteryLowIsDanger", M::battery, battery(19, false), "battery.75", Theme::danger(), "19%", 0.19},
    TileCase{"BatteryTwentyIsSuccess", M::battery, battery(20, false), "battery.75", Theme::success(), "20%", 0.20},
    TileCase{"ChargingBattery", M::battery, battery(80, true), "battery.100.bolt", Theme::success(), "80%", 0.80},
    TileCase{"NoBattery", M::battery, [](MenuBarMonitorSnapshot& s) { s.battery = MenuBarMonitorSnapshot::noBattery(); },
             "battery.75", Theme::success(), "menubar.batteryAC", std::nullopt},
    // Before the first sample the processor, the rates and the battery show the empty snapshot
    // as it stands; the metrics the status text words show "—".
    TileCase{"BatteryBeforeSample", M::battery, {}, "battery.75", Theme::success(), "menubar.batteryAC", std::nullopt},
    TileCase{"CpuBeforeSample", M::cpu, {}, "cpu", Theme::textSecondary(), "0%", 0.0},
    TileCase{"DownRateBeforeSample", M::networkDown, {}, "arrow.down.circle", Theme::accent(), "0 B/s", std::nullopt},
    TileCase{"UpRateBeforeSample", M::networkUp, {}, "arrow.up.circle", Theme::success(), "0 B/s", std::nullopt},
    TileCase{"MemoryBeforeSample", M::memory, {}, "memorychip", Theme::textSecondary(), "—", 0.0},
    TileCase{"TemperatureBeforeSample", M::temperature, {}, "thermometer.medium", Theme::textSecondary(), "—", std::nullopt},
    TileCase{"DownRate", M::networkDown, [](MenuBarMonitorSnapshot& s) { s.network.downBytesPerSec = 2'500'000; },
             "arrow.down.circle", Theme::accent(), "2.5 MB/s", std::nullopt},
    TileCase{"UpRateNotFinite", M::networkUp, [](MenuBarMonitorSnapshot& s) { s.network.upBytesPerSec = qInf(); },
             "arrow.up.circle", Theme::success(), "—", std::nullopt},
    TileCase{"DiskBarIsUsedFraction", M::diskFree,
             [](MenuBarMonitorSnapshot& s) {
                 s.diskFree = 384'000'000'000;
                 s.diskUsedFraction = 0.62;
             },
             "externaldrive", Theme::textSecondary(), "384 GB", 0.62}),
    [](const auto& info) { return std::string(info.param.name); });

// The charge on its tile is a plain number in every language; the status line beside the icon
// keeps the language's percent format.
TEST(MenuBarPanel, BatteryChargeIsPlainDigitsInEveryLanguage)
{
    const auto restore = qScopeGuard([] { LanguageState::shared().setValue(Lang::en); });
    platform::MemoryUserDefaults defaults;
    SettingsStore settings(defaults);
    const auto snapshot = sampledWith(battery(82, false));
    for (Lang lang : {Lang::en, Lang::de, Lang::fr, Lang::ar}) {
        LanguageState::shared().setValue(lang);
        EXPECT_EQ(MenuBarPanel::tile(M::battery, snapshot, settings).value, QStringLiteral("82%")) << rawValue(lang).toStdString();
    }
    EXPECT_EQ(menuBarMetricValue(M::battery, snapshot, settings), formatPercent(0.82, 0));
}

TEST(MenuBarPanel, DiskTitleNamesStorageInPercentMode)
{
    platform::MemoryUserDefaults defaults;
    SettingsStore settings(defaults);
    const auto snapshot = sampledWith([](MenuBarMonitorSnapshot& s) { s.diskUsedFraction = 0.5; });
    EXPECT_EQ(MenuBarPanel::tile(M::diskFree, snapshot, settings).title, title(M::diskFree));
    settings.setMenuBarDiskPercent(true);
    const MenuBarPanelTile tile = MenuBarPanel::tile(M::diskFree, snapshot, settings);
    EXPECT_EQ(tile.title, localized(QStringLiteral("dash.card.storage")));
    EXPECT_EQ(tile.value, QStringLiteral("50%"));
    EXPECT_EQ(tile.bar, 0.5);
}

TEST(MenuBarPanel, TemperatureSourceLine)
{
    platform::MemoryUserDefaults defaults;
    SettingsStore settings(defaults);
    const auto snapshot = sampledWith([](MenuBarMonitorSnapshot& s) {
        s.temperatureSnapshot.readings = {{QStringLiteral("Core 0"), 50, QStringLiteral("coretemp:temp2"), 2},
                                          {QStringLiteral("acpitz"), 40, QString(), std::nullopt}};
    });
    const std::pair<const char*, QString> cases[] = {
        {"", localized(QStringLiteral("temp.src.average"))},
        {"coretemp:temp2", QStringLiteral("Core 0 · 2")},
        {"Core 0", localized(QStringLiteral("menubar.sensorMissing"))},   // an identified reading never by name
        {"acpitz", QStringLiteral("acpitz")},
        {"hid:session:1", localized(QStringLiteral("menubar.sensorMissing"))},
    };
    for (const auto& [sensor, line] : cases) {
        settings.setMenuBarSensorID(QString::fromUtf8(sensor));
        EXPECT_EQ(MenuBarPanel::temperatureSourceLine(snapshot, settings), line) << sensor;
    }
    settings.setMenuBarSensorID(QString());
    settings.setTemperatureSource(TemperatureSource::gpu);
    EXPECT_EQ(MenuBarPanel::temperatureSourceLine(snapshot, settings), localized(QStringLiteral("temp.src.gpu")));
}

TEST(MenuBarPanel, PlacementUnderTheIconOrAtThePointerInsideTheScreen)
{
    const QRect screen(0, 0, 1920, 1080);
    const QSize panel(320, 400);
    // Under a top-bar icon, centred on it.
    EXPECT_EQ(MenuBarPanel::placement(panel, QRect(1000, 0, 24, 24), {}, screen), QPoint(851, 27));
    // An icon in the far corner keeps the panel inside.
    EXPECT_EQ(MenuBarPanel::placement(panel, QRect(1900, 0, 20, 24), {}, screen), QPoint(1600, 27));
    // A bottom panel opens upwards.
    EXPECT_EQ(MenuBarPanel::placement(panel, QRect(1000, 1056, 24, 24), {}, screen), QPoint(851, 652));
    // Unknown icon geometry: at the pointer, clamped.
    EXPECT_EQ(MenuBarPanel::placement(panel, QRect(), QPoint(1800, 1000), screen), QPoint(1600, 680));
}

// The panel as the tray opens it, over the shell's fake container.
struct PanelWindow : ::testing::Test {
    PanelWindow()
    {
        // The shell applies the language's fonts and direction before anything else hears of it.
        QObject::connect(&localization, &LocalizationManager::languageChanged, [this] {
            InterfaceLanguage::use(LanguageState::shared().value());
            QApplication::setLayoutDirection(localization.layoutDirection());
        });
        fakes.settings().setMenuBarMetrics({M::cpu, M::memory, M::temperature, M::systemPower});
        fakes.settings().setMenuBarExpandedDetails(true);
    }
    ~PanelWindow() override { QApplication::setLayoutDirection(Qt::LeftToRight); }

    void settle()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

    InterfaceLanguage language;
    traytest::TrayServices fakes;
    LocalizationManager localization{fakes.defaults, [] { return QStringList{QStringLiteral("en")}; }};
    MenuBarMonitorViewModel vm{fakes.services.get(), MenuBarMonitorSnapshot::empty(), fakes.monitor,
                               std::make_shared<traytest::FakeNetwork>()};
};

// A tray at the foot of the screen: the panel's lower edge stands 4 px above the item and the
// panel is as tall as its content, also the first time it opens after the language changed under
// it (its height used to be the old language's, taken before the new texts were laid out).
TEST_F(PanelWindow, StandsAgainstTheTrayAfterALanguageSwitch)
{
    MenuBarPanel panel(vm, fakes.settings(), localization, false);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect item(area.right() - 60, area.bottom() - 23, 24, 24);
    for (AppLanguage lang : {AppLanguage::english, AppLanguage::arabic, AppLanguage::english, AppLanguage::chineseSimplified,
                             AppLanguage::english}) {
        localization.setLanguage(lang);
        settle();
        panel.popUp(item);
        settle();
        EXPECT_EQ(panel.geometry().bottom(), item.top() - 5) << rawValue(lang).toStdString();
        EXPECT_EQ(panel.height(), panel.sizeHint().height()) << rawValue(lang).toStdString();
        panel.hide();
    }
}

// The power rows are the monitors' telemetry rows, and Open is the large control.
TEST_F(PanelWindow, PowerRowsAreTelemetryRowsAndOpenIsTheLargeControl)
{
    MenuBarMonitorViewModel sampled(fakes.services.get(), sampledWith([](MenuBarMonitorSnapshot& s) {
                                        s.battery.electrical.inputWatts = 45.25;
                                        s.battery.electrical.voltage = 12;
                                        s.battery.electrical.current = -1.5;
                                    }),
                                    fakes.monitor, std::make_shared<traytest::FakeNetwork>());
    MenuBarPanel panel(sampled, fakes.settings(), localization, false);
    const QList<TelemetryRow*> rows = panel.findChildren<TelemetryRow*>();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0]->title(), localized(QStringLiteral("power.input")));
    EXPECT_EQ(rows[0]->value(), TelemetryRow::shownValue(formatMeasurement(45.25, QStringLiteral("W"), 1)));
    EXPECT_EQ(rows[1]->title(), localized(QStringLiteral("power.batteryWatts")));
    EXPECT_EQ(rows[1]->value(), TelemetryRow::shownValue(formatMeasurement(-18.0, QStringLiteral("W"), 1)));

    const QList<PrimaryGradientButton*> buttons = panel.findChildren<PrimaryGradientButton*>();
    ASSERT_EQ(buttons.size(), 1);
    const PrimaryGradientButton large(localized(QStringLiteral("menubar.open")), u"macwindow"_sym,
                                      PrimaryGradientButton::ControlSize::large);
    EXPECT_EQ(buttons[0]->font(), large.font());
    EXPECT_EQ(buttons[0]->sizeHint().height(), large.sizeHint().height());
}

} // namespace
} // namespace menubarpaneltest
