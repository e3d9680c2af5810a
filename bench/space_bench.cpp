// Times the space map's listing of a generated tree against `du -s` and `gdu` (non-interactive),
// checks that the sizes agree with `du -s -B1`, and prints each tool's peak memory. Goals: at
// most 0.5 × du -s on all cores and 1.0 × du -s on two cores, faster than gdu in both, and far
// less memory than gdu.
//
//   space_bench [--runs N] [--dir FOLDER] [--keep] [--flat]
//
// --runs  timed runs per tool and setting; the median is printed (default 3)
// --dir   where the temporary tree goes (default $TMPDIR or /tmp); removed at the end
// --keep  leave the tree in place and print where it is
// (--list FOLDER runs one listing and prints its total and its own time: the timed child)
//
// The tree (about 300,000 entries): thirty top folders of many small folders holding small
// files of a cache-like mix of sizes, a few chains 300 folders deep, and a dozen large files.
// Each tool runs once untimed first, so all timed runs read a warm page cache, then as its own
// process started through peak_memory (wall time from spawn to exit, start-up included; peak
// memory the process's own), on all the machine's cores and again pinned with taskset -c 0,1.
// The listing counts regular files only; du also counts the folders' own blocks, so the check
// adds those (read here with lstat) to the listing's total before comparing.
//
// Then a flat folder of 100,000 small files is listed in this process as the space map screen
// lists it, with a progress callback that keeps every report, against the same listing without
// one (goal: at most 1.2 times as long). `--flat` runs this part alone.

#include "BenchSupport.h"
#include "cache_tree_generator.h"

#include "platform/CancellationToken.h"
#include "platform/DirectoryWalker.h"
#include "services/SpaceMapService.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using bench::Clock;

namespace {

// What du counts beyond the listing: the blocks of the folders themselves, the root's included.
std::int64_t folderBlocks(const fs::path& root)
{
    std::int64_t bytes = platform::readMetadata(root)->sizeOnDisk();
    platform::walkDirectory(root, platform::WalkOptions{}, [&](const platform::WalkEntry& entry) {
        if (entry.metadata().isDirectory())
            bytes += entry.metadata().sizeOnDisk();
        return platform::WalkAction::proceed;
    });
    return bytes;
}

struct Run {
    double milliseconds = -1;
    long peakKiB = 0;
    std::string output;
};

// A tool's run counts only when it and peak_memory both exit 0; its output is kept beside
// `scratch`.
Run runTool(const std::vector<std::string>& prefix, const std::string& launcher, const std::vector<std::string>& args,
            const fs::path& scratch)
{
    const fs::path output = scratch.native() + ".out";
    const bench::ToolRun tool = bench::runTool(prefix, launcher, args, output);
    Run run;
    if (tool.seconds < 0 || !tool.exited || tool.exitStatus != 0)
        return run;
    run.milliseconds = tool.reportedCode == 0 ? tool.seconds * 1000.0 : -1;
    run.peakKiB = tool.peakKiB;
    std::ifstream in(output);
    std::stringstream text;
    text << in.rdbuf();
    run.output = text.str();
    return run;
}

int listOnce(const fs::path& root)
{
    const SpaceMapService service({}, nullptr);
    const Clock::time_point start = Clock::now();
    const SpaceListing listing = service.listing(root, 12, SpaceMapService::standardBudget, CancellationToken::never());
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    std::printf("%lld %d %.3f\n", static_cast<long long>(listing.totalBytes), listing.isPartial ? 1 : 0, ms);
    return 0;
}

// The flat folder: the listing with the screen's kind of progress callback against none.
bool flatFolder(const fs::path& base, int runs)
{
    const fs::path flat = base / "flat";
    std::error_code ec;
    fs::create_directories(flat, ec);
    std::mt19937 random(20261217);
    int written = 0;
    for (int i = 0; i < 100'000; ++i)
        if (bench::writeSizedFile(flat / ("file" + std::to_string(i)), 1 + random() % 8000))
            ++written;
    std::printf("flat folder: %d files\n", written);

    const SpaceMapService service({}, nullptr);
    SpaceListing plain;
    SpaceListing reported;
    SpaceListing lastReport;  // what the screen keeps to draw
    int reports = 0;
    const auto timed = [&](bool withProgress) {
        SpaceMapService::Progress progress;
        if (withProgress)
            progress = [&](const SpaceMapProgress& report) {
                ++reports;
                lastReport = report.partial;
            };
        const Clock::time_point start = Clock::now();
        SpaceListing listing = service.listing(flat, 12, SpaceMapService::standardBudget, CancellationToken::never(),
                                               progress);
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        (withProgress ? reported : plain) = std::move(listing);
        return ms;
    };
    timed(false);  // warm-up, untimed
    std::vector<double> without;
    std::vector<double> with;
    for (int r = 0; r < runs; ++r) {
        without.push_back(timed(false));
        reports = 0;
        with.push_back(timed(true));
    }
    const double a = bench::median(without);
    const double b = bench::median(with);
    lastReport.isPartial = reported.isPartial;
    const bool same = plain == reported && lastReport == reported;
    std::printf("flat folder, median of %d:\n  without progress %8.1f ms\n  with progress    %8.1f ms (%d reports)\n",
                runs, a, b, reports);
    std::printf("  with / without: %.2f   (goal: at most 1.2)   listings and last report %s\n",
                b / std::max(a, 0.001), same ? "identical" : "DIFFERENT");
    fs::remove_all(flat, ec);
    return same;
}

} // namespace

int main(int argc, char** argv)
{
    int runs = 3;
    bool keep = false;
    bool flatOnly = false;
    fs::path base;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--list" && i + 1 < argc)
            return listOnce(argv[i + 1]);
        if (arg == "--runs" && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--dir" && i + 1 < argc)
            base = argv[++i];
        else if (arg == "--keep")
            keep = true;
        else if (arg == "--flat")
            flatOnly = true;
        else {
            std::fprintf(stderr, "usage: %s [--runs N] [--dir FOLDER] [--keep] [--flat]\n", argv[0]);
            return 2;
        }
    }

    bench::ScratchFolder folder("fernsby-space-bench", base);
    if (!folder.isMade())
        return 1;
    if (flatOnly)
        return flatFolder(folder.path(), runs) ? 0 : 1;
    folder.keep(keep);
    const fs::path root = folder.path() / "tree";
    const Clock::time_point generation = Clock::now();
    const bench::SpaceTreeStats stats = bench::generateSpaceTree(root);
    std::printf("tree: %lld files, %lld folders under %s (%.1f s)\n", static_cast<long long>(stats.files),
                static_cast<long long>(stats.folders), root.c_str(),
                std::chrono::duration<double>(Clock::now() - generation).count());

    const std::string self = fs::canonical("/proc/self/exe").native();
    const std::string launcher = (fs::path(self).parent_path() / "peak_memory").native();
    const fs::path scratch = folder.path() / "run";

    // The sizes first: the listing plus the folders' blocks against du's allocated bytes.
    const Run sized = runTool({}, launcher, {"du", "-s", "-B1", root.native()}, scratch);
    const Run listed = runTool({}, launcher, {self, "--list", root.native()}, scratch);
    const long long duBytes = std::atoll(sized.output.c_str());
    const long long listingBytes = std::atoll(listed.output.c_str());
    const long long folders = folderBlocks(root);
    std::printf("sizes: listing %lld + folders %lld = %lld, du -s -B1 %lld: %s\n", listingBytes, folders,
                listingBytes + folders, duBytes, listingBytes + folders == duBytes ? "equal" : "DIFFERENT");

    struct Tool {
        const char* name;
        std::vector<std::string> args;
    };
    const std::vector<Tool> tools{{"listing", {self, "--list", root.native()}},
                                  {"du -s", {"du", "-s", root.native()}},
                                  {"gdu", {"gdu", "-n", "-p", "-c", "--no-prefix", root.native()}}};
    struct Setting {
        const char* name;
        std::vector<std::string> prefix;
    };
    const std::vector<Setting> settings{{"all cores", {}}, {"taskset -c 0,1", {"taskset", "-c", "0,1"}}};

    bool allRan = true;
    for (const Setting& setting : settings) {
        std::vector<double> medians;
        std::vector<long> peaks;
        std::vector<double> inner;
        for (const Tool& tool : tools) {
            runTool(setting.prefix, launcher, tool.args, scratch);  // warm-up, untimed
            std::vector<double> times;
            std::vector<double> own;
            long peak = 0;
            for (int r = 0; r < runs; ++r) {
                const Run run = runTool(setting.prefix, launcher, tool.args, scratch);
                if (run.milliseconds < 0) {
                    allRan = false;
                    std::fprintf(stderr, "%s could not be run\n", tool.name);
                    break;
                }
                times.push_back(run.milliseconds);
                peak = std::max(peak, run.peakKiB);
                if (std::string(tool.name) == "listing") {
                    std::istringstream fields(run.output);
                    long long bytes = 0;
                    int partial = 0;
                    double ms = 0;
                    fields >> bytes >> partial >> ms;
                    own.push_back(ms);
                }
            }
            medians.push_back(times.empty() ? -1 : bench::median(times));
            peaks.push_back(peak);
            inner.push_back(own.empty() ? -1 : bench::median(own));
        }
        std::printf("%s, median of %d:\n", setting.name, runs);
        for (std::size_t t = 0; t < tools.size(); ++t)
            std::printf("  %-8s %8.1f ms  %7.1f MiB peak\n", tools[t].name, medians[t], static_cast<double>(peaks[t]) / 1024.0);
        std::printf("  (the listing itself, without process start-up: %.1f ms)\n", inner[0]);
        std::printf("  listing / du -s: %.2f   listing / gdu: %.2f   (goal: %s du, below gdu)\n", medians[0] / medians[1],
                    medians[0] / medians[2], setting.prefix.empty() ? "at most 0.5" : "at most 1.0");
        std::printf("  peak memory listing / gdu: %.2f   listing / du: %.2f\n",
                    static_cast<double>(peaks[0]) / static_cast<double>(std::max(1L, peaks[2])),
                    static_cast<double>(peaks[0]) / static_cast<double>(std::max(1L, peaks[1])));
    }

    allRan = flatFolder(folder.path(), runs) && allRan;
    return allRan ? 0 : 1;
}
