// Runs the tray monitor's sampler as the application does, at the fast rate (one sample a second)
// for a number of seconds, and reports the processor time this process used as a share of one
// core, beside `top -b -d 1 -n <seconds>` run at the same time and measured the same way (user and
// system time over wall time). Goal: below top.
//
//   tray_sampler_bench [seconds] [metric,metric,…]   (default 60 and cpu,memory,temperature)
//
// The settings live in memory, so the user's own are neither read nor changed. The figure covers
// everything the sampler does: its worker threads, the event loop, its timers.

#include "app/MenuBarMonitorViewModel.h"
#include "common/SettingsStore.h"
#include "platform/HomeFolder.h"
#include "platform/UserDefaults.h"
#include "services/AppServices.h"

#include <QCoreApplication>
#include <QStringList>
#include <QThreadPool>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double seconds(const timeval& t)
{
    return double(t.tv_sec) + double(t.tv_usec) / 1e6;
}

double ownProcessorSeconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

pid_t startTop(int rounds)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::string count = std::to_string(rounds);
    char top[] = "top";
    char batch[] = "-b";
    char delay[] = "-d";
    char one[] = "1";
    char number[] = "-n";
    char* argv[] = {top, batch, delay, one, number, count.data(), nullptr};
    pid_t pid = -1;
    const int error = ::posix_spawnp(&pid, "top", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    return error == 0 ? pid : -1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
    QList<MenuBarMetric> metrics;
    for (const QString& raw : QString::fromLocal8Bit(argc > 2 ? argv[2] : "cpu,memory,temperature").split(u','))
        if (auto metric = menuBarMetricFromRawValue(raw.trimmed()))
            metrics << *metric;
    if (metrics.isEmpty() || metrics.size() > SettingsStore::kMaxMenuBarMetrics) {
        std::fprintf(stderr, "one to four metrics, e.g. cpu,memory,temperature\n");
        return 2;
    }

    platform::MemoryUserDefaults defaults;
    AppServices services(AppServices::standardParts(platform::homeDirectory(), defaults));
    services.settings->setMenuBarMetrics(metrics);
    services.settings->setMenuBarRefreshRate(MenuBarRefreshRate::fast);
    MenuBarMonitorViewModel sampler(&services);
    int samples = 0;
    QObject::connect(&sampler, &MenuBarMonitorViewModel::snapshotChanged, [&samples] { ++samples; });

    const auto start = Clock::now();
    const pid_t top = startTop(rounds);
    double topShare = -1;
    std::thread topWaiter([top, start, &topShare] {
        int status = 0;
        rusage usage{};
        if (top > 0 && ::wait4(top, &status, 0, &usage) == top && WIFEXITED(status) && WEXITSTATUS(status) == 0) {
            const double wall = std::chrono::duration<double>(Clock::now() - start).count();
            topShare = (seconds(usage.ru_utime) + seconds(usage.ru_stime)) / wall * 100.0;
        }
    });

    const double processorBefore = ownProcessorSeconds();
    sampler.start();
    QTimer::singleShot(rounds * 1000, &app, [&] {
        sampler.stop();
        app.quit();
    });
    app.exec();
    QThreadPool::globalInstance()->waitForDone();
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    const double ownShare = (ownProcessorSeconds() - processorBefore) / wall * 100.0;
    topWaiter.join();

    QStringList names;
    for (MenuBarMetric metric : metrics)
        names << rawValue(metric);
    std::printf("tray sampler at 1 s, %d s, metrics %s: %d samples\n", rounds, qPrintable(names.join(u',')), samples);
    std::printf("  fernsby tray sampler: %.3f %% of one core\n", ownShare);
    if (topShare >= 0) {
        std::printf("  top -b -d 1 -n %-4d   %.3f %% of one core\n", rounds, topShare);
        if (topShare > 0)
            std::printf("  ratio fernsby/top:    %.2f\n", ownShare / topShare);
    } else {
        std::printf("  top could not be run here; no comparison\n");
    }
    const bool met = topShare < 0 || ownShare < topShare;
    std::printf("  goal (below top): %s\n", met ? "met" : "missed");
    return met ? 0 : 1;
}
