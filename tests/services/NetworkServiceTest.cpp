/*
 * Checks how NetworkService turns kernel text into interface lists, totals and rates, with a
 * temporary folder standing in for the kernel's files. The fixture writes the counter, flags and
 * route files, and the service built on that folder reads time from a member the test moves
 * forward. A rate needs two snapshots from the same service: take one, move the clock, write new
 * counters, take the next. The last test uses the default service on the real system instead, so
 * it can check only bounds, sums and order.
 */
#include "services/NetworkService.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace networkservicetest {
namespace {

// One row of the fake counter table, plus the text of that interface's flags file. The counters
// are unsigned so that a test can write values beyond the range of qint64.
struct Interface {
    std::string name;
    unsigned long long received;
    unsigned long long sent;
    const char* flags;   // nullptr: no flags file
};

// A fake /proc/net and /sys/class/net in a temporary folder, with a clock moved by hand.
class NetworkServiceTest : public ::testing::Test {
protected:
    // The clock lambda captures the fixture and reads m_now at each call, so moving m_now later
    // changes the time for a service that already exists. The service must therefore not outlive
    // the fixture.
    NetworkService makeService()
    {
        return NetworkService(platform::NetworkCounters{platform::ProcFs{m_root.path()}}, [this] { return m_now; });
    }

    // The list is the whole table: an interface left out of a later call is gone from the
    // counters. Its flags file from an earlier call stays in place, since nothing here removes it.
    void writeInterfaces(const std::vector<Interface>& interfaces)
    {
        std::string text = "Inter-|   Receive                            |  Transmit\n"
                           " face |bytes    packets errs drop fifo frame compressed multicast|bytes ...\n";
        for (const Interface& i : interfaces) {
            // Each direction has eight columns with the byte count first, so the sent bytes are
            // the ninth number after the name. An interface with 10 received and 20 sent gives "10
            // 1 0 0 0 0 0 0 20 1 0 0 0 0 0 0".
            text += "  " + i.name + ": " + std::to_string(i.received) + " 1 0 0 0 0 0 0 " + std::to_string(i.sent)
                + " 1 0 0 0 0 0 0\n";
            if (i.flags)
                m_root.writeText("sys/class/net/" + i.name + "/flags", i.flags);
        }
        m_root.writeText("proc/net/dev", text);
    }

    // Each argument names the interface that holds the default route. With nullptr the IPv4 table
    // keeps just its header line and the IPv6 file is empty. Both files are written on every call,
    // so no route from an earlier call is left over.
    void writeDefaultRoutes(const char* ipv4, const char* ipv6)
    {
        std::string route = "Iface\tDestination\tGateway\tFlags\tRefCnt\tUse\tMetric\tMask\tMTU\tWindow\tIRTT\n";
        // Destination and mask are both zero, which is what makes an IPv4 route the default one.
        if (ipv4)
            route += std::string(ipv4) + "\t00000000\t0100A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n";
        m_root.writeText("proc/net/route", route);
        std::string route6;
        // A zero destination with prefix length 00 is the IPv6 default route; the interface name
        // comes last on the line, not first as in the IPv4 table.
        if (ipv6)
            route6 = "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
                     "fe800000000000000000000000000001 00000400 00000001 00000000 00000003 "
                + std::string(ipv6) + "\n";
        m_root.writeText("proc/net/ipv6_route", route6);
    }

    // Keeps the order of the snapshot, so comparing the result also checks the sorting.
    static std::vector<QString> ids(const NetworkSnapshot& snapshot)
    {
        std::vector<QString> result;
        for (const NetworkInterfaceSnapshot& i : snapshot.interfaces)
            result.push_back(i.id);
        return result;
    }

    // Returns a reference into the snapshot, so the snapshot has to be a named object that
    // outlives the use. A missing id records a failure without ending the test; the static empty
    // entry gives the caller something valid to read.
    static const NetworkInterfaceSnapshot& find(const NetworkSnapshot& snapshot, const char* id)
    {
        for (const NetworkInterfaceSnapshot& i : snapshot.interfaces) {
            if (i.id == QLatin1String(id))
                return i;
        }
        static const NetworkInterfaceSnapshot none;
        ADD_FAILURE() << "no interface " << id;
        return none;
    }

    TempDir m_root;
    // In seconds: the expected rates are byte differences divided by differences of this value.
    // Its start value enters none of them.
    double m_now = 500.0;
};

// The lowest bit marks an interface as up. The 0x1002 used for eth9 lacks it, and the 0x9 used for
// lo adds the loopback bit 0x8.
constexpr const char* up = "0x1003\n";

TEST_F(NetworkServiceTest, FirstCallCarriesCountersOfActiveInterfacesInNameOrder)
{
    // Each listed interface fills its own decimal digit, so a wrong total shows which one was
    // missed or added: 1 + 10 + 100 + 1000 = 1111 received. The 5000, 7 and 3 of the last three
    // entries must not show up in it.
    writeInterfaces({{"utun0", 1, 2, up}, {"en2", 10, 20, up}, {"en10", 100, 200, up}, {"en1", 1000, 2000, up},
                     {"en0", 0, 0, up}, {"lo", 5000, 5000, "0x9\n"}, {"eth9", 7, 7, "0x1002\n"},
                     {"nosys0", 3, 3, nullptr}});
    writeDefaultRoutes("en1", nullptr);
    NetworkService service = makeService();
    const NetworkSnapshot first = service.snapshot();

    // Plain text order; loopback, down and unknown interfaces are not listed; an idle one is.
    EXPECT_EQ(ids(first), (std::vector<QString>{"en0", "en1", "en10", "en2", "utun0"}));
    EXPECT_EQ(first.totalDownBytes, 1111);
    EXPECT_EQ(first.totalUpBytes, 2222);
    // There is no earlier reading to subtract, so the rates are zero although the counters are
    // not.
    EXPECT_EQ(first.downBytesPerSec, 0.0);
    EXPECT_EQ(first.upBytesPerSec, 0.0);
    for (const NetworkInterfaceSnapshot& i : first.interfaces) {
        EXPECT_EQ(i.downBytesPerSec, 0.0);
        EXPECT_EQ(i.upBytesPerSec, 0.0);
    }
    EXPECT_EQ(first.primaryInterface, QStringLiteral("en1"));
}

TEST_F(NetworkServiceTest, RatesCoverTheIntervalSinceTheLastCall)
{
    writeInterfaces({{"eth0", 1000, 500, up}, {"wlan0", 9000, 9000, up}});
    writeDefaultRoutes(nullptr, nullptr);
    NetworkService service = makeService();
    service.snapshot();

    m_now += 2.0;
    // eth0 moves on; wlan0's receive counter went backwards (reset); tun0 is new.
    writeInterfaces({{"eth0", 5000, 1500, up}, {"wlan0", 100, 9400, up}, {"tun0", 1'000'000, 0, up}});
    const NetworkSnapshot second = service.snapshot();
    // eth0 received 5000 − 1000 = 4000 bytes in 2 s and sent 1500 − 500 = 1000. For wlan0 each
    // direction stands alone: the reset receive counter gives 0, while the send counter still
    // gives 400 / 2 = 200. A new interface has no baseline, so its million bytes do not appear as
    // a burst.
    EXPECT_DOUBLE_EQ(find(second, "eth0").downBytesPerSec, 2000.0);
    EXPECT_DOUBLE_EQ(find(second, "eth0").upBytesPerSec, 500.0);
    EXPECT_DOUBLE_EQ(find(second, "wlan0").downBytesPerSec, 0.0);
    EXPECT_DOUBLE_EQ(find(second, "wlan0").upBytesPerSec, 200.0);
    EXPECT_DOUBLE_EQ(find(second, "tun0").downBytesPerSec, 0.0);
    EXPECT_DOUBLE_EQ(second.downBytesPerSec, 2000.0);
    EXPECT_DOUBLE_EQ(second.upBytesPerSec, 700.0);
    // Totals add the counters as they are now, including those of the reset and the new interface,
    // which have no rate.
    EXPECT_EQ(second.totalDownBytes, 5000 + 100 + 1'000'000);
    EXPECT_EQ(second.totalUpBytes, 1500 + 9400);
    // With no default route in either table, a dash stands in for the interface name.
    EXPECT_EQ(second.primaryInterface, QStringLiteral("\u2014"));
}

TEST_F(NetworkServiceTest, CallsTooCloseTogetherReportNothingButMoveTheBaseline)
{
    writeInterfaces({{"eth0", 0, 0, up}});
    NetworkService service = makeService();
    service.snapshot();

    m_now += 1.0;
    writeInterfaces({{"eth0", 1000, 0, up}});
    EXPECT_DOUBLE_EQ(service.snapshot().downBytesPerSec, 1000.0);

    // 100 bytes in 5 ms would read as 20000 bytes per second; so short an interval reports zero
    // instead.
    m_now += 0.005;
    writeInterfaces({{"eth0", 1100, 0, up}});
    EXPECT_EQ(service.snapshot().downBytesPerSec, 0.0);

    // The reference is the 1100 bytes of the short call, so 500 bytes count over 0.995 s. Against
    // the reading before it, the result would be 600 over 1 s. The clock steps are not exact in
    // binary, hence the tolerance.
    m_now += 0.995;
    writeInterfaces({{"eth0", 1600, 0, up}});
    EXPECT_NEAR(service.snapshot().downBytesPerSec, 500.0 / 0.995, 1e-6);   // against the 5 ms call
}

TEST_F(NetworkServiceTest, UnreadableCountersGiveAnEmptySampleThatStillMovesTheBaseline)
{
    writeInterfaces({{"eth0", 0, 0, up}});
    writeDefaultRoutes(nullptr, "eth0");
    NetworkService service = makeService();
    service.snapshot();

    m_now += 1.0;
    // Just the counter file goes; the route tables stay, so the primary interface is still found.
    std::filesystem::remove(m_root / "proc/net/dev");
    const NetworkSnapshot broken = service.snapshot();
    EXPECT_TRUE(broken.interfaces.empty());
    EXPECT_EQ(broken.totalDownBytes, 0);
    EXPECT_EQ(broken.primaryInterface, QStringLiteral("eth0"));   // IPv6 default route

    // Measured from the first reading, this would give 5000 / 2 = 2500. The failed reading
    // replaced that baseline with an empty one.
    m_now += 1.0;
    writeInterfaces({{"eth0", 5000, 0, up}});
    EXPECT_EQ(service.snapshot().downBytesPerSec, 0.0);   // eth0 is new again after the gap
}

TEST_F(NetworkServiceTest, CountersBeyondTheSignedRangeAreClamped)
{
    // The values are 2^64 − 1 and 2^63, the latter one above the largest qint64. The second
    // interface makes the total add 10 to a value already at the maximum, which must stay there
    // and not wrap.
    writeInterfaces({{"eth0", 18446744073709551615ull, 9223372036854775808ull, up}, {"eth1", 10, 10, up}});
    const NetworkSnapshot snapshot = makeService().snapshot();
    EXPECT_EQ(find(snapshot, "eth0").receivedBytes, std::numeric_limits<qint64>::max());
    EXPECT_EQ(find(snapshot, "eth0").sentBytes, std::numeric_limits<qint64>::max());
    EXPECT_EQ(snapshot.totalDownBytes, std::numeric_limits<qint64>::max());
}

TEST(NetworkServiceOnThisMachine, ReadsSaneValuesFromTheRealProc)
{
    // Real counters move between the calls, so no exact figure can be expected.
    NetworkService service;
    service.snapshot();
    const NetworkSnapshot snapshot = service.snapshot();
    EXPECT_FALSE(snapshot.primaryInterface.isEmpty());
    qint64 received = 0;
    for (const NetworkInterfaceSnapshot& i : snapshot.interfaces) {
        EXPECT_NE(i.id, QStringLiteral("lo"));
        EXPECT_GE(i.receivedBytes, 0);
        EXPECT_GE(i.downBytesPerSec, 0.0);
        EXPECT_GE(i.upBytesPerSec, 0.0);
        received += i.receivedBytes;
    }
    // Both sides come from the same snapshot, so they agree exactly even while traffic flows.
    EXPECT_EQ(snapshot.totalDownBytes, received);
    EXPECT_TRUE(std::is_sorted(snapshot.interfaces.begin(), snapshot.interfaces.end(),
                               [](const auto& a, const auto& b) { return a.id < b.id; }));
}

} // namespace
} // namespace networkservicetest
