#include "platform/SessionBus.h"

#include <sys/stat.h>

namespace platform {

bool hasSessionBus(const QString& busAddress, const QString& runtimeFolder)
{
    if (!busAddress.trimmed().isEmpty())
        return true;
    if (runtimeFolder.isEmpty())
        return false;
    const QByteArray socket = (runtimeFolder + QStringLiteral("/bus")).toLocal8Bit();
    struct stat info {};
    return ::stat(socket.constData(), &info) == 0 && S_ISSOCK(info.st_mode);
}

bool hasSessionBus()
{
    return hasSessionBus(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"), qEnvironmentVariable("XDG_RUNTIME_DIR"));
}

} // namespace platform
