#pragma once

#include "platform/ProcFs.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// One interface's cumulative byte counters as the kernel prints them.
struct InterfaceCounters {
    std::string name;
    std::uint64_t receivedBytes = 0;
    std::uint64_t sentBytes = 0;

    bool operator==(const InterfaceCounters&) const = default;
};

// The interface lines of /proc/net/dev, in the order printed. Names that could not be a kernel
// interface name (empty, longer than 15 bytes, holding "/", or "." and "..") are left out, since
// they become part of a path under /sys.
std::vector<InterfaceCounters> parseNetDev(std::string_view netDev);

// The hexadecimal value of /sys/class/net/<name>/flags ("0x1003").
std::optional<unsigned> parseInterfaceFlags(std::string_view flags);

// The interface of the IPv4 default route in /proc/net/route (destination and mask 0, route up)
// with the lowest metric; the first such line on a tie.
std::optional<std::string> parseIPv4DefaultRoute(std::string_view route);
// The same for /proc/net/ipv6_route (destination ::/0, up, not a reject route, not loopback).
std::optional<std::string> parseIPv6DefaultRoute(std::string_view route);

// The machine's network interfaces and default routes, read below a root folder.
class NetworkCounters {
public:
    explicit NetworkCounters(ProcFs fs = ProcFs{});

    // The interfaces that are up and are not loopback, with their counters, in the kernel's
    // order. An interface whose flags cannot be read is left out. Empty when /proc/net/dev cannot
    // be read.
    std::vector<InterfaceCounters> activeInterfaces() const;

    // The interface of the default route: IPv4 first, then IPv6; nothing when there is none.
    std::optional<std::string> primaryInterface() const;

private:
    ProcFs m_fs;
};

} // namespace platform
