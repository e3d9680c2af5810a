// The startup-items listing and screen.
//
// 1. The listing (StartupItems::scan) on this machine and on a generated fixture of 300 enabled
//    system services and 100 autostart entries (60 of the user's, 40 of the system's), against
//    `systemctl list-unit-files --type=service` alone, which every listing runs once; median of
//    5 runs each. Goal: at most 1.5 times systemctl.
// 2. The screen built, listed and painted offscreen over the fixture's items, against a plain
//    list widget holding the same names; median of 5. Goal: under 150 ms.
#include "BenchSupport.h"

#include "screens/startup/SpeedView.h"
#include "services/CommandRunner.h"
#include "services/StartupItems.h"
#include "ui/Appearance.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <fstream>

namespace fs = std::filesystem;

namespace {

constexpr int kRounds = 5;
// With kUserEntries and kSystemEntries, this fixes the fixture's size. main's label spells out
// "300 services and 100 autostart entries" as text, so a change here has to be made there too.
constexpr int kUnits = 300;
constexpr int kUserEntries = 60;
constexpr int kSystemEntries = 40;

using bench::median;

// Creates missing parent folders first and replaces an existing file. The temporary stream closes
// at the end of its statement, so the text is on disk for the scan that follows.
void write(const fs::path& file, const std::string& text)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

// Enabled services as `systemctl enable` leaves them, and autostart entries of both kinds.
StartupItems::Sources makeFixture(const fs::path& root)
{
    // Starts from this machine's sources and redirects three fields; whatever else Sources holds
    // keeps the machine's value.
    StartupItems::Sources sources = StartupItems::Sources::forThisMachine();
    sources.userAutostart = root / "home/.config/autostart";
    sources.systemAutostart = root / "etc/xdg/autostart";
    sources.systemRoot = root;
    const fs::path wants = root / "etc/systemd/system/multi-user.target.wants";
    // create_symlink makes no parent folders, unlike write(), so this one must exist before the
    // loop.
    fs::create_directories(wants);
    for (int i = 0; i < kUnits; ++i) {
        const std::string name = "bench-unit-" + std::to_string(i) + ".service";
        write(root / "lib/systemd/system" / name, "[Unit]\nDescription=Benchmark unit " + std::to_string(i) +
                                                      "\n[Service]\nExecStart=/usr/bin/bench-daemon-" + std::to_string(i) + " --serve\n");
        // The target is absolute and lacks the fixture's root: it leads to the unit written above
        // only when resolved against systemRoot. An existing link would make this throw, so the
        // root must be fresh.
        fs::create_symlink("/lib/systemd/system/" + name, wants / name);
    }
    // Every seventh entry, from 0 on, is hidden: 9 of the 60 user entries (0 to 56) and 6 of the
    // 40 system ones (0 to 35). entry(7, "user") is named "user helper 7" and ends with
    // Hidden=true.
    const auto entry = [](int i, const char* kind) {
        return "[Desktop Entry]\nType=Application\nName=" + std::string(kind) + " helper " + std::to_string(i) +
               "\nName[de]=Helfer " + std::to_string(i) + "\nExec=/usr/bin/" + kind + "-helper-" + std::to_string(i) +
               " --tray\n" + (i % 7 == 0 ? "Hidden=true\n" : "");
    };
    // The two kinds get different file names, because a user's autostart file replaces a system
    // one of the same name.
    for (int i = 0; i < kUserEntries; ++i)
        write(sources.userAutostart / ("org.example.user" + std::to_string(i) + ".desktop"), entry(i, "user"));
    for (int i = 0; i < kSystemEntries; ++i)
        write(sources.systemAutostart / ("org.example.system" + std::to_string(i) + ".desktop"), entry(i, "system"));
    return sources;
}

// result() is called inside the timed part so that the wait for the command counts, not just its
// launch.
double systemctlAlone()
{
    return bench::msOf([] {
        (void)CommandRunner::run(QStringLiteral("/usr/bin/systemctl"),
                                 {QStringLiteral("list-unit-files"), QStringLiteral("--type=service"),
                                  QStringLiteral("--no-legend")},
                                 5.0)
            .result();
    });
}

void compareListing(const char* label, const StartupItems::Sources& sources)
{
    std::vector<double> ours, peer;
    std::size_t count = 0;
    for (int round = 0; round < kRounds; ++round) {
        // Both are timed in the same round, so a change in the machine's load touches both. For
        // the fixture too, systemctl lists this machine's own units.
        ours.push_back(bench::msOf([&] { count = StartupItems::scan(sources).size(); }));
        peer.push_back(systemctlAlone());
    }
    std::printf("listing, %s: %zu items\n", label, count);
    std::printf("  StartupItems::scan:                  median %7.1f ms over %d runs\n", median(ours), kRounds);
    std::printf("  systemctl list-unit-files alone:     median %7.1f ms\n", median(peer));
    // A ratio of two medians, not a median of per-round ratios: 90 ms against 60 ms gives 1.50,
    // just within the goal.
    std::printf("  ratio (goal at most 1.5):            %7.2f\n", median(ours) / median(peer));
}

} // namespace

int main(int argc, char** argv)
{
    // Has to come before QApplication, which picks its platform plugin while being constructed.
    bench::preferOffscreen();
    QApplication app(argc, argv);
    Appearance::setReduceMotion(true);

    // Deletes its folder when main returns, so it must outlive the scans of the fixture.
    QTemporaryDir fixture;
    if (!fixture.isValid()) {
        std::fprintf(stderr, "startup_bench: no temporary folder\n");
        return 1;
    }
    const StartupItems::Sources sources = makeFixture(fixture.path().toStdString());

    compareListing("this machine", StartupItems::Sources::forThisMachine());
    compareListing("fixture of 300 services and 100 autostart entries", sources);

    // Scanned once, outside the timers: the view is handed a copy of this list, and its time holds
    // no scan.
    const std::vector<StartupItem> items = StartupItems::scan(sources);
    std::vector<double> screen, baseline;
    for (int round = 0; round < kRounds; ++round) {
        screen.push_back(bench::msOf([&] {
            SpeedView view(sources, [&items] { return items; }, {});
            view.resize(900, 800);
            view.show();
            // An empty list also keeps the loop going, since isLoading() alone could be false
            // before loading has begun. The fixture must therefore yield at least one item.
            while (view.viewModel().isLoading() || view.viewModel().items().empty())
                QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
            // Renders the widget at once, so painting falls inside the measured time, as does the
            // view's destruction at the end of the lambda.
            view.grab();
        }));
        baseline.push_back(bench::msOf([&] {
            QListWidget list;
            // Spares the list measuring each row, which keeps the baseline a fast one.
            list.setUniformItemSizes(true);
            for (const StartupItem& item : items)
                list.addItem(item.displayName);
            list.resize(900, 800);
            list.show();
            list.grab();
            QApplication::processEvents();
        }));
    }
    std::printf("screen over %zu items, built, listed and first painted\n", items.size());
    // The first round is shown apart because it also pays for whatever later rounds find already
    // loaded.
    std::printf("  startup-items screen:                median %7.1f ms over %d rounds (first %.1f ms; goal under 150)\n",
                median(screen), kRounds, screen.front());
    std::printf("  QListWidget with the same names:     median %7.1f ms\n", median(baseline));
    std::printf("  ratio screen / list widget:          %7.2f\n", median(screen) / median(baseline));
    return 0;
}
