#include "platform/ProcessCommandName.h"

#include <QFile>

namespace platform {

QString processCommandName(qint64 pid, const std::filesystem::path& procRoot)
{
    if (pid <= 0)
        return {};
    QFile comm(procRoot / std::to_string(pid) / "comm");
    if (!comm.open(QIODevice::ReadOnly))
        return {};
    // One short line, written by the kernel at once: this read never waits.
    return QString::fromUtf8(comm.read(64)).trimmed();
}

} // namespace platform
