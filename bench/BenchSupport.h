#pragma once

// Pieces the benchmarks share: measuring processor time against top running beside them, and
// running a peer tool through peak_memory.

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

// Processor time of every thread of this process so far, in seconds.
double ownProcessorSeconds();

// Runs `top -b -d 1 -n <rounds>` with its output thrown away, from `start` on. top is reaped the
// moment it ends, so its wall time is its own, not the caller's.
class TopPeer {
public:
    TopPeer(int rounds, Clock::time_point start);
    ~TopPeer();
    TopPeer(const TopPeer&) = delete;
    TopPeer& operator=(const TopPeer&) = delete;

    // Waits for top; its user and system time over its wall time, in percent of one core, or -1
    // when it could not be run or failed.
    double share();

private:
    std::thread m_waiter;
    double m_share = -1;
};

// Prints `ownShare` (percent of one core) under `ownLabel`, top's share over `rounds` seconds and
// their ratio, the figures in one column; says so when top could not be run (`topShare` < 0).
void printAgainstTop(const std::string& ownLabel, double ownShare, int rounds, double topShare);

struct ToolRun {
    bool exited = false;   // peak_memory was started and exited normally
    int exitStatus = -1;   // peak_memory's exit status, the tool's own
    int reportedCode = -1; // the tool's exit status as peak_memory wrote it; -1 without a report
    double seconds = -1;   // wall time from spawn to exit, start-up included; -1 unless waited for
    double cpuSeconds = 0; // user and system
    long peakKiB = 0;
};

// Runs `args` through `launcher` (peak_memory), behind `prefix` (e.g. taskset), with its standard
// output in `output` and peak_memory's report beside it in `output` + ".peak".
ToolRun runTool(const std::vector<std::string>& prefix, const std::string& launcher,
                const std::vector<std::string>& args, const std::filesystem::path& output);

// The middle value, the upper one of the two for an even count; 0 for none.
double median(std::vector<double> values);

} // namespace bench
