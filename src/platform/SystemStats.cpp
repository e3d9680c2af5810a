#include "platform/SystemStats.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace platform {
namespace {

bool isPidName(const char* name)
{
    if (*name == '\0' || *name == '0')
        return false;
    for (; *name; ++name) {
        if (*name < '0' || *name > '9')
            return false;
    }
    return true;
}

} // namespace

double uptimeSeconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

SystemStats::SystemStats(ProcFs fs)
    : m_fs(std::move(fs))
{
}

std::optional<std::vector<CoreTicks>> SystemStats::coreTicks() const
{
    std::string text;
    if (!m_fs.read("proc/stat", text))
        return std::nullopt;
    std::vector<CoreTicks> cores = parseCoreTicks(text);
    if (cores.empty())
        return std::nullopt;
    return cores;
}

std::optional<MemInfo> SystemStats::memInfo() const
{
    std::string text;
    if (!m_fs.read("proc/meminfo", text))
        return std::nullopt;
    return parseMemInfo(text);
}

std::optional<MemoryStall> SystemStats::memoryStall() const
{
    std::string text;
    if (!m_fs.read("proc/pressure/memory", text))
        return std::nullopt;
    return parseMemoryStall(text);
}

std::optional<QString> SystemStats::cpuBrand() const
{
    std::string text;
    if (!m_fs.read("proc/cpuinfo", text))
        return std::nullopt;
    return parseCpuBrand(text);
}

std::vector<PidStat> SystemStats::processes() const
{
    std::vector<PidStat> result;
    const int proc = m_fs.openFolder("proc");
    if (proc < 0)
        return result;
    const int listing = ::dup(proc);
    DIR* folder = listing < 0 ? nullptr : ::fdopendir(listing);
    if (!folder) {
        if (listing >= 0)
            ::close(listing);
        ::close(proc);
        return result;
    }
    std::string text;
    char relative[32];
    while (const dirent* entry = ::readdir(folder)) {
        if (!isPidName(entry->d_name))
            continue;
        std::snprintf(relative, sizeof relative, "%.20s/stat", entry->d_name);
        if (!readFileAt(proc, relative, text))
            continue;
        if (auto stat = parsePidStat(text))
            result.push_back(std::move(*stat));
    }
    ::closedir(folder);
    ::close(proc);
    // /proc lists in pid order already; a copy of it on another file system may not.
    std::sort(result.begin(), result.end(), [](const PidStat& a, const PidStat& b) { return a.pid < b.pid; });
    return result;
}

PidStatus SystemStats::processStatus(std::int32_t pid) const
{
    std::string text;
    if (!m_fs.read("proc/" + std::to_string(pid) + "/status", text))
        return {};
    return parsePidStatus(text);
}

QString SystemStats::processName(const PidStat& process) const
{
    std::string cmdline;
    if (!m_fs.read("proc/" + std::to_string(process.pid) + "/cmdline", cmdline))
        cmdline.clear();
    return processDisplayName(cmdline, process.comm);
}

long SystemStats::ticksPerSecond()
{
    static const long ticks = [] {
        const long value = ::sysconf(_SC_CLK_TCK);
        return value > 0 ? value : 100;
    }();
    return ticks;
}

std::int64_t SystemStats::pageSize()
{
    static const std::int64_t size = [] {
        const long value = ::sysconf(_SC_PAGESIZE);
        return value > 0 ? std::int64_t(value) : std::int64_t(4096);
    }();
    return size;
}

} // namespace platform
