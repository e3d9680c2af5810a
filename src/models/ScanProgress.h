#pragma once

#include <QString>

#include <optional>

// Progress of a scan as the screen shows it. `phase` is already localized.
struct ScanProgress {
    double fractionCompleted = 0.0;   // 0 to 1
    QString phase;
    std::optional<QString> currentPath;

    friend bool operator==(const ScanProgress&, const ScanProgress&) = default;
};
