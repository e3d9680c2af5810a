#pragma once

// Fakes for the menu-bar monitor's tests: the shell's fake container plus a battery, a network
// sampler and a sensor read that can be held back.

#include "app/ShellTestSupport.h"
#include "services/BatteryMonitoring.h"
#include "services/NetworkMonitoring.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace traytest {

class FakeBattery final : public BatteryMonitoring {
public:
    BatterySnapshot snapshot() const override
    {
        ++reads;
        return value;
    }
    BatterySnapshot value;
    mutable std::atomic<int> reads = 0;
};

class FakeNetwork final : public NetworkMonitoring {
public:
    NetworkSnapshot snapshot() override
    {
        ++reads;
        return value;
    }
    NetworkSnapshot value;
    int reads = 0;
};

// A sensor read whose first call waits until release(); later calls answer at once.
class HeldTemperature final : public TemperatureMonitoring {
public:
    TemperatureSnapshot snapshot() const override
    {
        std::unique_lock lock(mutex);
        const int call = ++calls;
        changed.notify_all();
        if (call == 1)
            changed.wait(lock, [this] { return released; });
        TemperatureSnapshot s;
        s.average = call == 1 ? first : later;
        return s;
    }
    void release()
    {
        std::lock_guard lock(mutex);
        released = true;
        changed.notify_all();
    }
    void waitForCalls(int count) const
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return calls >= count; });
    }

    double first = 30;
    double later = 50;

private:
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    mutable int calls = 0;
    bool released = false;
};

// The shell's fake container with a fake battery and any sensor read the test chooses.
struct TrayServices {
    explicit TrayServices(std::shared_ptr<TemperatureMonitoring> temperature = nullptr)
    {
        AppServices::Parts parts = AppServices::standardParts(home.path(), defaults);
        parts.storage = storage;
        parts.processMonitor = monitor;
        parts.makeProcessMonitor = [m = monitor] { return m; };
        parts.temperature = temperature ? std::move(temperature) : fakeTemperature;
        parts.battery = battery;
        services = std::make_unique<AppServices>(std::move(parts));
    }

    SettingsStore& settings() const { return *services->settings; }

    TempDir home;
    platform::MemoryUserDefaults defaults;
    std::shared_ptr<shelltest::FakeStorage> storage = std::make_shared<shelltest::FakeStorage>();
    std::shared_ptr<shelltest::FakeMonitor> monitor = std::make_shared<shelltest::FakeMonitor>();
    std::shared_ptr<shelltest::FakeTemperature> fakeTemperature = std::make_shared<shelltest::FakeTemperature>();
    std::shared_ptr<FakeBattery> battery = std::make_shared<FakeBattery>();
    std::unique_ptr<AppServices> services;
};

// Runs the event loop until `done` holds or five seconds pass; returns `done()`.
inline bool processUntil(const std::function<bool()>& done)
{
    QDeadlineTimer deadline(5000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

} // namespace traytest
