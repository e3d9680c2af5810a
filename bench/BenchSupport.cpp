#include "BenchSupport.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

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

double ownProcessorSeconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

TopPeer::TopPeer(int rounds, Clock::time_point start)
{
    const pid_t top = startTop(rounds);
    m_waiter = std::thread([this, top, start] {
        int status = 0;
        rusage usage{};
        if (top > 0 && ::wait4(top, &status, 0, &usage) == top && WIFEXITED(status) && WEXITSTATUS(status) == 0) {
            const double wall = std::chrono::duration<double>(Clock::now() - start).count();
            m_share = (seconds(usage.ru_utime) + seconds(usage.ru_stime)) / wall * 100.0;
        }
    });
}

TopPeer::~TopPeer()
{
    if (m_waiter.joinable())
        m_waiter.join();
}

double TopPeer::share()
{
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
    const int width = int(std::max({own.size(), std::strlen(top), ratio.size()}));
    std::printf("  %-*s %.3f %% of one core\n", width, own.c_str(), ownShare);
    if (topShare >= 0) {
        std::printf("  %-*s %.3f %% of one core\n", width, top, topShare);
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
    std::ifstream(report) >> run.peakKiB >> run.reportedCode >> run.cpuSeconds;
    return run;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

} // namespace bench
