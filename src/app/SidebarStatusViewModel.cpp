/*
 * Samples processor, memory and temperature in repeated rounds, reading on a worker pool and
 * announcing the results through signals. Within a round the temperature read starts only after
 * the other two values are published, and the round's callback then schedules the next one. m_loop
 * numbers the runs: start and stop both raise it, which lets callbacks left over from an earlier
 * run recognise that they are stale.
 */
#include "app/SidebarStatusViewModel.h"

#include "app/SidebarMetrics.h"
#include "common/ResultGuard.h"
#include "common/SettingsStore.h"
#include "common/WorkPools.h"
#include "models/UsedShare.h"
#include "services/AppServices.h"
#include "services/ProcessMonitoring.h"
#include "services/TemperatureMonitoring.h"

#include <QTimer>
#include <QtConcurrent>

struct SidebarStatusViewModel::Load {
    double cpu = 0;
    double memFraction = 0;
};

SidebarStatusViewModel::SidebarStatusViewModel(AppServices* services, std::shared_ptr<ProcessMonitoring> monitor,
                                               QObject* parent)
    : QObject(parent)
    , m_services(services ? *services : AppServices::shared())
    , m_monitor(monitor ? std::move(monitor) : m_services.makeProcessMonitor())
{
}

SidebarStatusViewModel::~SidebarStatusViewModel() = default;

void SidebarStatusViewModel::refresh(std::function<void()> done)
{
    const std::uint64_t loop = m_loop;
    // The task captures the monitor rather than this object, so it does not touch the model from
    // the worker thread.
    QFuture<Load> load = QtConcurrent::run(WorkPools::readings(), [monitor = m_monitor] {
        Load result;
        result.cpu = monitor->cpuSnapshot().totalUsage;
        result.memFraction = usedFraction(monitor->memorySnapshot());
        return result;
    });
    whenReady(std::move(load), this, [this, loop, done = std::move(done)](const Load& sample) mutable {
        m_cpu = sample.cpu;
        emit cpuChanged();
        m_memFraction = sample.memFraction;
        emit memFractionChanged();

        // The sensor read can be slow; it is never cut short, only its late answer dropped.
        QFuture<TemperatureSnapshot> temperature =
            QtConcurrent::run(WorkPools::readings(),
                              [service = m_services.temperature] { return service->snapshot(); });
        whenReady(std::move(temperature), this,
                  [this, loop, done = std::move(done)](const TemperatureSnapshot& snapshot) {
                      // The number was taken when the refresh began, so a start or stop since then
                      // makes this answer stale.
                      if (loop == m_loop) {
                          m_tempText = sidebar::temperatureText(snapshot, m_services.settings->temperatureSource());
                          emit tempTextChanged();
                      }
                      // Sent even when the temperature was dropped, so a caller waiting for the
                      // end of the refresh still hears of it.
                      emit refreshed();
                      if (done)
                          done();
                  });
    });
}

void SidebarStatusViewModel::start()
{
    if (m_running)
        return;
    m_running = true;
    runLoop(++m_loop);
}

void SidebarStatusViewModel::stop()
{
    if (!m_running)
        return;
    m_running = false;
    // If the run was 1, this makes it 2 and the next start 3, so callbacks holding 1 no longer
    // match.
    ++m_loop;
}

void SidebarStatusViewModel::runLoop(std::uint64_t loop)
{
    // Each step checks its loop is still the current one: a refresh that ends after a stop and a
    // new start must not schedule a second loop beside the new one.
    refresh([this, loop] {
        if (!m_running || loop != m_loop)
            return;
        // The pause begins once the refresh is over, so a slow read delays the next round instead
        // of overlapping it.
        QTimer::singleShot(kIntervalMs, this, [this, loop] {
            // Checked again because a stop can arrive during the pause.
            if (m_running && loop == m_loop)
                runLoop(loop);
        });
    });
}
