/*
 * Reads the machine's figures from text files through m_fs. Each reader loads its file into a
 * local string on every call and hands it to a parser, except secondsSinceBoot(), which parses the
 * number itself. uptimeSeconds() and the two unit functions ask the running system directly, so a
 * different root in m_fs does not change them.
 */
#include "platform/SystemStats.h"

#include <charconv>
#include <cmath>
#include <ctime>
#include <string>

#include <unistd.h>

namespace platform {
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

std::optional<double> SystemStats::secondsSinceBoot() const
{
    std::string text;
    if (!m_fs.read("proc/uptime", text))
        return std::nullopt;
    double seconds = 0;
    const char* end = text.data() + text.size();
    const auto [next, error] = std::from_chars(text.data(), end, seconds);
    // from_chars stops at the first character outside the number, so "350.25 1200.50" gives 350.25
    // and the second figure is ignored. It also accepts "inf" and "nan", which the isfinite test
    // turns away.
    if (error != std::errc{} || next == text.data() || !std::isfinite(seconds) || seconds < 0)
        return std::nullopt;
    return seconds;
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
    // An unreadable command line is no failure here: the text is emptied so that nothing of a
    // failed read is used, and `comm` is still passed on.
    if (!m_fs.read("proc/" + std::to_string(process.pid) + "/cmdline", cmdline))
        cmdline.clear();
    return processDisplayName(cmdline, process.comm);
}

long SystemStats::ticksPerSecond()
{
    static const long ticks = [] {
        const long value = ::sysconf(_SC_CLK_TCK);
        // sysconf returns -1 on failure; the fallback keeps the result above zero, so it can be
        // used as a divisor.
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
