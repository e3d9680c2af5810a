// The storage screen on a home holding the generated cache tree: from the screen's first show to
// its four cards sized, against the category scanner alone over the same four categories (as
// category_scan_bench calls it) and against `du -s` of the four folders; then the system-data
// section's analysis of that home against `du -s` of the home folder (every location it measures
// lies inside). Warm cache, median of the runs. Runs offscreen unless another platform is asked
// for.
//
//   storage_screen_bench [files=200000] [runs=5] [--keep]
//
// The home lives in a fresh folder under $TMPDIR (else /tmp) and is removed afterwards unless
// --keep is given.

#include "BenchSupport.h"
#include "cache_tree_generator.h"

#include "platform/CancellationToken.h"
#include "common/PermissionManager.h"
#include "common/SafetyGuard.h"
#include "platform/DesktopLocations.h"
#include "platform/UserDefaults.h"
#include "screens/common/CleaningPresenter.h"
#include "screens/storage/StorageCleanerView.h"
#include "services/AppServices.h"
#include "services/ScanService.h"
#include "services/SystemDataAnalyzer.h"
#include "ui/Appearance.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using bench::msSince;
using bench::timeDu;

namespace {

// A fresh screen shown, until its scan has ended and every card shows a size.
double timeScreen(AppServices& services, PermissionManager& permissions, qint64* total)
{
    QElapsedTimer timer;
    timer.start();
    StorageCleanerView view(std::make_unique<StorageCleanerViewModel>(&services), permissions);
    view.resize(900, 900);
    QEventLoop loop;
    QObject::connect(&view.model(), &CleaningViewModel::isScanningChanged, &loop, [&] {
        if (!view.model().isScanning())
            loop.quit();
    });
    view.show();
    if (view.model().isScanning())
        loop.exec();
    // The cards took their sizes on the same signal; the paint that shows them is part of it.
    view.grab();
    const double ms = msSince(timer);
    for (const StorageCategoryCard* card : view.cards())
        if (card->showsSpinner() || card->showsNotMeasured())
            std::fprintf(stderr, "a card was not sized\n");
    *total = view.model().totalBytes();
    return ms;
}

// The same screen built and painted without a scan: the part of the first show that is drawing.
double timeScreenAlone(AppServices& services, PermissionManager& permissions)
{
    QElapsedTimer timer;
    timer.start();
    StorageCleanerView view(std::make_unique<StorageCleanerViewModel>(&services), permissions);
    view.presenter().setScanOnFirstShow(false);
    view.resize(900, 900);
    view.show();
    view.grab();
    return msSince(timer);
}

double timeScanner(const ScanService& scanner)
{
    const CleanCategoryID categories[] = {CleanCategoryID::userCache, CleanCategoryID::userLogs,
                                          CleanCategoryID::trash, CleanCategoryID::downloadsLargeFiles};
    QElapsedTimer timer;
    timer.start();
    scanner.scanSync(categories, ScanService::downloadsThresholdBytes(100), CancellationToken::never());
    return msSince(timer);
}

double timeAnalysis(const SystemDataAnalyzer& analyzer)
{
    QElapsedTimer timer;
    timer.start();
    analyzer.analyzeLocations(CancellationToken::never());
    return msSince(timer);
}

} // namespace

int main(int argc, char** argv)
{
    bench::preferOffscreen();
    QApplication app(argc, argv);
    Appearance::setReduceMotion(true);

    bench::CacheTreeShape shape;
    const bench::NumbersAndKeep arguments = bench::readNumbersAndKeep(argc, argv);
    shape.files = std::max(0, arguments.number(0, shape.files));
    const int runs = std::max(1, arguments.number(1, 5));

    bench::ScratchFolder scratch("fernsby-storage-bench");
    if (!scratch.isMade())
        return 1;
    scratch.keep(arguments.keep);
    const fs::path home = scratch.path() / "home";
    const platform::DesktopLocations locations(home, platform::DesktopLocations::emptyEnvironment());
    std::printf("generating %d cache files under %s …\n", shape.files, locations.cacheHome().c_str());
    bench::generateCacheTree(locations.cacheHome(), shape);
    for (const fs::path& folder : {locations.userLogs(), locations.trashFiles(), locations.trashInfo(),
                                   locations.downloads()})
        fs::create_directories(folder);

    platform::MemoryUserDefaults defaults;
    AppServices services(AppServices::standardParts(home, defaults));
    PermissionManager permissions(home, &PermissionManager::listFolder);
    const ScanService scanner(SafetyGuard(home), [] { return qint64{100}; });
    const SystemDataAnalyzer analyzer{SafetyGuard(home)};
    const std::vector<fs::path> categoryFolders{locations.cacheHome(), locations.userLogs(), locations.trashFiles(),
                                                locations.downloads()};

    // Warm everything once, then alternate so drift in the machine's load hits all alike.
    qint64 total = 0;
    timeScreen(services, permissions, &total);
    timeScanner(scanner);
    timeAnalysis(analyzer);
    if (timeDu(categoryFolders) < 0 || timeDu({home}) < 0) {
        std::fprintf(stderr, "du could not be run\n");
        return 1;
    }
    timeScreenAlone(services, permissions);
    std::vector<double> screen, drawing, alone, du, analysis, duHome;
    for (int r = 0; r < runs; ++r) {
        screen.push_back(timeScreen(services, permissions, &total));
        drawing.push_back(timeScreenAlone(services, permissions));
        alone.push_back(timeScanner(scanner));
        du.push_back(timeDu(categoryFolders));
        analysis.push_back(timeAnalysis(analyzer));
        duHome.push_back(timeDu({home}));
    }

    const double overhead = bench::median(screen) - bench::median(alone);
    std::printf("storage screen: four cards, %.1f MB in all\n", double(total) / 1e6);
    std::printf("  first show to sized cards  median %8.1f ms over %d runs\n", bench::median(screen), runs);
    std::printf("  the screen drawn, no scan  median %8.1f ms\n", bench::median(drawing));
    std::printf("  scanner alone              median %8.1f ms\n", bench::median(alone));
    std::printf("  du -s of the four folders  median %8.1f ms\n", bench::median(du));
    std::printf("ratio screen / scanner alone: %.2f, %+.1f ms (goal: within 10 %% and at most 30 ms)\n",
                bench::median(screen) / bench::median(alone), overhead);
    std::printf("ratio screen / du -s: %.2f\n", bench::median(screen) / bench::median(du));
    std::printf("system-data analysis         median %8.1f ms\n", bench::median(analysis));
    std::printf("  du -s of the home folder   median %8.1f ms\n", bench::median(duHome));
    std::printf("ratio analysis / du -s: %.2f (goal: at most 1.0)\n", bench::median(analysis) / bench::median(duHome));

    return 0;
}
