#pragma once

#include <QDateTime>

// One timed value of a hardware history, in its source's own unit (watts, bytes per second or
// degrees Celsius). Its time, that of the refresh that took it, is its identity.
struct TelemetryPoint {
    QDateTime id;
    double value = 0;

    bool operator==(const TelemetryPoint&) const = default;
};
