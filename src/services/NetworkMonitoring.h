#pragma once

#include "models/NetworkSnapshot.h"

// What the service container and the screens hold of the network sampler, so tests can hand
// them a fake.
class NetworkMonitoring {
public:
    virtual ~NetworkMonitoring() = default;

    // Counters now and rates since the previous call on the same instance. One instance must not
    // be sampled from two threads at once.
    virtual NetworkSnapshot snapshot() = 0;
};
