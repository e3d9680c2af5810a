/*
 * Checks the parsers for interface counters, interface flags and the IPv4 and IPv6 route tables,
 * first on literal text and then through NetworkCounters. The combined tests hand it a ProcFs
 * rooted in a temporary folder, where the proc and sys files are laid out by hand. Listing joins
 * the counters with each interface's flags, while the primary interface comes from the route
 * tables. Missing files are expected to give empty results.
 */
#include "platform/NetworkCounters.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

using namespace platform;

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace networkcounterstest {
namespace {

const char* const netDevHeader =
    "Inter-|   Receive                                                |  Transmit\n"
    " face |bytes    packets errs drop fifo frame compressed multicast|bytes    packets errs drop fifo colls carrier compressed\n";

TEST(NetworkCounters, ReadsReceivedAndSentBytesOfEachInterfaceLine)
{
    std::string text = netDevHeader;
    // Sent bytes are the ninth number after the colon, following eight receive columns. The eth0
    // count is the largest 64-bit value and must not wrap or be rejected. The last three lines are
    // dropped: too few columns, a name containing a slash, and a name of 22 characters where Linux
    // allows 15.
    text += "    lo:  1000      10    0    0    0     0          0         0     1000      10    0    0    0     0       0          0\n"
          "  eth0: 18446744073709551615 5 0 0 0 0 0 0 7777 6 0 0 0 0 0 0\n"
          "wlan0:123 1 0 0 0 0 0 0 456 2 0 0 0 0 0 0\n"   // old kernels leave no space after the colon
          "  bad0: 1 2 3\n"
          " ../x: 1 1 0 0 0 0 0 0 1 1 0 0 0 0 0 0\n"
          " averyveryverylongname0: 1 1 0 0 0 0 0 0 1 1 0 0 0 0 0 0\n";
    EXPECT_EQ(parseNetDev(text), (std::vector<InterfaceCounters>{
                                     {"lo", 1000, 1000},
                                     {"eth0", 18446744073709551615ull, 7777},
                                     {"wlan0", 123, 456},
                                 }));
    EXPECT_TRUE(parseNetDev(netDevHeader).empty());
}

TEST(NetworkCounters, ReadsHexadecimalInterfaceFlags)
{
    EXPECT_EQ(parseInterfaceFlags("0x1003\n"), 0x1003u);
    EXPECT_EQ(parseInterfaceFlags("0x9"), 0x9u);
    EXPECT_FALSE(parseInterfaceFlags("").has_value());
    EXPECT_FALSE(parseInterfaceFlags("0xzz\n").has_value());
}

TEST(NetworkCounters, PicksTheDefaultRouteWithTheLowestMetric)
{
    // A default route has destination and mask zero, and flag bit 1 says it is up. That leaves
    // wlan0 with metric 600 and eth0 with 100, so eth0 wins; tun0 has metric 1 but its flags are
    // 0000.
    const char* ipv4 =
        "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n"
        "eth0\t0000A8C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n"    // a subnet, not default
        "wlan0\t00000000\t0100A8C0\t0003\t0\t0\t600\t00000000\t0\t0\t0\n"
        "eth0\t00000000\t0101A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"
        "tun0\t00000000\t00000000\t0000\t0\t0\t1\t00000000\t0\t0\t0\n";   // not up
    EXPECT_EQ(parseIPv4DefaultRoute(ipv4), "eth0");
    EXPECT_FALSE(parseIPv4DefaultRoute("Iface\tDestination\tGateway\n").has_value());

    // This table has no header, and its metrics are hexadecimal: 0x64 is 100 and 0x400 is 1024.
    // The first row is a subnet with prefix length 0x40, and the lo row has a zero destination but
    // flags without the up bit.
    const char* ipv6 =
        "fe800000000000000000000000000000 40 00000000000000000000000000000000 00 00000000000000000000000000000000 00000100 00000001 00000000 00000001 eth0\n"
        "00000000000000000000000000000000 00 00000000000000000000000000000000 00 00000000000000000000000000000000 ffffffff 00000001 00000000 00200200       lo\n"
        "00000000000000000000000000000000 00 00000000000000000000000000000000 00 fe800000000000000000000000000001 00000400 00000001 00000000 00000003 wlan0\n"
        "00000000000000000000000000000000 00 00000000000000000000000000000000 00 fe800000000000000000000000000001 00000064 00000001 00000000 00000003 eth1\n";
    EXPECT_EQ(parseIPv6DefaultRoute(ipv6), "eth1");   // metric 0x64 beats 0x400
    EXPECT_FALSE(parseIPv6DefaultRoute(
                     "00000000000000000000000000000000 00 00000000000000000000000000000000 00 00000000000000000000000000000000 ffffffff 00000001 00000000 00200200       lo\n")
                     .has_value());
}

TEST(NetworkCounters, ListsInterfacesThatAreUpAndNotLoopback)
{
    TempDir root;
    std::string netDev = netDevHeader;
    // The counters for lo, eth1 and ghost are valid, so their absence from the result can come
    // only from the flags.
    netDev += "    lo: 5 1 0 0 0 0 0 0 5 1 0 0 0 0 0 0\n"
              "  eth0: 100 1 0 0 0 0 0 0 200 1 0 0 0 0 0 0\n"
              "  eth1: 300 1 0 0 0 0 0 0 400 1 0 0 0 0 0 0\n"
              " wlan0: 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n"
              " ghost: 7 1 0 0 0 0 0 0 7 1 0 0 0 0 0 0\n";
    root.writeText("proc/net/dev", netDev);
    // Bit 0x1 means up and 0x8 means loopback: 0x9 has both, 0x1003 has only the first of them,
    // and 0x1002 has neither.
    root.writeText("sys/class/net/lo/flags", "0x9\n");      // up, loopback
    root.writeText("sys/class/net/eth0/flags", "0x1003\n"); // up
    root.writeText("sys/class/net/eth1/flags", "0x1002\n"); // down
    root.writeText("sys/class/net/wlan0/flags", "0x1003\n");
    // ghost has no flags file: its state is unknown, so it is not listed

    const NetworkCounters counters{ProcFs{root.path()}};
    // An interface that has moved no bytes still counts as active, as wlan0 shows with its two
    // zeros.
    EXPECT_EQ(counters.activeInterfaces(), (std::vector<InterfaceCounters>{{"eth0", 100, 200}, {"wlan0", 0, 0}}));
    EXPECT_TRUE(NetworkCounters{ProcFs{root / "none"}}.activeInterfaces().empty());
}

TEST(NetworkCounters, PrimaryInterfaceComesFromIPv4ThenIPv6)
{
    const std::string ipv4Default = "Iface\tDestination\tGateway\tFlags\tRefCnt\tUse\tMetric\tMask\n"
                                    "eth0\t00000000\t0100A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n";
    const std::string ipv6Default = "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
                                    "fe800000000000000000000000000001 00000400 00000001 00000000 00000003 wlan0\n";
    TempDir both;
    both.writeText("proc/net/route", ipv4Default);
    both.writeText("proc/net/ipv6_route", ipv6Default);
    // IPv4 wins as soon as it has a default route; the wlan0 route in the other table is not
    // consulted by metric.
    EXPECT_EQ(NetworkCounters{ProcFs{both.path()}}.primaryInterface(), "eth0");

    TempDir onlyIPv6;
    // A table holding just its header is readable but has no default route, and that must lead on
    // to IPv6 in the same way as a missing file would.
    onlyIPv6.writeText("proc/net/route", "Iface\tDestination\tGateway\tFlags\tRefCnt\tUse\tMetric\tMask\n");
    onlyIPv6.writeText("proc/net/ipv6_route", ipv6Default);
    EXPECT_EQ(NetworkCounters{ProcFs{onlyIPv6.path()}}.primaryInterface(), "wlan0");

    TempDir none;
    EXPECT_FALSE(NetworkCounters{ProcFs{none.path()}}.primaryInterface().has_value());
}

} // namespace
} // namespace networkcounterstest
