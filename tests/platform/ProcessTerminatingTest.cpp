/*
 * Checks when a sampled process may be sent SIGTERM, first against recorded calls and then against
 * real children. A table drives terminateSampledProcess through every outcome and compares the
 * exact sequence of calls: open a descriptor, read the identity, signal, close. Opening comes
 * before reading because a descriptor stays tied to one process, so a pid reused after the check
 * cannot redirect the signal. The real tests run SystemProcessTerminator on sleeping children and
 * are skipped where the kernel gives no process descriptors.
 */
#include "platform/ProcStat.h"
#include "platform/ProcessTerminating.h"

#include "support/OwnChild.h"
#include "support/Unprivileged.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

using platform::ProcessIdentity;
using platform::TerminationResult;

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace processterminatingtest {
namespace {

constexpr std::int32_t kOwnPid = 4242;
constexpr std::uint32_t kMe = 1000;
// Differs from the pid 300 used in the table, so "signal 77" proves that the signal went to the
// descriptor and not to a pid.
constexpr int kFd = 77;

// Answers as the case says and writes down every call, so a case shows both the outcome and
// that nothing was opened or signalled where it must not be.
class RecordingCalls final : public platform::ProcessSignalCalls {
public:
    std::int32_t ownPid() const override { return kOwnPid; }
    std::uint32_t realUserId() const override { return kMe; }
    int openProcess(std::int32_t pid) override
    {
        // Written down before the outcome is decided, so a failed open appears in the record too.
        calls.push_back("open " + std::to_string(pid));
        // The table holds positive errno values; a failed open is reported as the negated one, for
        // example -ESRCH, and a good one as the descriptor.
        return openError ? -openError : kFd;
    }
    std::optional<ProcessIdentity> readIdentity(std::int32_t pid) override
    {
        calls.push_back("read " + std::to_string(pid));
        // An empty identity stands for a process that has gone since it was opened.
        return identity;
    }
    int sendTerminate(int fd) override
    {
        calls.push_back("signal " + std::to_string(fd));
        // Zero means sent. Unlike openProcess, an error is returned here as a positive errno
        // value.
        return signalError;
    }
    void closeProcess(int fd) override { calls.push_back("close " + std::to_string(fd)); }

    int openError = 0;
    std::optional<ProcessIdentity> identity = ProcessIdentity{555, kMe};
    int signalError = 0;
    std::vector<std::string> calls;
};

// The pid, ownership and start time form the sample; the next three fields are what the fake
// system answers; the last two are the expected result and calls.
struct DecisionCase {
    const char* name;
    qint32 pid;
    bool owned;
    std::uint64_t startTime;
    int openError;
    std::optional<ProcessIdentity> identity;
    int signalError;
    TerminationResult result;
    std::vector<std::string> calls;
};

class TerminationDecision : public ::testing::TestWithParam<DecisionCase> {};

TEST_P(TerminationDecision, SignalsOnlyTheSampledProcessOfTheUser)
{
    const DecisionCase& c = GetParam();
    ProcessSample sample;
    sample.pid = c.pid;
    sample.isOwnedByCurrentUser = c.owned;
    sample.startTime = c.startTime;
    RecordingCalls calls;
    calls.openError = c.openError;
    calls.identity = c.identity;
    calls.signalError = c.signalError;
    EXPECT_EQ(platform::terminateSampledProcess(sample, calls), c.result);
    // Compares the whole list, so an extra call, a wrong order or a forgotten close fails even
    // when the result is right.
    EXPECT_EQ(calls.calls, c.calls);
}

const std::vector<std::string> kNoCalls;
// The descriptor is closed although no signal was sent: every path that opened one must also close
// it.
const std::vector<std::string> kChecked = {"open 300", "read 300", "close 77"};
const std::vector<std::string> kSignalled = {"open 300", "read 300", "signal 77", "close 77"};

// "refused" means the process is not, or no longer, the sampled one; "failed" means the system
// would not do it. So ESRCH at open is refused, while ENOSYS and EPERM are failed. In NoStartTime
// both start times are 0 and would compare equal, so an unknown start time has to be turned down
// before anything is opened. PidReused differs only in its start time, 556 against 555, and
// OtherOwnerNow only in its user.
INSTANTIATE_TEST_SUITE_P(Processes, TerminationDecision, ::testing::Values(
    DecisionCase{"PidZero",         0,       true,  555, 0,      ProcessIdentity{555, kMe},     0,     TerminationResult::refused, kNoCalls},
    DecisionCase{"PidOne",          1,       true,  555, 0,      ProcessIdentity{555, kMe},     0,     TerminationResult::refused, kNoCalls},
    DecisionCase{"ThisProgram",     kOwnPid, true,  555, 0,      ProcessIdentity{555, kMe},     0,     TerminationResult::refused, kNoCalls},
    DecisionCase{"SampledAsOthers", 300,     false, 555, 0,      ProcessIdentity{555, kMe},     0,     TerminationResult::refused, kNoCalls},
    DecisionCase{"NoStartTime",     300,     true,  0,   0,      ProcessIdentity{0, kMe},       0,     TerminationResult::refused, kNoCalls},
    DecisionCase{"GoneAtOpen",      300,     true,  555, ESRCH,  ProcessIdentity{555, kMe},     0,     TerminationResult::refused, {"open 300"}},
    DecisionCase{"NoDescriptors",   300,     true,  555, ENOSYS, ProcessIdentity{555, kMe},     0,     TerminationResult::failed,  {"open 300"}},
    DecisionCase{"DescriptorsDenied", 300,   true,  555, EPERM,  ProcessIdentity{555, kMe},     0,     TerminationResult::failed,  {"open 300"}},
    DecisionCase{"PidReused",       300,     true,  555, 0,      ProcessIdentity{556, kMe},     0,     TerminationResult::refused, kChecked},
    DecisionCase{"OtherOwnerNow",   300,     true,  555, 0,      ProcessIdentity{555, kMe + 1}, 0,     TerminationResult::refused, kChecked},
    DecisionCase{"GoneAfterOpen",   300,     true,  555, 0,      std::nullopt,                  0,     TerminationResult::refused, kChecked},
    DecisionCase{"SignalRefused",   300,     true,  555, 0,      ProcessIdentity{555, kMe},     EPERM, TerminationResult::failed,  kSignalled},
    DecisionCase{"Sent",            300,     true,  555, 0,      ProcessIdentity{555, kMe},     0,     TerminationResult::sent,    kSignalled}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Real signals, only ever to this test's own children.

bool processDescriptorsWork()
{
    // Tries the call on this very process, which surely exists, so an error means that the kernel
    // lacks it or a policy forbids it.
    const long fd = ::syscall(SYS_pidfd_open, ::getpid(), 0u);
    if (fd < 0)
        return false;
    ::close(int(fd));
    return true;
}

// A `sleep` child of this test, killed and reaped at the end unless the test reaped it.
class SleepingChild : public OwnChild {
public:
    SleepingChild()
    {
        // The argument list takes pointers to writable characters, which string literals are not.
        char program[] = "/bin/sleep";
        char seconds[] = "60";
        char* argv[] = {program, seconds, nullptr};
        // posix_spawn returns an error number and may leave the pid unspecified on failure; -1
        // lets the tests' check for a positive pid catch that.
        if (::posix_spawn(&m_pid, program, nullptr, nullptr, argv, environ) != 0)
            m_pid = -1;
    }

    ProcessSample sample() const
    {
        // Claims ownership without checking it, which the test with another user relies on.
        ProcessSample sample;
        sample.pid = m_pid;
        sample.isOwnedByCurrentUser = true;
        sample.startTime = startTime();
        return sample;
    }

    std::uint64_t startTime() const
    {
        const std::optional<std::string> text = platform::ProcFs{}.read("proc/" + std::to_string(m_pid) + "/stat");
        const std::optional<platform::PidStat> stat = text ? platform::parsePidStat(*text) : std::nullopt;
        // Zero means the start time could not be read, the same value the decision refuses as
        // unknown, so tests check for it first.
        return stat ? stat->startTime : 0;
    }
};

class RealTermination : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip in SetUp keeps the test body from running.
        if (!processDescriptorsWork())
            GTEST_SKIP() << "this kernel or its policy gives no process descriptors (pidfd_open)";
    }
};

TEST_F(RealTermination, AnOwnChildEndsBySigterm)
{
    SleepingChild child;
    ASSERT_GT(child.pid(), 0);
    const ProcessSample sample = child.sample();
    ASSERT_NE(sample.startTime, 0u);
    platform::SystemProcessTerminator terminator;
    EXPECT_EQ(terminator.terminate(sample), TerminationResult::sent);
    // "sent" tells only that the signal went out; the child's end shows that it was SIGTERM and
    // that it arrived.
    EXPECT_EQ(child.waitForEndingSignal(), SIGTERM);
}

TEST_F(RealTermination, AStartTimeOfAnotherProcessIsRefused)
{
    SleepingChild sampled;
    ::usleep(50'000);   // a few clock ticks, so the two start times differ
    SleepingChild sibling;
    ASSERT_GT(sampled.pid(), 0);
    ASSERT_GT(sibling.pid(), 0);
    // The sibling under the sampled child's start time: what a reused pid looks like.
    ProcessSample stale = sibling.sample();
    // Now the pid is alive and owned by the user, and only the start time is wrong, so nothing
    // else can cause the refusal.
    stale.startTime = sampled.startTime();
    ASSERT_NE(stale.startTime, sibling.startTime()) << "both children started in the same clock tick";
    platform::SystemProcessTerminator terminator;
    EXPECT_EQ(terminator.terminate(stale), TerminationResult::refused);
    // Neither the process with that start time nor the one with that pid may be touched.
    EXPECT_TRUE(sampled.stillRunning());
    EXPECT_TRUE(sibling.stillRunning());
}

TEST_F(RealTermination, AProcessOfAnotherUserIsRefusedWhateverTheSampleClaims)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs a process of another user: run as root, the test hands itself to another user";
    SleepingChild child;   // the superuser's
    ASSERT_GT(child.pid(), 0);
    // Taken while still the superuser, so the sample is complete and its false claim of ownership
    // is the one thing to see through.
    const ProcessSample sample = child.sample();   // claims to be the current user's
    runUnprivileged({}, [&] {
        platform::SystemProcessTerminator terminator;
        EXPECT_EQ(terminator.terminate(sample), TerminationResult::refused);
    });
    EXPECT_TRUE(child.stillRunning());
}

} // namespace
} // namespace processterminatingtest
