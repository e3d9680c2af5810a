// Times the duplicate finder against `jdupes -r` and `rmlint` on a generated tree and checks
// that all three find the same duplicate sets. Goal: at most 1.0 × jdupes on all cores and
// pinned to two cores (taskset -c 0,1), peak memory at most 2 × jdupes'.
//
//   duplicates_bench [--size-mb N] [--runs N] [--dir FOLDER] [--keep] [--cores LIST] [--tree FOLDER]
//
// --size-mb  bytes of file contents to generate, in MiB (default 3072)
// --runs     timed runs per tool and setting; the median is printed (default 3)
// --dir      where the temporary tree goes (default $TMPDIR or /tmp); removed at the end
// --keep     leave the tree in place and print where it is
// --cores    the two cores of the pinned runs, as taskset takes them (default 0,1)
// --tree     run on this tree (one a --keep run left) instead of generating one
// (--scan FOLDER [--threads N] runs the finder alone and prints its groups: the timed child)
//
// The tree: nested folders holding a few large duplicated files, families of files equal in
// their first 64 KiB or more and different after (some with an exact copy), many files sharing
// a handful of sizes with different contents, thousands of small files with some copies, files
// of unique sizes, and hard links. Every tool runs once untimed first, so all timed runs read
// from a warm page cache. Each tool runs as its own process (the finder as this program with
// --scan), started through peak_memory, so wall time includes start-up and peak memory is the
// process's own maximum resident set. The finder's start-up (libraries and code touched, on a
// folder holding one pair of copies) is printed too, so what a scan holds for the tree can be
// told from what any program built on the same libraries carries. Duplicate sets are compared
// as sets of files (device, inode), so hard links of one file count once whichever name a tool
// lists.

#include "BenchSupport.h"

#include "platform/CancellationToken.h"
#include "services/DuplicateFinder.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using bench::Clock;
constexpr std::int64_t MiB = 1024 * 1024;
constexpr std::int64_t KiB = 1024;

// ---- the finder as a child process ----

int scanAndPrint(const fs::path& root, int threads)
{
    const DuplicateFinder::Places places;  // nothing skipped: the peers skip nothing either
    const DuplicateScanResult result =
        DuplicateFinder::findDuplicates({root}, places, 1, 5'000'000, CancellationToken::never(), {}, threads);
    for (const DuplicateGroup& group : result.groups) {
        for (const DuplicateFile& file : group.files)
            std::printf("%s\n", file.url.c_str());
        std::printf("\n");
    }
    return 0;
}

// ---- tree generation ----

class Random {
public:
    explicit Random(std::uint64_t seed) : m_state(seed) {}
    std::uint64_t next()
    {
        std::uint64_t z = (m_state += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    std::int64_t below(std::int64_t n) { return static_cast<std::int64_t>(next() % static_cast<std::uint64_t>(n)); }
    void fill(unsigned char* data, std::size_t length)
    {
        std::size_t i = 0;
        for (; i + 8 <= length; i += 8) {
            const std::uint64_t v = next();
            std::memcpy(data + i, &v, 8);
        }
        for (; i < length; ++i)
            data[i] = static_cast<unsigned char>(next());
    }

private:
    std::uint64_t m_state;
};

// Contents described by seeds: bytes [0, prefixLength) come from `prefixSeed`, the rest from
// `tailSeed`. Equal descriptions give equal files.
struct Contents {
    std::int64_t size = 0;
    std::uint64_t prefixSeed = 0;
    std::int64_t prefixLength = 0;
    std::uint64_t tailSeed = 0;
};

class TreeWriter {
public:
    explicit TreeWriter(fs::path root) : m_root(std::move(root)), m_random(42), m_buffer(MiB)
    {
        static const char* const top[] = {"Documents", "Pictures", "Music", "Videos", "Downloads", "Projects"};
        for (const char* t : top) {
            for (int a = 0; a < 8; ++a) {
                const fs::path one = m_root / t / ("set-" + std::to_string(a));
                m_folders.push_back(one);
                for (int b = 0; b < 5; ++b) {
                    const fs::path two = one / ("part-" + std::to_string(b));
                    m_folders.push_back(two);
                    if (b < 2)
                        m_folders.push_back(two / "deeper" / ("level-" + std::to_string(b)));
                }
            }
        }
        for (const fs::path& folder : m_folders)
            fs::create_directories(folder);
        fs::create_directories(m_root / "links");
    }

    Random& random() { return m_random; }
    std::int64_t bytes() const { return m_bytes; }
    std::int64_t files() const { return m_files; }
    const std::vector<fs::path>& written() const { return m_written; }

    fs::path write(const Contents& contents)
    {
        const fs::path folder = m_folders[static_cast<std::size_t>(m_random.below(static_cast<std::int64_t>(m_folders.size())))];
        const fs::path path = folder / ("file-" + std::to_string(m_files) + ".bin");
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) {
            std::perror(path.c_str());
            std::exit(1);
        }
        Random prefix(contents.prefixSeed);
        Random tail(contents.tailSeed);
        std::int64_t offset = 0;
        while (offset < contents.size) {
            const std::int64_t chunk = std::min<std::int64_t>(MiB, contents.size - offset);
            // Split the chunk where the prefix ends; both generators advance in whole chunks.
            const std::int64_t fromPrefix = std::clamp<std::int64_t>(contents.prefixLength - offset, 0, chunk);
            if (fromPrefix > 0)
                prefix.fill(m_buffer.data(), static_cast<std::size_t>(fromPrefix));
            if (chunk > fromPrefix)
                tail.fill(m_buffer.data() + fromPrefix, static_cast<std::size_t>(chunk - fromPrefix));
            if (::write(fd, m_buffer.data(), static_cast<std::size_t>(chunk)) != chunk) {
                std::perror("write");
                std::exit(1);
            }
            offset += chunk;
        }
        ::close(fd);
        ++m_files;
        m_bytes += contents.size;
        m_written.push_back(path);
        return path;
    }

    void link(const fs::path& target)
    {
        const fs::path name = m_root / "links" / ("link-" + std::to_string(m_links++) + ".bin");
        fs::create_hard_link(target, name);
    }

private:
    fs::path m_root;
    Random m_random;
    std::vector<unsigned char> m_buffer;
    std::vector<fs::path> m_folders;
    std::vector<fs::path> m_written;
    std::int64_t m_bytes = 0;
    std::int64_t m_files = 0;
    int m_links = 0;
};

void generate(const fs::path& root, std::int64_t target)
{
    TreeWriter tree(root);
    Random& r = tree.random();
    std::uint64_t seed = 1000;

    // A few large files, one with two copies, two with one copy: 35 % of the bytes.
    const double largeShares[] = {0.06, 0.05, 0.04};
    const int largeCopies[] = {1, 2, 1};
    for (int i = 0; i < 3; ++i) {
        const Contents c{std::max<std::int64_t>(MiB, static_cast<std::int64_t>(largeShares[i] * static_cast<double>(target))) + i,
                         ++seed, 0, seed};
        const fs::path first = tree.write(c);
        for (int k = 0; k < largeCopies[i]; ++k)
            tree.write(c);
        if (i == 0)
            tree.link(first);
    }

    // Families of four files of one size sharing their first half (at least 64 KiB) and
    // differing after; the fourth is an exact copy of the first. 20 %.
    const std::int64_t familySizes[] = {1 * MiB, 3 * MiB, 6 * MiB, 12 * MiB, 64 * KiB + 1, 2 * MiB + 7};
    for (std::int64_t spent = 0; spent < target / 5;) {
        const std::int64_t size = familySizes[r.below(6)];
        const std::uint64_t prefix = ++seed;
        const std::int64_t prefixLength = std::max<std::int64_t>(64 * KiB, size / 2);
        std::uint64_t firstTail = 0;
        for (int member = 0; member < 4; ++member) {
            const std::uint64_t tailSeed = member == 3 ? firstTail : ++seed;
            if (member == 0)
                firstTail = tailSeed;
            tree.write(Contents{size, prefix, prefixLength, tailSeed});
            spent += size;
        }
    }

    // Files sharing a handful of sizes with different contents; one in ten has a copy. 20 %.
    std::vector<std::int64_t> sharedSizes;
    for (int i = 0; i < 30; ++i)
        sharedSizes.push_back(64 * KiB + r.below(4 * MiB));
    for (std::int64_t spent = 0; spent < target / 5;) {
        const Contents c{sharedSizes[static_cast<std::size_t>(r.below(30))], ++seed, 0, seed};
        tree.write(c);
        spent += c.size;
        if (r.below(10) == 0) {
            tree.write(c);
            spent += c.size;
        }
    }

    // Thousands of small files over 500 sizes; one in five has one or two copies. 20 %.
    std::vector<std::int64_t> smallSizes;
    for (int i = 0; i < 500; ++i)
        smallSizes.push_back(1 + r.below(64 * KiB));
    for (std::int64_t spent = 0; spent < target / 5;) {
        const Contents c{smallSizes[static_cast<std::size_t>(r.below(500))], ++seed, 0, seed};
        tree.write(c);
        spent += c.size;
        if (r.below(5) == 0) {
            for (std::int64_t k = 0, copies = 1 + r.below(2); k < copies; ++k) {
                tree.write(c);
                spent += c.size;
            }
        }
    }

    // Files of (nearly always) unique sizes, never worth reading. The rest.
    while (tree.bytes() < target) {
        const Contents c{128 * KiB + r.below(8 * MiB), ++seed, 0, seed};
        tree.write(c);
    }

    // Hard links to a few hundred of the files: never a duplicate by themselves.
    const std::vector<fs::path>& written = tree.written();
    for (int i = 0; i < 300; ++i)
        tree.link(written[static_cast<std::size_t>(r.below(static_cast<std::int64_t>(written.size())))]);

    std::printf("tree: %lld files (+%d hard links), %.2f GiB of contents\n", static_cast<long long>(tree.files()), 301,
                static_cast<double>(tree.bytes()) / static_cast<double>(1024 * MiB));
}

// ---- running the tools ----

using bench::ToolRun;

// jdupes exits 0; rmlint exits 1 when it found lint; both are fine.
bool ranWell(const ToolRun& run)
{
    return run.seconds >= 0 && run.exited && run.reportedCode >= 0 && run.reportedCode <= 1;
}

using FileId = std::pair<std::uint64_t, std::uint64_t>;
using GroupSet = std::set<std::set<FileId>>;

// Groups as blank-line separated blocks of paths (the finder's, jdupes' and rmlint's fdupes
// format alike), each as the set of distinct files it names; sets of fewer than two dropped.
GroupSet readGroups(const fs::path& output)
{
    GroupSet groups;
    std::ifstream in(output);
    std::set<FileId> current;
    std::string line;
    const auto close = [&] {
        if (current.size() >= 2)
            groups.insert(current);
        current.clear();
    };
    while (std::getline(in, line)) {
        if (line.empty()) {
            close();
            continue;
        }
        struct stat st;
        if (::lstat(line.c_str(), &st) == 0)
            current.insert({static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)});
    }
    close();
    return groups;
}

struct Tool {
    std::string name;
    std::vector<std::string> args;
};

bool isFolder(const fs::path& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The 1-minute load average: timings taken beside other busy programs are printed with it.
std::string loadAverage()
{
    std::string first;
    std::ifstream("/proc/loadavg") >> first;
    return first.empty() ? "unknown" : first;
}

} // namespace

int main(int argc, char** argv)
{
    std::int64_t sizeMiB = 3072;
    int runs = 3;
    fs::path parent;
    fs::path scanRoot;
    int threads = 0;
    bool keep = false;
    std::string cores = "0,1";
    fs::path given;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--scan" && i + 1 < argc)
            scanRoot = argv[++i];
        else if (arg == "--threads" && i + 1 < argc)
            threads = std::atoi(argv[++i]);
        else if (arg == "--size-mb" && i + 1 < argc)
            sizeMiB = std::max<std::int64_t>(16, std::atoll(argv[++i]));
        else if (arg == "--runs" && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--dir" && i + 1 < argc)
            parent = argv[++i];
        else if (arg == "--keep")
            keep = true;
        else if (arg == "--cores" && i + 1 < argc)
            cores = argv[++i];
        else if (arg == "--tree" && i + 1 < argc)
            given = argv[++i];
        else {
            std::fprintf(stderr,
                         "usage: %s [--size-mb N] [--runs N] [--dir FOLDER] [--keep] [--cores LIST] [--tree FOLDER]\n",
                         argv[0]);
            return 2;
        }
    }
    if (!scanRoot.empty())
        return scanAndPrint(scanRoot, threads);
    bench::ScratchFolder scratch("fernsby-duplicates-bench", parent);
    if (!scratch.isMade())
        return 1;
    scratch.keep(keep);
    const fs::path& work = scratch.path();
    const fs::path tree = given.empty() ? work / "tree" : given;
    const fs::path pair = work / "pair";
    fs::create_directories(pair);
    std::ofstream(pair / "a.bin") << std::string(100000, 'a');
    std::ofstream(pair / "b.bin") << std::string(100000, 'a');
    const std::string self = fs::read_symlink("/proc/self/exe").native();
    const std::string launcher = (fs::path(self).parent_path() / "peak_memory").native();

    if (given.empty()) {
        fs::create_directories(tree);
        std::printf("generating %lld MiB in %s\n", static_cast<long long>(sizeMiB), tree.c_str());
        const Clock::time_point genStart = Clock::now();
        generate(tree, sizeMiB * MiB);
        std::printf("generated in %.1f s\n", std::chrono::duration<double>(Clock::now() - genStart).count());
    } else if (!isFolder(tree)) {
        std::fprintf(stderr, "%s is not a folder\n", tree.c_str());
        return 2;
    }

    const std::vector<Tool> tools = {
        {"fernsby", {self, "--scan", tree.native()}},
        {"jdupes", {"jdupes", "-r", tree.native()}},
        {"rmlint", {"rmlint", "-T", "df", "-o", "fdupes", tree.native()}},
    };

    // The finder's start-up: its libraries and every code path it runs, on one pair of copies.
    // Subtracted from its peak, it leaves what the scan holds for the tree.
    const ToolRun idle = bench::runTool({}, launcher, {self, "--scan", pair.native()}, work / "idle.txt");

    std::printf("load average before the runs: %s (on %ld processors)\n", loadAverage().c_str(),
                ::sysconf(_SC_NPROCESSORS_ONLN));
    bool allSame = true;
    int failures = 0;
    for (const bool pinned : {false, true}) {
        if (pinned)
            std::printf("\npinned to 2 cores (taskset -c %s)\n", cores.c_str());
        else
            std::printf("\nall cores\n");
        std::map<std::string, std::vector<double>> times;
        std::map<std::string, std::vector<double>> cpuTimes;
        std::map<std::string, long> peaks;
        std::map<std::string, GroupSet> found;
        for (int round = -1; round < runs; ++round) {  // round -1 warms the cache and is not timed
            for (const Tool& tool : tools) {
                const std::vector<std::string> prefix =
                    pinned ? std::vector<std::string>{"taskset", "-c", cores} : std::vector<std::string>{};
                const fs::path output = work / (tool.name + ".txt");
                const ToolRun run = bench::runTool(prefix, launcher, tool.args, output);
                if (!ranWell(run)) {
                    std::printf("  %s failed to run\n", tool.name.c_str());
                    ++failures;
                    continue;
                }
                if (round < 0) {
                    found[tool.name] = readGroups(output);
                    continue;
                }
                times[tool.name].push_back(run.seconds);
                cpuTimes[tool.name].push_back(run.cpuSeconds);
                peaks[tool.name] = std::max(peaks[tool.name], run.peakKiB);
            }
        }
        for (const Tool& tool : tools)
            std::printf("  %-8s median %7.3f s (processor %7.3f s)   peak %7ld KiB   %zu groups\n", tool.name.c_str(),
                        bench::median(times[tool.name]), bench::median(cpuTimes[tool.name]), peaks[tool.name],
                        found[tool.name].size());
        const double ours = bench::median(times["fernsby"]);
        std::printf("  ratio fernsby / jdupes: %.2f   fernsby / rmlint: %.2f   (goal vs jdupes: %s)\n",
                    ours / bench::median(times["jdupes"]), ours / bench::median(times["rmlint"]), "<= 1.0");
        std::printf("  peak memory fernsby / jdupes: %.2f (what the scan holds above the finder's %ld KiB start-up: %.2f)\n",
                    static_cast<double>(peaks["fernsby"]) / static_cast<double>(std::max(1L, peaks["jdupes"])),
                    idle.peakKiB,
                    static_cast<double>(std::max(0L, peaks["fernsby"] - idle.peakKiB))
                        / static_cast<double>(std::max(1L, peaks["jdupes"])));
        for (const char* peer : {"jdupes", "rmlint"}) {
            const bool same = found["fernsby"] == found[peer];
            allSame = allSame && same;
            std::printf("  same duplicate sets as %s: %s\n", peer, same ? "yes" : "NO");
        }
    }

    std::printf("\nload average after the runs: %s\n", loadAverage().c_str());
    return allSame && failures == 0 ? 0 : 1;
}
