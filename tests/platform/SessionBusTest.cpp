/*
 * Checks how a D-Bus session bus is recognized and how programs are kept from starting one when
 * there is none. hasSessionBus judges an address and a runtime folder, given as arguments or taken
 * from the environment; keepAbsentSessionBusAway sets the address variable when no bus is found
 * and leaves an existing address alone. The second test confines its environment changes to blocks
 * holding ScopedEnv objects.
 */
#include "platform/SessionBus.h"

#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>

namespace fs = std::filesystem;

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace sessionbustest {
namespace {

TEST(SessionBus, OnlyAnAddressOrTheUsersBusSocketCount)
{
    TempDir dir;
    const fs::path withSocket = dir.makeDir("with");
    const fs::path withFile = dir.makeDir("file");
    dir.writeText("file/bus", "not a socket");
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = (withSocket / "bus").native();
    // The comparison is strict because the path needs a terminating zero, which the
    // zero-initialized address already holds. A temporary folder with a very long path stops the
    // test here instead of overrunning the array.
    ASSERT_LT(socketPath.size(), sizeof(address.sun_path));
    std::copy(socketPath.begin(), socketPath.end(), address.sun_path);
    // Binding creates the socket's entry in the folder. Nothing listens on it, so the check below
    // must be satisfied by the kind of file and cannot depend on connecting.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);

    const QString socketFolder = QString::fromStdString(withSocket.native());
    const QString fileFolder = QString::fromStdString(withFile.native());
    // The test does not create this socket, so the text of the address has to be enough.
    EXPECT_TRUE(platform::hasSessionBus(QStringLiteral("unix:path=/run/user/1000/bus"), QString()));
    EXPECT_TRUE(platform::hasSessionBus(QString(), socketFolder));
    EXPECT_FALSE(platform::hasSessionBus(QString(), fileFolder));
    EXPECT_FALSE(platform::hasSessionBus(QStringLiteral("  "), QString()));
    EXPECT_FALSE(platform::hasSessionBus(QString(), QString()));
    // The address that keeps an absent bus away is no bus either.
    EXPECT_FALSE(platform::hasSessionBus(QStringLiteral("disabled:"), QString()));
    ::close(fd);
}

TEST(SessionBus, AnAbsentBusIsKeptAwayAndAPresentOneLeftAlone)
{
    TempDir runtime;
    {
        ScopedEnv address("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
        // The runtime folder exists but holds no bus, so neither variable offers one.
        ScopedEnv folder("XDG_RUNTIME_DIR", runtime.path().native());
        platform::keepAbsentSessionBusAway();
        // Set, so nothing falls back to autolaunching, and still read as no bus.
        const QString set = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
        EXPECT_FALSE(set.isEmpty());
        EXPECT_FALSE(set.startsWith(QLatin1String("autolaunch")));
        EXPECT_FALSE(platform::hasSessionBus());
        // A second call finds the value of the first and must leave it unchanged.
        platform::keepAbsentSessionBusAway();
        EXPECT_EQ(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"), set);
    }
    {
        ScopedEnv address("DBUS_SESSION_BUS_ADDRESS", std::string("unix:path=/run/user/1000/bus"));
        platform::keepAbsentSessionBusAway();
        EXPECT_EQ(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/run/user/1000/bus"));
    }
}

} // namespace
} // namespace sessionbustest
