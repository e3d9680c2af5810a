/*
 * Turns the text of kernel statistics files into small structs and strings that own their data.
 * Apart from parsePidStat and processDisplayName, the parsers walk the text line by line and skip
 * lines they do not know. nextLine and nextToken take pieces off the front of the view they are
 * given, so the order of those calls decides which column is read. No state is kept from one call
 * to the next.
 */
#include "platform/ProcStat.h"
#include "platform/TextScan.h"

#include <charconv>
#include <limits>

namespace platform {
namespace {

using namespace text;

std::int64_t kibibytesToBytes(std::int64_t kib)
{
    // The largest count whose product still fits, 9007199254740991. Anything above is capped at
    // the maximum, because signed overflow would be undefined behaviour.
    constexpr std::int64_t limit = std::numeric_limits<std::int64_t>::max() / 1024;
    return kib > limit ? std::numeric_limits<std::int64_t>::max() : kib * 1024;
}

bool startsWith(std::string_view text, std::string_view prefix)
{
    // substr shortens the count to what is there, so a text shorter than the prefix simply
    // compares unequal.
    return text.substr(0, prefix.size()) == prefix;
}

} // namespace

std::vector<CoreTicks> parseCoreTicks(std::string_view procStat)
{
    std::vector<CoreTicks> cores;
    while (!procStat.empty()) {
        std::string_view line = nextLine(procStat);
        const std::string_view name = nextToken(line);
        // The length test drops the three-character summary "cpu" and runs first, so substr(3)
        // never starts beyond the end of a shorter name.
        if (name.size() < 4 || !startsWith(name, "cpu") || !number<unsigned>(name.substr(3)))
            continue;
        // user nice system idle iowait irq softirq steal guest guest_nice; kernels before 2.6
        // print only the first four, later ones add fields at the end.
        std::uint64_t field[10] = {};
        int count = 0;
        bool valid = true;
        // Stops at the end of the line or after ten fields, so columns added later are ignored.
        // Fields that are not printed keep their 0, which lets the sums below include them without
        // a check.
        for (; count < 10; ++count) {
            const std::string_view token = nextToken(line);
            if (token.empty())
                break;
            const auto value = number<std::uint64_t>(token);
            if (!value) {
                valid = false;
                break;
            }
            field[count] = *value;
        }
        if (!valid || count < 4)
            continue;
        // For "cpu0 100 5 30 800 20 1 2 3 0 0" this gives user 100, nice 5, system 30+1+2+3 = 36
        // and idle 800+20 = 820.
        CoreTicks ticks;
        // The kernel already counts guest time inside user and guest_nice inside nice.
        ticks.user = field[0];
        ticks.nice = field[1];
        // Interrupt handling and time taken by the hypervisor kept this processor from the idle
        // loop just as kernel work does.
        ticks.system = field[2] + field[5] + field[6] + field[7];
        // Waiting for input or output is idle time: the processor could have run something else.
        ticks.idle = field[3] + field[4];
        // The processor's number is checked but not stored, so an index in the result is a
        // position in the text: with only "cpu0" and "cpu2" printed, index 1 is cpu2.
        cores.push_back(ticks);
    }
    return cores;
}

std::optional<MemInfo> parseMemInfo(std::string_view meminfo)
{
    MemInfo info;
    bool hasTotal = false;
    bool hasSwapTotal = false;
    bool hasSwapFree = false;
    while (!meminfo.empty()) {
        const std::string_view line = nextLine(meminfo);
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos)
            continue;
        const std::string_view key = line.substr(0, colon);
        std::string_view rest = line.substr(colon + 1);
        const auto value = number<std::int64_t>(nextToken(rest));
        if (!value || *value < 0)
            continue;
        // The value has already been taken from rest, so this token is the unit. "16384 kB"
        // becomes 16777216 bytes; a number without that unit is kept as it is.
        const std::int64_t bytes = nextToken(rest) == "kB" ? kibibytesToBytes(*value) : *value;
        // Handled apart from the table because the member is optional, which keeps "not printed"
        // distinct from a printed 0.
        if (key == "MemAvailable") {
            info.memAvailable = bytes;
            continue;
        }
        // Each field and the figure of the memory sample it feeds (ProcessMonitorService):
        struct Field { std::string_view key; std::int64_t MemInfo::*member; };
        static constexpr Field fields[] = {
            {"MemTotal", &MemInfo::memTotal},              // total; used = MemTotal − MemAvailable
            {"MemFree", &MemInfo::memFree},                // free; without MemAvailable:
            {"Buffers", &MemInfo::buffers},                //   available = MemFree + Buffers
            {"Cached", &MemInfo::cached},                  //   + Cached − Shmem
            {"Shmem", &MemInfo::shmem},
            {"Active", &MemInfo::active},                  // active (shown, not part of used)
            {"Inactive", &MemInfo::inactive},              // cached, on kernels without file lists
            {"Active(anon)", &MemInfo::activeAnon},        // app = anonymous pages
            {"Inactive(anon)", &MemInfo::inactiveAnon},
            {"Active(file)", &MemInfo::activeFile},        // cached = file pages
            {"Inactive(file)", &MemInfo::inactiveFile},
            {"Unevictable", &MemInfo::unevictable},        // wired = Unevictable + KernelStack
            {"KernelStack", &MemInfo::kernelStack},        //   + PageTables + SUnreclaim
            {"PageTables", &MemInfo::pageTables},
            {"SUnreclaim", &MemInfo::slabUnreclaimable},
            {"Zswap", &MemInfo::zswap},                    // compressed = the zswap pool
            {"SwapTotal", &MemInfo::swapTotal},            // swap used = SwapTotal − SwapFree
            {"SwapFree", &MemInfo::swapFree},
        };
        for (const Field& field : fields) {
            if (field.key == key) {
                // Writes through the member pointer of the matching row, so a further plain field
                // needs only a member and a table row. If a key appears twice, the later line
                // wins.
                info.*field.member = bytes;
                hasTotal |= key == "MemTotal";
                hasSwapTotal |= key == "SwapTotal";
                hasSwapFree |= key == "SwapFree";
                break;
            }
        }
    }
    if (!hasTotal)
        return std::nullopt;
    // Depends on the lines being present, not on their values: "SwapTotal: 0 kB" together with
    // "SwapFree: 0 kB" still sets hasSwap.
    info.hasSwap = hasSwapTotal && hasSwapFree;
    return info;
}

std::optional<MemoryStall> parseMemoryStall(std::string_view pressure)
{
    std::optional<double> some;
    std::optional<double> full;
    while (!pressure.empty()) {
        std::string_view line = nextLine(pressure);
        const std::string_view kind = nextToken(line);
        if (kind != "some" && kind != "full")
            continue;
        for (std::string_view token = nextToken(line); !token.empty(); token = nextToken(line)) {
            if (!startsWith(token, "avg10="))
                continue;
            // The conditional picks which of the two optionals is assigned. A line "some
            // avg10=0.12 avg60=0.05" stores 0.12 in some; a negative or unreadable value leaves
            // the optional as it was.
            if (const auto value = number<double>(token.substr(6)); value && *value >= 0)
                (kind == "some" ? some : full) = *value;
            break;
        }
    }
    if (!some || !full)
        return std::nullopt;
    return MemoryStall{*some, *full};
}

std::optional<QString> parseCpuBrand(std::string_view cpuinfo)
{
    std::optional<QString> processor;
    while (!cpuinfo.empty()) {
        const std::string_view line = nextLine(cpuinfo);
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos)
            continue;
        const std::string_view key = trimmed(line.substr(0, colon));
        const std::string_view value = trimmed(line.substr(colon + 1));
        // An empty value is passed over rather than returned, so a later line with the same key
        // can still supply the name.
        if (value.empty())
            continue;
        // Brand strings pad with runs of spaces; one space reads better.
        const QString text = QString::fromUtf8(value.data(), qsizetype(value.size())).simplified();
        if (key == "model name")
            return text;
        // Only remembered, not returned, because a "model name" further down takes precedence. The
        // first one found is kept.
        if (key == "Processor" && !processor)
            processor = text;
    }
    return processor;
}

std::optional<PidStat> parsePidStat(std::string_view stat)
{
    const size_t open = stat.find('(');
    // Searching from the end keeps a ")" inside the name from ending it early: "42 (a) b) S 1 …"
    // yields the name "a) b" and leaves "S" as the first field after it.
    const size_t close = stat.rfind(')');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open)
        return std::nullopt;
    const auto pid = number<std::int32_t>(trimmed(stat.substr(0, open)));
    if (!pid || *pid <= 0)
        return std::nullopt;

    // Fields after the name, numbered as in proc(5) from 3 (state) on; the last one used is 24.
    std::string_view rest = stat.substr(close + 1);
    // Holds fields 3 to 24, so field n sits at index n - 3 and field 24 takes the last slot, 21.
    // Reading a later field means enlarging the array, which also makes lines without that field
    // fail.
    std::string_view field[22];
    for (std::string_view& token : field) {
        token = nextToken(rest);
        if (token.empty())
            return std::nullopt;
    }
    const auto utime = number<std::uint64_t>(field[14 - 3]);
    const auto stime = number<std::uint64_t>(field[15 - 3]);
    const auto startTime = number<std::uint64_t>(field[22 - 3]);
    const auto rss = number<std::int64_t>(field[24 - 3]);
    // One unreadable number rejects the whole line, so a caller never gets a PidStat with a
    // made-up zero for ticks or start time.
    if (!utime || !stime || !startTime || !rss)
        return std::nullopt;

    PidStat result;
    result.pid = *pid;
    result.comm.assign(stat.substr(open + 1, close - open - 1));
    result.cpuTicks = *utime + *stime;
    result.startTime = *startTime;
    // The field is parsed as signed, so a negative count is accepted and reported as 0 instead of
    // discarding the process.
    result.residentPages = *rss < 0 ? 0 : *rss;
    return result;
}

PidStatus parsePidStatus(std::string_view status)
{
    PidStatus result;
    while (!status.empty()) {
        std::string_view line = nextLine(status);
        const std::string_view key = nextToken(line);
        // The key is a whitespace-separated token and therefore still carries its colon.
        if (key == "Uid:") {
            // Called only to step past the first number. For "Uid: 1000 0 0 0" the next call then
            // reads the effective id, 0.
            nextToken(line);   // real
            result.effectiveUid = number<std::uint32_t>(nextToken(line));
        } else if (key == "Threads:") {
            result.threads = number<std::int64_t>(nextToken(line));
        }
    }
    return result;
}

QString processDisplayName(std::string_view cmdline, std::string_view comm)
{
    // Arguments are separated by NUL bytes. Without one, find returns npos and the whole text
    // counts as the program.
    std::string_view program = cmdline.substr(0, cmdline.find('\0'));
    // Trailing slashes would leave nothing after the last one. A lone "/" is kept, so the view is
    // not emptied here.
    while (program.size() > 1 && program.back() == '/')
        program.remove_suffix(1);
    const size_t slash = program.rfind('/');
    const std::string_view last = slash == std::string_view::npos ? program : program.substr(slash + 1);
    // With comm "gnome-terminal-", the path "/usr/libexec/gnome-terminal-server" gives the full
    // "gnome-terminal-server". With comm "backup" and "/usr/bin/python3" the beginnings differ, so
    // "backup" is shown.
    const std::string_view name = !comm.empty() && startsWith(last, comm) ? last : comm;
    return QString::fromUtf8(name.data(), qsizetype(name.size()));
}

} // namespace platform
