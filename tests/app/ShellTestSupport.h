#pragma once

// A container of fakes for the shell's tests: settings in memory, a home folder in a temporary
// folder, and samplers that answer what the test sets.

#include "common/SettingsStore.h"
#include "platform/UserDefaults.h"
#include "services/AppServices.h"
#include "services/ProcessMonitoring.h"
#include "services/StorageAnalyzing.h"
#include "services/TemperatureMonitoring.h"
#include "support/TempDir.h"

#include <QFuture>

#include <atomic>
#include <memory>
#include <mutex>

namespace shelltest {

class FakeStorage final : public StorageAnalyzing {
public:
    DiskSnapshot diskSnapshot() const override
    {
        ++reads;
        return disk;
    }
    QFuture<qint64> estimateReclaimable(CancellationTokenPtr) override { return QtFuture::makeReadyFuture<qint64>(0); }

    DiskSnapshot disk{QStringLiteral("Test"), 500'000'000'000, 190'000'000'000};
    mutable int reads = 0;
};

class FakeMonitor final : public ProcessMonitoring {
public:
    CPUSnapshot cpuSnapshot() override
    {
        CPUSnapshot snapshot;
        snapshot.totalUsage = cpu;
        return snapshot;
    }
    MemorySnapshot memorySnapshot() override
    {
        MemorySnapshot snapshot;
        snapshot.totalBytes = 16'000;
        snapshot.usedBytes = usedMemory;
        return snapshot;
    }
    std::optional<MemoryPressure> memoryPressure() override { return std::nullopt; }
    QFuture<std::vector<ProcessSample>> topProcesses(int, bool) override
    {
        return QtFuture::makeReadyFuture(std::vector<ProcessSample>{});
    }
    std::vector<ProcessSample> sampleProcesses(int, bool) override { return {}; }

    std::atomic<double> cpu = 0.42;
    std::atomic<qint64> usedMemory = 12'000;
};

class FakeTemperature final : public TemperatureMonitoring {
public:
    TemperatureSnapshot snapshot() const override
    {
        std::lock_guard lock(mutex);
        return value;
    }
    void set(TemperatureSnapshot snapshot)
    {
        std::lock_guard lock(mutex);
        value = std::move(snapshot);
    }

private:
    mutable std::mutex mutex;
    TemperatureSnapshot value;
};

// The real container's parts for a temporary home, with the settings in memory and the disk,
// processor and temperature samplers replaced by fakes.
struct FakeServices {
    FakeServices()
    {
        AppServices::Parts parts = AppServices::standardParts(home.path(), defaults);
        parts.storage = storage;
        parts.processMonitor = monitor;
        parts.makeProcessMonitor = [monitor = monitor] { return monitor; };
        parts.temperature = temperature;
        services = std::make_unique<AppServices>(std::move(parts));
    }

    SettingsStore& settings() const { return *services->settings; }

    TempDir home;
    platform::MemoryUserDefaults defaults;   // before the services, which keep a reference
    std::shared_ptr<FakeStorage> storage = std::make_shared<FakeStorage>();
    std::shared_ptr<FakeMonitor> monitor = std::make_shared<FakeMonitor>();
    std::shared_ptr<FakeTemperature> temperature = std::make_shared<FakeTemperature>();
    std::unique_ptr<AppServices> services;
};

} // namespace shelltest
