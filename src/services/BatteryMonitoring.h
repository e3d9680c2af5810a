#pragma once

#include "models/BatterySnapshot.h"

// What the service container and the monitors hold the battery service as.
class BatteryMonitoring {
public:
    virtual ~BatteryMonitoring() = default;
    // Reads afresh every time; synchronous and safe to call from any thread.
    virtual BatterySnapshot snapshot() const = 0;
};
