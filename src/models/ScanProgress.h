#pragma once

#include <QString>

#include <functional>
#include <optional>

// Progress of a scan as the screen shows it. `phase` is already localized.
struct ScanProgress {
    double fractionCompleted = 0.0;   // 0 to 1
    QString phase;
    std::optional<QString> currentPath;

    friend bool operator==(const ScanProgress&, const ScanProgress&) = default;
};

// Sends one step to `progress`, when anyone listens.
inline void reportProgress(const std::function<void(const ScanProgress&)>& progress, double fraction, QString phase,
                           std::optional<QString> path = std::nullopt)
{
    if (progress)
        progress(ScanProgress{fraction, std::move(phase), std::move(path)});
}
