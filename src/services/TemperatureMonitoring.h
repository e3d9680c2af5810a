#pragma once

#include "models/TemperatureSnapshot.h"

// What the service container and the monitors hold the temperature service as.
class TemperatureMonitoring {
public:
    virtual ~TemperatureMonitoring() = default;
    // Reads every sensor afresh; synchronous and safe to call from any thread.
    virtual TemperatureSnapshot snapshot() const = 0;
};
