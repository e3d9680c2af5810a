/*
 * Gives the benchmarks their scratch folder, inert services, generated tree, clocks and printed
 * figures. Child programs follow one path: file actions redirect their streams, posix_spawnp looks
 * them up on PATH, a wait call collects the exit status, and a program that could not be started
 * shows as a negative figure. TopPeer waits on a thread of its own so top runs beside the measured
 * work, while the other runners block their caller. Timers report milliseconds, but processor time
 * and tool runs are in seconds, so the two must not be mixed.
 */
#include "BenchSupport.h"
#include "cache_tree_generator.h"

#include "common/SafetyGuard.h"
#include "common/SettingsStore.h"
#include "platform/UserDefaults.h"
#include "services/CleanerService.h"

#include <QElapsedTimer>
#include <QtGlobal>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <random>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;

namespace bench {

namespace {

double seconds(const timeval& t)
{
    return double(t.tv_sec) + double(t.tv_usec) / 1e6;
}

// Starts top in batch mode with its output thrown away; -1 when it cannot be started.
pid_t startTop(int rounds)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // argv wants writable char pointers, so the fixed words are copied into arrays, and this
    // string must live until the spawn call returns.
    std::string count = std::to_string(rounds);
    char top[] = "top";
    char batch[] = "-b";
    char delay[] = "-d";
    char one[] = "1";
    char number[] = "-n";
    char* argv[] = {top, batch, delay, one, number, count.data(), nullptr};
    pid_t pid = -1;
    const int error = ::posix_spawnp(&pid, "top", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    return error == 0 ? pid : -1;
}

} // namespace

void preferOffscreen()
{
    // A variable that is set but empty counts as unset here.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

NumbersAndKeep readNumbersAndKeep(int argc, char** argv)
{
    NumbersAndKeep read;
    // `--keep` may stand anywhere without shifting the numbers: `5 --keep 7` gives {5, 7}. A word
    // that is no number becomes 0 through atoi and still takes its place, so number() does not
    // fall back for it.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--keep") == 0)
            read.keep = true;
        else
            read.numbers.push_back(std::atoi(argv[i]));
    }
    return read;
}

ScratchFolder::ScratchFolder(const std::string& name, const std::filesystem::path& parent)
{
    std::filesystem::path base = parent;
    if (base.empty()) {
        const char* tmp = std::getenv("TMPDIR");
        base = tmp && tmp[0] == '/' ? tmp : "/tmp";
    }
    // mkdtemp writes the chosen name over the X's in place, so the pattern has to be a string of
    // our own; afterwards it holds the real folder name.
    std::string pattern = (base / (name + "-XXXXXX")).native();
    if (!::mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        // m_path stays empty, which is what isMade() reports and what tells the destructor there
        // is nothing to remove.
        return;
    }
    m_path = std::filesystem::canonical(pattern);
}

ScratchFolder::~ScratchFolder()
{
    if (m_path.empty())
        return;
    if (m_keep) {
        std::printf("kept %s\n", m_path.c_str());
    } else {
        // With an error_code, a file system error during removal is dropped instead of thrown out
        // of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
}

AppServices::Parts partsRemovingNothing(const SafetyGuard& safety, platform::MemoryUserDefaults& defaults)
{
    // Designated initializers must keep the order in which Parts declares its members. A benchmark
    // fills the null parts it needs before it moves the result into AppServices.
    return AppServices::Parts{
        .safety = safety,
        .settings = std::make_unique<SettingsStore>(defaults),
        .permissions = nullptr,
        .cleaner = std::make_shared<const CleanerService>(
            safety, [](const platform::PinnedItem&) { return std::optional<platform::RemovalError>(); }),
        .scanner = nullptr,
        .developer = nullptr,
        .storage = nullptr,
        .processMonitor = nullptr,
        .battery = nullptr,
        .network = nullptr,
        .temperature = nullptr,
        .inventory = nullptr,
        .largeFiles = nullptr,
        .spaceMap = nullptr,
        .browser = nullptr,
        .systemData = nullptr,
        .makeProcessMonitor = {},
        .processTerminator = nullptr,
    };
}

double msSince(const QElapsedTimer& timer)
{
    // Counting nanoseconds keeps the fraction: 1,500,000 ns gives 1.5 ms.
    return double(timer.nsecsElapsed()) / 1e6;
}

double msOf(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return msSince(timer);
}

double timeCommand(std::vector<std::string> args)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    // The pointers lead into the strings of `args`, which must not change before the spawn. `args`
    // needs at least the program name, since argv[0] is what gets looked up.
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    QElapsedTimer timer;
    timer.start();
    pid_t pid = 0;
    const int spawned = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status = 0;
    // A signal can interrupt the wait with EINTR; without the retry the clock would be read while
    // the command still runs.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? msSince(timer) : -1;
}

double timeDu(const std::vector<std::filesystem::path>& folders)
{
    std::vector<std::string> args{"du", "-s"};
    for (const std::filesystem::path& folder : folders)
        args.push_back(folder.native());
    return timeCommand(std::move(args));
}

double ownProcessorSeconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    // Threads add up: two of them busy for one second count as 2 s. Only the difference between
    // two readings measures a piece of work.
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

TopPeer::TopPeer(int rounds, Clock::time_point start)
{
    // Started on the caller's thread, so the attempt to launch top is over when the constructor
    // returns; the new thread only waits.
    const pid_t top = startTop(rounds);
    m_waiter = std::thread([this, top, start] {
        int status = 0;
        rusage usage{};
        // wait4 reports the usage of this one child, where getrusage with RUSAGE_CHILDREN would
        // add up all children already reaped.
        if (top > 0 && ::wait4(top, &status, 0, &usage) == top && WIFEXITED(status) && WEXITSTATUS(status) == 0) {
            const double wall = std::chrono::duration<double>(Clock::now() - start).count();
            // With 0.05 s user and 0.03 s system time over 10 s of wall time this gives 0.8
            // percent.
            m_share = (seconds(usage.ru_utime) + seconds(usage.ru_stime)) / wall * 100.0;
        }
    });
}

TopPeer::~TopPeer()
{
    // Destroying a joinable std::thread terminates the program, and the thread writes to this
    // object, so it must end first. After share() there is nothing left to join.
    if (m_waiter.joinable())
        m_waiter.join();
}

double TopPeer::share()
{
    // The join also makes the thread's write to m_share visible here. A second call skips it and
    // returns the same figure.
    if (m_waiter.joinable())
        m_waiter.join();
    return m_share;
}

void printAgainstTop(const std::string& ownLabel, double ownShare, int rounds, double topShare)
{
    const std::string own = ownLabel + ":";
    char top[32];
    std::snprintf(top, sizeof top, "top -b -d 1 -n %-4d", rounds);
    const std::string ratio = "ratio fernsby/top:";
    // The widest label sets the column. The top label has 19 characters up to a four-digit count,
    // so a shorter own label is padded to that.
    const int width = int(std::max({own.size(), std::strlen(top), ratio.size()}));
    std::printf("  %-*s %.3f %% of one core\n", width, own.c_str(), ownShare);
    if (topShare >= 0) {
        std::printf("  %-*s %.3f %% of one core\n", width, top, topShare);
        // A share of exactly 0 is printed, but a ratio would divide by it.
        if (topShare > 0)
            std::printf("  %-*s %.2f\n", width, ratio.c_str(), ownShare / topShare);
    } else {
        std::printf("  top could not be run here; no comparison\n");
    }
}

ToolRun runTool(const std::vector<std::string>& prefix, const std::string& launcher,
                const std::vector<std::string>& args, const std::filesystem::path& output)
{
    const std::filesystem::path report = output.native() + ".peak";
    // The order matters: the prefix runs the launcher, which gets the report path first and then
    // the tool with its arguments.
    std::vector<std::string> all = prefix;
    all.push_back(launcher);
    all.push_back(report.native());
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // Returned untouched when the spawn or the wait fails, so `exited` is false and `seconds` is
    // -1.
    ToolRun run;
    pid_t pid = -1;
    const Clock::time_point start = Clock::now();
    const int spawned = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return run;
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid)
        return run;
    run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    run.exited = WIFEXITED(status);
    if (run.exited)
        run.exitStatus = WEXITSTATUS(status);
    // The report holds peak KiB, exit code and processor seconds in that order. If the file cannot
    // be opened, the fields keep their defaults.
    std::ifstream(report) >> run.peakKiB >> run.reportedCode >> run.cpuSeconds;
    return run;
}

SpaceTreeStats generateSpaceTree(const fs::path& root)
{
    // The fixed seed repeats the same draws, but the distributions in drawSize belong to the
    // standard library, so sizes may differ between library implementations.
    std::mt19937 random(20261216);
    SpaceTreeStats stats;
    std::error_code ec;
    std::vector<fs::path> leaves;
    for (int a = 0; a < 30; ++a)
        for (int b = 0; b < 80; ++b)
            for (int c = 0; c < 3; ++c) {
                const fs::path leaf =
                    root / ("top" + std::to_string(a)) / ("group" + std::to_string(b)) / ("leaf" + std::to_string(c));
                fs::create_directories(leaf, ec);
                leaves.push_back(leaf);
            }
    // 30 + 2,400 + 7,200 = 9,630 folders, matching the three loops above; change them together.
    stats.folders += 30 + 30 * 80 + 30 * 80 * 3;
    for (int i = 0; i < 288'000; ++i) {
        // Dealing files out in turn gives each of the 7,200 leaves exactly 40.
        const fs::path& leaf = leaves[static_cast<std::size_t>(i) % leaves.size()];
        const fs::path file = leaf / ((i % 13 == 0 ? ".f" : "f") + std::to_string(i));
        if (writeSizedFile(file, drawSize(random)))
            ++stats.files;
    }
    for (int chain = 0; chain < 4; ++chain) {
        fs::path folder = root / ("chain" + std::to_string(chain));
        // Each step goes one level below the last, so a chain adds 300 folders with one small note
        // in each.
        for (int depth = 0; depth < 300; ++depth) {
            folder /= "level";
            fs::create_directories(folder, ec);
            ++stats.folders;
            if (writeSizedFile(folder / "note", 1000))
                ++stats.files;
        }
    }
    fs::create_directories(root / "media", ec);
    ++stats.folders;
    // Twelve files of 64 MiB, 768 MiB in all, which the disk must have room for.
    for (int i = 0; i < 12; ++i)
        if (writeSizedFile(root / "media" / ("video" + std::to_string(i) + ".mkv"), 64LL << 20))
            ++stats.files;
    return stats;
}

double median(std::vector<double> values)
{
    // Sorts its own copy, so the caller's values keep their order. For {4, 1, 3, 2} index 2 of the
    // sorted values gives 3.
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

} // namespace bench
