#pragma once

#include "models/ProcessSample.h"
#include "platform/ProcFs.h"

#include <cstdint>
#include <optional>

namespace platform {

// How an attempt to end a process came out. Nothing is shown for any of them: the process
// lists simply show what runs at their next sample.
enum class TerminationResult {
    sent,      // SIGTERM went to the sampled process
    refused,   // not a process this program may end, or no longer the one that was sampled
    failed,    // the system would not open or signal it (no process descriptors, no permission)
};

// What /proc says of a pid now.
struct ProcessIdentity {
    std::uint64_t startTime = 0;      // clock ticks after boot
    std::uint32_t effectiveUid = 0;   // the user the process acts as
};

// The system calls behind ending a process, so tests can record them and answer as they like.
class ProcessSignalCalls {
public:
    virtual ~ProcessSignalCalls() = default;

    virtual std::int32_t ownPid() const = 0;
    virtual std::uint32_t realUserId() const = 0;
    // A process descriptor for `pid` (pidfd_open), or minus the errno.
    virtual int openProcess(std::int32_t pid) = 0;
    // The start time and effective user of `pid` read afresh; nothing when unreadable.
    virtual std::optional<ProcessIdentity> readIdentity(std::int32_t pid) = 0;
    // Sends SIGTERM through the descriptor (pidfd_send_signal): 0, or the errno.
    virtual int sendTerminate(int processFd) = 0;
    virtual void closeProcess(int processFd) = 0;
};

// Asks the sampled process to end, never anything else:
// 1. `mayTerminate` must hold (own process, pid 2 or more, not this program) and the sample must
//    carry a start time, else it is refused before any system call;
// 2. the pid is opened as a process descriptor, which keeps naming that one process even if it
//    ends and its number is handed to another;
// 3. with the descriptor open, /proc must show the sample's start time and an effective user
//    equal to this program's real user. A pid is only reused by a process that starts later, so
//    a matching start time proves the descriptor holds the sampled process; anything else, an
//    unreadable /proc entry included, is refused;
// 4. SIGTERM goes through the descriptor. There is no fallback to kill(): where the kernel gives
//    no process descriptors, ending fails.
TerminationResult terminateSampledProcess(const ProcessSample& process, ProcessSignalCalls& calls);

// Ends processes the user chose, for the process monitors. The container holds one; tests hand
// the view models a fake.
class ProcessTerminating {
public:
    virtual ~ProcessTerminating() = default;
    // Synchronous and quick (a few small reads and one signal); never blocks on the process.
    virtual TerminationResult terminate(const ProcessSample& process) = 0;
};

// The real one, reading /proc below `fs` (the machine's own unless a test passes another).
class SystemProcessTerminator final : public ProcessTerminating {
public:
    explicit SystemProcessTerminator(ProcFs fs = ProcFs{});
    TerminationResult terminate(const ProcessSample& process) override;

private:
    ProcFs m_fs;
};

// The system calls on this machine, /proc read below `fs`.
class SystemSignalCalls final : public ProcessSignalCalls {
public:
    explicit SystemSignalCalls(ProcFs fs = ProcFs{});
    std::int32_t ownPid() const override;
    std::uint32_t realUserId() const override;
    int openProcess(std::int32_t pid) override;
    std::optional<ProcessIdentity> readIdentity(std::int32_t pid) override;
    int sendTerminate(int processFd) override;
    void closeProcess(int processFd) override;

private:
    ProcFs m_fs;
};

} // namespace platform
