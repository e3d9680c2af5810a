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

#include "BenchSupport.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>

using bench::Clock;
using bench::ownProcessorSeconds;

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
    bench::TopPeer top(rounds, start);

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
    const double topShare = top.share();

    std::printf("dashboard sampling set, %d rounds of 1 s (%zu values read)\n", rounds, values);
    for (const Sampler& sampler : samplers)
        std::printf("  %-20s %7.3f ms per round\n", sampler.name, sampler.seconds / rounds * 1000.0);
    bench::printAgainstTop("fernsby samplers", ownShare, rounds, topShare);
    const bool met = ownShare < 0.5 && (topShare < 0 || ownShare < topShare);
    std::printf("  goal (< 0.5 %% of one core, below top): %s\n", met ? "met" : "missed");
    return met ? 0 : 1;
}
