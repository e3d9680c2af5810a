#pragma once

#include "models/CPUSnapshot.h"
#include "models/MemoryPressure.h"
#include "models/MemorySnapshot.h"
#include "models/ProcessSample.h"

#include <QFuture>

#include <optional>
#include <vector>

// What the service container and the screens hold of the processor, memory and process sampler,
// so tests can hand them a fake.
class ProcessMonitoring {
public:
    virtual ~ProcessMonitoring() = default;

    // Load since the previous call on the same instance; the first call only sets the baseline.
    virtual CPUSnapshot cpuSnapshot() = 0;
    virtual MemorySnapshot memorySnapshot() = 0;
    virtual std::optional<MemoryPressure> memoryPressure() = 0;
    // The `limit` busiest processes, by processor or by memory, sampled on a worker thread; the
    // future always finishes with a list, possibly empty.
    virtual QFuture<std::vector<ProcessSample>> topProcesses(int limit, bool sortByMemory) = 0;
    // The same, blocking the calling thread.
    virtual std::vector<ProcessSample> sampleProcesses(int limit, bool sortByMemory) = 0;
};
