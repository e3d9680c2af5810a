// The tray monitor's panel and the settings screen, on fixed samples and in-memory settings.
#include "app/MenuBarMonitorViewModel.h"
#include "app/MenuBarPanel.h"
#include "app/MenuBarPreferences.h"
#include "app/SettingsView.h"
#include "common/LanguageState.h"
#include "common/LocalizationManager.h"
#include "common/SettingsStore.h"
#include "gallery/GalleryPage.h"
#include "platform/UserDefaults.h"
#include "services/AppServices.h"

#include <QTemporaryDir>

#include <memory>

namespace {

// A container over a throw-away home and in-memory settings; nothing in it is started.
struct GalleryServices {
    GalleryServices()
    {
        services = std::make_unique<AppServices>(AppServices::standardParts(home.path().toStdString(), defaults));
    }
    QTemporaryDir home;
    platform::MemoryUserDefaults defaults;
    std::unique_ptr<AppServices> services;
};

// The language the gallery has chosen for this picture, as a manager of its own.
LocalizationManager* pictureLanguage(QObject* owner)
{
    static platform::MemoryUserDefaults languageDefaults;
    const Lang lang = LanguageState::shared().value();
    auto* localization = new LocalizationManager(languageDefaults, [lang] { return QStringList{rawValue(lang)}; });
    localization->setParent(owner);
    return localization;
}

MenuBarMonitorSnapshot sample(bool lowBattery)
{
    MenuBarMonitorSnapshot s = MenuBarPreferences::previewSample();
    s.network.downBytesPerSec = 2'340'000;
    s.network.upBytesPerSec = 181'000;
    s.battery.percentage = lowBattery ? 14 : 80;
    s.battery.isCharging = !lowBattery;
    s.battery.electrical.inputWatts = lowBattery ? std::nullopt : std::optional<double>(45.2);
    s.battery.electrical.current = lowBattery ? -1.6 : 0.9;
    s.temperatureSnapshot.readings = {{QStringLiteral("Package id 0"), 47, QStringLiteral("coretemp:temp1"), 1}};
    return s;
}

QWidget* panel(const QList<MenuBarMetric>& metrics, bool lowBattery, const QString& sensor)
{
    static GalleryServices fixed;
    SettingsStore& settings = *fixed.services->settings;
    settings.setMenuBarMetrics(metrics);
    settings.setMenuBarSensorID(sensor);
    auto* vm = new MenuBarMonitorViewModel(fixed.services.get(), sample(lowBattery));
    auto* localization = pictureLanguage(vm);
    auto* shown = new MenuBarPanel(*vm, settings, *localization, false);
    // A plain widget rather than a pop-up, so the gallery can frame it; the sampler goes with it.
    shown->setWindowFlags(Qt::Widget);
    vm->setParent(shown);
    return shown;
}

QWidget* settingsScreen(bool advanced, bool trayHost)
{
    static GalleryServices fixed;
    SettingsStore& settings = *fixed.services->settings;
    settings.setAdvancedMode(advanced);
    settings.setMenuBarMetrics({MenuBarMetric::cpu, MenuBarMetric::memory, MenuBarMetric::networkDown});
    auto* holder = new QWidget;
    auto* localization = pictureLanguage(holder);
    auto* view = new SettingsView(settings, *fixed.services->permissions, *localization, trayHost, [] {
        return std::vector<TemperatureReading>{{QStringLiteral("Package id 0"), 47, QStringLiteral("coretemp:temp1"), 1}};
    });
    view->setParent(holder);
    view->setGeometry(0, 0, 760, 1900);
    holder->setFixedSize(760, 1900);
    return holder;
}

const bool registered = registerGalleryPages({
    {QStringLiteral("tray-panel"),
     [] { return panel({MenuBarMetric::cpu, MenuBarMetric::memory, MenuBarMetric::temperature, MenuBarMetric::networkDown}, false, {}); }},
    {QStringLiteral("tray-panel-power"),
     [] { return panel({MenuBarMetric::battery, MenuBarMetric::diskFree, MenuBarMetric::temperature, MenuBarMetric::batteryPower}, true, QStringLiteral("coretemp:temp1")); }},
    {QStringLiteral("settings-screen"), [] { return settingsScreen(false, true); }, 760, 1900},
    {QStringLiteral("settings-screen-advanced"), [] { return settingsScreen(true, false); }, 760, 1900},
});

} // namespace
