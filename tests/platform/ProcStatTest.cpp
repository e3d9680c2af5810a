/*
 * Feeds literal copies of Linux proc text to the parsers and checks the numbers that come out, so
 * the results don't depend on the machine running the tests. Each parser takes a whole file's text
 * and answers with an empty result when the text lacks what it needs. Damaged lines are mixed in
 * with good ones to show which are skipped and which spoil the whole answer. The last test goes
 * one layer up, to SystemStats reading through a ProcFs whose root folder does not exist.
 */
#include "platform/ProcStat.h"
#include "platform/SystemStats.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

using namespace platform;
using namespace std::string_literals;

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace procstattest {
namespace {

TEST(ProcStat, FoldsTheLinuxTickFieldsIntoFourKindsPerProcessor)
{
    // user nice system idle iowait irq softirq steal guest guest_nice
    const std::string text =
        "cpu  900 90 900 9000 90 9 9 9 9 9\n"
        "cpu0 100 20 30 400 50 6 7 8 90 10\n"
        "cpu1 1 2 3 4\n"               // kernels before 2.6: four fields
        "cpu2 1 2 x 4 5 6 7 8 9 10\n"  // malformed: not a processor line we can use
        "cpu3 5 6 7\n"                 // too short
        "intr 12345 0 0\n"
        "ctxt 99\n"
        "cpu4 18446744073709551615 0 0 0 0 0 0 0 0 0\n";
    // Only cpu0, cpu1 and cpu4 survive. The summed "cpu" line is not a processor, and dropped
    // lines leave no gap, so cores[2] is cpu4: an index here is not a processor number.
    const std::vector<CoreTicks> cores = parseCoreTicks(text);
    ASSERT_EQ(cores.size(), 3u);
    // Guest time is already inside user and nice; steal and interrupts count as system time;
    // waiting for input or output is idle.
    EXPECT_EQ(cores[0], (CoreTicks{100, 30 + 6 + 7 + 8, 400 + 50, 20}));
    // The order is user, system, idle, nice, unlike the text, which puts nice second: "1 2 3 4"
    // becomes 1, 3, 4, 2. Fields an old kernel does not print count as zero.
    EXPECT_EQ(cores[1], (CoreTicks{1, 3, 4, 2}));
    // This is the largest 64-bit value; parsing into a signed type would reject the line or wrap.
    EXPECT_EQ(cores[2].user, 18446744073709551615ull);   // full 64-bit counters
    // A text with only the summed line has no processors to report.
    EXPECT_TRUE(parseCoreTicks("cpu  1 2 3 4\nintr 5\n").empty());
    EXPECT_TRUE(parseCoreTicks("").empty());
}

TEST(ProcStat, ReadsMemInfoFieldsInBytes)
{
    // The last three lines must not spoil the rest: a count without a unit, a line without a
    // colon, and a negative amount.
    const std::string text =
        "MemTotal:       16000000 kB\n"
        "MemFree:         1000000 kB\n"
        "MemAvailable:    9000000 kB\n"
        "Buffers:          300000 kB\n"
        "Cached:          5000000 kB\n"
        "Shmem:            200000 kB\n"
        "Active:          5000000 kB\n"
        "Inactive:        4000000 kB\n"
        "Active(anon):    3000000 kB\n"
        "Inactive(anon):   500000 kB\n"
        "Active(file):    2000000 kB\n"
        "Inactive(file):  3500000 kB\n"
        "Unevictable:        1000 kB\n"
        "SwapTotal:       2000000 kB\n"
        "SwapFree:        1500000 kB\n"
        "KernelStack:       20000 kB\n"
        "PageTables:        40000 kB\n"
        "SUnreclaim:       100000 kB\n"
        "Zswap:              3000 kB\n"
        "HugePages_Total:       7\n"
        "garbage line\n"
        "Mlocked: -5 kB\n";
    const auto info = parseMemInfo(text);
    // Stops the test here on failure, since the lines below dereference the optional.
    ASSERT_TRUE(info.has_value());
    // The LL suffix keeps the multiplication in 64 bits: 16000000 * 1024 is 16384000000, which
    // does not fit in 32.
    EXPECT_EQ(info->memTotal, 16000000LL * 1024);
    EXPECT_EQ(info->memFree, 1000000LL * 1024);
    EXPECT_EQ(info->memAvailable, 9000000LL * 1024);
    EXPECT_EQ(info->buffers, 300000LL * 1024);
    EXPECT_EQ(info->cached, 5000000LL * 1024);
    EXPECT_EQ(info->shmem, 200000LL * 1024);
    EXPECT_EQ(info->active, 5000000LL * 1024);
    EXPECT_EQ(info->inactive, 4000000LL * 1024);
    // "Active", "Active(anon)" and "Active(file)" share a beginning but have different values, so
    // a key matched by its prefix alone would show up here.
    EXPECT_EQ(info->activeAnon, 3000000LL * 1024);
    EXPECT_EQ(info->inactiveAnon, 500000LL * 1024);
    EXPECT_EQ(info->activeFile, 2000000LL * 1024);
    EXPECT_EQ(info->inactiveFile, 3500000LL * 1024);
    EXPECT_EQ(info->unevictable, 1000LL * 1024);
    EXPECT_EQ(info->kernelStack, 20000LL * 1024);
    EXPECT_EQ(info->pageTables, 40000LL * 1024);
    EXPECT_EQ(info->slabUnreclaimable, 100000LL * 1024);
    EXPECT_EQ(info->zswap, 3000LL * 1024);
    EXPECT_EQ(info->swapTotal, 2000000LL * 1024);
    EXPECT_EQ(info->swapFree, 1500000LL * 1024);
    EXPECT_TRUE(info->hasSwap);

    // MemTotal is the field the parser cannot do without; a text lacking it gives no result at
    // all.
    EXPECT_FALSE(parseMemInfo("MemFree: 100 kB\n").has_value());
    // SwapTotal without SwapFree does not count as swap, because the used amount could not be
    // worked out from it.
    const auto noSwap = parseMemInfo("MemTotal: 100 kB\nSwapTotal: 5 kB\n");
    ASSERT_TRUE(noSwap.has_value());
    EXPECT_FALSE(noSwap->hasSwap);
    EXPECT_FALSE(noSwap->memAvailable.has_value()) << "a kernel that prints no estimate";
}

TEST(ProcStat, ReadsTheTenSecondStallAverages)
{
    // Only avg10 is taken from each line: 1.50 from "some" and 0.25 from "full".
    EXPECT_EQ(parseMemoryStall("some avg10=1.50 avg60=0.00 avg300=0.00 total=10\n"
                               "full avg10=0.25 avg60=0.00 avg300=0.00 total=2\n"),
              (MemoryStall{1.5, 0.25}));
    // Both lines are required; a missing "full" must not pass for a stall of zero.
    EXPECT_FALSE(parseMemoryStall("some avg10=1.50 avg60=0.00 avg300=0.00 total=10\n").has_value());
    EXPECT_FALSE(parseMemoryStall("some avg10=abc\nfull avg10=0.00\n").has_value());
    EXPECT_FALSE(parseMemoryStall("").has_value());
}

TEST(ProcStat, FindsTheProcessorBrand)
{
    // The first "model name" wins over the second processor's, and the run of spaces before E5
    // shrinks to one.
    EXPECT_EQ(parseCpuBrand("processor\t: 0\nvendor_id\t: GenuineIntel\n"
                            "model name\t: Intel(R) Xeon(R) CPU           E5-2680 v4 @ 2.40GHz\n"
                            "processor\t: 1\nmodel name\t: second\n"),
              QStringLiteral("Intel(R) Xeon(R) CPU E5-2680 v4 @ 2.40GHz"));
    // Without a "model name", the capitalised "Processor" line gives the brand; the lower-case one
    // holds just an index.
    EXPECT_EQ(parseCpuBrand("Processor\t: ARMv7 Processor rev 4 (v7l)\nprocessor\t: 0\n"),
              QStringLiteral("ARMv7 Processor rev 4 (v7l)"));
    // A "model name" with nothing after the colon counts as no brand.
    EXPECT_FALSE(parseCpuBrand("processor\t: 0\nCPU implementer\t: 0x41\nmodel name\t:\n").has_value());
}

// Supplies the state and the ten fields after it, so that a tail starts at utime, the fourteenth
// field of the stat line.
std::string statLine(const std::string& pidAndName, const std::string& tail)
{
    return pidAndName + " S 1 1 1 0 -1 4194560 10 0 0 0 " + tail;
}

TEST(ProcStat, ReadsPidStatCountingFieldsFromTheLastParenthesis)
{
    // utime stime cutime cstime priority nice threads itreal starttime vsize rss …
    const auto stat = parsePidStat(statLine("4242 (my (odd) name) x)", "70 30 5 5 20 0 3 0 12345 999 250 0 0"));
    ASSERT_TRUE(stat.has_value());
    EXPECT_EQ(stat->pid, 4242);
    EXPECT_EQ(stat->comm, "my (odd) name) x");
    EXPECT_EQ(stat->cpuTicks, 100u);   // children's time is not the process's own
    EXPECT_EQ(stat->startTime, 12345u);
    EXPECT_EQ(stat->residentPages, 250);

    // Ends at the start time, so the resident size is missing and the whole line is refused.
    EXPECT_FALSE(parsePidStat(statLine("42 (cut)", "70 30 5 5 20 0 3 0 12345")).has_value());
    // Here the pid is not a number; the next line has a negative stime.
    EXPECT_FALSE(parsePidStat(statLine("x (name)", "70 30 5 5 20 0 3 0 12345 999 250")).has_value());
    EXPECT_FALSE(parsePidStat(statLine("42 (name)", "70 -3 5 5 20 0 3 0 12345 999 250")).has_value());
    EXPECT_FALSE(parsePidStat("").has_value());
}

TEST(ProcStat, ReadsEffectiveOwnerAndThreadsFromStatus)
{
    // The second Uid number is the effective one. It is 0 while the real one is 1000, so reading
    // the wrong column would fail.
    const PidStatus status = parsePidStatus("Name:\tbash\nUid:\t1000\t0\t0\t0\nGid:\t5\t5\t5\t5\nThreads:\t7\n");
    EXPECT_EQ(status.effectiveUid, 0u);
    EXPECT_EQ(status.threads, 7);
    // A single Uid number leaves the effective one unset rather than borrowing the real one.
    const PidStatus empty = parsePidStatus("Name:\tbash\nUid:\t1000\n");
    EXPECT_FALSE(empty.effectiveUid.has_value());
    EXPECT_FALSE(empty.threads.has_value());
}

TEST(ProcStat, NamesProcessesByProgramWhenTheShortNameWasCut)
{
    // The command line is a std::string because its words end in NUL bytes; the s suffix on the
    // literals keeps them, where a char pointer would stop at the first. The kernel cuts the short
    // name to 15 characters, as in "gnome-shell-cal".
    struct Case { const char* name; std::string cmdline; const char* comm; const char* expected; };
    const Case cases[] = {
        {"CutShortName", "/usr/libexec/gnome-shell-calendar-server\0--flag\0"s,
         "gnome-shell-cal", "gnome-shell-calendar-server"},
        {"PathWithSpaces", "/opt/My App/bin/My App\0"s, "My App", "My App"},
        {"KernelThread", "", "kworker/0:1", "kworker/0:1"},
        {"RewrittenCommandLine", "sshd: alice@pts/0\0"s, "sshd", "sshd"},
        {"ScriptRunByInterpreter", "/usr/bin/python3\0/home/a/tool.py\0"s, "tool.py", "tool.py"},
        {"TrailingSlash", "/usr/bin/thing/\0"s, "thing", "thing"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(processDisplayName(c.cmdline, c.comm), QString::fromUtf8(c.expected)) << c.name;
}

TEST(SystemStats, ReadsNothingFromAMissingRoot)
{
    TempDir root;
    // The folder "missing" is never created, so every read below finds no file.
    const SystemStats stats{ProcFs{root / "missing"}};
    EXPECT_FALSE(stats.coreTicks().has_value());
    EXPECT_FALSE(stats.memInfo().has_value());
    EXPECT_FALSE(stats.memoryStall().has_value());
    EXPECT_FALSE(stats.cpuBrand().has_value());
    // The status itself is not optional; absence shows in its fields.
    EXPECT_FALSE(stats.processStatus(1).threads.has_value());
}

} // namespace
} // namespace procstattest
