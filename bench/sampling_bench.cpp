// Runs the dashboard's sampling set (processor, memory, the five busiest processes, network,
// battery, temperatures) once a second and reports the processor time it used as a share of one
// core, beside `top -b -d 1 -n <seconds>` run at the same time and measured the same way (user and
// system time over wall time). Goal: under 0.5 % of one core, and below top.
//
//   sampling_bench [seconds]      (default 30)
//
// The figures depend on the machine: nearly all the time goes to the kernel printing
// /proc/<pid>/stat for every process, so they grow with the number of processes and with the
// cost of a system call (high in virtual machines). The ratio to top is the steadier figure.

#include "services/BatteryService.h"
#include "services/NetworkService.h"
#include "services/ProcessMonitorService.h"
#include "services/TemperatureService.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double seconds(const timeval& t)
{
    return double(t.tv_sec) + double(t.tv_usec) / 1e6;
}

// Every thread of this process, the worker that samples the process list included.
double ownProcessorSeconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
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

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;

    // The services as the container holds them, made before the clock starts.
    const auto processes = std::make_shared<ProcessMonitorService>();
    NetworkService network;
    BatteryService battery;
    TemperatureService temperatures;

    std::size_t values = 0;   // what was read, so no sample can be optimised away
    struct Sampler {
        const char* name;
        std::function<void()> sample;
        double seconds = 0;
    };
    std::array<Sampler, 6> samplers{{
        {"processor", [&] { values += processes->cpuSnapshot().coreUsages.size(); }},
        {"memory", [&] { values += std::size_t(processes->memorySnapshot().totalBytes > 0); }},
        {"5 busiest processes", [&] { values += processes->topProcesses(5, false).result().size(); }},
        {"network", [&] { values += network.snapshot().interfaces.size(); }},
        {"battery", [&] { values += std::size_t(battery.snapshot().isPresent); }},
        {"temperatures", [&] { values += temperatures.snapshot().readings.size(); }},
    }};

    const auto start = Clock::now();
    const pid_t top = startTop(rounds);
    // top is reaped the moment it ends, so its wall time is its own, not this loop's.
    double topShare = -1;
    std::thread topWaiter([top, start, &topShare] {
        int status = 0;
        rusage usage{};
        if (top > 0 && ::wait4(top, &status, 0, &usage) == top && WIFEXITED(status) && WEXITSTATUS(status) == 0) {
            const double wall = std::chrono::duration<double>(Clock::now() - start).count();
            topShare = (seconds(usage.ru_utime) + seconds(usage.ru_stime)) / wall * 100.0;
        }
    });

    const double processorBefore = ownProcessorSeconds();
    for (int round = 0; round < rounds; ++round) {
        std::this_thread::sleep_until(start + std::chrono::seconds(round));
        for (Sampler& sampler : samplers) {
            const double before = ownProcessorSeconds();
            sampler.sample();
            sampler.seconds += ownProcessorSeconds() - before;
        }
    }
    // The last round is measured over a whole second like the others.
    std::this_thread::sleep_until(start + std::chrono::seconds(rounds));
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    const double ownShare = (ownProcessorSeconds() - processorBefore) / wall * 100.0;
    topWaiter.join();

    std::printf("dashboard sampling set, %d rounds of 1 s (%zu values read)\n", rounds, values);
    for (const Sampler& sampler : samplers)
        std::printf("  %-20s %7.3f ms per round\n", sampler.name, sampler.seconds / rounds * 1000.0);
    std::printf("  fernsby samplers:    %.3f %% of one core\n", ownShare);
    if (topShare >= 0) {
        std::printf("  top -b -d 1 -n %-4d %.3f %% of one core\n", rounds, topShare);
        if (topShare > 0)
            std::printf("  ratio fernsby/top:   %.2f\n", ownShare / topShare);
    } else {
        std::printf("  top could not be run here; no comparison\n");
    }
    const bool met = ownShare < 0.5 && (topShare < 0 || ownShare < topShare);
    std::printf("  goal (< 0.5 %% of one core, below top): %s\n", met ? "met" : "missed");
    return met ? 0 : 1;
}
