/*
 * Judges from two environment values whether a session bus exists, and can mark its absence in the
 * environment for later code and child processes. No connection is attempted.
 */
#include "platform/SessionBus.h"

#include <cstdlib>

#include <sys/stat.h>

namespace platform {
namespace {

// Neither the bus library nor GLib knows this transport: both refuse it without trying anything.
constexpr char kNoBusAddress[] = "disabled:";

} // namespace

bool hasSessionBus(const QString& busAddress, const QString& runtimeFolder)
{
    const QString address = busAddress.trimmed();
    // Must precede the test for a non-empty address, which would take the marker for a real bus.
    if (address == QLatin1String(kNoBusAddress))
        return false;
    if (!address.isEmpty())
        return true;
    if (runtimeFolder.isEmpty())
        return false;
    const QByteArray socket = (runtimeFolder + QStringLiteral("/bus")).toLocal8Bit();
    struct stat info {};
    // Something other than a socket at that path does not count.
    return ::stat(socket.constData(), &info) == 0 && S_ISSOCK(info.st_mode);
}

bool hasSessionBus()
{
    return hasSessionBus(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"), qEnvironmentVariable("XDG_RUNTIME_DIR"));
}

void keepAbsentSessionBusAway()
{
    if (!hasSessionBus())
        ::setenv("DBUS_SESSION_BUS_ADDRESS", kNoBusAddress, 1);
}

} // namespace platform
