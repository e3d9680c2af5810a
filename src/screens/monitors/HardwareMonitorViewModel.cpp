/*
 * Turns a refresh request into one stored sample: the snapshot is kept and announced, its figures
 * join the rolling histories, and the refresh closes with its time and the caller's callback.
 * Battery and temperature reads leave through the worker pool and come back to this object, where
 * the ticket decides whether they still count; the other paths finish before `refresh` returns.
 * The two histories are shared by the metrics, so refreshing one instance for different metrics
 * would mix power, temperature and byte rates in one series.
 */
#include "screens/monitors/HardwareMonitorViewModel.h"

#include "common/WorkPools.h"
#include "screens/monitors/BatteryInspectorText.h"
#include "services/AppServices.h"
#include "services/BatteryMonitoring.h"
#include "services/NetworkService.h"
#include "services/TemperatureMonitoring.h"

#include <QtConcurrent/QtConcurrentRun>

#include <cmath>

namespace {

// Used both before the first read and when there is no battery service, so listeners get the same
// placeholder in either case.
BatterySnapshot startingBattery()
{
    BatterySnapshot battery;
    battery.isPluggedIn = true;   // nothing known: not drawn as running on battery
    return battery;
}

} // namespace

// The network entry is a factory and not a service, because a reset replaces the sampler.
HardwareMonitorViewModel::Sources HardwareMonitorViewModel::sourcesOf(AppServices& services)
{
    return Sources{
        services.battery,
        services.temperature,
        [] { return std::make_shared<NetworkService>(); },
        [] { return QDateTime::currentDateTime(); },
    };
}

HardwareMonitorViewModel::HardwareMonitorViewModel(AppServices& services, QObject* parent)
    : HardwareMonitorViewModel(sourcesOf(services), parent)
{
}

HardwareMonitorViewModel::HardwareMonitorViewModel(Sources sources, QObject* parent)
    : QObject(parent)
    , m_sources(std::move(sources))
    , m_battery(startingBattery())
{
    // `refresh` calls the clock unchecked, and calling an empty std::function throws.
    if (!m_sources.clock)
        m_sources.clock = [] { return QDateTime::currentDateTime(); };
    clearNetworkBaseline();
}

HardwareMonitorViewModel::~HardwareMonitorViewModel() = default;

void HardwareMonitorViewModel::clearNetworkBaseline()
{
    // The sampler has no reset of its own: a new one starts without counters or time.
    m_networkSampler = m_sources.makeNetwork ? m_sources.makeNetwork() : nullptr;
}

void HardwareMonitorViewModel::dropReadsInFlight()
{
    m_reads.invalidate();
}

void HardwareMonitorViewModel::refresh(DashboardMetric metric, std::function<void()> done)
{
    const QDateTime now = m_sources.clock();
    // Taken for every metric, so even a refresh that finishes at once makes an earlier pool read
    // stale.
    const ResultGuard::Ticket ticket = m_reads.next();
    switch (metric) {
    case DashboardMetric::battery:
        if (!m_sources.battery) {
            storeBattery(startingBattery(), now);
            finish(now, done);
            return;
        }
        // The task holds its own shared pointer, so the service outlives a model destroyed during
        // the read.
        whenReady(QtConcurrent::run(WorkPools::readings(),
                                    [battery = m_sources.battery] { return battery->snapshot(); }), this,
                  [this, ticket, now, done = std::move(done)](const BatterySnapshot& battery) {
                      // If refresh A is overtaken by B, A's result ends here: no value, no signal
                      // and no `done`.
                      if (!m_reads.isCurrent(ticket))
                          return;
                      storeBattery(battery, now);
                      finish(now, done);
                  });
        return;
    case DashboardMetric::temperature:
        if (!m_sources.temperature) {
            storeTemperature(TemperatureSnapshot::empty(), now);
            finish(now, done);
            return;
        }
        whenReady(QtConcurrent::run(WorkPools::readings(),
                                    [temperature = m_sources.temperature] { return temperature->snapshot(); }), this,
                  [this, ticket, now, done = std::move(done)](const TemperatureSnapshot& temperature) {
                      if (!m_reads.isCurrent(ticket))
                          return;
                      storeTemperature(temperature, now);
                      finish(now, done);
                  });
        return;
    case DashboardMetric::network:
        // The sampler is not for two threads at once; it is read here, on the main thread.
        storeNetwork(m_networkSampler ? m_networkSampler->snapshot() : NetworkSnapshot::empty(), now);
        finish(now, done);
        return;
    case DashboardMetric::storage:
    case DashboardMetric::memory:
    case DashboardMetric::cpu:
        finish(now, done);
        return;
    }
}

void HardwareMonitorViewModel::storeBattery(const BatterySnapshot& battery, const QDateTime& now)
{
    m_battery = battery;
    // Emitted before the histories grow: a directly connected slot sees the new snapshot beside
    // the old points.
    emit batteryChanged();
    append(batteryPower(battery.electrical), m_history, now, &HardwareMonitorViewModel::historyChanged);
    append(battery.electrical.systemWatts, m_secondaryHistory, now,
           &HardwareMonitorViewModel::secondaryHistoryChanged);
}

void HardwareMonitorViewModel::storeTemperature(const TemperatureSnapshot& temperature, const QDateTime& now)
{
    m_temperature = temperature;
    emit temperatureChanged();
    // An empty result leaves the ranges as they are, so the extremes seen so far survive a failed
    // read.
    if (!temperature.readings.empty()) {
        widenRanges(m_ranges, temperature.readings);
        emit rangesChanged();
    }
    append(temperature.maxValue, m_history, now, &HardwareMonitorViewModel::historyChanged);
}

void HardwareMonitorViewModel::storeNetwork(const NetworkSnapshot& network, const QDateTime& now)
{
    m_network = network;
    emit networkChanged();
    append(network.downBytesPerSec, m_history, now, &HardwareMonitorViewModel::historyChanged);
    append(network.upBytesPerSec, m_secondaryHistory, now, &HardwareMonitorViewModel::secondaryHistoryChanged);
}

void HardwareMonitorViewModel::append(std::optional<double> value, std::vector<TelemetryPoint>& history,
                                      const QDateTime& now, void (HardwareMonitorViewModel::*changed)())
{
    appendTelemetry(value, history, now);
    emit(this->*changed)();
}

// Runs last, so listeners of `updatedChanged` and `done` find the snapshot and histories already
// stored.
void HardwareMonitorViewModel::finish(const QDateTime& now, const std::function<void()>& done)
{
    m_updated = now;
    emit updatedChanged();
    if (done)
        done();
}

void HardwareMonitorViewModel::appendTelemetry(std::optional<double> value, std::vector<TelemetryPoint>& history,
                                               const QDateTime& now)
{
    // One gap ends the series: ten points followed by a missing value leave none, and the next
    // value starts again at one.
    if (!value || !std::isfinite(*value)) {
        history.clear();
        return;
    }
    history.push_back(TelemetryPoint{now, *value});
    const QDateTime oldest = now.addMSecs(-historySpanMs);
    std::erase_if(history, [&](const TelemetryPoint& point) { return point.id < oldest; });
    // With samples exactly 2.5 s apart, 121 points fit into 300 s, so here the count drops the
    // oldest one before age does.
    if (history.size() > historyLimit)
        history.erase(history.begin(), history.end() - std::ptrdiff_t(historyLimit));
}
