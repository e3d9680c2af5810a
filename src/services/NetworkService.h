#pragma once

#include "platform/NetworkCounters.h"
#include "services/NetworkMonitoring.h"

#include <QHash>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

// Byte counters of the active interfaces (up, not loopback) and the download and upload rates
// between two consecutive calls on the same instance. It runs no timer and takes no lock: each
// owner keeps its own instance, so each measures over its own interval.
class NetworkService final : public NetworkMonitoring {
public:
    using Clock = std::function<double()>;   // seconds, never going back

    explicit NetworkService(platform::NetworkCounters counters = platform::NetworkCounters{},
                            Clock clock = {});

    // The first call, and any call within 0.01 s of the one before, reports rates of 0; every
    // call becomes the baseline of the next.
    NetworkSnapshot snapshot() override;

    // Counters of the active interfaces with zero rates, ordered by name.
    std::vector<NetworkInterfaceSnapshot> readInterfaceTable() const;
    // The interface of the default route, IPv4 first; nothing when there is none.
    std::optional<QString> primaryInterface() const;
    // Plain text order of the names: en0, en1, en10, en2.
    static void sortInterfaces(std::vector<NetworkInterfaceSnapshot>& interfaces);

private:
    const platform::NetworkCounters m_counters;
    const Clock m_clock;
    QHash<QString, NetworkInterfaceSnapshot> m_previous;
    std::optional<double> m_prevTime;
};
