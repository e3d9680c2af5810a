/*
 * Runs a refresh as two chained steps: a memory snapshot read on a worker pool, then the top
 * processes, requested only once the snapshot has arrived. Each result is stored and announced
 * only if its refresh is still the newest and the value differs from the one held. Ending a
 * process works on a stored target, which is cleared before a new refresh is started.
 */
#include "screens/monitors/MemoryMonitorViewModel.h"

#include "common/WorkPools.h"
#include "platform/ProcessTerminating.h"
#include "services/AppServices.h"
#include "services/ProcessMonitoring.h"

#include <QCoreApplication>
#include <QtConcurrent/QtConcurrentRun>

MemoryMonitorViewModel::MemoryMonitorViewModel(AppServices& services, QObject* parent)
    : QObject(parent)
    , m_monitor(services.processMonitor)
    , m_terminator(services.processTerminator)
    , m_ownPid(QCoreApplication::applicationPid())
{
}

std::optional<ProcessSample> MemoryMonitorViewModel::quitSuggestion() const
{
    // Relies on the list being ordered largest first: the first process that may be ended is the
    // answer.
    for (const ProcessSample& process : m_topByMemory)
        if (mayTerminate(process, m_ownPid))
            return process;
    return std::nullopt;
}

void MemoryMonitorViewModel::refresh(std::function<void()> done)
{
    // Taking a ticket makes those of earlier refreshes stale, so a slow older chain cannot
    // overwrite newer figures.
    const ResultGuard::Ticket ticket = m_refreshes.next();
    if (!m_monitor) {
        if (done)
            done();
        emit refreshed();
        return;
    }
    // The worker captures its own shared pointer, so the monitor stays alive even if this model is
    // destroyed during the read.
    whenReady(QtConcurrent::run(WorkPools::readings(),
                                [monitor = m_monitor] { return monitor->memorySnapshot(); }), this,
              [this, ticket, done = std::move(done)](const MemorySnapshot& memory) mutable {
                  if (m_refreshes.isCurrent(ticket) && memory != m_memory) {
                      m_memory = memory;
                      emit memoryChanged();
                  }
                  whenReady(m_monitor->topProcesses(topProcessLimit, true), this,
                            [this, ticket, done = std::move(done)](const std::vector<ProcessSample>& processes) {
                                if (m_refreshes.isCurrent(ticket) && processes != m_topByMemory) {
                                    m_topByMemory = processes;
                                    emit topByMemoryChanged();
                                }
                                // Reached by overtaken refreshes too, so a caller waiting on
                                // `done` is not left hanging.
                                if (done)
                                    done();
                                emit refreshed();
                            });
              });
}

void MemoryMonitorViewModel::setTerminateTarget(std::optional<ProcessSample> target)
{
    if (target == m_terminateTarget)
        return;
    m_terminateTarget = std::move(target);
    emit terminateTargetChanged();
}

void MemoryMonitorViewModel::terminate()
{
    if (m_terminateTarget && m_terminator)
        m_terminator->terminate(*m_terminateTarget);
    // Cleared only after the call, which is handed the stored target itself.
    setTerminateTarget(std::nullopt);
    refresh();
}
