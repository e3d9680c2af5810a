#pragma once

#include "common/ResultGuard.h"
#include "models/MemorySnapshot.h"
#include "models/ProcessSample.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class AppServices;
class ProcessMonitoring;
namespace platform {
class ProcessTerminating;
} // namespace platform

// The memory monitor: the latest memory sample, the processes holding the most memory, one of
// the user's own processes to suggest quitting, and the process the user chose to end. It samples
// through the container's shared process monitor. The screen refreshes it every two seconds; a
// termination refreshes it once more at once. When refreshes overlap, only the last one started
// is shown, and results arriving after the model is gone are dropped. Main thread.
class MemoryMonitorViewModel : public QObject {
    Q_OBJECT
public:
    static constexpr int topProcessLimit = 12;

    explicit MemoryMonitorViewModel(AppServices& services, QObject* parent = nullptr);

    const MemorySnapshot& memory() const { return m_memory; }
    const std::vector<ProcessSample>& topByMemory() const { return m_topByMemory; }
    const std::optional<ProcessSample>& terminateTarget() const { return m_terminateTarget; }

    // The largest process of the latest sample that may be ended (the user's own, not pid 0 or 1,
    // not this program), or none; it looks no further than the sampled top processes.
    std::optional<ProcessSample> quitSuggestion() const;

    // Samples memory, then the processes with the most memory, off the main thread, storing each
    // as it comes; `done` follows (never when the model went first).
    void refresh(std::function<void()> done = {});

    void setTerminateTarget(std::optional<ProcessSample> target);
    // Asks the target to end (SIGTERM, through the container's terminate helper), clears the
    // target whatever happens, and refreshes once so the figures show the effect. The list is
    // not edited by hand: the refresh shows what still runs. Nothing is reported.
    void terminate();

signals:
    void memoryChanged();
    void topByMemoryChanged();
    void terminateTargetChanged();
    // A refresh ended and its results (if still the newest) are stored.
    void refreshed();

private:
    std::shared_ptr<ProcessMonitoring> m_monitor;
    std::shared_ptr<platform::ProcessTerminating> m_terminator;
    MemorySnapshot m_memory;
    std::vector<ProcessSample> m_topByMemory;
    std::optional<ProcessSample> m_terminateTarget;
    ResultGuard m_refreshes;
    qint64 m_ownPid;
};
