// Deletes a generated tree of 100,000 files for good with the engine's permanent removal and an
// identical tree with `rm -rf`, side by side, and prints the ratio of their wall times.
// Goal: no slower than 1.5 × rm -rf.
//
//   removal_bench [rounds] [folder]     (default 3 rounds, in $TMPDIR or /tmp)
//
// Each round builds both trees afresh (100 folders × 10 subfolders × 100 small files), then
// times rm first and the engine second, alternating the order every round so neither always
// meets a warmer cache. The trees live on the file system of `folder`: a tmpfs measures the
// system calls alone, a disk adds its journal.

#include "BenchSupport.h"

#include "platform/PermanentRemoval.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kFolders = 100;
constexpr int kSubfolders = 10;
constexpr int kFilesPerSubfolder = 100;

bool makeTree(const std::string& root)
{
    if (::mkdir(root.c_str(), 0700) != 0)
        return false;
    const int rootFd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY);
    if (rootFd < 0)
        return false;
    bool ok = true;
    for (int d = 0; d < kFolders && ok; ++d) {
        const std::string folder = "folder-" + std::to_string(d);
        ok = ::mkdirat(rootFd, folder.c_str(), 0700) == 0;
        const int folderFd = ok ? ::openat(rootFd, folder.c_str(), O_RDONLY | O_DIRECTORY) : -1;
        for (int s = 0; s < kSubfolders && folderFd >= 0 && ok; ++s) {
            const std::string sub = "cache-" + std::to_string(s);
            ok = ::mkdirat(folderFd, sub.c_str(), 0700) == 0;
            const int subFd = ok ? ::openat(folderFd, sub.c_str(), O_RDONLY | O_DIRECTORY) : -1;
            for (int f = 0; f < kFilesPerSubfolder && subFd >= 0 && ok; ++f) {
                const std::string name = "entry-" + std::to_string(f) + ".bin";
                const int fd = ::openat(subFd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
                ok = fd >= 0 && ::write(fd, "fernsby", 7) == 7;
                if (fd >= 0)
                    ::close(fd);
            }
            if (subFd >= 0)
                ::close(subFd);
        }
        if (folderFd >= 0)
            ::close(folderFd);
    }
    ::close(rootFd);
    return ok;
}

// Seconds `rm -rf root` takes, from spawn to exit; negative when rm cannot run.
double timeRm(const std::string& root)
{
    char rm[] = "rm";
    char flags[] = "-rf";
    std::string target = root;
    char* argv[] = {rm, flags, target.data(), nullptr};
    const Clock::time_point start = Clock::now();
    pid_t pid = -1;
    if (::posix_spawnp(&pid, "rm", nullptr, nullptr, argv, environ) != 0)
        return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? elapsed : -1;
}

double timeEngine(const std::string& root)
{
    const Clock::time_point start = Clock::now();
    const std::optional<platform::RemovalError> error = platform::removePermanently(root);
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    return error ? -1 : elapsed;
}

using bench::median;

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const bench::ScratchFolder scratch("fernsby-removal-bench", argc > 2 ? argv[2] : "");
    if (!scratch.isMade())
        return 1;
    const std::string base = scratch.path().native();
    const int files = kFolders * kSubfolders * kFilesPerSubfolder;
    std::printf("deleting %d files in %d folders, %d rounds, under %s\n", files,
                kFolders * (kSubfolders + 1), rounds, base.c_str());

    std::vector<double> rmTimes;
    std::vector<double> engineTimes;
    for (int round = 0; round < rounds; ++round) {
        const std::string forRm = base + "/rm-" + std::to_string(round);
        const std::string forEngine = base + "/engine-" + std::to_string(round);
        if (!makeTree(forRm) || !makeTree(forEngine)) {
            std::fprintf(stderr, "cannot generate the trees\n");
            return 1;
        }
        ::sync();
        double rmTime = 0;
        double engineTime = 0;
        if (round % 2 == 0) {
            rmTime = timeRm(forRm);
            engineTime = timeEngine(forEngine);
        } else {
            engineTime = timeEngine(forEngine);
            rmTime = timeRm(forRm);
        }
        if (rmTime < 0 || engineTime < 0) {
            std::fprintf(stderr, "a removal failed (rm %.3f, engine %.3f)\n", rmTime, engineTime);
            return 1;
        }
        rmTimes.push_back(rmTime);
        engineTimes.push_back(engineTime);
        std::printf("round %d: rm -rf %.3f s, engine %.3f s, ratio %.2f\n", round + 1, rmTime, engineTime,
                    engineTime / rmTime);
    }

    const double ratio = median(engineTimes) / median(rmTimes);
    std::printf("median: rm -rf %.3f s, engine %.3f s\n", median(rmTimes), median(engineTimes));
    std::printf("ratio engine / rm -rf: %.2f (goal <= 1.50) %s\n", ratio, ratio <= 1.5 ? "ok" : "SLOWER THAN GOAL");
    return 0;
}
