// Times the category scan of the user caches against `du -s` over the same folder, on a fixture
// home holding a generated cache tree, and prints the ratio. Both run on a warm cache: each is
// run once untimed first, then the median of several runs is taken.
//
//   category_scan_bench [files=200000] [folders=5000] [runs=5] [--keep]
//
// The fixture lives in a fresh folder under $TMPDIR (else /tmp) and is removed afterwards
// unless --keep is given.

#include "BenchSupport.h"

#include "cache_tree_generator.h"

#include "platform/CancellationToken.h"
#include "common/SafetyGuard.h"
#include "platform/DesktopLocations.h"
#include "services/ScanService.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

using bench::median;

struct ScanTiming {
    double milliseconds = 0;
    qint64 bytes = 0;
    std::size_t items = 0;
};

ScanTiming timeScan(const ScanService& scanner)
{
    const CleanCategoryID categories[] = {CleanCategoryID::userCache};
    const Clock::time_point start = Clock::now();
    const std::vector<CategoryScanResult> results =
        scanner.scanSync(categories, ScanService::downloadsThresholdBytes(100), CancellationToken::never());
    ScanTiming timing;
    timing.milliseconds = millisecondsSince(start);
    for (const CategoryScanResult& result : results) {
        timing.items += result.items.size();
        for (const CleanableItem& item : result.items)
            timing.bytes += item.sizeBytes;
    }
    return timing;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);

    bench::CacheTreeShape shape;
    const bench::NumbersAndKeep arguments = bench::readNumbersAndKeep(argc, argv);
    shape.files = arguments.number(0, shape.files);
    shape.folders = arguments.number(1, shape.folders);
    const int runs = std::max(1, arguments.number(2, 5));
    if (shape.files < 0 || shape.folders < shape.applicationFolders) {
        std::fprintf(stderr, "usage: %s [files] [folders >= %d] [runs] [--keep]\n", argv[0], shape.applicationFolders);
        return 2;
    }

    bench::ScratchFolder scratch("fernsby-scan-bench");
    if (!scratch.isMade())
        return 1;
    scratch.keep(arguments.keep);
    const fs::path home = scratch.path() / "home";
    const fs::path caches = platform::DesktopLocations::forHome(home).cacheHome();

    std::printf("generating %d files in %d folders under %s …\n", shape.files, shape.folders, caches.c_str());
    const Clock::time_point generation = Clock::now();
    const bench::CacheTreeStats stats = bench::generateCacheTree(caches, shape);
    std::printf("  %d files, %d folders, %.1f MB reserved, %.1f s\n", stats.files, stats.folders,
                static_cast<double>(stats.bytes) / 1e6, millisecondsSince(generation) / 1000.0);

    const ScanService scanner(SafetyGuard(home), [] { return qint64{100}; });

    // Warm the caches for both.
    const ScanTiming first = timeScan(scanner);
    const double duWarm = bench::timeDu({caches});
    if (duWarm < 0) {
        std::fprintf(stderr, "du could not be run\n");
        return 1;
    }

    std::vector<double> scanTimes;
    std::vector<double> duTimes;
    for (int r = 0; r < runs; ++r) {
        // Alternate the two so drift in the machine's load hits both alike.
        scanTimes.push_back(timeScan(scanner).milliseconds);
        duTimes.push_back(bench::timeDu({caches}));
    }
    const double scanMedian = median(scanTimes);
    const double duMedian = median(duTimes);

    std::printf("category scan (user caches): %zu items, %.1f MB allocated\n", first.items,
                static_cast<double>(first.bytes) / 1e6);
    std::printf("  scan   median %8.1f ms over %d runs\n", scanMedian, runs);
    std::printf("  du -s  median %8.1f ms over %d runs\n", duMedian, runs);
    std::printf("ratio scan / du -s: %.2f (goal: at most 0.60)\n", scanMedian / duMedian);

    return 0;
}
