// Empties a generated Trash of 2,000 folders with the engine, as the storage screen's Empty Trash
// does (every folder removed for good with its description, the Trash's folder-size cache left
// without their lines), and an identical Trash with one `rm -rf` of the same folders and
// descriptions, side by side; prints the ratio of their wall times. rm -rf neither measures nor
// checks what it removes, nor tidies the cache: the ratio is what those cost on top.
//
//   trash_empty_bench [folders] [rounds] [--keep]     (default 2,000 folders, 3 rounds, in $TMPDIR or /tmp)
//
// Each folder holds a subfolder and five small files; the cache lists every folder and ten more
// that stay. Each round builds both Trashes afresh, then times rm first and the engine second,
// alternating the order every round so neither always meets a warmer cache.

#include "BenchSupport.h"

#include "common/SafetyGuard.h"
#include "models/CleanOutcome.h"
#include "platform/TrashAction.h"
#include "platform/TrashFolder.h"
#include "services/CleanerService.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int kStaying = 10;

std::string emptiedName(int index)
{
    return "old photos " + std::to_string(index);
}

// A home whose Trash holds `folders` folders to empty and kStaying more, each with its
// description and its line in the cache. The folders to empty, or nothing when writing failed.
std::vector<fs::path> makeTrash(const fs::path& home, int folders)
{
    const fs::path files = platform::trashFilesDirectory(home);
    const fs::path info = platform::trashInfoDirectory(home);
    std::error_code error;
    fs::create_directories(files, error);
    fs::create_directories(info, error);
    if (error)
        return {};
    std::ofstream cache(files.parent_path() / "directorysizes");
    std::vector<fs::path> emptied;
    const auto add = [&](const std::string& name) {
        const fs::path folder = files / name;
        fs::create_directories(folder / "thumbnails", error);
        for (int f = 0; f < 5 && !error; ++f)
            std::ofstream(folder / (f == 0 ? "thumbnails/t.png" : "picture-" + std::to_string(f) + ".jpg")) << "fernsby";
        std::ofstream(platform::trashInfoFile(home, name))
            << "[Trash Info]\nPath=" << platform::percentEncodedPath("/home/someone/" + name)
            << "\nDeletionDate=2024-05-01T10:00:00\n";
        cache << "36864 1714550400 " << platform::percentEncodedPath(name) << "\n";
        return folder;
    };
    for (int i = 0; i < folders; ++i)
        emptied.push_back(add(emptiedName(i)));
    for (int i = 0; i < kStaying; ++i)
        add("kept " + std::to_string(i));
    cache.close();
    if (error || !cache)
        return {};
    return emptied;
}

// Milliseconds one `rm -rf` of the folders and their descriptions takes; negative on failure.
double timeRm(const fs::path& home, const std::vector<fs::path>& folders)
{
    std::vector<std::string> args{"rm", "-rf", "--"};
    for (const fs::path& folder : folders) {
        args.push_back(folder.native());
        args.push_back(platform::trashInfoFile(home, folder.filename()).native());
    }
    return bench::timeCommand(std::move(args));
}

// Milliseconds the engine takes to empty the folders, from the batch's submission to its
// outcome; negative when it did not remove them all or left their lines in the cache.
double timeEngine(const fs::path& home, const std::vector<fs::path>& folders)
{
    std::vector<CleanableItem> items;
    for (const fs::path& folder : folders) {
        CleanableItem item;
        item.url = folder;
        item.displayName = QString::fromStdString(folder.filename().native());
        item.isSelected = true;
        items.push_back(std::move(item));
    }
    const CleanerService cleaner{SafetyGuard(home), CleanerService::MoveToTrash{}};
    const bench::Clock::time_point start = bench::Clock::now();
    const CleanOutcome outcome = cleaner.clean(std::move(items), RemovalMode::permanentDelete, RemovalScope::cleaning).result();
    const double ms = std::chrono::duration<double, std::milli>(bench::Clock::now() - start).count();

    std::ifstream in(platform::trashFilesDirectory(home).parent_path() / "directorysizes");
    const std::string left((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int lines = 0;
    for (const char c : left)
        lines += c == '\n' ? 1 : 0;
    if (outcome.removedCount != static_cast<qint64>(folders.size()) || !outcome.failures.empty() || lines != kStaying) {
        std::fprintf(stderr, "the engine removed %lld of %zu folders (%zu failures) and left %d cache lines of %d\n",
                     static_cast<long long>(outcome.removedCount), folders.size(), outcome.failures.size(), lines, kStaying);
        if (!outcome.failures.empty())
            std::fprintf(stderr, "the first failure: %s\n", qPrintable(outcome.failures.front().reason));
        return -1;
    }
    return ms;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const bench::NumbersAndKeep args = bench::readNumbersAndKeep(argc, argv);
    const int folders = std::max(1, args.number(0, 2000));
    const int rounds = std::max(1, args.number(1, 3));
    bench::ScratchFolder scratch("fernsby-trash-empty-bench");
    if (!scratch.isMade())
        return 1;
    scratch.keep(args.keep);
    std::printf("emptying %d folders of %d files from a Trash, %d rounds, under %s\n", folders, folders * 5,
                rounds, scratch.path().c_str());

    std::vector<double> rmTimes;
    std::vector<double> engineTimes;
    for (int round = 0; round < rounds; ++round) {
        const fs::path forRm = scratch.path() / ("rm-" + std::to_string(round));
        const fs::path forEngine = scratch.path() / ("engine-" + std::to_string(round));
        const std::vector<fs::path> rmFolders = makeTrash(forRm, folders);
        const std::vector<fs::path> engineFolders = makeTrash(forEngine, folders);
        if (rmFolders.empty() || engineFolders.empty()) {
            std::fprintf(stderr, "cannot generate the Trashes\n");
            return 1;
        }
        ::sync();
        double rmTime = 0;
        double engineTime = 0;
        if (round % 2 == 0) {
            rmTime = timeRm(forRm, rmFolders);
            engineTime = timeEngine(forEngine, engineFolders);
        } else {
            engineTime = timeEngine(forEngine, engineFolders);
            rmTime = timeRm(forRm, rmFolders);
        }
        if (rmTime < 0 || engineTime < 0) {
            std::fprintf(stderr, "emptying failed (rm %.1f ms, engine %.1f ms)\n", rmTime, engineTime);
            return 1;
        }
        rmTimes.push_back(rmTime);
        engineTimes.push_back(engineTime);
        std::printf("round %d: rm -rf %.1f ms, engine %.1f ms, ratio %.2f\n", round + 1, rmTime, engineTime,
                    engineTime / rmTime);
    }

    const double ratio = bench::median(engineTimes) / bench::median(rmTimes);
    std::printf("median: rm -rf %.1f ms, engine %.1f ms\n", bench::median(rmTimes), bench::median(engineTimes));
    std::printf("ratio engine / rm -rf: %.2f\n", ratio);
    return 0;
}
