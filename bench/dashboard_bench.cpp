// Times the dashboard from building the screen to its bubbles, with a generated tree of about
// 300,000 entries as the home folder (the tree of space_bench), against `du -s` of the same tree.
// Goal: under 0.3 × du -s (the listing alone measured 0.21 ×).
//
//   dashboard_bench [--runs N] [--dir FOLDER] [--keep]
//
// --runs  timed runs of each side; the median is printed (default 3)
// --dir   where the temporary tree goes (default $TMPDIR or /tmp); removed at the end
// --keep  leave the tree in place and print where it is
//
// Each run builds the real service container for the tree and a new screen, shows it offscreen
// and runs the event loop until the chart has laid out its bubbles. Everything the screen does
// on appearing runs alongside, as in the program: the first refresh with its pause between two
// processor reads, the security checks, the startup items, the installed applications. du runs
// as its own process, start-up included. One untimed run of each side warms the page cache.

#include "BenchSupport.h"

#include "app/NavigationModel.h"
#include "platform/UserDefaults.h"
#include "screens/dashboard/DashboardView.h"
#include "screens/dashboard/DashboardViewModel.h"
#include "services/AppServices.h"
#include "ui/SpaceBubbleChart.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QThreadPool>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using bench::Clock;

namespace {

// Milliseconds from building the screen to its laid-out bubbles; -1 when they never came.
double screenToBubbles(const fs::path& home)
{
    platform::MemoryUserDefaults defaults;
    AppServices services(AppServices::standardParts(home, defaults));
    NavigationModel navigation;
    DashboardViewModel::Sources sources;
    sources.home = home;

    const Clock::time_point start = Clock::now();
    auto view = std::make_unique<DashboardView>(services, [&](NavItem item) { navigation.setSelection(item); }, true,
                                                std::make_unique<DashboardViewModel>(&services, sources));
    view->resize(1100, 1400);
    view->show();
    const QDeadlineTimer deadline(120'000);
    while (view->chart()->bubbleCount() == 0 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    const bool shown = view->chart()->bubbleCount() > 0;
    view.reset();
    // The checks and scans a gone screen started end on the pool before the next run.
    QThreadPool::globalInstance()->waitForDone();
    return shown ? ms : -1;
}

} // namespace

int main(int argc, char** argv)
{
    bench::preferOffscreen();
    int runs = 3;
    bool keep = false;
    fs::path base;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--runs" && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--dir" && i + 1 < argc)
            base = argv[++i];
        else if (arg == "--keep")
            keep = true;
        else {
            std::fprintf(stderr, "usage: %s [--runs N] [--dir FOLDER] [--keep]\n", argv[0]);
            return 2;
        }
    }
    QApplication app(argc, argv);

    bench::ScratchFolder folder("fernsby-dashboard-bench", base);
    if (!folder.isMade())
        return 1;
    folder.keep(keep);
    const fs::path home = folder.path() / "home";
    const Clock::time_point generation = Clock::now();
    bench::generateSpaceTree(home);
    std::printf("tree under %s (%.1f s)\n", home.c_str(), std::chrono::duration<double>(Clock::now() - generation).count());

    const std::string self = fs::canonical("/proc/self/exe").native();
    const std::string launcher = (fs::path(self).parent_path() / "peak_memory").native();
    const fs::path scratch = folder.path() / "run";

    screenToBubbles(home);   // warm-up, untimed
    bench::runTool({}, launcher, {"du", "-s", home.native()}, scratch.native() + ".out");
    std::vector<double> screen, du;
    for (int r = 0; r < runs; ++r) {
        const double ms = screenToBubbles(home);
        const bench::ToolRun tool = bench::runTool({}, launcher, {"du", "-s", home.native()}, scratch.native() + ".out");
        if (ms < 0 || tool.seconds < 0 || tool.reportedCode != 0) {
            std::fprintf(stderr, "%s did not finish\n", ms < 0 ? "the screen" : "du -s");
            return 1;
        }
        screen.push_back(ms);
        du.push_back(tool.seconds * 1000.0);
    }
    const double screenMs = bench::median(screen);
    const double duMs = bench::median(du);
    std::printf("median of %d:\n  screen to bubbles %8.1f ms\n  du -s             %8.1f ms\n", runs, screenMs, duMs);
    std::printf("  screen / du -s: %.2f   (goal: under 0.3)\n", screenMs / duMs);

    return 0;
}
