// The main window with its sidebar, on fixed samples: a half-full disk, a calm processor and,
// on one page, no temperature reading (the strip then drops its third column).
#include "app/MainWindow.h"
#include "app/NavigationModel.h"
#include "app/Sidebar.h"
#include "app/SidebarStatusBar.h"
#include "app/SidebarStatusViewModel.h"
#include "common/LanguageState.h"
#include "common/LocalizationManager.h"
#include "gallery/GalleryPage.h"
#include "platform/UserDefaults.h"
#include "services/AppServices.h"
#include "services/ProcessMonitoring.h"
#include "services/StorageAnalyzing.h"
#include "services/TemperatureMonitoring.h"

#include <QEventLoop>
#include <QFuture>
#include <QTemporaryDir>

#include <memory>

// Named after the file: the gallery compiles several files as one, where unnamed namespaces meet.
namespace mainwindowpages {
namespace {

class FixedStorage final : public StorageAnalyzing {
public:
    DiskSnapshot diskSnapshot() const override { return {QStringLiteral("System"), 500'000'000'000, 190'000'000'000}; }
    QFuture<qint64> estimateReclaimable(CancellationTokenPtr) override { return QtFuture::makeReadyFuture<qint64>(0); }
};

class FixedMonitor final : public ProcessMonitoring {
public:
    CPUSnapshot cpuSnapshot() override
    {
        CPUSnapshot snapshot;
        snapshot.totalUsage = 0.23;
        return snapshot;
    }
    MemorySnapshot memorySnapshot() override
    {
        MemorySnapshot snapshot;
        snapshot.totalBytes = 16'000'000'000;
        snapshot.usedBytes = 12'100'000'000;
        return snapshot;
    }
    std::optional<MemoryPressure> memoryPressure() override { return std::nullopt; }
    QFuture<std::vector<ProcessSample>> topProcesses(int, bool) override
    {
        return QtFuture::makeReadyFuture(std::vector<ProcessSample>{});
    }
    std::vector<ProcessSample> sampleProcesses(int, bool) override { return {}; }
};

class FixedTemperature final : public TemperatureMonitoring {
public:
    explicit FixedTemperature(std::optional<double> average) : m_average(average) {}
    TemperatureSnapshot snapshot() const override
    {
        TemperatureSnapshot snapshot;
        snapshot.average = m_average;
        return snapshot;
    }

private:
    std::optional<double> m_average;
};

// A container of fixed samplers over a throw-away home folder and in-memory settings.
struct FixedServices {
    explicit FixedServices(std::optional<double> temperature)
    {
        AppServices::Parts parts = AppServices::standardParts(home.path().toStdString(), defaults);
        parts.storage = std::make_shared<FixedStorage>();
        parts.processMonitor = std::make_shared<FixedMonitor>();
        parts.makeProcessMonitor = [] { return std::make_shared<FixedMonitor>(); };
        parts.temperature = std::make_shared<FixedTemperature>(temperature);
        services = std::make_unique<AppServices>(std::move(parts));
    }
    QTemporaryDir home;
    platform::MemoryUserDefaults defaults;
    std::unique_ptr<AppServices> services;
};

AppServices& services(bool withTemperature)
{
    static FixedServices warm(46.4);
    static FixedServices without(std::nullopt);
    return *(withTemperature ? warm : without).services;
}

QWidget* mainWindow(NavItem selection, bool withTemperature)
{
    // The language the gallery has chosen for this picture, as the window's own choice.
    static platform::MemoryUserDefaults languageDefaults;
    const Lang lang = LanguageState::shared().value();
    auto* localization = new LocalizationManager(languageDefaults, [lang] { return QStringList{rawValue(lang)}; });
    auto* navigation = new NavigationModel;
    auto* window = new MainWindow(ScreenContext{services(withTemperature), *navigation, *localization, false});
    localization->setParent(window);
    navigation->setParent(window);
    navigation->setSelection(selection);

    // The strip's first samples, so the picture shows them rather than the zeros before.
    QEventLoop wait;
    window->sidebar()->statusBar()->model().refresh([&wait] { wait.quit(); });
    wait.exec();
    return window;
}

const bool registered = registerGalleryPages({
    {QStringLiteral("main-window"), [] { return mainWindow(NavItem::storage, true); }, 1080, 720},
    {QStringLiteral("main-window-settings"), [] { return mainWindow(NavItem::settings, false); }, 1080, 720},
});

} // namespace
} // namespace mainwindowpages
