#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Parsers for the kernel's statistics texts. Pure functions of the text, so tests feed them
// whatever a kernel might print; SystemStats reads the files.
namespace platform {

// One processor's time in clock ticks, folded into the four kinds the processor sample uses.
struct CoreTicks {
    std::uint64_t user = 0;
    std::uint64_t system = 0;
    std::uint64_t idle = 0;
    std::uint64_t nice = 0;

    bool operator==(const CoreTicks&) const = default;
};

// The per-processor lines ("cpu0", "cpu1", …) of /proc/stat, in the order printed; the summary
// "cpu" line is not a processor. Empty when there are none.
std::vector<CoreTicks> parseCoreTicks(std::string_view procStat);

// The /proc/meminfo fields the memory sample uses, in bytes; a field the kernel does not print
// is 0. How each feeds the sample is written beside the parser's table of fields.
struct MemInfo {
    std::int64_t memTotal = 0;
    std::int64_t memFree = 0;
    // The kernel's estimate of what can be handed out without swapping; kernels before 3.14
    // print none.
    std::optional<std::int64_t> memAvailable;
    std::int64_t buffers = 0;
    std::int64_t cached = 0;
    std::int64_t shmem = 0;
    std::int64_t active = 0;
    std::int64_t inactive = 0;
    std::int64_t activeAnon = 0;
    std::int64_t inactiveAnon = 0;
    std::int64_t activeFile = 0;
    std::int64_t inactiveFile = 0;
    std::int64_t unevictable = 0;
    std::int64_t kernelStack = 0;
    std::int64_t pageTables = 0;
    std::int64_t slabUnreclaimable = 0;
    std::int64_t zswap = 0;
    std::int64_t swapTotal = 0;
    std::int64_t swapFree = 0;
    bool hasSwap = false;   // both swap fields were printed

    bool operator==(const MemInfo&) const = default;
};

// Nothing when the text has no "MemTotal" line.
std::optional<MemInfo> parseMemInfo(std::string_view meminfo);

// The 10-second averages of /proc/pressure/memory: the share of time, in percent, in which some
// task, or every task that wanted to run, waited for memory.
struct MemoryStall {
    double someAvg10 = 0;
    double fullAvg10 = 0;

    bool operator==(const MemoryStall&) const = default;
};

// Nothing unless both the "some" and the "full" line carry an avg10 value.
std::optional<MemoryStall> parseMemoryStall(std::string_view pressure);

// The processor's marketing name from /proc/cpuinfo: the first "model name" (x86), else the first
// "Processor" (older ARM kernels). Nothing when neither is there or the value is empty.
std::optional<QString> parseCpuBrand(std::string_view cpuinfo);

// The fields of /proc/<pid>/stat that the process list uses.
struct PidStat {
    std::int32_t pid = 0;
    std::string comm;              // the kernel's short name, at most 15 bytes
    std::uint64_t cpuTicks = 0;    // user + system time of the process itself, in clock ticks
    std::uint64_t startTime = 0;   // clock ticks after boot; tells a reused pid apart
    std::int64_t residentPages = 0;

    bool operator==(const PidStat&) const = default;
};

// The name sits in parentheses and may itself hold spaces and ")", so the fields are counted from
// the last ")". Nothing for a truncated or malformed line.
std::optional<PidStat> parsePidStat(std::string_view stat);

// From /proc/<pid>/status: the effective user id (the owner the process acts as) and the thread
// count, each absent when its line is missing or malformed.
struct PidStatus {
    std::optional<std::uint32_t> effectiveUid;
    std::optional<std::int64_t> threads;
};
PidStatus parsePidStatus(std::string_view status);

// The program name of a process from /proc/<pid>/cmdline and its short kernel name: the last path
// component of the first argument when that begins with the short name (the kernel cuts names
// at 15 bytes), else the short name itself (kernel threads have no command line, and some
// programs rewrite theirs).
QString processDisplayName(std::string_view cmdline, std::string_view comm);

} // namespace platform
