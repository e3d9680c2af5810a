#pragma once

#include "common/ResultGuard.h"
#include "models/BatterySnapshot.h"
#include "models/NetworkSnapshot.h"
#include "models/TemperatureSnapshot.h"
#include "screens/dashboard/DashboardMetric.h"
#include "screens/monitors/SensorReadings.h"
#include "screens/monitors/TelemetryPoint.h"

#include <QDateTime>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class AppServices;
class BatteryMonitoring;
class NetworkMonitoring;
class TemperatureMonitoring;

// The model behind the temperature, battery and network monitors: the latest snapshot of the
// metric it is asked for, the lowest and highest temperature seen per sensor, and two rolling
// histories of at most five minutes and 120 points that the screen charts.
//
// Battery and temperature are read on the worker pool through the container's stateless
// services; the network through a sampler of the model's own, on the main thread, so its rates
// are measured between its own samples and disturb no other sampler. Every read carries a
// ticket: one that returns after `dropReadsInFlight`, a newer refresh or the model's end
// changes nothing. Main thread.
class HardwareMonitorViewModel : public QObject {
    Q_OBJECT
public:
    static constexpr std::size_t historyLimit = 120;
    static constexpr qint64 historySpanMs = 300'000;

    using Clock = std::function<QDateTime()>;
    using NetworkFactory = std::function<std::shared_ptr<NetworkMonitoring>()>;

    struct Sources {
        std::shared_ptr<BatteryMonitoring> battery;
        std::shared_ptr<TemperatureMonitoring> temperature;
        // Makes a network sampler with no baseline; called at creation and for every reset.
        NetworkFactory makeNetwork;
        Clock clock;
    };

    // The container's battery and temperature services, a new network sampler of this machine
    // for every baseline, and the wall clock.
    static Sources sourcesOf(AppServices& services);

    explicit HardwareMonitorViewModel(AppServices& services, QObject* parent = nullptr);
    explicit HardwareMonitorViewModel(Sources sources, QObject* parent = nullptr);
    ~HardwareMonitorViewModel() override;

    const TemperatureSnapshot& temperature() const { return m_temperature; }
    const BatterySnapshot& battery() const { return m_battery; }
    const NetworkSnapshot& network() const { return m_network; }
    const std::vector<TelemetryPoint>& history() const { return m_history; }
    const std::vector<TelemetryPoint>& secondaryHistory() const { return m_secondaryHistory; }
    const SensorRanges& ranges() const { return m_ranges; }
    // The time of the last completed refresh; nothing before the first.
    const std::optional<QDateTime>& updated() const { return m_updated; }

    // Samples the metric's source once and stores it; `done` follows once stored (never when
    // the read was dropped). The time is taken when the refresh starts: the points and
    // `updated` carry it even when the read ends later. Storage, memory and processor sample
    // nothing and only set `updated`.
    void refresh(DashboardMetric metric, std::function<void()> done = {});

    // Starts the network rates afresh: the next network refresh reports 0 in both directions.
    void clearNetworkBaseline();
    // Reads still running are dropped when they return (a pause, the screen hidden).
    void dropReadsInFlight();

    // Appends `value` at `now`, then drops points older than 300 s before `now` (one exactly
    // 300 s old stays) and the oldest beyond 120. A missing or non-finite value empties the
    // history instead.
    static void appendTelemetry(std::optional<double> value, std::vector<TelemetryPoint>& history, const QDateTime& now);

signals:
    void temperatureChanged();
    void batteryChanged();
    void networkChanged();
    void rangesChanged();
    void historyChanged();
    void secondaryHistoryChanged();
    void updatedChanged();

private:
    void storeBattery(const BatterySnapshot& battery, const QDateTime& now);
    void storeTemperature(const TemperatureSnapshot& temperature, const QDateTime& now);
    void storeNetwork(const NetworkSnapshot& network, const QDateTime& now);
    void append(std::optional<double> value, std::vector<TelemetryPoint>& history, const QDateTime& now,
                void (HardwareMonitorViewModel::*changed)());
    void finish(const QDateTime& now, const std::function<void()>& done);

    Sources m_sources;
    std::shared_ptr<NetworkMonitoring> m_networkSampler;
    ResultGuard m_reads;

    TemperatureSnapshot m_temperature;
    BatterySnapshot m_battery;
    NetworkSnapshot m_network;
    std::vector<TelemetryPoint> m_history;
    std::vector<TelemetryPoint> m_secondaryHistory;
    SensorRanges m_ranges;
    std::optional<QDateTime> m_updated;
};
