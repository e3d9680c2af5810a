#pragma once

// Fakes for the hardware monitor's tests: battery and temperature reads that wait for the
// test's answer on the worker that runs them, and a network sampler that reports queued rates
// after a first sample of 0, as a fresh sampler does.

#include "Deferred.h"

#include "screens/monitors/HardwareMonitorViewModel.h"
#include "services/BatteryMonitoring.h"
#include "services/NetworkMonitoring.h"
#include "services/TemperatureMonitoring.h"

#include <deque>
#include <memory>

namespace hardwaretest {

inline const QDateTime T0 = QDateTime::fromMSecsSinceEpoch(1'800'000'000'000);

class DeferredBattery final : public BatteryMonitoring {
public:
    BatterySnapshot snapshot() const override { return reads(); }
    mutable Deferred<BatterySnapshot> reads;
};

class DeferredTemperature final : public TemperatureMonitoring {
public:
    TemperatureSnapshot snapshot() const override { return reads(); }
    mutable Deferred<TemperatureSnapshot> reads;
};

class ScriptedNetwork final : public NetworkMonitoring {
public:
    explicit ScriptedNetwork(std::deque<NetworkSnapshot> snapshots) : m_snapshots(std::move(snapshots)) {}
    NetworkSnapshot snapshot() override
    {
        NetworkSnapshot next;
        next.primaryInterface = QStringLiteral("eth0");
        if (m_calls++ > 0 && !m_snapshots.empty()) {
            next = m_snapshots.front();
            m_snapshots.pop_front();
        }
        return next;
    }

private:
    std::deque<NetworkSnapshot> m_snapshots;
    int m_calls = 0;
};

inline NetworkSnapshot rates(double down, double up)
{
    NetworkSnapshot snapshot;
    snapshot.primaryInterface = QStringLiteral("eth0");
    snapshot.downBytesPerSec = down;
    snapshot.upBytesPerSec = up;
    return snapshot;
}

// Everything a model reads, held by the test; the clock reads `now`.
struct FakeSources {
    ~FakeSources()
    {
        // Let blocked workers end before their fakes go.
        for (int i = 0; i < 4; ++i) {
            battery->reads.answer({});
            temperature->reads.answer({});
        }
        drainPool();
    }

    HardwareMonitorViewModel::Sources sources()
    {
        return {battery, temperature,
                [this] {
                    ++networkSamplers;
                    return std::make_shared<ScriptedNetwork>(network);
                },
                [this] { return now; }};
    }

    QDateTime now = T0;
    std::deque<NetworkSnapshot> network;   // what each new sampler reports after its first sample
    int networkSamplers = 0;
    std::shared_ptr<DeferredBattery> battery = std::make_shared<DeferredBattery>();
    std::shared_ptr<DeferredTemperature> temperature = std::make_shared<DeferredTemperature>();
};

} // namespace hardwaretest
