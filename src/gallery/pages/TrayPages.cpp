// The tray monitor's panel and the settings screen, on fixed samples and in-memory settings.
#include "app/MenuBarMonitorViewModel.h"
#include "app/MenuBarPanel.h"
#include "app/MenuBarPreferences.h"
#include "app/SettingsView.h"
#include "app/TrayIconFace.h"
#include "common/LanguageState.h"
#include "common/LocalizationManager.h"
#include "common/SettingsStore.h"
#include "gallery/GalleryPage.h"
#include "platform/UserDefaults.h"
#include "services/AppServices.h"

#include <QPainter>
#include <QTemporaryDir>

#include <memory>

// Named after the file: the gallery compiles several files as one, where unnamed namespaces meet.
namespace traypages {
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

QWidget* panel(const QList<MenuBarMetric>& metrics, const MenuBarMonitorSnapshot& snapshot, const QString& sensor)
{
    static GalleryServices fixed;
    SettingsStore& settings = *fixed.services->settings;
    settings.setMenuBarMetrics(metrics);
    settings.setMenuBarSensorID(sensor);
    auto* vm = new MenuBarMonitorViewModel(fixed.services.get(), snapshot);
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

// The tray's square picture at the sizes trays give (16, 22 and 24 px, and the 32 and 64 px that
// panels of twice the pixel density pick) on a light and a dark panel: each value at its real
// size, and the small ones four times as large beside it to judge the pixels.
class TrayCells : public QWidget {
public:
    TrayCells() { setFixedSize(kWidth, 2 * kPanelHeight); }

protected:
    static constexpr int kWidth = 900;
    static constexpr int kPanelHeight = 5 * 112 + 16;
    static constexpr int kMagnify = 4;

    void paintEvent(QPaintEvent*) override
    {
        const QStringList values = {QStringLiteral("24%"), QStringLiteral("47°C"), QStringLiteral("384 GB"),
                                    QStringLiteral("2.3 MB/s"), QStringLiteral("100%"), QStringLiteral("—")};
        const QStringList labels = {QStringLiteral("CPU"), QStringLiteral("TEMP"), QStringLiteral("FREE"),
                                    QStringLiteral("\u2193"), QStringLiteral("BAT"), QStringLiteral("RAM")};
        QPainter p(this);
        int top = 0;
        for (ColorScheme panel : {ColorScheme::light, ColorScheme::dark}) {
            p.fillRect(QRect(0, top, kWidth, kPanelHeight),
                       panel == ColorScheme::dark ? QColor(0x2B, 0x2A, 0x33) : QColor(0xEC, 0xEB, 0xF0));
            int y = top + 16;
            for (int cell : {16, 22, 24, 32, 64}) {
                int x = 12;
                p.setPen(trayInk(panel));
                p.setFont(QFont());
                p.drawText(QRect(x, y, 50, cell), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("%1 px").arg(cell));
                x += 56;
                for (qsizetype i = 0; i < values.size(); ++i) {
                    p.drawPixmap(x, y, renderTrayCell(trayCellFace(values[i], cell, panel, labels[i]), cell, 1));
                    x += cell + 6;
                }
                x += 12;
                for (qsizetype i = 0; i < values.size() && cell < 32; ++i) {
                    const QImage big = renderTrayCell(trayCellFace(values[i], cell, panel, labels[i]), cell, 1)
                                           .toImage()
                                           .scaled(cell * kMagnify, cell * kMagnify);
                    p.drawImage(x, y, big);
                    x += cell * kMagnify + 4;
                }
                y += 112;
            }
            top += kPanelHeight;
        }
    }
};

const bool registered = registerGalleryPages({
    {QStringLiteral("tray-icon"), [] { return new TrayCells; }},
    {QStringLiteral("tray-panel"),
     [] { return panel({MenuBarMetric::cpu, MenuBarMetric::memory, MenuBarMetric::temperature, MenuBarMetric::networkDown}, sample(false), {}); }},
    {QStringLiteral("tray-panel-power"),
     [] { return panel({MenuBarMetric::battery, MenuBarMetric::diskFree, MenuBarMetric::temperature, MenuBarMetric::batteryPower}, sample(true), QStringLiteral("coretemp:temp1")); }},
    // Opened before the first sample.
    {QStringLiteral("tray-panel-first"),
     [] { return panel({MenuBarMetric::cpu, MenuBarMetric::networkDown, MenuBarMetric::battery, MenuBarMetric::memory}, MenuBarMonitorSnapshot::empty(), {}); }},
    {QStringLiteral("settings-screen"), [] { return settingsScreen(false, true); }, 760, 1900},
    {QStringLiteral("settings-screen-advanced"), [] { return settingsScreen(true, false); }, 760, 1900},
});

} // namespace
} // namespace traypages
