#pragma once

#include "app/tray/MenuBarMonitorSnapshot.h"
#include "common/MenuBarRefreshRate.h"
#include "common/ResultGuard.h"

#include <QObject>
#include <QTimer>

#include <memory>

class AppServices;
class NetworkMonitoring;
class ProcessMonitoring;

// The menu-bar monitor's sampler: while started, it reads the listed metrics (and only those),
// publishes them as one snapshot, sleeps for the chosen refresh interval and samples again. The
// processor, sensor and battery reads run on workers, one after the other; the network and disk
// reads are quick and stay on the main thread. Main thread.
//
// It keeps a processor sampler and a network sampler of its own, so its load and rates cover
// the time since its own previous sample: the first sample shows 0 for both.
class MenuBarMonitorViewModel : public QObject {
    Q_OBJECT
public:
    // `services` is the container (the shared one when none is given); `monitor` and `network`
    // are the model's own samplers (new ones when none are given). Starts nothing.
    explicit MenuBarMonitorViewModel(AppServices* services = nullptr,
                                     MenuBarMonitorSnapshot initial = MenuBarMonitorSnapshot::empty(),
                                     std::shared_ptr<ProcessMonitoring> monitor = nullptr,
                                     std::shared_ptr<NetworkMonitoring> network = nullptr,
                                     QObject* parent = nullptr);
    ~MenuBarMonitorViewModel() override;

    const MenuBarMonitorSnapshot& snapshot() const { return m_snapshot; }
    AppServices& services() const { return m_services; }

    // Samples now and then after every interval, unless a loop already runs.
    void start();
    // Ends the running loop (a sample under way publishes nothing) and starts a new one, which
    // samples at once.
    void restart();
    // Ends the loop. Reads under way finish on their workers; their results are dropped.
    void stop();
    bool isRunning() const { return m_running; }

    static int intervalMs(MenuBarRefreshRate rate);

signals:
    // One per published sample.
    void snapshotChanged();

private:
    struct Work;
    void sample(ResultGuard::Ticket ticket);
    void readProcessor(std::shared_ptr<Work> work);
    void readTemperature(std::shared_ptr<Work> work);
    void readBattery(std::shared_ptr<Work> work);
    void publish(std::shared_ptr<Work> work);
    bool isCurrent(const Work& work) const;

    AppServices& m_services;
    std::shared_ptr<ProcessMonitoring> m_monitor;
    std::shared_ptr<NetworkMonitoring> m_network;
    MenuBarMonitorSnapshot m_snapshot;
    bool m_running = false;
    ResultGuard m_loop;   // a new ticket per loop, so a stopped loop's late reads are dropped
    QTimer m_sleep;
};
