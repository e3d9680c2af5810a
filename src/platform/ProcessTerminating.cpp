#include "platform/ProcessTerminating.h"

#include "platform/ProcStat.h"

#include <cerrno>
#include <csignal>
#include <string>

#include <sys/syscall.h>
#include <unistd.h>

namespace platform {

TerminationResult terminateSampledProcess(const ProcessSample& process, ProcessSignalCalls& calls)
{
    if (!mayTerminate(process, calls.ownPid()) || process.startTime == 0)
        return TerminationResult::refused;

    const int fd = calls.openProcess(process.pid);
    if (fd < 0) {
        // Gone since the sample: there is nothing of it left to end. Any other error means the
        // kernel gives no descriptors here (too old, or refused by policy).
        return fd == -ESRCH ? TerminationResult::refused : TerminationResult::failed;
    }

    TerminationResult result = TerminationResult::refused;
    const std::optional<ProcessIdentity> now = calls.readIdentity(process.pid);
    if (now && now->startTime == process.startTime && now->effectiveUid == calls.realUserId())
        result = calls.sendTerminate(fd) == 0 ? TerminationResult::sent : TerminationResult::failed;
    calls.closeProcess(fd);
    return result;
}

SystemSignalCalls::SystemSignalCalls(ProcFs fs)
    : m_fs(std::move(fs))
{
}

std::int32_t SystemSignalCalls::ownPid() const
{
    return std::int32_t(::getpid());
}

std::uint32_t SystemSignalCalls::realUserId() const
{
    return std::uint32_t(::getuid());
}

int SystemSignalCalls::openProcess(std::int32_t pid)
{
    // <sys/pidfd.h> of glibc 2.36 declares its functions without C linkage, so C++ cannot link
    // them; the system calls are made directly. The descriptor is close-on-exec.
    const long fd = ::syscall(SYS_pidfd_open, pid_t(pid), 0u);
    return fd >= 0 ? int(fd) : -errno;
}

std::optional<ProcessIdentity> SystemSignalCalls::readIdentity(std::int32_t pid)
{
    const std::string folder = "proc/" + std::to_string(pid) + "/";
    std::string text;
    if (!m_fs.read(folder + "stat", text))
        return std::nullopt;
    const std::optional<PidStat> stat = parsePidStat(text);
    if (!stat || stat->pid != pid || !m_fs.read(folder + "status", text))
        return std::nullopt;
    const PidStatus status = parsePidStatus(text);
    if (!status.effectiveUid)
        return std::nullopt;
    return ProcessIdentity{stat->startTime, *status.effectiveUid};
}

int SystemSignalCalls::sendTerminate(int processFd)
{
    return ::syscall(SYS_pidfd_send_signal, processFd, SIGTERM, nullptr, 0u) == 0 ? 0 : errno;
}

void SystemSignalCalls::closeProcess(int processFd)
{
    ::close(processFd);
}

SystemProcessTerminator::SystemProcessTerminator(ProcFs fs)
    : m_fs(std::move(fs))
{
}

TerminationResult SystemProcessTerminator::terminate(const ProcessSample& process)
{
    SystemSignalCalls calls(m_fs);
    return terminateSampledProcess(process, calls);
}

} // namespace platform
