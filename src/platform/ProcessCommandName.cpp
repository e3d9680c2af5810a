#include "platform/ProcessCommandName.h"

#include "platform/SmallFile.h"

#include <string>

namespace platform {

QString processCommandName(qint64 pid, const std::filesystem::path& procRoot)
{
    if (pid <= 0)
        return {};
    // One short line, written by the kernel at once: this read never waits.
    const SmallFileRead comm = readSmallFile(procRoot / std::to_string(pid) / "comm", 64);
    if (!comm)
        return {};
    return QString::fromStdString(*comm).trimmed();
}

} // namespace platform
