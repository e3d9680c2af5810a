#pragma once

#include "platform/CancellationToken.h"
#include "models/ScanProgress.h"
#include "models/SystemDataReport.h"

#include <QFuture>

#include <functional>
#include <optional>

// What the service container and the system-data section hold of the system-data analysis, so
// tests can hand them a fake.
class SystemDataAnalyzing {
public:
    // Called on the worker thread, never on the caller's.
    using Progress = std::function<void(const ScanProgress&)>;

    virtual ~SystemDataAnalyzing() = default;

    // Measures the data folders of the home folder on the shared worker pool. The future
    // carries the report, or nothing when `cancel` tripped at any point of the analysis.
    virtual QFuture<std::optional<SystemDataReport>> analyze(CancellationTokenPtr cancel, Progress progress = {}) = 0;
};
