/*
 * Checks how ProcessMonitorService turns kernel statistics into processor, memory and process
 * figures. Fixtures write fake proc files into a temporary folder and move the clock by hand;
 * parameterized suites cover the memory figures and the pressure levels. Processor and process
 * shares are differences, so those tests set a baseline, rewrite the counters and sample again on
 * the same instance, whereas a memory reading needs just one call. The asynchronous test also
 * fills the shared thread pool to control when its request runs. The final test reads the real
 * system and checks ranges instead of exact values.
 */
#include "services/ProcessMonitorService.h"

#include "common/WorkPools.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QSemaphore>
#include <QThreadPool>

#include <array>
#include <filesystem>
#include <string>

#include <unistd.h>

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace processmonitorservicetest {
namespace {

using Ticks = std::array<unsigned long long, 10>;   // user nice system idle iowait irq softirq steal guest guest_nice

// A fake /proc in a temporary folder, with a clock the test moves by hand.
class ProcessMonitorTest : public ::testing::Test {
protected:
    // The clock lambda captures the fixture and reads m_now at each call, so the test can move
    // time after the service is made. The service has to be gone before the fixture is.
    std::shared_ptr<ProcessMonitorService> makeService()
    {
        return std::make_shared<ProcessMonitorService>(platform::SystemStats{platform::ProcFs{m_root.path()}},
                                                       [this] { return m_now; });
    }

    // The index in the list becomes the processor number. The summary "cpu" line stays all zero,
    // so the expected figures can come only from the numbered lines; the lines after them must be
    // passed over.
    void writeStat(const std::vector<Ticks>& cores)
    {
        std::string text = "cpu  0 0 0 0 0 0 0 0 0 0\n";
        for (size_t i = 0; i < cores.size(); ++i) {
            text += "cpu" + std::to_string(i);
            for (unsigned long long value : cores[i])
                text += " " + std::to_string(value);
            text += "\n";
        }
        text += "intr 1 2 3\nctxt 4\n";
        m_root.writeText("proc/stat", text);
    }

    TempDir m_root;
    double m_now = 1000.0;
};

// Sets the four fields most tests need and leaves iowait, irq, softirq, steal and both guest
// fields at zero.
Ticks ticks(unsigned long long user, unsigned long long nice, unsigned long long system, unsigned long long idle)
{
    return Ticks{user, nice, system, idle, 0, 0, 0, 0, 0, 0};
}

// ---------------------------------------------------------------------------------------------
// Processor

TEST_F(ProcessMonitorTest, FirstSampleSetsTheBaselineAndTheSecondMeasures)
{
    // These counters are far from zero, yet the first sample shows no load: they are totals with
    // nothing to subtract from, so it reports full idle.
    writeStat({ticks(100, 0, 100, 800), ticks(0, 0, 0, 1000)});
    const auto service = makeService();
    const CPUSnapshot first = service->cpuSnapshot();
    EXPECT_EQ(first.coreCount, 2);
    EXPECT_EQ(first.coreUsages, (std::vector<double>{0.0, 0.0}));
    EXPECT_EQ(first.totalUsage, 0.0);
    EXPECT_EQ(first.idle, 1.0);

    // Core 0: 10 user, 30 nice, 0 system, 60 idle. Core 1: 300 idle only.
    writeStat({ticks(110, 30, 100, 860), ticks(0, 0, 0, 1300)});
    // Core 0 was busy for 10 + 30 of 100 ticks, which is 0.4, and core 1 for none of 300. The mean
    // is 0.2; weighting by ticks would give 40 / 400 = 0.1. The user, system and idle shares do
    // use the sum of 400 ticks, so user and system together do not equal the total usage here.
    const CPUSnapshot second = service->cpuSnapshot();
    EXPECT_EQ(second.coreCount, 2);
    ASSERT_EQ(second.coreUsages.size(), 2u);
    EXPECT_DOUBLE_EQ(second.coreUsages[0], 0.4);
    EXPECT_DOUBLE_EQ(second.coreUsages[1], 0.0);
    // The mean of the cores, not weighted by their tick counts.
    EXPECT_DOUBLE_EQ(second.totalUsage, 0.2);
    // Over all ticks (400): nice counts with system, not with user.
    EXPECT_DOUBLE_EQ(second.userUsage, 10.0 / 400);
    EXPECT_DOUBLE_EQ(second.systemUsage, 30.0 / 400);
    EXPECT_DOUBLE_EQ(second.idle, 360.0 / 400);
}

TEST_F(ProcessMonitorTest, LinuxOnlyFieldsLandInTheirKinds)
{
    writeStat({Ticks{0, 0, 0, 0, 0, 0, 0, 0, 0, 0}});
    const auto service = makeService();
    service->cpuSnapshot();
    // 10 user (of which 4 guest), 10 idle, 10 iowait, 5 irq, 5 softirq, 10 steal.
    writeStat({Ticks{10, 0, 0, 10, 10, 5, 5, 10, 4, 0}});
    // System is irq 5 + softirq 5 + steal 10 = 20, and idle is 10 + iowait 10 = 20. Guest time is
    // already part of user time, so the sum is 50 ticks; adding the 4 again would make it 54 and
    // shift every share.
    const CPUSnapshot snapshot = service->cpuSnapshot();
    EXPECT_DOUBLE_EQ(snapshot.userUsage, 10.0 / 50);
    EXPECT_DOUBLE_EQ(snapshot.systemUsage, 20.0 / 50);
    EXPECT_DOUBLE_EQ(snapshot.idle, 20.0 / 50);
    EXPECT_DOUBLE_EQ(snapshot.totalUsage, 30.0 / 50);
}

TEST_F(ProcessMonitorTest, CountersThatWentBackwardsAddNothing)
{
    writeStat({ticks(5000, 500, 3000, 90000), ticks(100, 0, 100, 1000)});
    const auto service = makeService();
    service->cpuSnapshot();
    // Core 0 was reset to small values; core 1 advanced normally by 50 busy of 100.
    writeStat({ticks(10, 0, 10, 80), ticks(150, 0, 100, 1050)});
    // All differences of core 0 are negative and count as zero, so it adds nothing to the overall
    // sums either: user and idle are each 50 of the 100 ticks of core 1.
    const CPUSnapshot reset = service->cpuSnapshot();
    ASSERT_EQ(reset.coreUsages.size(), 2u);
    EXPECT_DOUBLE_EQ(reset.coreUsages[0], 0.0);
    EXPECT_DOUBLE_EQ(reset.coreUsages[1], 0.5);
    EXPECT_DOUBLE_EQ(reset.userUsage, 0.5);
    EXPECT_DOUBLE_EQ(reset.idle, 0.5);

    // The reset values are the new baseline.
    writeStat({ticks(20, 0, 10, 170), ticks(150, 0, 100, 1150)});
    // Core 0 used 10 of 100 ticks since the reset values. Had the larger old values stayed the
    // baseline, its differences would still be negative and it would read 0.
    const CPUSnapshot after = service->cpuSnapshot();
    EXPECT_DOUBLE_EQ(after.coreUsages[0], 0.1);
    EXPECT_DOUBLE_EQ(after.coreUsages[1], 0.0);
}

TEST_F(ProcessMonitorTest, NoTicksAtAllIsFullyIdle)
{
    writeStat({ticks(10, 0, 10, 80), ticks(10, 0, 10, 80)});
    const auto service = makeService();
    service->cpuSnapshot();
    // The counters did not move, so every share would be 0 / 0. The sample has to come out as
    // fully idle, with no NaN in it.
    const CPUSnapshot still = service->cpuSnapshot();
    EXPECT_EQ(still.coreUsages, (std::vector<double>{0.0, 0.0}));
    EXPECT_EQ(still.totalUsage, 0.0);
    EXPECT_EQ(still.userUsage, 0.0);
    EXPECT_EQ(still.systemUsage, 0.0);
    EXPECT_EQ(still.idle, 1.0);
}

TEST_F(ProcessMonitorTest, ChangedCoreCountRestartsTheMeasurement)
{
    writeStat({ticks(0, 0, 0, 100), ticks(0, 0, 0, 100)});
    const auto service = makeService();
    service->cpuSnapshot();
    writeStat({ticks(50, 0, 0, 150), ticks(50, 0, 0, 150), ticks(1000, 0, 0, 0)});   // a core came online
    // The first two cores were busy for 50 of 100 ticks, but with three cores against a baseline
    // of two, none is measured. This sample only sets the new baseline.
    const CPUSnapshot restarted = service->cpuSnapshot();
    EXPECT_EQ(restarted.coreCount, 3);
    EXPECT_EQ(restarted.coreUsages, (std::vector<double>{0.0, 0.0, 0.0}));
    EXPECT_EQ(restarted.idle, 1.0);

    writeStat({ticks(100, 0, 0, 200), ticks(50, 0, 0, 250), ticks(1100, 0, 0, 0)});
    // Against the three-core baseline: core 0 has 50 busy of 100 ticks, core 1 has 100 idle, core
    // 2 has 100 busy. The mean of 0.5, 0 and 1 is 0.5.
    const CPUSnapshot measured = service->cpuSnapshot();
    EXPECT_EQ(measured.coreUsages, (std::vector<double>{0.5, 0.0, 1.0}));
    EXPECT_DOUBLE_EQ(measured.totalUsage, 0.5);
}

TEST_F(ProcessMonitorTest, UnreadableStatisticsGiveTheEmptySampleAndKeepTheBaseline)
{
    writeStat({ticks(0, 0, 0, 100)});
    const auto service = makeService();
    service->cpuSnapshot();

    std::filesystem::remove(m_root / "proc/stat");
    EXPECT_EQ(service->cpuSnapshot(), CPUSnapshot::empty());
    // A file that can be read but has only the summary line counts as unreadable too, and its
    // numbers must not become the baseline.
    m_root.writeText("proc/stat", "cpu  1 2 3 4\nintr 0\n");   // no processor lines
    EXPECT_EQ(service->cpuSnapshot(), CPUSnapshot::empty());

    // 25 busy and 75 idle ticks since the first sample. Neither of the two failed readings in
    // between has reset the measurement.
    writeStat({ticks(25, 0, 0, 175)});
    EXPECT_DOUBLE_EQ(service->cpuSnapshot().totalUsage, 0.25);   // against the first sample
}

TEST_F(ProcessMonitorTest, EachInstanceMeasuresOverItsOwnInterval)
{
    writeStat({ticks(0, 0, 0, 100)});
    const auto container = makeService();
    container->cpuSnapshot();
    writeStat({ticks(50, 0, 0, 150)});
    // Made after the counters moved, this second instance takes its own baseline. If the two
    // shared one, its sample would use up the interval and the first instance would then read 0
    // instead of 50 / 100.
    const auto sidebar = makeService();
    EXPECT_EQ(sidebar->cpuSnapshot().totalUsage, 0.0);   // its first sample
    EXPECT_DOUBLE_EQ(container->cpuSnapshot().totalUsage, 0.5);
}

// ---------------------------------------------------------------------------------------------
// Memory

const char* const typicalMeminfo =
    "MemTotal:       16000000 kB\n"
    "MemFree:         1000000 kB\n"
    "MemAvailable:    9000000 kB\n"
    "Active:          5000000 kB\n"
    "Inactive:        4000000 kB\n"
    "Active(anon):    3000000 kB\n"
    "Inactive(anon):   500000 kB\n"
    "Active(file):    2000000 kB\n"
    "Inactive(file):  3500000 kB\n"
    "Unevictable:        1000 kB\n"
    "SwapTotal:       2000000 kB\n"
    "SwapFree:        1500000 kB\n"
    "Zswap:              3000 kB\n"
    "KernelStack:       20000 kB\n"
    "PageTables:        40000 kB\n"
    "SUnreclaim:       100000 kB\n";

// The kB of meminfo are units of 1024 bytes. The 64-bit type matters: 16000000 * 1024 does not fit
// a 32-bit int.
constexpr qint64 KiB = 1024;

TEST_F(ProcessMonitorTest, MapsMeminfoOntoTheMemoryFigures)
{
    m_root.writeText("proc/meminfo", typicalMeminfo);
    m_root.writeText("proc/pressure/memory", "some avg10=0.00 avg60=0.00 avg300=0.00 total=0\n"
                                             "full avg10=0.00 avg60=0.00 avg300=0.00 total=0\n");
    const MemorySnapshot memory = makeService()->memorySnapshot();

    MemorySnapshot expected;
    expected.totalBytes = 16000000 * KiB;
    expected.freeBytes = 1000000 * KiB;
    expected.activeBytes = 5000000 * KiB;
    // Wired memory is what cannot be reclaimed: Unevictable, KernelStack, PageTables and
    // SUnreclaim, in that order.
    expected.wiredBytes = (1000 + 20000 + 40000 + 100000) * KiB;
    expected.compressedBytes = 3000 * KiB;
    expected.usedBytes = (16000000 - 9000000) * KiB;   // MemTotal − MemAvailable
    // App memory is the anonymous pages and cached memory the file pages, active and inactive
    // together in both cases. Active as a whole mixes the two kinds and is reported separately.
    expected.appBytes = (3000000 + 500000) * KiB;
    expected.cachedBytes = (2000000 + 3500000) * KiB;
    // SwapTotal less SwapFree: 2000000 − 1500000.
    expected.swapUsedBytes = 500000 * KiB;
    expected.pressure = MemoryPressure::normal;
    EXPECT_EQ(memory, expected);
}

TEST_F(ProcessMonitorTest, MemoryFallsBackWhenTheSplitListsAreMissing)
{
    m_root.writeText("proc/meminfo", "MemTotal: 1000 kB\nMemFree: 100 kB\nActive: 300 kB\nInactive: 200 kB\n");
    const MemorySnapshot memory = makeService()->memorySnapshot();
    EXPECT_EQ(memory.appBytes, 300 * KiB);      // no anonymous pages: the active pages
    EXPECT_EQ(memory.cachedBytes, 200 * KiB);   // no file pages: the inactive pages
    EXPECT_EQ(memory.swapUsedBytes, 0);         // no swap lines
    EXPECT_EQ(memory.usedBytes, 900 * KiB);     // no estimate, buffers or cache: all but the free pages
}

// A reading as a real machine gives it, and the figures every Linux tool shows for it.
struct MeminfoCase {
    // Becomes part of the test name through the lambda at the end of the suite, so it must be
    // unique within the suite and hold no spaces or punctuation.
    const char* name;
    const char* meminfo;
    qint64 used, wired, compressed, app, cached;   // KiB
};

// ProcessMonitorTest already derives from testing::Test, so the parameter comes from
// WithParamInterface; TestWithParam would bring in a second Test base.
class MeminfoFigures : public ProcessMonitorTest, public ::testing::WithParamInterface<MeminfoCase> {};

TEST_P(MeminfoFigures, InUseLeavesThePageCacheOutAndItsSharesFitInside)
{
    const MeminfoCase& c = GetParam();
    m_root.writeText("proc/meminfo", c.meminfo);
    const MemorySnapshot memory = makeService()->memorySnapshot();
    EXPECT_EQ(memory.usedBytes, c.used * KiB);
    EXPECT_EQ(memory.wiredBytes, c.wired * KiB);
    EXPECT_EQ(memory.compressedBytes, c.compressed * KiB);
    EXPECT_EQ(memory.appBytes, c.app * KiB);
    EXPECT_EQ(memory.cachedBytes, c.cached * KiB);
    // For the large page cache this is 800000 + 140000 + 0 = 940000 KiB within 1040000, so the
    // parts can be drawn as shares of the memory in use.
    EXPECT_LE(memory.appBytes + memory.wiredBytes + memory.compressedBytes, memory.usedBytes);
}

// The five numbers ending each case are in use, wired, compressed, app and cached. LargePageCache:
// 26000000 − 24960000 = 1040000 in use. NoMemAvailable: 1000000 + 200000 + 1500000 − 100000 =
// 2600000 can be handed out, which leaves 1400000 in use. SharesCappedByInUse: the anonymous pages
// add up to 500000, but in use is 300000; wired 100000 and compressed 150000 are taken first, and
// app gets the remaining 50000.
INSTANTIATE_TEST_SUITE_P(Memory, MeminfoFigures, ::testing::Values(
    // 26 % by the active pages, 4 % by what cannot be handed out: most of Active is page cache.
    MeminfoCase{"LargePageCache",
                "MemTotal: 26000000 kB\nMemFree: 600000 kB\nMemAvailable: 24960000 kB\n"
                "Buffers: 300000 kB\nCached: 23000000 kB\nShmem: 200000 kB\n"
                "Active: 6500000 kB\nInactive: 18000000 kB\nActive(anon): 500000 kB\n"
                "Inactive(anon): 300000 kB\nActive(file): 6000000 kB\nInactive(file): 17700000 kB\n"
                "Unevictable: 10000 kB\nKernelStack: 15000 kB\nPageTables: 25000 kB\nSUnreclaim: 90000 kB\n",
                1040000, 140000, 0, 800000, 23700000},
    MeminfoCase{"ZswapPool",
                "MemTotal: 8000000 kB\nMemFree: 500000 kB\nMemAvailable: 2000000 kB\n"
                "Active(anon): 3500000 kB\nInactive(anon): 1000000 kB\nActive(file): 800000 kB\n"
                "Inactive(file): 700000 kB\nUnevictable: 0 kB\nKernelStack: 20000 kB\n"
                "PageTables: 60000 kB\nSUnreclaim: 120000 kB\nZswap: 900000 kB\n",
                6000000, 200000, 900000, 4500000, 1500000},
    // Kernels before 3.14: free + buffers + cache − shared memory is what can be handed out.
    MeminfoCase{"NoMemAvailable",
                "MemTotal: 4000000 kB\nMemFree: 1000000 kB\nBuffers: 200000 kB\nCached: 1500000 kB\n"
                "Shmem: 100000 kB\nActive(anon): 900000 kB\nInactive(anon): 100000 kB\n"
                "Active(file): 900000 kB\nInactive(file): 600000 kB\nKernelStack: 10000 kB\n"
                "PageTables: 20000 kB\nSUnreclaim: 70000 kB\n",
                1400000, 100000, 0, 1000000, 1500000},
    // Counters the kernel keeps apart may add up past in use; the shares are held inside it.
    MeminfoCase{"SharesCappedByInUse",
                "MemTotal: 1000000 kB\nMemFree: 100000 kB\nMemAvailable: 700000 kB\n"
                "Active(anon): 400000 kB\nInactive(anon): 100000 kB\nUnevictable: 50000 kB\n"
                "KernelStack: 10000 kB\nPageTables: 20000 kB\nSUnreclaim: 20000 kB\nZswap: 150000 kB\n",
                300000, 100000, 150000, 50000, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProcessMonitorTest, UnreadableOrEmptyMemoryGivesAnAllZeroSample)
{
    const auto service = makeService();
    // No meminfo file has been written yet, so this is the unreadable case; the zero MemTotal
    // below is the empty one.
    EXPECT_EQ(service->memorySnapshot(), MemorySnapshot{});
    m_root.writeText("proc/meminfo", "MemTotal: 0 kB\nMemFree: 10 kB\n");
    // Stall times this high would otherwise mean critical. Without a usable memory total they are
    // not applied, and the sample keeps the default level.
    m_root.writeText("proc/pressure/memory", "some avg10=90.00\nfull avg10=90.00\n");
    const MemorySnapshot zero = service->memorySnapshot();
    EXPECT_EQ(zero, MemorySnapshot{});
    EXPECT_EQ(zero.pressure, MemoryPressure::normal);
}

struct StallCase {
    const char* name;
    const char* pressure;   // nullptr: no file
    // Empty when the kernel's stall figures cannot be used, which is different from a normal
    // level: memorySnapshot() then decides by the usage thresholds.
    std::optional<MemoryPressure> level;
};

class MemoryStallLevels : public ProcessMonitorTest, public ::testing::WithParamInterface<StallCase> {};

TEST_P(MemoryStallLevels, MapsKernelStallTimeToLevels)
{
    const StallCase& c = GetParam();
    // Each test gets a new fixture with its own folder, so not writing the file is enough to make
    // it missing.
    if (c.pressure)
        m_root.writeText("proc/pressure/memory", c.pressure);
    EXPECT_EQ(makeService()->memoryPressure(), c.level);
}

// The "some" average must be above 10 for a warning: 10.00 is still normal, 10.01 is not. A "full"
// average of 10.50 is critical, whereas 2.00 leaves the warning in place. Without the "full" line
// there is no level at all, even with "some" at 50.
INSTANTIATE_TEST_SUITE_P(Pressure, MemoryStallLevels, ::testing::Values(
    StallCase{"Calm", "some avg10=0.00 avg60=0 avg300=0 total=0\nfull avg10=0.00 avg60=0 avg300=0 total=0\n",
              MemoryPressure::normal},
    StallCase{"SomeAtTheLine", "some avg10=10.00\nfull avg10=0.00\n", MemoryPressure::normal},
    StallCase{"SomeWaiting", "some avg10=10.01\nfull avg10=2.00\n", MemoryPressure::warning},
    StallCase{"EveryoneWaiting", "some avg10=40.00\nfull avg10=10.50\n", MemoryPressure::critical},
    StallCase{"NoFullLine", "some avg10=50.00 avg60=0 avg300=0 total=0\n", std::nullopt},
    StallCase{"NotAccounted", nullptr, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

struct UsageCase {
    const char* name;
    // Used and total matter only in relation to each other, so small numbers do. Swap is compared
    // with fixed sizes and is in bytes.
    qint64 used;
    qint64 total;
    qint64 swap;
    MemoryPressure level;
};

// pressureFromUsage() is static and works on its arguments, so this suite needs neither the fake
// folder nor the clock.
class MemoryUsageLevels : public ::testing::TestWithParam<UsageCase> {};

TEST_P(MemoryUsageLevels, StrictThresholdsOnUseAndSwap)
{
    const UsageCase& c = GetParam();
    EXPECT_EQ(ProcessMonitorService::pressureFromUsage(c.used, c.total, c.swap), c.level);
}

// Being 64 bits wide, it keeps 2048 * MiB from overflowing: that product is 2^31, one more than a
// 32-bit int can hold.
constexpr qint64 MiB = 1024 * 1024;

// A value exactly on a limit belongs to the lower level: 85 % is normal, 92 % a warning, and 9201
// of 10000 critical. Swap has its own limits, above 512 MiB for a warning and above 2 GiB for
// critical, and either measure alone can raise the level: the swap cases use just 10 % of the
// memory.
INSTANTIATE_TEST_SUITE_P(Pressure, MemoryUsageLevels, ::testing::Values(
    UsageCase{"Low", 50, 100, 0, MemoryPressure::normal},
    UsageCase{"ExactlyEightyFivePercent", 85, 100, 0, MemoryPressure::normal},
    UsageCase{"ExactlyNinetyTwoPercent", 92, 100, 0, MemoryPressure::warning},
    UsageCase{"AboveNinetyTwoPercent", 9201, 10000, 0, MemoryPressure::critical},
    UsageCase{"SwapExactly512MiB", 10, 100, 512 * MiB, MemoryPressure::normal},
    UsageCase{"SwapOneByteMore", 10, 100, 512 * MiB + 1, MemoryPressure::warning},
    UsageCase{"SwapExactly2GiB", 10, 100, 2048 * MiB, MemoryPressure::warning},
    UsageCase{"SwapAbove2GiB", 10, 100, 2048 * MiB + 1, MemoryPressure::critical}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProcessMonitorTest, WithoutStallAccountingTheThresholdsDecide)
{
    // 92 % of the memory in use, exactly: a warning, not critical.
    m_root.writeText("proc/meminfo", "MemTotal: 100000 kB\nMemFree: 8000 kB\nActive: 92000 kB\n"
                                     "SwapTotal: 0 kB\nSwapFree: 0 kB\n");
    // With no MemAvailable, Buffers or Cached line, in use is 100000 − 8000 = 92000 kB.
    EXPECT_EQ(makeService()->memorySnapshot().pressure, MemoryPressure::warning);
    // Text that cannot be parsed is treated like a missing file, so the thresholds still decide.
    m_root.writeText("proc/pressure/memory", "garbage\n");
    EXPECT_EQ(makeService()->memorySnapshot().pressure, MemoryPressure::warning);
    // Usable stall figures take precedence: the same 92 % in use is now normal, because nothing
    // waits for memory.
    m_root.writeText("proc/pressure/memory", "some avg10=0.00\nfull avg10=0.00\n");
    EXPECT_EQ(makeService()->memorySnapshot().pressure, MemoryPressure::normal);
}

// ---------------------------------------------------------------------------------------------
// Processes

struct FakeProcess {
    int pid;
    std::string comm;
    // Total processor time since the process started, in clock ticks. Tests write it as multiples
    // of hz, so hz stands for one second on one core.
    unsigned long long cpuTicks;
    // Together with the pid this identifies a process: the same pid with another start time is a
    // new process, and its ticks count from zero.
    unsigned long long startTime;
    long long residentPages;
    uid_t effectiveUid;
    int threads;
    // Arguments end in NUL bytes, as in the kernel's file. Where it is empty, as for kernel
    // threads, the name comes from comm.
    std::string cmdline;
};

// Adds fake processes to the folder and clock of the base fixture. A process that is not written
// again keeps its old files, so it stays in the list with no processor time used since.
class ProcessListTest : public ProcessMonitorTest {
protected:
    void write(const FakeProcess& p)
    {
        const std::string folder = "proc/" + std::to_string(p.pid) + "/";
        // The order of these numbers is fixed by the kernel. All processor time goes into the user
        // field, the eleventh after the state letter, and system time stays 0. The thread count,
        // start time and resident pages follow at their own places.
        m_root.writeText(folder + "stat", std::to_string(p.pid) + " (" + p.comm + ") S 1 1 1 0 -1 4194560 10 0 0 0 "
                                              + std::to_string(p.cpuTicks) + " 0 0 0 20 0 "
                                              + std::to_string(p.threads) + " 0 " + std::to_string(p.startTime)
                                              + " 1000 " + std::to_string(p.residentPages) + " 0 0 0\n");
        // The Uid line starts with the real and then the effective user. The real one is the
        // current user for every fake process, so ownership in the tests depends on the second
        // number alone.
        m_root.writeText(folder + "status", "Name:\t" + p.comm + "\nUid:\t" + std::to_string(me) + "\t"
                                                + std::to_string(p.effectiveUid) + "\t0\t0\nThreads:\t"
                                                + std::to_string(p.threads) + "\n");
        m_root.writeText(folder + "cmdline", p.cmdline);
    }

    // Keeps the order of the samples, so comparing the result checks the sorting as well.
    static std::vector<qint32> pids(const std::vector<ProcessSample>& samples)
    {
        std::vector<qint32> result;
        for (const ProcessSample& s : samples)
            result.push_back(s.pid);
        return result;
    }

    const uid_t me = ::getuid();
    const uid_t someoneElse = ::getuid() + 1;
    // Page size and tick rate come from the running system, so the expected bytes and percentages
    // hold wherever the tests run.
    const qint64 page = platform::SystemStats::pageSize();
    const unsigned long long hz = static_cast<unsigned long long>(platform::SystemStats::ticksPerSecond());
};

TEST_F(ProcessListTest, TheFirstListIsMeasuredFromTheBaselineNotFromWhenTheInstanceWasMade)
{
    write({10, "idle", 500, 100, 50, me, 1, ""});
    write({20, "busy", 0, 200, 10, me, 4, ""});
    write({30, "reused", 900, 300, 20, me, 1, ""});
    const auto service = makeService();
    // Making it read nothing: the second that passes before the baseline counts for nobody.
    m_now += 1.0;
    write({20, "busy", 100, 200, 10, me, 4, ""});
    // Only the first call takes a baseline. The second reports false and leaves the first in
    // place.
    EXPECT_TRUE(service->takeProcessBaseline());
    EXPECT_FALSE(service->takeProcessBaseline());

    // Two seconds later: pid 20 used 3 seconds of processor (150 % of one core), pid 10 none,
    // pid 30 is a new process under an old number (0.5 s since it started), pid 40 is new.
    m_now += 2.0;
    write({20, "busy", 100 + 3 * hz, 200, 10, me, 4, ""});
    write({30, "reused", hz / 2, 999, 20, me, 1, ""});
    write({40, "fresh", hz, 1000, 5, me, 1, ""});
    // Over the 2 s since the baseline: pid 20 used 3 s, or 150 %, and pid 40 used 1 s, or 50 %.
    // Pid 30 has a new start time, so its half second counts from zero and gives 25 %, although
    // its tick count is below the old 900. Measured from when the service was made, 3 s would have
    // passed and pid 20 would read 100 %.
    const std::vector<ProcessSample> first = service->sampleProcesses(10, false);
    ASSERT_EQ(pids(first), (std::vector<qint32>{20, 40, 30, 10}));
    EXPECT_DOUBLE_EQ(first[0].cpuPercent, 150.0);
    EXPECT_DOUBLE_EQ(first[1].cpuPercent, 50.0);
    EXPECT_DOUBLE_EQ(first[2].cpuPercent, 25.0);
    EXPECT_DOUBLE_EQ(first[3].cpuPercent, 0.0);

    // With no time at all since it was made, an instance has nothing to measure: memory decides.
    const std::vector<ProcessSample> unmeasured = makeService()->sampleProcesses(10, false);
    // All shares are 0 here, so the resident pages 50, 20, 10 and 5 give the order.
    EXPECT_EQ(pids(unmeasured), (std::vector<qint32>{10, 30, 20, 40}));
    for (const ProcessSample& s : unmeasured)
        EXPECT_EQ(s.cpuPercent, 0.0) << s.pid;
}

TEST_F(ProcessListTest, TheFirstBaselineKeepsNoFilesOpen)
{
    write({10, "a", 0, 1, 10, me, 1, ""});
    write({11, "b", 0, 1, 10, me, 1, ""});
    // The count covers the whole process, so files kept by other instances may be in it; the test
    // compares against this starting value.
    const std::size_t before = platform::ProcStatFiles::keptFilesInProcess();
    const auto service = makeService();
    service->takeProcessBaseline();
    // Most instances only sample the processor; they hold none of the shared budget.
    EXPECT_EQ(platform::ProcStatFiles::keptFilesInProcess(), before);
    service->sampleProcesses(1, false);
    // One file is kept for each of the two processes, although the limit of 1 returns a single
    // sample: the limit cuts the result, not what is read.
    EXPECT_EQ(platform::ProcStatFiles::keptFilesInProcess(), before + 2);
}

TEST_F(ProcessListTest, ListsInQuickSuccessionAreMeasuredOverAtLeastHalfASecond)
{
    write({10, "worker", 0, 1, 10, me, 1, ""});
    const auto service = makeService();
    service->takeProcessBaseline();
    m_now += 1.0;
    write({10, "worker", hz / 2, 1, 10, me, 1, ""});
    // Half a second of processor time over the one second since the baseline.
    EXPECT_DOUBLE_EQ(service->sampleProcesses(1, false)[0].cpuPercent, 50.0);

    // A few milliseconds and one tick later: measured from the baseline before, not over those
    // milliseconds (which would read 128 % for one thread at 100 ticks a second).
    const double moment = 1.0 / 128;   // exact in binary, like every step here
    m_now += moment;
    write({10, "worker", hz / 2 + 1, 1, 10, me, 1, ""});
    // At 100 ticks a second this is 51 ticks over 1.0078125 s, about 50.6 %. A list that comes too
    // soon is still measured, but it does not become the new baseline.
    EXPECT_DOUBLE_EQ(service->sampleProcesses(1, false)[0].cpuPercent,
                     100.0 * double(hz / 2 + 1) / double(hz) / (1.0 + moment));

    // Half a second after the last kept baseline, that one is the reference again.
    m_now += 0.5 - moment;
    write({10, "worker", hz / 2 + hz / 4, 1, 10, me, 1, ""});
    // The clock now stands exactly 0.5 s after the list that read 50 %. At 100 ticks a second, 25
    // ticks were used since then, which is 0.25 s in 0.5 s.
    EXPECT_DOUBLE_EQ(service->sampleProcesses(1, false)[0].cpuPercent, 100.0 * double(hz / 4) / double(hz) / 0.5);
}

TEST_F(ProcessListTest, NoShareExceedsAllProcessors)
{
    // Two processor lines put the ceiling at 2 × 100 %.
    writeStat({ticks(0, 0, 0, 0), ticks(0, 0, 0, 0)});
    write({10, "confused", 0, 1, 10, me, 1, ""});
    const auto service = makeService();
    service->takeProcessBaseline();
    m_now += 1.0;
    // Ten seconds of processor time within one second would read 1000 %; the share is cut to the
    // ceiling.
    write({10, "confused", 10 * hz, 1, 10, me, 1, ""});
    EXPECT_DOUBLE_EQ(service->sampleProcesses(1, false)[0].cpuPercent, 200.0);
}

TEST_F(ProcessListTest, FillsNameMemoryOwnerAndThreadsOfTheKeptSamples)
{
    // The length is passed because a string built from the bare literal would stop at the NUL: 40
    // characters and the NUL make 41. The kernel cuts comm to 15 characters, so the full name has
    // to come from the last part of the command path.
    write({10, "gnome-shell-cal", 0, 1, 100, me, 7, std::string("/usr/libexec/gnome-shell-calendar-server\0", 41)});
    write({11, "kworker/0:1", 0, 1, 50, 0, 1, ""});
    write({12, "passwd", 0, 1, 25, someoneElse, 2, std::string("passwd\0", 7)});
    const auto samples = makeService()->sampleProcesses(3, true);
    ASSERT_EQ(samples.size(), 3u);
    EXPECT_EQ(samples[0], (ProcessSample{10, QStringLiteral("gnome-shell-calendar-server"), 0.0, 100 * page, true, 7, 1}));
    // Kernel threads run as user 0, so this one counts as the current user's own only when the
    // tests run as root.
    EXPECT_EQ(samples[1], (ProcessSample{11, QStringLiteral("kworker/0:1"), 0.0, 50 * page, me == 0, 1, 1}));
    // Owned by the effective user: started by us but running as someone else is not ours.
    EXPECT_EQ(samples[2], (ProcessSample{12, QStringLiteral("passwd"), 0.0, 25 * page, false, 2, 1}));
}

TEST_F(ProcessListTest, SortsStablyByEitherKeyAndKeepsTheLimit)
{
    write({1, "a", 0, 1, 100, me, 1, ""});
    write({2, "b", 0, 1, 300, me, 1, ""});
    write({3, "c", 0, 1, 200, me, 1, ""});
    write({4, "d", 0, 1, 200, me, 1, ""});
    write({5, "e", 0, 1, 200, me, 1, ""});
    const auto service = makeService();
    service->takeProcessBaseline();

    // Pid 2 is not written again, so it used nothing and comes last by processor, although it has
    // the most memory.
    m_now += 1.0;
    write({1, "a", hz, 1, 100, me, 1, ""});
    write({3, "c", hz / 2, 1, 200, me, 1, ""});
    write({4, "d", hz, 1, 200, me, 1, ""});
    write({5, "e", hz / 2, 1, 200, me, 1, ""});
    // By processor: 4 and 1 share 100 % (4 has more memory); 3 and 5 share 50 % and memory, so
    // they keep the listing order.
    EXPECT_EQ(pids(service->sampleProcesses(10, false)), (std::vector<qint32>{4, 1, 3, 5, 2}));

    // The ticks are running totals. Over this second pids 1 and 4 used another hz, pid 3 another
    // hz / 2, and pid 5 none, as its value is unchanged.
    m_now += 1.0;
    write({1, "a", 2 * hz, 1, 100, me, 1, ""});
    write({3, "c", hz, 1, 200, me, 1, ""});
    write({4, "d", 2 * hz, 1, 200, me, 1, ""});
    write({5, "e", hz / 2, 1, 200, me, 1, ""});
    // By memory: 2 first; among the three with 200 pages, 4 (100 %), 3 (50 %), then 5 (0 %).
    EXPECT_EQ(pids(service->sampleProcesses(4, true)), (std::vector<qint32>{2, 4, 3, 5}));
    // A limit of zero or below gives an empty list and is not taken to mean "no limit".
    EXPECT_TRUE(service->sampleProcesses(0, true).empty());
    EXPECT_TRUE(service->sampleProcesses(-3, false).empty());
    EXPECT_EQ(service->sampleProcesses(2, true).size(), 2u);
}

TEST_F(ProcessListTest, AsynchronousRequestDeliversTheSampleOrNothingOnceTheServiceIsGone)
{
    write({10, "tool", 0, 1, 100, me, 3, ""});
    auto service = makeService();
    service->takeProcessBaseline();   // else the first list waits half a second for it
    EXPECT_EQ(pids(service->topProcesses(5, true).result()), (std::vector<qint32>{10}));

    // Occupy every thread of the readings' pool so the request cannot start before the service
    // is released. The pool's limit is left alone: lowering it under running threads leaves the
    // pool unable to finish at exit.
    QThreadPool* pool = WorkPools::readings();
    const int threads = pool->maxThreadCount();
    // The blocking tasks hold both semaphores by reference, so every task has to finish before
    // this test returns.
    QSemaphore started;
    QSemaphore release;
    for (int i = 0; i < threads; ++i) {
        pool->start([&] {
            started.release();
            release.acquire();
        });
    }
    // Waits until each pool thread is inside a blocking task. Without this, a free thread could
    // run the request before the service is released.
    started.acquire(threads);
    QFuture<std::vector<ProcessSample>> pending = service->topProcesses(5, true);
    // Drops the test's only reference while the request is still queued. The request must not keep
    // the service alive; it has to notice that it is gone and deliver an empty list.
    service.reset();
    release.release(threads);
    EXPECT_TRUE(pending.result().empty());
    // result() waits for the request alone; this also waits for the blocking tasks, which still
    // use the semaphores.
    pool->waitForDone();
}

// ---------------------------------------------------------------------------------------------
// The real machine

TEST(ProcessMonitorOnThisMachine, ReadsSaneValuesFromTheRealProc)
{
    const auto service = std::make_shared<ProcessMonitorService>();
    const CPUSnapshot first = service->cpuSnapshot();
    ASSERT_GT(first.coreCount, 0);
    // Very little time may pass between the two samples, possibly not one tick. The checks below
    // hold then too, because a sample without ticks is fully idle.
    const CPUSnapshot second = service->cpuSnapshot();
    EXPECT_EQ(second.coreCount, qint64(second.coreUsages.size()));
    for (double value : {second.totalUsage, second.userUsage, second.systemUsage, second.idle}) {
        EXPECT_GE(value, 0.0);
        EXPECT_LE(value, 1.0);
    }
    // The three shares divide the same sum of ticks, so apart from rounding they add up to 1.
    EXPECT_NEAR(second.userUsage + second.systemUsage + second.idle, 1.0, 1e-9);

    const MemorySnapshot memory = service->memorySnapshot();
    EXPECT_GT(memory.totalBytes, 64 * MiB);
    EXPECT_LE(memory.freeBytes, memory.totalBytes);
    EXPECT_LE(memory.usedBytes, memory.totalBytes);
    EXPECT_GE(memory.swapUsedBytes, 0);

    service->sampleProcesses(1, false);
    // The limit is far above the usual number of processes, so this test's own process is not cut
    // off the end of the list.
    const auto processes = service->sampleProcesses(1000000, true);
    ASSERT_FALSE(processes.empty());
    const auto self = std::find_if(processes.begin(), processes.end(),
                                   [](const ProcessSample& s) { return s.pid == ::getpid(); });
    // Has to end the test on failure, because the lines below dereference the iterator.
    ASSERT_NE(self, processes.end());
    EXPECT_FALSE(self->name.isEmpty());
    EXPECT_TRUE(self->isOwnedByCurrentUser);
    EXPECT_GE(self->threadCount, 1);
    EXPECT_GT(self->memoryBytes, 0);
    for (const ProcessSample& s : processes) {
        EXPECT_GE(s.cpuPercent, 0.0) << s.pid;
        EXPECT_GE(s.memoryBytes, 0) << s.pid;
    }
}

} // namespace
} // namespace processmonitorservicetest
