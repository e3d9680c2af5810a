#pragma once

#include "models/CPUSnapshot.h"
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

// One point of the processor chart: the total load (0…1) of one sample, identified by the
// sample's position in the sequence.
struct CPUUsagePoint {
    qint64 id = 0;
    double usage = 0;

    bool operator==(const CPUUsagePoint&) const = default;
};

// The processor monitor: the latest processor sample, the last minute of total load for the
// chart, the busiest processes, and the process the user chose to end. It samples through the
// container's shared process monitor, so its load is measured between its own and every other
// user's samples of that monitor. The screen drives it: `refresh` every second, `sampleProcesses`
// every two and a half. Results arriving after the model is gone are dropped. Main thread.
//
// The chart passes three phases: empty until the first refresh (which only measures from the
// monitor's previous sample), then 60 equal points at the second, a flat line at the current
// load across the whole chart, then one point more (and one less) per refresh.
class CPUMonitorViewModel : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 historyWindow = 60;
    static constexpr int topProcessLimit = 12;

    explicit CPUMonitorViewModel(AppServices& services, QObject* parent = nullptr);

    const CPUSnapshot& cpu() const { return m_cpu; }
    const std::vector<CPUUsagePoint>& history() const { return m_history; }
    const std::vector<ProcessSample>& topByCPU() const { return m_topByCPU; }
    const std::optional<ProcessSample>& terminateTarget() const { return m_terminateTarget; }
    // The id the next history point gets.
    qint64 tick() const { return m_tick; }
    bool seededBaseline() const { return m_seededBaseline; }

    // Takes one processor sample off the main thread and stores it; `done` follows once it is
    // stored (never when the model went first).
    void refresh(std::function<void()> done = {});
    // Samples the busiest processes, by processor share, into `topByCPU`; `done` as above.
    void sampleProcesses(std::function<void()> done = {});
    void setTopByCPU(std::vector<ProcessSample> processes);

    // The process the confirmation asks about; none closes it.
    void setTerminateTarget(std::optional<ProcessSample> target);
    // Asks the target to end (SIGTERM, through the container's terminate helper, which refuses
    // anything but the sampled process of the user) and clears the target whatever happens.
    // When the signal went out, the target's rows leave the list at once. Nothing is reported.
    void terminate();

signals:
    void cpuChanged();
    void historyChanged();
    void topByCPUChanged();
    void terminateTargetChanged();

private:
    void store(const CPUSnapshot& snapshot);

    std::shared_ptr<ProcessMonitoring> m_monitor;
    std::shared_ptr<platform::ProcessTerminating> m_terminator;
    CPUSnapshot m_cpu = CPUSnapshot::empty();
    std::vector<CPUUsagePoint> m_history;
    std::vector<ProcessSample> m_topByCPU;
    std::optional<ProcessSample> m_terminateTarget;
    qint64 m_tick = 0;
    bool m_seededBaseline = false;
};
