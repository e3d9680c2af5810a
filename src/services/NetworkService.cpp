/*
 * Turns the running byte counters of the network interfaces into rates per second by comparing
 * each reading with the one before it. A snapshot reads the table, takes the time, works out rates
 * for interfaces present in both readings, stores the reading as the next baseline and then adds
 * up the totals. The baseline is changed without a lock, so calls on one instance must not
 * overlap. The first call has no baseline and computes no rates.
 */
#include "services/NetworkService.h"

#include "platform/SystemStats.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// In seconds. The gap must exceed this before it is used as a divisor, which also rules out zero
// and a clock that stepped back.
constexpr double shortestInterval = 0.01;

qint64 clampedCounter(std::uint64_t value)
{
    // A larger value would turn negative in the signed type, so it is held at the maximum.
    constexpr auto largest = std::uint64_t(std::numeric_limits<qint64>::max());
    return qint64(std::min(value, largest));
}

// Both counters come from clampedCounter, so neither is negative and the subtraction cannot
// overflow. From 1000 to 6000 bytes in 2 seconds gives 2500.
double rate(qint64 before, qint64 after, double interval)
{
    // A counter that went backwards (the interface was reset) gives 0, never a negative rate.
    const double value = double(after - before) / interval;
    return std::isnan(value) || value < 0 ? 0.0 : value;
}

// Only right for non-negative inputs: an overflow is taken to be upward.
qint64 saturatingAdd(qint64 a, qint64 b)
{
    qint64 sum = 0;
    return __builtin_add_overflow(a, b, &sum) ? std::numeric_limits<qint64>::max() : sum;
}

} // namespace

// An empty `clock` falls back to the system uptime.
NetworkService::NetworkService(platform::NetworkCounters counters, Clock clock)
    : m_counters(std::move(counters))
    , m_clock(clock ? std::move(clock) : Clock(platform::uptimeSeconds))
{
}

std::vector<NetworkInterfaceSnapshot> NetworkService::readInterfaceTable() const
{
    // A name printed twice keeps its later counters.
    QHash<QString, NetworkInterfaceSnapshot> byName;
    for (const platform::InterfaceCounters& counters : m_counters.activeInterfaces()) {
        NetworkInterfaceSnapshot interface;
        interface.id = QString::fromStdString(counters.name);
        interface.receivedBytes = clampedCounter(counters.receivedBytes);
        interface.sentBytes = clampedCounter(counters.sentBytes);
        byName.insert(interface.id, interface);
    }
    // QHash has no defined order, so the sort is what keeps the list the same between calls.
    std::vector<NetworkInterfaceSnapshot> interfaces(byName.cbegin(), byName.cend());
    sortInterfaces(interfaces);
    return interfaces;
}

std::optional<QString> NetworkService::primaryInterface() const
{
    if (const auto name = m_counters.primaryInterface())
        return QString::fromStdString(*name);
    return std::nullopt;
}

void NetworkService::sortInterfaces(std::vector<NetworkInterfaceSnapshot>& interfaces)
{
    std::sort(interfaces.begin(), interfaces.end(),
              [](const NetworkInterfaceSnapshot& a, const NetworkInterfaceSnapshot& b) { return a.id < b.id; });
}

NetworkSnapshot NetworkService::snapshot()
{
    std::vector<NetworkInterfaceSnapshot> current = readInterfaceTable();
    const double now = m_clock();

    if (m_prevTime && now - *m_prevTime > shortestInterval) {
        const double interval = now - *m_prevTime;
        for (NetworkInterfaceSnapshot& interface : current) {
            const auto previous = m_previous.constFind(interface.id);
            if (previous == m_previous.cend())
                continue;   // new since the last call: no rate yet
            interface.downBytesPerSec = rate(previous->receivedBytes, interface.receivedBytes, interval);
            interface.upBytesPerSec = rate(previous->sentBytes, interface.sentBytes, interval);
        }
    }

    // Every call moves the baseline, even one too soon after the last to measure anything.
    m_previous.clear();
    for (const NetworkInterfaceSnapshot& interface : current)
        m_previous.insert(interface.id, interface);
    m_prevTime = now;

    NetworkSnapshot snapshot;
    for (const NetworkInterfaceSnapshot& interface : current) {
        snapshot.downBytesPerSec += interface.downBytesPerSec;
        snapshot.upBytesPerSec += interface.upBytesPerSec;
        snapshot.totalDownBytes = saturatingAdd(snapshot.totalDownBytes, interface.receivedBytes);
        snapshot.totalUpBytes = saturatingAdd(snapshot.totalUpBytes, interface.sentBytes);
    }
    snapshot.primaryInterface = primaryInterface().value_or(QStringLiteral("\u2014"));
    // Moved only after the loop above has read it.
    snapshot.interfaces = std::move(current);
    return snapshot;
}
