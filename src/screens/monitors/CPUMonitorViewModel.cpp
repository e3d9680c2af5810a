/*
 * Feeds the processor page with load samples, a chart history and a process list. Each request
 * runs asynchronously and comes back through whenReady with this object as context; the result is
 * stored first, then signalled, and the done callback comes last. Without a process monitor, both
 * requests store empty results and call done at once, so a caller waiting for it can go on.
 */
#include "screens/monitors/CPUMonitorViewModel.h"

#include "common/ResultGuard.h"
#include "common/WorkPools.h"
#include "platform/ProcessTerminating.h"
#include "services/AppServices.h"
#include "services/ProcessMonitoring.h"

#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

CPUMonitorViewModel::CPUMonitorViewModel(AppServices& services, QObject* parent)
    : QObject(parent)
    , m_monitor(services.processMonitor)
    , m_terminator(services.processTerminator)
{
}

void CPUMonitorViewModel::refresh(std::function<void()> done)
{
    if (!m_monitor) {
        store(CPUSnapshot::empty());
        if (done)
            done();
        return;
    }
    // The worker captures its own shared pointer to the monitor and not this model, so the monitor
    // stays alive for the read even if the model is destroyed meanwhile.
    whenReady(QtConcurrent::run(WorkPools::readings(),
                                [monitor = m_monitor] { return monitor->cpuSnapshot(); }), this,
              [this, done = std::move(done)](const CPUSnapshot& snapshot) {
                  store(snapshot);
                  if (done)
                      done();
              });
}

void CPUMonitorViewModel::store(const CPUSnapshot& snapshot)
{
    // Stored before the signal, because listeners read the value through cpu().
    m_cpu = snapshot;
    emit cpuChanged();
    if (!m_seededBaseline) {
        // The first sample only measures from whenever the monitor was sampled before; the chart
        // waits for the next one.
        m_seededBaseline = true;
        return;
    }
    if (m_history.empty()) {
        // Room for one point more than the window, since a new point is appended before the oldest
        // is removed.
        m_history.reserve(std::size_t(historyWindow) + 1);
        for (qint64 id = 0; id < historyWindow; ++id)
            m_history.push_back(CPUUsagePoint{id, snapshot.totalUsage});
        // The flat line uses ids 0 to 59, so the next sample gets 60; once point 0 is dropped, the
        // window holds 1 to 60.
        m_tick = historyWindow;
    } else {
        m_history.push_back(CPUUsagePoint{m_tick, snapshot.totalUsage});
        ++m_tick;
        if (qint64(m_history.size()) > historyWindow)
            m_history.erase(m_history.begin(), m_history.end() - historyWindow);
    }
    emit historyChanged();
}

void CPUMonitorViewModel::sampleProcesses(std::function<void()> done)
{
    if (!m_monitor) {
        setTopByCPU({});
        if (done)
            done();
        return;
    }
    whenReady(m_monitor->topProcesses(topProcessLimit, false), this,
              [this, done = std::move(done)](const std::vector<ProcessSample>& processes) {
                  setTopByCPU(processes);
                  if (done)
                      done();
              });
}

void CPUMonitorViewModel::setTopByCPU(std::vector<ProcessSample> processes)
{
    // An unchanged list sends no signal, which spares the tables a refill.
    if (processes == m_topByCPU)
        return;
    m_topByCPU = std::move(processes);
    emit topByCPUChanged();
}

void CPUMonitorViewModel::setTerminateTarget(std::optional<ProcessSample> target)
{
    if (target == m_terminateTarget)
        return;
    m_terminateTarget = std::move(target);
    emit terminateTargetChanged();
}

void CPUMonitorViewModel::terminate()
{
    if (!m_terminateTarget)
        return;
    const ProcessSample target = *m_terminateTarget;
    if (m_terminator && m_terminator->terminate(target) == platform::TerminationResult::sent) {
        // Edits the list in place, matching by pid alone, and signals only if a row really went.
        const auto removed = std::erase_if(m_topByCPU, [&](const ProcessSample& p) { return p.pid == target.pid; });
        if (removed > 0)
            emit topByCPUChanged();
    }
    // Reached whether or not the signal was sent; the change closes the confirmation.
    setTerminateTarget(std::nullopt);
}
