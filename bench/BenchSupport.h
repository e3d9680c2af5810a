#pragma once

// Pieces the benchmarks share: the run's scratch folder and command line, timing, the peer tools
// run beside (top, du, any program through peak_memory), and the figures printed.

#include "services/AppServices.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

class QElapsedTimer;
namespace platform {
class MemoryUserDefaults;
}

namespace bench {

using Clock = std::chrono::steady_clock;

// ---- the run ----

// Draws on the offscreen platform unless QT_QPA_PLATFORM asks for another; before the
// application is made.
void preferOffscreen();

// The command line of a benchmark that takes numbers in a fixed order and `--keep`.
struct NumbersAndKeep {
    std::vector<int> numbers;
    bool keep = false;

    // The `index`th number, `fallback` when there are fewer.
    int number(std::size_t index, int fallback) const { return index < numbers.size() ? numbers[index] : fallback; }
};
NumbersAndKeep readNumbersAndKeep(int argc, char** argv);

// A fresh folder for what a run generates: `name`-XXXXXX under `parent`, else under $TMPDIR
// when that is absolute, else /tmp. Removed with all it holds when the run ends, unless kept:
// then where it is gets printed.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& name, const std::filesystem::path& parent = {});
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // False, once it has said why, when the folder could not be made.
    bool isMade() const { return !m_path.empty(); }
    // Its real path, links resolved.
    const std::filesystem::path& path() const { return m_path; }
    void keep(bool keep) { m_keep = keep; }

private:
    std::filesystem::path m_path;
    bool m_keep = false;
};

// The parts of services for a screen fed by the benchmark itself: settings in `defaults`, a
// cleaner under `safety` that removes nothing and reports no failure, and nothing else.
AppServices::Parts partsRemovingNothing(const SafetyGuard& safety, platform::MemoryUserDefaults& defaults);

// ---- timing ----

// Milliseconds on `timer` since it started.
double msSince(const QElapsedTimer& timer);
// Milliseconds `work` takes.
double msOf(const std::function<void()>& work);

// Runs `args` (its program looked up on PATH) with its standard output thrown away: wall
// milliseconds from the start to its end, negative when it could not be run or failed.
double timeCommand(std::vector<std::string> args);
// The same for `du -s` over `folders`.
double timeDu(const std::vector<std::filesystem::path>& folders);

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

// ---- generated data ----

struct SpaceTreeStats {
    std::int64_t files = 0;
    std::int64_t folders = 0;
};
// The tree a person's home might hold, about 300,000 entries below `root`: thirty top folders of
// many small folders holding small files of a cache-like mix of sizes, four chains 300 folders
// deep, and a dozen large files. The same for a given build, so runs compare.
SpaceTreeStats generateSpaceTree(const std::filesystem::path& root);

// The middle value, the upper one of the two for an even count; 0 for none.
double median(std::vector<double> values);

} // namespace bench
