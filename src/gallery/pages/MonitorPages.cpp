// The processor and memory monitors on fixed samples (eight cores with a minute of history; memory
// at normal and at critical pressure, with and without a process to suggest), the terminate
// confirmation, and the battery inspector without a battery and with partial readings.
#include "common/Localized.h"
#include "gallery/GalleryPage.h"
#include "platform/ProcessTerminating.h"
#include "platform/UserDefaults.h"
#include "screens/monitors/BatteryInspector.h"
#include "screens/monitors/CPUMonitorView.h"
#include "screens/monitors/CPUMonitorViewModel.h"
#include "screens/monitors/MemoryMonitorView.h"
#include "screens/monitors/MemoryMonitorViewModel.h"
#include "screens/monitors/TerminateAlert.h"
#include "services/AppServices.h"
#include "services/ProcessMonitoring.h"
#include "ui/DangerZone.h"

#include <QEventLoop>
#include <QFuture>
#include <QMessageBox>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>

// Named after the file: the gallery compiles several files as one, where unnamed namespaces meet.
namespace monitorpages {
namespace {

ProcessSample sample(qint32 pid, const char* name, double cpu, qint64 memory, bool owned, qint64 threads)
{
    ProcessSample s;
    s.pid = pid;
    s.name = QString::fromUtf8(name);
    s.cpuPercent = cpu;
    s.memoryBytes = memory;
    s.isOwnedByCurrentUser = owned;
    s.threadCount = threads;
    s.startTime = 4000 + std::uint64_t(pid);
    return s;
}

// A sampler of fixed figures: the load follows a slow wave from one sample to the next, so the
// chart has a shape; memory and processes are what the page asks for.
class FixedMonitor final : public ProcessMonitoring {
public:
    FixedMonitor(MemorySnapshot memory, std::vector<ProcessSample> processes)
        : m_memory(memory), m_processes(std::move(processes)) {}

    CPUSnapshot cpuSnapshot() override
    {
        const double n = double(m_samples++);
        CPUSnapshot snapshot;
        snapshot.totalUsage = 0.38 + 0.22 * std::sin(n / 5.0) + 0.08 * std::sin(n / 1.7);
        snapshot.userUsage = snapshot.totalUsage * 0.7;
        snapshot.systemUsage = snapshot.totalUsage * 0.3;
        snapshot.idle = 1 - snapshot.totalUsage;
        for (int core = 0; core < 8; ++core)
            snapshot.coreUsages.push_back(std::clamp(snapshot.totalUsage + 0.5 * std::sin(core * 1.3 + n / 9), 0.02, 0.97));
        snapshot.coreCount = 8;
        return snapshot;
    }
    MemorySnapshot memorySnapshot() override { return m_memory; }
    std::optional<MemoryPressure> memoryPressure() override { return m_memory.pressure; }
    QFuture<std::vector<ProcessSample>> topProcesses(int, bool) override
    {
        return QtFuture::makeReadyFuture(m_processes);
    }
    std::vector<ProcessSample> sampleProcesses(int, bool) override { return m_processes; }

private:
    MemorySnapshot m_memory;
    std::vector<ProcessSample> m_processes;
    std::atomic<int> m_samples = 0;
};

// Ends nothing: pictures never signal a process.
class NoTerminator final : public platform::ProcessTerminating {
public:
    platform::TerminationResult terminate(const ProcessSample&) override { return platform::TerminationResult::refused; }
};

// A container of fixed samplers over a throw-away home folder and in-memory settings, kept with
// the screen it serves.
struct FixedServices : QObject {
    FixedServices(MemorySnapshot memory, std::vector<ProcessSample> processes)
    {
        AppServices::Parts parts = AppServices::standardParts(home.path().toStdString(), defaults);
        parts.processMonitor = std::make_shared<FixedMonitor>(memory, std::move(processes));
        parts.processTerminator = std::make_shared<NoTerminator>();
        services = std::make_unique<AppServices>(std::move(parts));
    }
    QTemporaryDir home;
    platform::MemoryUserDefaults defaults;
    std::unique_ptr<AppServices> services;
};

template <typename Start>
void wait(Start start)
{
    QEventLoop loop;
    bool finished = false;
    start([&] {
        finished = true;
        loop.quit();
    });
    if (!finished)
        loop.exec();
}

std::vector<ProcessSample> busiest()
{
    return {
        sample(3120, "web-browser", 182.4, 1'840'000'000, true, 112),
        sample(4410, "video-encoder", 96.0, 610'000'000, true, 18),
        sample(877, "Xorg", 7.9, 96'000'000, false, 6),
        sample(3344, "editor", 4.1, 420'000'000, true, 31),
        sample(1, "systemd", 0.3, 14'000'000, false, 1),
        sample(512, "pipewire", 0.2, 22'000'000, true, 4),
    };
}

QWidget* cpuMonitor(bool openDangerZone)
{
    MemorySnapshot none;
    auto* services = new FixedServices(none, busiest());
    auto* view = new CPUMonitorView(*services->services, false, [] {
        return HardwareIdentity{QStringLiteral("AMD Ryzen 7 5800U with Radeon Graphics"),
                                QStringLiteral("Debian GNU/Linux 12 (bookworm) · Linux 6.1.0-18-amd64"), 4321,
                                platform::ThermalState::nominal};
    });
    services->setParent(view);
    CPUMonitorViewModel* model = view->viewModel();
    // Seeds, fills flat, then rolls on: a minute of history with a shape.
    for (int i = 0; i < 40; ++i)
        wait([&](std::function<void()> done) { model->refresh(std::move(done)); });
    wait([&](std::function<void()> done) { model->sampleProcesses(std::move(done)); });
    if (openDangerZone)
        view->dangerZone()->toggle();
    return view;
}

QWidget* terminateAlert()
{
    const ProcessSample target = busiest()[1];
    QMessageBox* alert = makeTerminateAlert(
        TerminateAlertText{localized(QStringLiteral("cpu.terminateTitle")),
                           localizedFormat(QStringLiteral("cpu.terminateMessage"),
                                           {isolatedName(target.name), qint64(target.pid)}),
                           localized(QStringLiteral("cpu.terminate"))},
        nullptr);
    // Drawn in place, as the sheet it is over the screen.
    alert->setWindowFlags(Qt::Widget);
    return alert;
}

QWidget* memoryMonitor(bool critical, bool withSuggestion)
{
    MemorySnapshot memory;
    memory.totalBytes = 16'000'000'000;
    memory.usedBytes = critical ? 15'200'000'000 : 9'400'000'000;
    memory.activeBytes = memory.usedBytes - 2'100'000'000;
    memory.wiredBytes = 1'600'000'000;
    memory.compressedBytes = critical ? 900'000'000 : 0;
    memory.appBytes = critical ? 11'800'000'000 : 6'200'000'000;
    memory.cachedBytes = critical ? 400'000'000 : 4'300'000'000;
    memory.freeBytes = memory.totalBytes - memory.usedBytes - memory.cachedBytes;
    memory.swapUsedBytes = critical ? 3'100'000'000 : 0;
    memory.pressure = critical ? MemoryPressure::critical : MemoryPressure::normal;

    std::vector<ProcessSample> largest = {
        sample(901, "gnome-shell", 3.0, 1'200'000'000, false, 24),
        sample(877, "Xorg", 1.1, 310'000'000, false, 6),
    };
    if (withSuggestion) {
        largest.insert(largest.begin() + 1, sample(3120, "web-browser", 12.0, 980'000'000, true, 112));
        largest.push_back(sample(3344, "editor", 0.4, 240'000'000, true, 31));
    }
    auto* services = new FixedServices(memory, largest);
    auto* view = new MemoryMonitorView(*services->services, false);
    services->setParent(view);
    wait([&](std::function<void()> done) { view->viewModel()->refresh(std::move(done)); });
    return view;
}

QWidget* battery(bool present)
{
    BatterySnapshot snapshot;
    if (present) {
        // What a laptop's power supply typically tells Linux: no adapter figures, no condition.
        snapshot.isPresent = true;
        snapshot.percentage = 73;
        snapshot.isCharging = false;
        snapshot.isPluggedIn = false;
        snapshot.cycleCount = 412;
        snapshot.timeToEmptyMinutes = 214;
        snapshot.electrical.voltage = 11.87;
        snapshot.electrical.current = -1.42;
        snapshot.electrical.currentCapacity = 3710;
        snapshot.electrical.maximumCapacity = 5080;
        snapshot.electrical.designCapacity = 5700;
    }
    return new BatteryInspector(snapshot);
}

const bool registered = registerGalleryPages({
    {QStringLiteral("cpu-monitor"), [] { return cpuMonitor(true); }, 860, 2080},
    {QStringLiteral("cpu-monitor-alert"), terminateAlert},
    {QStringLiteral("memory-monitor-normal"), [] { return memoryMonitor(false, true); }, 860, 1600},
    {QStringLiteral("memory-monitor-critical"), [] { return memoryMonitor(true, false); }, 860, 1500},
    {QStringLiteral("battery-inspector-none"), [] { return battery(false); }, 720, 320},
    {QStringLiteral("battery-inspector-partial"), [] { return battery(true); }, 720},
});

} // namespace
} // namespace monitorpages
