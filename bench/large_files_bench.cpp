// The large-files screen on a generated home: from the start of a scan to the list shown (the
// rows built and painted) against GNU `find <folders> -type f -size +<N>c` over the same six
// user folders; the 500-row list to its first paint against a plain list view of the same
// names; and a generated Gradle cache measured by the developer screen's model against
// `du -s`. Warm cache, median of the runs, offscreen unless another platform is asked for.
//
//   large_files_bench [files=200000] [runs=5] [--large-mb N] [--gradle-files N] [--keep]
//
// The six folders share `files` small files (the cache tree generator's mix) and 600 large
// ones of N MB plus 1..600 KB each above a threshold of N decimal megabytes. N is 10 by default
// (the screen's floor) rather than the setting's default of 100, so the home takes 6 GB rather
// than 60; the walk's cost is in the entries, not in their sizes. The home lives in a
// fresh folder under $TMPDIR (else /tmp) and is removed afterwards unless --keep is given.

#include "BenchSupport.h"
#include "cache_tree_generator.h"

#include "common/SettingsStore.h"
#include "platform/DesktopLocations.h"
#include "platform/UserDefaults.h"
#include "screens/common/CleaningPresenter.h"
#include "screens/developer/DeveloperCleanerViewModel.h"
#include "screens/largefiles/LargeFileRow.h"
#include "screens/largefiles/LargeFilesView.h"
#include "services/AppServices.h"
#include "ui/Appearance.h"
#include "ui/CleanableItemModel.h"
#include "ui/RevealService.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QListView>
#include <QPixmap>
#include <QStringListModel>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using bench::msSince;

namespace {

void write(const fs::path& path, std::int64_t bytes)
{
    fs::create_directories(path.parent_path());
    bench::writeSizedFile(path, bytes);
}

// The small files split over the six folders, then the large ones spread among them.
void generateHome(const std::vector<fs::path>& folders, int files, std::int64_t largeMB)
{
    for (std::size_t i = 0; i < folders.size(); ++i) {
        bench::CacheTreeShape shape;
        shape.files = files / int(folders.size());
        shape.folders = 800;
        shape.applicationFolders = 12;
        shape.seed += std::uint32_t(i);
        bench::generateCacheTree(folders[i], shape);
    }
    for (int i = 0; i < 600; ++i)
        write(folders[std::size_t(i) % folders.size()] / "large" / ("media-" + std::to_string(i) + ".bin"),
              largeMB * 1'000'000 + std::int64_t(i + 1) * 1'000);
}

void settle(const std::function<bool()>& done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 600'000)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
}

// A fresh screen: scan started, list published, and the screen painted once.
double timeLargeFiles(AppServices& services, RevealService& reveal, std::size_t& shownRows)
{
    QElapsedTimer timer;
    timer.start();
    LargeFilesView view(std::make_unique<LargeFilesViewModel>(&services), &reveal);
    view.presenter().setScanOnFirstShow(false);
    view.resize(900, 800);
    view.model().startScan();
    settle([&] { return !view.model().isScanning(); });
    view.grab();
    const double ms = msSince(timer);
    shownRows = std::size_t(view.rows()->rowCount());
    return ms;
}

double timeDeveloper(AppServices& services, qint64& measured)
{
    QElapsedTimer timer;
    timer.start();
    DeveloperCleanerViewModel model(&services);
    model.startScan();
    settle([&] { return !model.isScanning(); });
    measured = model.totalBytes();
    return msSince(timer);
}

std::vector<CleanableItem> sampleRows(std::size_t count)
{
    std::vector<CleanableItem> items;
    for (std::size_t i = 0; i < count; ++i) {
        CleanableItem item;
        item.url = fs::path("/home/sam/Videos/large") / ("media-" + std::to_string(i) + ".bin");
        item.displayName = QString::fromStdString(item.url.filename().string());
        item.sizeBytes = 2'000'000'000 - qint64(i) * 1'000'000;
        item.modifiedDate = QDateTime::currentDateTime().addDays(-int(i % 90));
        item.accessedDate = QDateTime::currentDateTime().addDays(-int(i % 30));
        item.safety = SafetyLevel::caution;
        item.categoryID = CleanCategoryID::largeFile;
        items.push_back(item);
    }
    return items;
}

struct NoReveal : RevealService {
    void reveal(const fs::path&, QWidget*) override {}
};

double timeRowList(const std::vector<CleanableItem>& source, RevealService& reveal)
{
    QElapsedTimer timer;
    timer.start();
    std::vector<CleanableItem> items = source;
    LargeFileList list;
    CleanableItemModel model(items);
    list.setModel(&model);
    list.setItemDelegate(new LargeFileRow(reveal, &list));
    list.resize(800, 600);
    list.fitToRows();
    list.grab(QRect(0, 0, 800, 600));
    return msSince(timer);
}

double timePlainList(const std::vector<CleanableItem>& source)
{
    QElapsedTimer timer;
    timer.start();
    QStringList names;
    for (const CleanableItem& item : source)
        names << item.displayName;
    QListView list;
    QStringListModel model(names);
    list.setModel(&model);
    list.resize(800, 600);
    list.grab();
    return msSince(timer);
}

void printRatio(const char* what, double own, const char* peerName, double peer, double goal)
{
    std::printf("%-34s %9.1f ms   %-24s %9.1f ms   ratio %.2f (goal at most %.1f)\n", what, own, peerName, peer,
                peer > 0 ? own / peer : 0.0, goal);
}

} // namespace

int main(int argc, char** argv)
{
    bench::preferOffscreen();
    QApplication app(argc, argv);
    Appearance::setReduceMotion(true);

    int files = 200'000;
    int runs = 5;
    std::int64_t largeMB = 10;
    int gradleFiles = 100'000;
    bool keep = false;
    std::vector<int> numbers;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--keep") == 0)
            keep = true;
        else if (std::strcmp(argv[i], "--large-mb") == 0 && i + 1 < argc)
            largeMB = std::max<std::int64_t>(10, std::atoll(argv[++i]));
        else if (std::strcmp(argv[i], "--gradle-files") == 0 && i + 1 < argc)
            gradleFiles = std::max(0, std::atoi(argv[++i]));
        else
            numbers.push_back(std::atoi(argv[i]));
    }
    if (!numbers.empty())
        files = std::max(0, numbers[0]);
    if (numbers.size() > 1)
        runs = std::max(1, numbers[1]);

    bench::ScratchFolder scratch("fernsby-large-bench");
    if (!scratch.isMade())
        return 1;
    scratch.keep(keep);
    const fs::path& root = scratch.path();
    const fs::path home = root / "home";
    const platform::DesktopLocations locations(home, platform::DesktopLocations::emptyEnvironment());
    const std::vector<fs::path> folders = locations.userFolders();
    std::printf("generating %d small and 600 large files (%lld MB and up) in six folders, and a Gradle cache of %d "
                "files, under %s …\n",
                files, static_cast<long long>(largeMB), gradleFiles, home.c_str());
    generateHome(folders, files, largeMB);
    bench::CacheTreeShape gradle;
    gradle.files = gradleFiles;
    gradle.folders = 2'500;
    gradle.applicationFolders = 8;
    bench::generateCacheTree(locations.gradleCaches(), gradle);

    platform::MemoryUserDefaults defaults;
    AppServices::Parts parts = AppServices::standardParts(home, defaults);
    parts.settings->setDownloadsThresholdMB(largeMB);
    AppServices services(std::move(parts));
    const std::int64_t minimum = LargeFilesViewModel::minimumBytes(largeMB);
    NoReveal reveal;

    std::vector<std::string> find{"find"};
    for (const fs::path& folder : folders)
        find.push_back(folder.native());
    for (const char* arg : {"-type", "f", "-size"})
        find.emplace_back(arg);
    find.push_back("+" + std::to_string(minimum - 1) + "c");
    std::vector<std::string> du{"du", "-s", locations.gradleCaches().native()};

    // Warm everything once, then alternate so drift in the machine's load hits all alike.
    std::size_t rows = 0;
    qint64 measured = 0;
    timeLargeFiles(services, reveal, rows);
    bench::timeCommand(find);
    timeDeveloper(services, measured);
    bench::timeCommand(du);
    std::vector<double> ownScan, findScan, ownCache, duCache, rowList, plainList;
    const std::vector<CleanableItem> sample = sampleRows(500);
    for (int run = 0; run < runs; ++run) {
        ownScan.push_back(timeLargeFiles(services, reveal, rows));
        findScan.push_back(bench::timeCommand(find));
        ownCache.push_back(timeDeveloper(services, measured));
        duCache.push_back(bench::timeCommand(du));
        rowList.push_back(timeRowList(sample, reveal));
        plainList.push_back(timePlainList(sample));
    }

    std::printf("\nmedian of %d runs, minimum %lld bytes, %zu rows shown\n", runs, static_cast<long long>(minimum), rows);
    printRatio("large files, start to shown list", bench::median(ownScan), "find -size", bench::median(findScan), 1.2);
    printRatio("500 rows to first paint", bench::median(rowList), "plain QListView", bench::median(plainList), 2.0);
    printRatio("Gradle cache measured", bench::median(ownCache), "du -s", bench::median(duCache), 1.0);
    std::printf("(Gradle cache: %lld bytes measured)\n", static_cast<long long>(measured));

    return 0;
}
