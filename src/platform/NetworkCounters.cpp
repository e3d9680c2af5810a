/*
 * Reads interface byte counters and default routes from the kernel's text tables. The parse
 * functions work on text alone and drop lines they cannot use, while the class fetches the text
 * through its ProcFs and passes it to them. activeInterfaces parses the counters first and then
 * filters them by each interface's flags file; primaryInterface tries the IPv4 table before the
 * IPv6 one. Each call reads afresh, so two calls can see different states.
 */
#include "platform/NetworkCounters.h"
#include "platform/TextScan.h"

#include <charconv>
#include <limits>

#include <net/if.h>
#include <net/route.h>

namespace platform {
namespace {

using namespace text;

bool isInterfaceName(std::string_view name)
{
    // IFNAMSIZ counts the terminating null, hence the strict comparison.
    return !name.empty() && name.size() < IFNAMSIZ && name != "." && name != ".."
        && name.find('/') == std::string_view::npos;
}

bool allZero(std::string_view hex)
{
    // An empty field is not zero, so a line cut short cannot pass for a default route.
    return !hex.empty() && hex.find_first_not_of('0') == std::string_view::npos;
}

struct DefaultRoute {
    // Points into the route text being parsed; the parsers copy it to a string before returning.
    std::string_view interface;
    std::uint32_t metric = 0;
};

void keepBest(std::optional<DefaultRoute>& best, std::string_view interface, std::uint32_t metric)
{
    // Strictly less, so the earlier line stays on equal metrics.
    if (!best || metric < best->metric)
        best = DefaultRoute{interface, metric};
}

} // namespace

std::vector<InterfaceCounters> parseNetDev(std::string_view netDev)
{
    std::vector<InterfaceCounters> result;
    while (!netDev.empty()) {
        const std::string_view line = nextLine(netDev);
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos)
            continue;
        const std::string_view name = trimmed(line.substr(0, colon));
        if (!isInterfaceName(name))
            continue;
        // Receive: bytes packets errs drop fifo frame compressed multicast; then transmit bytes.
        std::string_view rest = line.substr(colon + 1);
        // Eight receive columns come first, so index 0 is bytes received and index 8 bytes sent.
        // One unreadable field among the nine drops the line.
        std::optional<std::uint64_t> fields[9];
        bool valid = true;
        for (auto& field : fields) {
            field = number<std::uint64_t>(nextToken(rest));
            valid = valid && field.has_value();
        }
        if (!valid)
            continue;
        result.push_back(InterfaceCounters{std::string(name), *fields[0], *fields[8]});
    }
    return result;
}

std::optional<unsigned> parseInterfaceFlags(std::string_view flags)
{
    std::string_view rest = flags;
    std::string_view token = nextToken(rest);
    if (token.substr(0, 2) == "0x" || token.substr(0, 2) == "0X")
        token.remove_prefix(2);
    // "0x1003" arrives here as "1003" and is read in base 16, giving 4099.
    return number<unsigned>(token, 16);
}

std::optional<std::string> parseIPv4DefaultRoute(std::string_view route)
{
    std::optional<DefaultRoute> best;
    // Iface Destination Gateway Flags RefCnt Use Metric Mask MTU Window IRTT
    while (!route.empty()) {
        std::string_view line = nextLine(route);
        std::string_view field[8];
        for (auto& token : field)
            token = nextToken(line);
        const auto flags = number<unsigned>(field[3], 16);
        const auto metric = number<std::uint32_t>(field[6]);
        // The heading line is dropped here too, since "Destination" is not all zeros.
        if (!flags || !metric || !allZero(field[1]) || !allZero(field[7]) || !(*flags & RTF_UP)
            || !isInterfaceName(field[0]))
            continue;
        keepBest(best, field[0], *metric);
    }
    if (!best)
        return std::nullopt;
    return std::string(best->interface);
}

std::optional<std::string> parseIPv6DefaultRoute(std::string_view route)
{
    std::optional<DefaultRoute> best;
    // destination prefix-length source prefix-length next-hop metric refcount use flags device
    while (!route.empty()) {
        std::string_view line = nextLine(route);
        std::string_view field[10];
        for (auto& token : field)
            token = nextToken(line);
        const auto prefix = number<unsigned>(field[1], 16);
        // Hexadecimal here, unlike the decimal metric of the IPv4 table: "00000400" is 1024.
        const auto metric = number<std::uint32_t>(field[5], 16);
        const auto flags = number<unsigned>(field[8], 16);
        // An address is printed as 32 hex digits without colons. All zeros with prefix length 0 is
        // ::/0.
        if (!prefix || !metric || !flags || field[0].size() != 32 || !allZero(field[0]) || *prefix != 0
            || !(*flags & RTF_UP) || (*flags & RTF_REJECT) || field[9] == "lo" || !isInterfaceName(field[9]))
            continue;
        keepBest(best, field[9], *metric);
    }
    if (!best)
        return std::nullopt;
    return std::string(best->interface);
}

NetworkCounters::NetworkCounters(ProcFs fs)
    : m_fs(std::move(fs))
{
}

std::vector<InterfaceCounters> NetworkCounters::activeInterfaces() const
{
    std::string text;
    if (!m_fs.read("proc/net/dev", text))
        return {};
    std::vector<InterfaceCounters> interfaces = parseNetDev(text);
    // `text` is reused for the flags; the parsed entries own their names, so overwriting it does
    // not affect them.
    std::erase_if(interfaces, [&](const InterfaceCounters& interface) {
        if (!m_fs.read("sys/class/net/" + interface.name + "/flags", text))
            return true;
        const auto flags = parseInterfaceFlags(text);
        // Tests two bits at once: up must be set and loopback clear. 0x1003 masks to 0x1 and
        // stays; 0x49 masks to 0x9 and goes.
        return !flags || (*flags & (IFF_UP | IFF_LOOPBACK)) != IFF_UP;
    });
    return interfaces;
}

std::optional<std::string> NetworkCounters::primaryInterface() const
{
    std::string text;
    if (m_fs.read("proc/net/route", text)) {
        // Without a usable IPv4 default route, control falls through to the IPv6 table.
        if (auto name = parseIPv4DefaultRoute(text))
            return name;
    }
    if (m_fs.read("proc/net/ipv6_route", text))
        return parseIPv6DefaultRoute(text);
    return std::nullopt;
}

} // namespace platform
