#include "platform/SessionBus.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>

namespace fs = std::filesystem;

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
    ASSERT_LT(socketPath.size(), sizeof(address.sun_path));
    std::copy(socketPath.begin(), socketPath.end(), address.sun_path);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);

    const QString socketFolder = QString::fromStdString(withSocket.native());
    const QString fileFolder = QString::fromStdString(withFile.native());
    EXPECT_TRUE(platform::hasSessionBus(QStringLiteral("unix:path=/run/user/1000/bus"), QString()));
    EXPECT_TRUE(platform::hasSessionBus(QString(), socketFolder));
    EXPECT_FALSE(platform::hasSessionBus(QString(), fileFolder));
    EXPECT_FALSE(platform::hasSessionBus(QStringLiteral("  "), QString()));
    EXPECT_FALSE(platform::hasSessionBus(QString(), QString()));
    ::close(fd);
}

} // namespace
