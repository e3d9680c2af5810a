// The smart scan on a generated home: from the start of a scan to its published groups, against
// `du -s` over the same folders and against the four services called back to back (the view
// model's own cost is the difference); then the merge of 20,000 entries, and a group card of
// 5,000 rows to its first paint against a plain list view of the same names. Warm cache, median
// of the runs. Runs offscreen unless another platform is asked for.
//
//   smart_scan_bench [files=200000] [runs=5] [--keep]
//
// The home lives in a fresh folder under $TMPDIR (else /tmp) and is removed afterwards unless
// --keep is given.

#include "BenchSupport.h"

#include "cache_tree_generator.h"

#include "platform/CancellationToken.h"
#include "common/SettingsStore.h"
#include "platform/DesktopLocations.h"
#include "platform/UserDefaults.h"
#include "screens/smartscan/SmartGroupCard.h"
#include "screens/smartscan/SmartScanViewModel.h"
#include "services/AppServices.h"
#include "services/BrowserCleaning.h"
#include "services/DeveloperCleaning.h"
#include "services/LargeFileScanning.h"
#include "services/Scanning.h"
#include "ui/Appearance.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QListView>
#include <QScrollArea>
#include <QStringListModel>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <time.h>

namespace fs = std::filesystem;
using bench::msSince;
using bench::timeDu;

namespace {

using bench::median;

double threadCpuMs()
{
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

void write(const fs::path& path, std::int64_t bytes)
{
    fs::create_directories(path.parent_path());
    bench::writeSizedFile(path, bytes);
}

// Caches from the generator, large and small files in Downloads and on the Desktop, a Chrome
// profile with its cache, Gradle caches and a few session logs.
void generateHome(const fs::path& home, const bench::CacheTreeShape& shape)
{
    const platform::DesktopLocations locations(home, platform::DesktopLocations::emptyEnvironment());
    bench::generateCacheTree(locations.cacheHome(), shape);
    for (int i = 0; i < 40; ++i)
        write(locations.downloads() / ("media-" + std::to_string(i) + ".mkv"), 90'000'000 + i * 1'000'000);
    for (int i = 0; i < 400; ++i)
        write(locations.downloads() / "papers" / ("paper-" + std::to_string(i) + ".pdf"), 300'000);
    for (int i = 0; i < 10; ++i)
        write(locations.desktop() / ("recording-" + std::to_string(i) + ".webm"), 160'000'000);
    const fs::path profile = locations.configHome() / "google-chrome" / "Default";
    for (const char* name : {"Cookies", "History", "Login Data", "Current Session"})
        write(profile / name, 2'000'000);
    for (int i = 0; i < 2'000; ++i)
        write(locations.cacheHome() / "google-chrome" / "Default" / "Cache" / ("f_" + std::to_string(i)), 40'000);
    for (int i = 0; i < 3'000; ++i)
        write(locations.gradleCaches() / ("modules-" + std::to_string(i % 3)) / ("jar-" + std::to_string(i)), 50'000);
    for (int i = 0; i < 5; ++i)
        write(locations.userLogs() / ("Xorg." + std::to_string(i) + ".log"), 500'000);
}

// Runs the event loop until the model's scan has published its groups.
double timeSmartScan(SmartScanViewModel& model)
{
    QEventLoop loop;
    const auto connection = QObject::connect(&model, &CleaningViewModel::isScanningChanged, &loop, [&] {
        if (!model.isScanning())
            loop.quit();
    });
    QElapsedTimer timer;
    timer.start();
    model.startScan(false);
    if (model.isScanning())
        loop.exec();
    const double ms = msSince(timer);
    QObject::disconnect(connection);
    return ms;
}

// The four services the scan calls, one after another, each waited for on this thread.
double timeServices(AppServices& services, const platform::DesktopLocations& locations)
{
    QElapsedTimer timer;
    timer.start();
    auto cancel = std::make_shared<CancellationToken>();
    services.scanner->scan({CleanCategoryID::userCache, CleanCategoryID::userLogs}, cancel).result();
    services.developer
        ->scan({CleanCategoryID::xcodeDerivedData, CleanCategoryID::xcodeArchives, CleanCategoryID::simulatorCache,
                CleanCategoryID::gradleCache},
               cancel)
        .result();
    services.largeFiles
        ->scan(std::vector<fs::path>{locations.downloads(), locations.desktop()},
               SmartScanViewModel::largeFileMinimum(services.settings->downloadsThresholdMB()), cancel)
        .result();
    const std::vector<BrowserKind> browsers = services.browser->installedBrowsers().result();
    services.browser->dataItems(browsers, cancel).result();
    return msSince(timer);
}

// Four groups of 5,000 entries each, a tenth of them overlapping another group's paths.
std::vector<SmartGroup> mergeInput()
{
    std::vector<SmartGroup> groups;
    const QString ids[] = {SmartScanViewModel::kSystem, SmartScanViewModel::kDeveloper, SmartScanViewModel::kLarge,
                           SmartScanViewModel::kBrowser};
    for (int g = 0; g < 4; ++g) {
        SmartGroup group = SmartScanViewModel::makeGroup(ids[g]);
        for (int i = 0; i < 5'000; ++i) {
            SmartEntry entry;
            const int owner = i % 10 == 0 ? (g + 1) % 4 : g;
            entry.urls = {fs::path("/home/user/.cache/group-" + std::to_string(owner)) / ("app-" + std::to_string(i % 700))
                          / ("entry-" + std::to_string(i))};
            if (g == 3)
                entry.urls.push_back(entry.urls.front().parent_path() / "extra");
            group.entries.push_back(std::move(entry));
        }
        groups.push_back(std::move(group));
    }
    return groups;
}

template <typename Make>
double timeToPaint(Make make)
{
    QElapsedTimer timer;
    timer.start();
    auto widget = make();
    widget->resize(760, 900);
    widget->show();
    widget->grab();
    QApplication::processEvents();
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

    bench::ScratchFolder scratch("fernsby-smart-bench");
    if (!scratch.isMade())
        return 1;
    scratch.keep(arguments.keep);
    const fs::path home = scratch.path() / "home";
    std::printf("generating a home with %d cache files under %s …\n", shape.files, home.c_str());
    generateHome(home, shape);
    const platform::DesktopLocations locations(home, platform::DesktopLocations::emptyEnvironment());

    platform::MemoryUserDefaults defaults;
    AppServices services(AppServices::standardParts(home, defaults));
    SmartScanViewModel model(&services);
    const std::vector<fs::path> duFolders{locations.cacheHome(), locations.userLogs(), locations.gradleHome(),
                                          locations.downloads(), locations.desktop(),
                                          locations.configHome() / "google-chrome"};

    // Warm everything once, then alternate so drift in the machine's load hits all alike.
    timeSmartScan(model);
    timeServices(services, locations);
    if (timeDu(duFolders) < 0) {
        std::fprintf(stderr, "du could not be run\n");
        return 1;
    }
    std::vector<double> scan, backToBack, du;
    for (int r = 0; r < runs; ++r) {
        scan.push_back(timeSmartScan(model));
        backToBack.push_back(timeServices(services, locations));
        du.push_back(timeDu(duFolders));
    }
    std::size_t entries = 0;
    for (const SmartGroup& group : model.groups())
        entries += group.entries.size();
    std::printf("smart scan: %zu groups, %zu entries, %.1f MB\n", model.groups().size(), entries,
                double(model.totalBytes()) / 1e6);
    std::printf("  smart scan         median %8.1f ms over %d runs\n", median(scan), runs);
    std::printf("  services in a row  median %8.1f ms\n", median(backToBack));
    std::printf("  du -s              median %8.1f ms\n", median(du));
    std::printf("ratio smart scan / du -s: %.2f (goal: under 0.80)\n", median(scan) / median(du));
    std::printf("ratio smart scan / services in a row: %.2f (goal: at most 1.10)\n", median(scan) / median(backToBack));

    // The merge alone.
    const std::vector<SmartGroup> input = mergeInput();
    std::vector<double> merge, mergeCpu;
    std::size_t kept = 0;
    for (int r = 0; r < runs; ++r) {
        // The scan hands its groups over to the merge; the copy is made before the clock starts.
        std::vector<SmartGroup> groups = input;
        QElapsedTimer timer;
        timer.start();
        const double cpuStart = threadCpuMs();
        const std::vector<SmartGroup> merged = SmartScanViewModel::mergeGroups(std::move(groups));
        mergeCpu.push_back(threadCpuMs() - cpuStart);
        merge.push_back(msSince(timer));
        kept = 0;
        for (const SmartGroup& group : merged)
            kept += group.entries.size();
    }
    // The processor time of the merging thread says what the merge costs when the machine is busy.
    std::printf("merge of 20000 entries (%zu kept): median %.2f ms, %.2f ms of processor time (goal: under 30 ms)\n",
                kept, median(merge), median(mergeCpu));

    // A group card of 5,000 rows: a second home whose cache folder holds 5,000 entries.
    const fs::path wide = scratch.path() / "wide";
    for (int i = 0; i < 5'000; ++i)
        fs::create_directories(wide / ".cache" / ("app-" + std::to_string(i)));
    platform::MemoryUserDefaults wideDefaults;
    AppServices wideServices(AppServices::standardParts(wide, wideDefaults));
    SmartScanViewModel wideModel(&wideServices);
    timeSmartScan(wideModel);
    const SmartGroup* system = wideModel.group(SmartScanViewModel::kSystem);
    QStringList names;
    if (system)
        for (const SmartEntry& entry : system->entries)
            names << entry.name;
    std::vector<double> card, list;
    for (int r = 0; r < runs; ++r) {
        // In a scroll area, as the screen shows it: only the rows in view are painted.
        card.push_back(timeToPaint([&] {
            auto scroller = std::make_unique<QScrollArea>();
            scroller->setWidgetResizable(true);
            scroller->setWidget(new SmartGroupCard(wideModel, SmartScanViewModel::kSystem));
            return scroller;
        }));
        list.push_back(timeToPaint([&] {
            auto view = std::make_unique<QListView>();
            view->setModel(new QStringListModel(names, view.get()));
            return view;
        }));
    }
    std::printf("group card of %lld rows to first paint: median %.1f ms; plain list view %.1f ms; ratio %.2f "
                "(goal: at most 2)\n",
                qlonglong(names.size()), median(card), median(list), median(card) / median(list));

    return 0;
}
