// What the duplicates screen adds to the finder's own work.
//
//   duplicates_screen_bench [--tree FOLDER] [--size-mb N]
//
// After the result: the finder on a tree (one kept by `duplicates_bench --keep`, else a tree of
// duplicated files generated under a temporary home's Documents), then what the screen does with
// its result: the removable map, applying it, and the first page of cards laid out and painted.
// Goal: under 10 % of the finder's time.
//
// Large result: a synthetic result of 100,000 files in 30,000 groups, one of them 2,000 copies.
// The first page and Show more, built, laid out and painted, against a plain QListWidget of the
// same rows (goal: within 2 x for the first page, 1.5 x for Show more, and under 100 ms); Select duplicates with the bar brought up to
// date (goal: under 50 ms); and the heap the model holds beyond the result itself (goal: no more
// than the result's own). Runs offscreen unless another platform is asked for.
#include "BenchSupport.h"

#include "platform/CancellationToken.h"
#include "common/SafetyGuard.h"
#include "platform/UserDefaults.h"
#include "screens/duplicates/DuplicateFinding.h"
#include "screens/duplicates/DuplicatesView.h"
#include "screens/duplicates/DuplicatesViewModel.h"
#include "services/AppServices.h"
#include "services/DuplicateFinder.h"
#include "ui/CapsuleButton.h"
#include "ui/RevealService.h"
#include "ui/SoftCapsuleButton.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <malloc.h>
#include <string>

namespace fs = std::filesystem;
using bench::msSince;

namespace {

long heapBytes()
{
    return long(mallinfo2().uordblks);
}

class NoReveal final : public RevealService {
public:
    void reveal(const fs::path&, QWidget*) override {}
};

// Hands back a result given beforehand.
class ReadyFinder final : public DuplicateFinding {
public:
    DuplicateScanResult result;
    QFuture<DuplicateScanResult> scan(std::vector<fs::path>, fs::path, qint64, qint64, CancellationTokenPtr,
                                      Progress) override
    {
        return QtFuture::makeReadyFuture(std::move(result));
    }
    QFuture<CleanOutcome> trash(std::vector<DuplicateFile>, std::vector<DuplicateGroup>) override
    {
        return QtFuture::makeReadyFuture(CleanOutcome{});
    }
};

std::unique_ptr<AppServices> servicesFor(const fs::path& home, platform::MemoryUserDefaults& defaults)
{
    return std::make_unique<AppServices>(bench::partsRemovingNothing(SafetyGuard(home), defaults));
}

DuplicatesViewModel::Disk noDisk()
{
    DuplicatesViewModel::Disk disk;
    disk.exists = [](const fs::path&) { return false; };
    disk.linkTarget = [](const fs::path&) { return std::optional<fs::path>(); };
    return disk;
}

void waitUntil(const std::function<bool()>& done)
{
    while (!done())
        QApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Copies of a few contents of 1 to 3 MB, each content in 2 to 4 places.
void generate(const fs::path& root, long long bytes)
{
    long long written = 0;
    for (int content = 0; written < bytes; ++content) {
        const std::size_t size = 1'000'000 + std::size_t(content % 5) * 500'000;
        std::string data(size, char('a' + content % 26));
        data.replace(0, std::to_string(content).size(), std::to_string(content));
        for (int copy = 0; copy < 2 + content % 3; ++copy) {
            const fs::path folder = root / ("d" + std::to_string(copy)) / std::to_string(content % 40);
            fs::create_directories(folder);
            std::ofstream(folder / ("f" + std::to_string(content) + ".bin"), std::ios::binary) << data;
            written += (long long)size;
        }
    }
}

void afterTheResult(const fs::path& tree, const fs::path& home)
{
    std::printf("after the result, on %s\n", tree.c_str());
    QElapsedTimer timer;
    timer.start();
    DuplicateScanResult result = DuplicateFinder::findDuplicates(
        {tree}, DuplicateFinder::placesFor(home), DuplicatesViewModel::kMinimumFileSize,
        DuplicatesViewModel::kMaximumCandidates, CancellationToken::never());
    const double finder = msSince(timer);
    std::size_t files = 0;
    for (const DuplicateGroup& group : result.groups)
        files += group.files.size();
    std::printf("  finder                     %9.1f ms   (%zu groups, %zu files)\n", finder, result.groups.size(), files);

    platform::MemoryUserDefaults defaults;
    auto services = servicesFor(home, defaults);
    timer.restart();
    (void)DuplicatesViewModel::removableFlags(result.groups, services->safety);
    const double removable = msSince(timer);

    auto finderFake = std::make_shared<ReadyFinder>();
    finderFake->result = std::move(result);
    auto model = std::make_unique<DuplicatesViewModel>(services.get(), home, finderFake, noDisk());
    model->addFolders({tree});
    DuplicatesViewModel* vm = model.get();
    NoReveal reveal;
    DuplicatesView view(std::move(model), &reveal);
    view.resize(900, 900);
    view.show();
    QApplication::processEvents();
    timer.restart();
    vm->startScan();
    waitUntil([vm] { return !vm->isScanning(); });
    view.grab();
    const double screen = msSince(timer);
    std::printf("  removable map alone        %9.1f ms   = %.1f %% of the finder (goal < 10 %%)\n", removable,
                100.0 * removable / std::max(finder, 1e-9));
    std::printf("  map + apply + first page   %9.1f ms   = %.1f %% of the finder (goal < 10 %%)\n", screen,
                100.0 * screen / std::max(finder, 1e-9));
}

std::vector<DuplicateGroup> syntheticGroups(const fs::path& home)
{
    std::vector<DuplicateGroup> groups;
    groups.reserve(30'000);
    DuplicateGroup big;
    big.id = QStringLiteral("big");
    big.size = 3'000'000;
    for (int i = 0; i < 2000; ++i) {
        DuplicateFile file;
        file.url = home / "Documents" / "copies" / ("photo-" + std::to_string(i) + ".jpg");
        file.size = big.size;
        file.modified = QDateTime::currentDateTime();
        big.files.push_back(std::move(file));
    }
    groups.push_back(std::move(big));
    // 98,000 files left over 29,999 groups: three or four each.
    int left = 98'000;
    for (int g = 1; g < 30'000; ++g) {
        const int remaining = 30'000 - g;
        const int count = std::max(2, std::min(4, left - 3 * (remaining - 1)));
        DuplicateGroup group;
        group.id = QStringLiteral("g%1").arg(g);
        group.size = 1'000'000 + qint64(30'000 - g) * 100;
        for (int i = 0; i < count; ++i) {
            DuplicateFile file;
            file.url = home / (i % 2 ? "Downloads" : "Documents") / ("folder-" + std::to_string(g % 300)) /
                ("file-" + std::to_string(g) + "-" + std::to_string(i) + ".bin");
            file.size = group.size;
            file.modified = QDateTime::currentDateTime();
            group.files.push_back(std::move(file));
        }
        left -= count;
        groups.push_back(std::move(group));
    }
    return groups;
}

double listWidgetOf(const std::vector<DuplicateGroup>& groups, std::size_t from, std::size_t to, QListWidget* into)
{
    QElapsedTimer timer;
    timer.start();
    for (std::size_t g = from; g < to && g < groups.size(); ++g)
        for (const DuplicateFile& file : groups[g].files)
            into->addItem(QString::fromStdString(file.url.native()));
    into->show();
    into->grab();
    QApplication::processEvents();
    return msSince(timer);
}

void largeResult(const fs::path& home)
{
    std::printf("\nlarge result: 100,000 files in 30,000 groups, one of 2,000 copies\n");
    const long heapBefore = heapBytes();
    std::vector<DuplicateGroup> groups = syntheticGroups(home);
    const long resultBytes = heapBytes() - heapBefore;

    platform::MemoryUserDefaults defaults;
    auto services = servicesFor(home, defaults);

    // The removable map of the whole result: the policy frozen for the batch resolves each of the
    // 600 folders once; asked afresh, it resolves every path and every root again (timed over the
    // first 10,000 files and scaled up). Goal: under 1 s.
    for (int folder = 0; folder < 300; ++folder)
        for (const char* parent : {"Documents", "Downloads"})
            fs::create_directories(home / parent / ("folder-" + std::to_string(folder)));
    QElapsedTimer mapTimer;
    mapTimer.start();
    const std::vector<std::vector<bool>> flags = DuplicatesViewModel::removableFlags(groups, services->safety);
    const double batched = msSince(mapTimer);
    std::size_t checked = 0;
    std::size_t removable = 0;
    mapTimer.restart();
    for (const DuplicateGroup& group : groups) {
        for (const DuplicateFile& file : group.files) {
            removable += !services->safety.refusal(file.url, RemovalScope::userFiles);
            if (++checked == 10'000)
                break;
        }
        if (checked == 10'000)
            break;
    }
    const double afresh = msSince(mapTimer) * 10.0;
    std::size_t flagged = 0;
    for (const std::vector<bool>& line : flags)
        flagged += std::size_t(std::count(line.begin(), line.end(), true));
    std::printf("  removable map, 100,000     %9.1f ms   asked afresh %9.1f ms   ratio %.3f (goal < 1,000 ms; %zu removable)\n",
                batched, afresh, batched / std::max(afresh, 1e-9), flagged);
    (void)removable;

    auto finderFake = std::make_shared<ReadyFinder>();
    finderFake->result.groups = groups;   // the screen's copy; `groups` stays for the list widgets
    finderFake->result.filesScanned = 100'000;
    auto model = std::make_unique<DuplicatesViewModel>(services.get(), home, finderFake, noDisk());
    model->addFolders({home / "Documents"});
    DuplicatesViewModel* vm = model.get();
    const long heapBeforeScan = heapBytes();
    vm->startScan();
    waitUntil([vm] { return !vm->isScanning(); });
    QApplication::processEvents();
    // The finder's copy (counted before the scan) went with its future; the model holds its own.
    const long modelExtra = heapBytes() - heapBeforeScan;

    NoReveal reveal;
    QElapsedTimer timer;
    timer.start();
    DuplicatesView view(std::move(model), &reveal);
    view.resize(900, 900);
    view.show();
    view.grab();
    QApplication::processEvents();
    const double firstPage = msSince(timer);

    QListWidget plainFirst;
    const double plainFirstPage = listWidgetOf(groups, 0, 60, &plainFirst);

    timer.restart();
    view.showMoreButton()->click();
    const double built = msSince(timer);
    view.grab();
    const double painted = msSince(timer);
    QApplication::processEvents();
    const double showMore = msSince(timer);
    std::printf("  (show more: built %.1f ms, laid out and painted %.1f ms, events %.1f ms)\n", built,
                painted - built, showMore - painted);
    const double plainShowMore = listWidgetOf(groups, 60, 120, &plainFirst);

    timer.restart();
    vm->selectDuplicates();
    QApplication::processEvents();
    const double select = msSince(timer);

    std::printf("  first page                 %9.1f ms   plain list %7.1f ms   ratio %.2f (goal <= 2, < 100 ms)\n",
                firstPage, plainFirstPage, firstPage / std::max(plainFirstPage, 1e-9));
    std::printf("  show more                  %9.1f ms   plain list %7.1f ms   ratio %.2f (goal <= 1.5, < 100 ms)\n",
                showMore, plainShowMore, showMore / std::max(plainShowMore, 1e-9));
    std::printf("  select duplicates + bar    %9.1f ms   (%d chosen; goal < 50 ms)\n", select, vm->selectedCount());
    std::printf("  heap: result %.1f MiB, model beyond it %.1f MiB (goal: no more than the result)\n",
                double(resultBytes) / 1048576.0, double(modelExtra) / 1048576.0);
}

} // namespace

int main(int argc, char** argv)
{
    bench::preferOffscreen();
    QApplication app(argc, argv);

    fs::path tree;
    long long sizeMiB = 512;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--tree" && i + 1 < argc)
            tree = argv[++i];
        else if (arg == "--size-mb" && i + 1 < argc)
            sizeMiB = std::max(16LL, std::atoll(argv[++i]));
        else {
            std::fprintf(stderr, "usage: %s [--tree FOLDER] [--size-mb N]\n", argv[0]);
            return 2;
        }
    }

    const bench::ScratchFolder scratch("fernsby-duplicates-screen");
    if (!scratch.isMade())
        return 1;
    const fs::path& home = scratch.path();
    fs::create_directories(home / "Documents");
    fs::create_directories(home / "Downloads");
    if (tree.empty()) {
        tree = home / "Documents" / "tree";
        std::printf("generating %lld MiB in %s\n", sizeMiB, tree.c_str());
        generate(tree, sizeMiB * 1024 * 1024);
    }
    afterTheResult(tree, home);
    largeResult(home);
    return 0;
}
