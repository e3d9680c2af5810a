#pragma once

#include <QFutureWatcher>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class AppServices;
class ProcessMonitoring;
struct CPUSnapshot;
struct MemorySnapshot;
struct TemperatureSnapshot;

// The sidebar status strip's model: processor load, memory load and one temperature, refreshed
// every 2.5 s plus the time a refresh takes, while started. It keeps a processor sampler of its
// own, so its load covers the time since its own previous sample; the first refresh therefore
// shows 0 %. The temperature comes from the container's temperature service, in the summary the
// temperature-source setting names.
class SidebarStatusViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(double cpu READ cpu NOTIFY cpuChanged)
    Q_PROPERTY(double memFraction READ memFraction NOTIFY memFractionChanged)
public:
    static constexpr int kIntervalMs = 2500;

    // `monitor` is the model's own sampler (a new one from the container when none is given);
    // `services` the container (the shared one when none is given).
    explicit SidebarStatusViewModel(AppServices* services = nullptr,
                                    std::shared_ptr<ProcessMonitoring> monitor = nullptr,
                                    QObject* parent = nullptr);
    ~SidebarStatusViewModel() override;

    double cpu() const { return m_cpu; }
    double memFraction() const { return m_memFraction; }
    // Absent while the chosen source has no reading.
    std::optional<QString> tempText() const { return m_tempText; }

    // One refresh: processor and memory off the main thread, published as soon as they are read,
    // then the temperature on a worker. `done` runs on the main thread when the refresh has
    // ended (also when it was stopped meanwhile).
    void refresh(std::function<void()> done = {});

    // Refreshes now and then every kIntervalMs after the previous refresh ended, until stop().
    void start();
    // Ends the loop. A refresh under way still finishes its reads, but a temperature that arrives
    // after the stop is dropped.
    void stop();
    bool isRunning() const { return m_running; }

signals:
    void cpuChanged();
    void memFractionChanged();
    void tempTextChanged();
    // One refresh has ended.
    void refreshed();

private:
    struct Load;
    void runLoop(std::uint64_t loop);

    AppServices& m_services;
    std::shared_ptr<ProcessMonitoring> m_monitor;
    double m_cpu = 0;
    double m_memFraction = 0;
    std::optional<QString> m_tempText;
    bool m_running = false;
    std::uint64_t m_loop = 0;   // bumped by start/stop, so a stale loop step ends itself
};
