#pragma once

#include <QString>

#include <vector>

// One interface's cumulative counters and its rates since the previous sample.
struct NetworkInterfaceSnapshot {
    QString id;   // the interface name, e.g. "eth0"
    qint64 receivedBytes = 0;
    qint64 sentBytes = 0;
    double downBytesPerSec = 0;
    double upBytesPerSec = 0;

    bool operator==(const NetworkInterfaceSnapshot&) const = default;
};

// Throughput summed over the interfaces. A default-constructed snapshot is the empty one.
struct NetworkSnapshot {
    double downBytesPerSec = 0;
    double upBytesPerSec = 0;
    qint64 totalDownBytes = 0;
    qint64 totalUpBytes = 0;
    QString primaryInterface = QStringLiteral("\u2014");   // "—" until known
    std::vector<NetworkInterfaceSnapshot> interfaces;      // ordered by id

    static const NetworkSnapshot& empty();

    bool operator==(const NetworkSnapshot&) const = default;
};

inline const NetworkSnapshot& NetworkSnapshot::empty()
{
    static const NetworkSnapshot value;
    return value;
}
