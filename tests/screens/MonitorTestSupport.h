#pragma once

// Fakes for the monitor screens' tests: a process monitor that answers what the test sets (its
// process lists can be held back and released by the test, in any order) and a terminate helper
// that records what it was asked. Both sit in a real container over a temporary home.

#include "platform/ProcessTerminating.h"
#include "platform/UserDefaults.h"
#include "services/AppServices.h"
#include "services/ProcessMonitoring.h"
#include "support/TempDir.h"

#include <QEventLoop>
#include <QFuture>
#include <QPromise>
#include <QTimer>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace monitortest {

inline ProcessSample process(qint32 pid, bool owned = true, qint64 memory = 1'000'000, const char* name = "app")
{
    ProcessSample sample;
    sample.pid = pid;
    sample.name = QString::fromUtf8(name);
    sample.cpuPercent = 10;
    sample.memoryBytes = memory;
    sample.isOwnedByCurrentUser = owned;
    sample.threadCount = 3;
    sample.startTime = 1000 + std::uint64_t(pid);
    return sample;
}

class FakeMonitor final : public ProcessMonitoring {
public:
    CPUSnapshot cpuSnapshot() override
    {
        std::lock_guard lock(m_mutex);
        ++cpuCalls;
        if (cpu.empty())
            return CPUSnapshot::empty();
        const CPUSnapshot next = cpu.front();
        if (cpu.size() > 1)
            cpu.pop_front();
        return next;
    }
    MemorySnapshot memorySnapshot() override
    {
        std::lock_guard lock(m_mutex);
        ++memoryCalls;
        return memory;
    }
    std::optional<MemoryPressure> memoryPressure() override { return std::nullopt; }
    QFuture<std::vector<ProcessSample>> topProcesses(int limit, bool sortByMemory) override
    {
        std::lock_guard lock(m_mutex);
        requests.push_back({limit, sortByMemory});
        if (!holdLists)
            return QtFuture::makeReadyFuture(processes);
        auto promise = std::make_shared<QPromise<std::vector<ProcessSample>>>();
        promise->start();
        held.push_back(promise);
        return promise->future();
    }
    std::vector<ProcessSample> sampleProcesses(int, bool) override { return processes; }

    // Finishes the held request `index` with `list`.
    void release(std::size_t index, std::vector<ProcessSample> list)
    {
        held.at(index)->addResult(std::move(list));
        held.at(index)->finish();
    }

    void setMemory(MemorySnapshot snapshot)
    {
        std::lock_guard lock(m_mutex);
        memory = snapshot;
    }
    int memoryCallCount() const
    {
        std::lock_guard lock(m_mutex);
        return memoryCalls;
    }

    struct Request {
        int limit;
        bool sortByMemory;
    };
    std::deque<CPUSnapshot> cpu;   // handed out in order; the last one repeats
    MemorySnapshot memory;
    std::vector<ProcessSample> processes;
    bool holdLists = false;
    std::vector<std::shared_ptr<QPromise<std::vector<ProcessSample>>>> held;
    std::vector<Request> requests;
    int cpuCalls = 0;

private:
    mutable std::mutex m_mutex;
    int memoryCalls = 0;
};

class RecordingTerminator final : public platform::ProcessTerminating {
public:
    platform::TerminationResult terminate(const ProcessSample& process) override
    {
        asked.push_back(process);
        return result;
    }
    platform::TerminationResult result = platform::TerminationResult::sent;
    std::vector<ProcessSample> asked;
};

struct FakeServices {
    FakeServices()
    {
        AppServices::Parts parts = AppServices::standardParts(home.path(), defaults);
        parts.processMonitor = monitor;
        parts.processTerminator = terminator;
        services = std::make_unique<AppServices>(std::move(parts));
    }

    TempDir home;
    platform::MemoryUserDefaults defaults;   // before the services, which keep a reference
    std::shared_ptr<FakeMonitor> monitor = std::make_shared<FakeMonitor>();
    std::shared_ptr<RecordingTerminator> terminator = std::make_shared<RecordingTerminator>();
    std::unique_ptr<AppServices> services;
};

// Starts asynchronous work that calls `done` on the main thread and runs events until it has.
inline void runUntilDone(const std::function<void(std::function<void()>)>& start)
{
    QEventLoop loop;
    bool finished = false;
    start([&] {
        finished = true;
        loop.quit();
    });
    if (!finished) {
        QTimer::singleShot(20'000, &loop, &QEventLoop::quit);   // only a hang reaches this
        loop.exec();
    }
    ASSERT_TRUE(finished) << "the asynchronous work never finished";
}

// Runs events until `condition` holds or a generous limit passes; returns the condition.
inline bool runUntil(const std::function<bool()>& condition, int limitMs = 20'000)
{
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (condition())
            loop.quit();
    });
    poll.start(5);
    QTimer::singleShot(limitMs, &loop, &QEventLoop::quit);
    if (!condition())
        loop.exec();
    return condition();
}

} // namespace monitortest
