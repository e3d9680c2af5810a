// The tray monitor's panel and the settings screen, on fixed samples and in-memory settings.
#include "app/tray/MenuBarMonitorViewModel.h"
#include "app/tray/MenuBarPanel.h"
#include "app/tray/MenuBarPreferences.h"
#include "app/SettingsView.h"
#include "app/tray/TrayIconFace.h"
#include "app/tray/TrayStatus.h"
#include "common/LanguageState.h"
#include "common/LocalizationManager.h"
#include "common/MenuBarDisplayStyle.h"
#include "common/SettingsStore.h"
#include "gallery/GalleryPage.h"
#include "platform/UserDefaults.h"
#include "services/AppServices.h"

#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>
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
    auto* tray = new TrayStatus(holder);
    tray->update(trayHost ? TrayPlacement::embedded : TrayPlacement::nowhere, trayHost);
    auto* view = new SettingsView(settings, *fixed.services->permissions, *localization, tray, [] {
        return std::vector<TemperatureReading>{{QStringLiteral("Package id 0"), 47, QStringLiteral("coretemp:temp1"), 1}};
    });
    view->setParent(holder);
    view->setGeometry(0, 0, 760, 1900);
    holder->setFixedSize(760, 1900);
    return holder;
}

// The tray's square picture under each desktop scheme on the panels trays have (black, dark grey,
// light grey, white), since none says its colour: at 16, 22, 24 and 32 px, at 22 px with the
// symbol off and the largest font, at 64 px, and the largest published picture shrunk to 22 and
// 16 px as some hosts draw it; each metric kind as the language writes it. The small ones again
// twice as large to judge the pixels.
class TrayCells : public QWidget {
public:
    TrayCells()
    {
        setFixedSize(kWidth, 8 * kStripHeight);
        platform::MemoryUserDefaults defaults;
        SettingsStore settings(defaults);
        MenuBarMonitorSnapshot snapshot = sample(true);
        snapshot.diskFree = 78'750'000'000;
        snapshot.memUsedBytes = 1'140'000'000;
        const auto add = [&](MenuBarMetric metric) {
            settings.setMenuBarMetrics({metric});
            m_readings << trayReading(snapshot, settings);
        };
        add(MenuBarMetric::cpu);
        // A full processor under the compact style's one-letter caption.
        snapshot.cpu = 1;
        settings.setMenuBarDisplayStyle(MenuBarDisplayStyle::compact);
        add(MenuBarMetric::cpu);
        settings.setMenuBarDisplayStyle(MenuBarDisplayStyle::detailed);
        add(MenuBarMetric::temperature);
        add(MenuBarMetric::diskFree);
        add(MenuBarMetric::networkDown);
        settings.setMenuBarMemoryBytes(true);
        add(MenuBarMetric::memory);
        add(MenuBarMetric::batteryPower);
        m_readings << TrayReading{QStringLiteral("—"), QStringLiteral("CPU")};
    }

protected:
    struct Row {
        const char* name;
        int cell;        // drawn at
        int shown;       // shown at, shrunk as a host would
        TrayFaceStyle style;
    };
    static constexpr Row kRows[] = {{"16", 16, 16, {}},
                                    {"22", 22, 22, {}},
                                    {"24", 24, 24, {}},
                                    {"22 plain 13", 22, 22, {13, false}},
                                    {"32", 32, 32, {}},
                                    {"64", 64, 64, {}},
                                    {"shrunk 22", 64, 22, {}},
                                    {"shrunk 16", 64, 16, {}}};
    static constexpr int kWidth = 1140;
    static constexpr int kStripHeight = 32 + 44 + 48 + 44 + 32 + 64 + 44 + 32 + 8 * 8 + 16;
    static constexpr int kMagnify = 2;
    QList<TrayReading> m_readings;

    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        int top = 0;
        for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
            for (QColor panel : {QColor(Qt::black), QColor(0x35, 0x35, 0x35), QColor(0xF6, 0xF5, 0xF4), QColor(Qt::white)}) {
                p.fillRect(QRect(0, top, kWidth, kStripHeight), panel);
                const QColor text = panel.lightnessF() < 0.5 ? QColor(Qt::white) : QColor(Qt::black);
                int y = top + 8;
                for (const Row& row : kRows) {
                    int x = 8;
                    p.setPen(text);
                    p.setFont(QFont());
                    p.drawText(QRect(x, y, 110, row.shown), Qt::AlignLeft | Qt::AlignVCenter,
                               QStringLiteral("%1 %2").arg(scheme == ColorScheme::dark ? QStringLiteral("dark") : QStringLiteral("light"),
                                                          QString::fromLatin1(row.name)));
                    x += 116;
                    QList<QImage> shrunk;
                    for (const TrayReading& reading : m_readings) {
                        // Shrunk: the largest published picture, as the hosts that shrink one get it.
                        const QImage drawn =
                            row.shown < row.cell
                                ? trayPictures(reading.value, reading.caption, scheme, row.style).back()
                                : renderTrayCell(trayCellFace(reading.value, row.cell, scheme, reading.caption, row.style),
                                                 row.cell, 1)
                                      .toImage();
                        const QImage picture = drawn.scaled(row.shown, row.shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
                        p.drawImage(x, y, picture);
                        shrunk << picture;
                        x += row.shown + 6;
                    }
                    x = 116 + 8 * 70;
                    for (const QImage& picture : shrunk) {
                        if (row.shown > 24)
                            break;
                        p.drawImage(QRect(x, y, row.shown * kMagnify, row.shown * kMagnify), picture);
                        x += row.shown * kMagnify + 4;
                    }
                    y += std::max(row.shown, row.shown > 24 ? 0 : row.shown * kMagnify) + 8;
                }
                top += kStripHeight;
            }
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
