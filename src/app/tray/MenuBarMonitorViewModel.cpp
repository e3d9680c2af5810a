/*
 * Runs the sampling loop as a chain on the main thread: processor and memory, disk, temperature,
 * network, battery, then publish. One Work object is handed from stage to stage and carries the
 * snapshot being filled; a stage whose metrics are not listed passes it straight on. Slow reads go
 * to a worker pool and continue the chain when their result is back. Each continuation first
 * checks that its ticket is still current, so a sample overtaken by stop or restart ends there
 * without touching the published snapshot. Publishing starts the timer that begins the next
 * sample.
 */
#include "app/tray/MenuBarMonitorViewModel.h"

#include "app/tray/MenuBarStatusText.h"
#include "common/SettingsStore.h"
#include "common/WorkPools.h"
#include "models/UsedShare.h"
#include "services/AppServices.h"
#include "services/BatteryMonitoring.h"
#include "services/NetworkService.h"
#include "services/ProcessMonitoring.h"
#include "services/StorageAnalyzing.h"
#include "services/TemperatureMonitoring.h"

#include <QtConcurrent>

#include <algorithm>

// One sample on its way: the copy it fills (metrics not listed keep their previous values) and
// the loop it belongs to.
struct MenuBarMonitorViewModel::Work {
    // Taken when the sample starts and compared with m_loop after each wait.
    ResultGuard::Ticket ticket = 0;
    QList<MenuBarMetric> metrics;
    MenuBarMonitorSnapshot next;

    bool wants(MenuBarMetric metric) const { return metrics.contains(metric); }
};

namespace {

// What the worker brings back. An empty field means the metric was not asked for, which keeps it
// apart from a reading of zero.
struct ProcessorRead {
    std::optional<double> cpu;
    std::optional<MemorySnapshot> memory;
};

} // namespace

// The default process monitor comes from m_services, so that member must stay declared ahead of
// m_monitor: members are initialised in declaration order.
MenuBarMonitorViewModel::MenuBarMonitorViewModel(AppServices* services, MenuBarMonitorSnapshot initial,
                                                 std::shared_ptr<ProcessMonitoring> monitor,
                                                 std::shared_ptr<NetworkMonitoring> network, QObject* parent)
    : QObject(parent)
    , m_services(services ? *services : AppServices::shared())
    , m_monitor(monitor ? std::move(monitor) : m_services.makeProcessMonitor())
    , m_network(network ? std::move(network) : std::make_shared<NetworkService>())
    , m_snapshot(std::move(initial))
{
    // The sleep is armed only after a publish, so samples never overlap and slow reads lengthen
    // the cycle. With a 2500 ms interval and 400 ms of reading, samples come about 2900 ms apart.
    m_sleep.setSingleShot(true);
    connect(&m_sleep, &QTimer::timeout, this, [this] {
        // The flag is checked again because a receiver of snapshotChanged may stop the loop just
        // before publish arms the timer.
        if (m_running)
            sample(m_loop.next());
    });
}

MenuBarMonitorViewModel::~MenuBarMonitorViewModel() = default;

int MenuBarMonitorViewModel::intervalMs(MenuBarRefreshRate rate)
{
    switch (rate) {
    case MenuBarRefreshRate::fast:
        return 1000;
    case MenuBarRefreshRate::balanced:
        return 2500;
    case MenuBarRefreshRate::efficient:
        return 5000;
    case MenuBarRefreshRate::relaxed:
        return 10000;
    }
    // Reached only by a value outside the enumeration, which gets the balanced interval.
    return 2500;
}

void MenuBarMonitorViewModel::start()
{
    if (m_running)
        return;
    m_running = true;
    sample(m_loop.next());
}

void MenuBarMonitorViewModel::restart()
{
    // Stopping first is required: start does nothing while m_running is true.
    stop();
    start();
}

void MenuBarMonitorViewModel::stop()
{
    m_running = false;
    // Cancels a sleep that is still pending; the ticket below deals with reads that are already on
    // a worker.
    m_sleep.stop();
    m_loop.invalidate();
}

bool MenuBarMonitorViewModel::isCurrent(const Work& work) const
{
    // The flag alone is not enough. A read that outlasts a restart finds m_running true again, and
    // only its old ticket shows that it belongs to the earlier sample.
    return m_running && m_loop.isCurrent(work.ticket);
}

void MenuBarMonitorViewModel::sample(ResultGuard::Ticket ticket)
{
    auto work = std::make_shared<Work>();
    work->ticket = ticket;
    // The list is fixed for the whole sample, so a change made midway cannot have one stage follow
    // the old list and the next the new one.
    work->metrics = m_services.settings->menuBarMetrics();
    // Starting from the last snapshot keeps the values and the sampled marks of metrics that are
    // not read this time.
    work->next = m_snapshot;
    readProcessor(std::move(work));
}

void MenuBarMonitorViewModel::readProcessor(std::shared_ptr<Work> work)
{
    const bool cpu = work->wants(MenuBarMetric::cpu);
    const bool memory = work->wants(MenuBarMetric::memory);
    auto apply = [this, work](const ProcessorRead& read) {
        if (!isCurrent(*work))
            return;
        MenuBarMonitorSnapshot& next = work->next;
        if (read.cpu) {
            next.cpu = *read.cpu;
            next.markSampled(MenuBarMetric::cpu);
        }
        if (read.memory) {
            const MemorySnapshot& m = *read.memory;
            next.memFraction = usedFraction(m);
            next.memUsedBytes = m.usedBytes;
            next.markSampled(MenuBarMetric::memory);
        }
        // The disk is read here, after the processor stage, even when neither processor nor memory
        // is listed.
        if (work->wants(MenuBarMetric::diskFree)) {
            const DiskSnapshot disk = m_services.storage->diskSnapshot();
            next.diskFree = disk.freeBytes;
            next.diskUsedFraction = usedFraction(disk);
            next.markSampled(MenuBarMetric::diskFree);
        }
        readTemperature(work);
    };
    // With nothing for the worker to read, the stage continues directly, within the same call.
    if (!cpu && !memory) {
        apply({});
        return;
    }
    // The worker holds its own shared pointer to the monitor and does not touch this object, so
    // the monitor stays alive until the read ends even if the view model is destroyed meanwhile.
    whenReady(QtConcurrent::run(WorkPools::readings(), [monitor = m_monitor, cpu, memory] {
                  ProcessorRead read;
                  if (cpu)
                      read.cpu = monitor->cpuSnapshot().totalUsage;
                  if (memory)
                      read.memory = monitor->memorySnapshot();
                  return read;
              }),
              this, std::move(apply));
}

void MenuBarMonitorViewModel::readTemperature(std::shared_ptr<Work> work)
{
    auto apply = [this, work] {
        if (!isCurrent(*work))
            return;
        // One read gives both directions, so both are marked as read even if only one is listed.
        if (work->wants(MenuBarMetric::networkDown) || work->wants(MenuBarMetric::networkUp)) {
            work->next.network = m_network->snapshot();
            work->next.markSampled(MenuBarMetric::networkDown);
            work->next.markSampled(MenuBarMetric::networkUp);
        }
        readBattery(work);
    };
    if (!work->wants(MenuBarMetric::temperature)) {
        apply();
        return;
    }
    // Sensor reads can be slow: off the main thread, never cut short, a stale answer dropped.
    whenReady(QtConcurrent::run(WorkPools::readings(),
                                [service = m_services.temperature] { return service->snapshot(); }), this,
              [this, work, apply](const TemperatureSnapshot& snapshot) {
                  if (!isCurrent(*work))
                      return;
                  work->next.temperatureSnapshot = snapshot;
                  // The choice of sensor is applied when the answer arrives, with the settings of
                  // that moment. The whole snapshot is kept too, because the panel names the
                  // sensor from it.
                  work->next.temperature = menuBarTemperature(snapshot, *m_services.settings);
                  work->next.markSampled(MenuBarMetric::temperature);
                  apply();
              });
}

void MenuBarMonitorViewModel::readBattery(std::shared_ptr<Work> work)
{
    // Three metrics share one battery read: listing a single one triggers it, and all three are
    // marked afterwards.
    if (!work->wants(MenuBarMetric::battery) && !work->wants(MenuBarMetric::batteryPower) &&
        !work->wants(MenuBarMetric::systemPower)) {
        publish(std::move(work));
        return;
    }
    whenReady(QtConcurrent::run(WorkPools::readings(),
                                [service = m_services.battery] { return service->snapshot(); }), this,
              [this, work](const BatterySnapshot& battery) {
                  if (!isCurrent(*work))
                      return;
                  work->next.battery = battery;
                  work->next.markSampled(MenuBarMetric::battery);
                  work->next.markSampled(MenuBarMetric::batteryPower);
                  work->next.markSampled(MenuBarMetric::systemPower);
                  publish(work);
              });
}

void MenuBarMonitorViewModel::publish(std::shared_ptr<Work> work)
{
    if (!isCurrent(*work))
        return;
    // Order matters from here: the snapshot is marked and stored before the signal, because
    // receivers connected directly read it during the emit.
    work->next.hasSample = true;
    m_snapshot = std::move(work->next);
    emit snapshotChanged();
    // The rate is read again every cycle, so a new one applies from the next sleep.
    m_sleep.start(intervalMs(m_services.settings->menuBarRefreshRate()));
}
