// The processor and memory monitors through the real sampler and terminate helper, on this
// test's own children only: a busy one, an idle sibling, and one holding memory.
#include "MonitorTestSupport.h"

#include "screens/monitors/CPUMonitorViewModel.h"
#include "screens/monitors/MemoryMonitorViewModel.h"
#include "support/OwnChild.h"

#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace monitortest;

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace monitorsendtoendtest {
namespace {

// A forked child of this test that does one thing until it is signalled; killed and reaped at
// the end unless the test reaped it. Between fork and its end the child only spins, touches its
// own memory and pauses, which is all a child of a threaded program may safely do.
class Child : public OwnChild {
public:
    enum class Kind { spinning, idle, holdingMemory };
    static constexpr std::size_t kHeldBytes = 128u << 20;

    explicit Child(Kind kind)
    {
        int ready[2];
        if (::pipe2(ready, O_CLOEXEC) != 0)
            return;
        m_pid = ::fork();
        if (m_pid != 0) {
            ::close(ready[1]);
            m_ready = ready[0];
            return;
        }
        ::close(ready[0]);
        if (kind == Kind::holdingMemory) {
            void* block = ::mmap(nullptr, kHeldBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (block == MAP_FAILED)
                ::_exit(1);
            std::memset(block, 1, kHeldBytes);   // resident, not just reserved
        }
        const char byte = 1;
        if (::write(ready[1], &byte, 1) != 1)
            ::_exit(1);
        ::close(ready[1]);
        if (kind == Kind::spinning) {
            volatile unsigned long turns = 0;
            for (;;)
                turns = turns + 1;
        }
        for (;;)
            ::pause();
    }
    ~Child()
    {
        if (m_ready >= 0)
            ::close(m_ready);
    }

    // Waits until the child has done its setup (touched all its memory); false if it failed.
    bool waitUntilReady()
    {
        pollfd ready{m_ready, POLLIN, 0};
        char byte = 0;
        // Generous: only a child that failed or hangs takes this long, touching memory on a
        // loaded machine can take a while.
        return ::poll(&ready, 1, 60'000) == 1 && ::read(m_ready, &byte, 1) == 1;
    }

private:
    int m_ready = -1;
};

std::optional<ProcessSample> rowOf(const std::vector<ProcessSample>& list, pid_t pid)
{
    const auto it = std::find_if(list.begin(), list.end(), [&](const ProcessSample& p) { return p.pid == pid; });
    return it == list.end() ? std::nullopt : std::optional<ProcessSample>(*it);
}

// The real container for a temporary home: the machine's own sampler and terminate helper.
class RealMonitors : public ::testing::Test {
protected:
    void SetUp() override
    {
        const long fd = ::syscall(SYS_pidfd_open, ::getpid(), 0u);
        if (fd < 0)
            GTEST_SKIP() << "this kernel or its policy gives no process descriptors (pidfd_open)";
        ::close(int(fd));
    }

    TempDir home;
    platform::MemoryUserDefaults defaults;
    AppServices services{AppServices::standardParts(home.path(), defaults)};
};

TEST_F(RealMonitors, TheProcessorMonitorEndsTheChosenBusyChildAndOnlyIt)
{
    Child spinner(Child::Kind::spinning);
    Child sibling(Child::Kind::idle);
    ASSERT_TRUE(spinner.waitUntilReady());
    ASSERT_TRUE(sibling.waitUntilReady());
    CPUMonitorViewModel model(services);

    // Processor shares need some time between samples, as the screen's own pace gives them.
    std::optional<ProcessSample> row;
    for (int attempt = 0; attempt < 6 && !row; ++attempt) {
        QThread::msleep(600);
        runUntilDone([&](std::function<void()> done) { model.sampleProcesses(std::move(done)); });
        row = rowOf(model.topByCPU(), spinner.pid());
    }
    if (!row)
        GTEST_SKIP() << "the busy child never ranked among the twelve busiest processes on this machine";
    EXPECT_TRUE(row->isOwnedByCurrentUser);
    EXPECT_NE(row->startTime, 0u);

    model.setTerminateTarget(*row);
    model.terminate();
    EXPECT_FALSE(rowOf(model.topByCPU(), spinner.pid()));
    EXPECT_FALSE(model.terminateTarget());
    EXPECT_EQ(spinner.waitForEndingSignal(), SIGTERM);
    EXPECT_TRUE(sibling.stillRunning());
}

TEST_F(RealMonitors, TheMemoryMonitorEndsTheChosenChildHoldingMemory)
{
    Child holder(Child::Kind::holdingMemory);
    Child sibling(Child::Kind::idle);
    ASSERT_TRUE(holder.waitUntilReady());
    ASSERT_TRUE(sibling.waitUntilReady());
    MemoryMonitorViewModel model(services);

    runUntilDone([&](std::function<void()> done) { model.refresh(std::move(done)); });
    const std::optional<ProcessSample> row = rowOf(model.topByMemory(), holder.pid());
    if (!row)
        GTEST_SKIP() << "the child holding 128 MB never ranked among the twelve largest processes on this machine";
    EXPECT_GE(row->memoryBytes, qint64(Child::kHeldBytes));
    EXPECT_GT(model.memory().totalBytes, 0);

    int refreshes = 0;
    QObject::connect(&model, &MemoryMonitorViewModel::refreshed, [&] { ++refreshes; });
    model.setTerminateTarget(*row);
    model.terminate();
    EXPECT_EQ(holder.waitForEndingSignal(), SIGTERM);
    EXPECT_TRUE(sibling.stillRunning());
    EXPECT_TRUE(runUntil([&] { return refreshes == 1; }));
}

} // namespace
} // namespace monitorsendtoendtest
