// Runs the tray monitor's sampler as the application does, at the fast rate (one sample a second)
// for a number of seconds, and reports the processor time this process used as a share of one
// core, beside `top -b -d 1 -n <seconds>` run at the same time and measured the same way (user and
// system time over wall time). Goal: below top.
//
//   tray_sampler_bench [seconds] [metric,metric,…]   (default 60 and cpu,memory,temperature)
//
// The settings live in memory, so the user's own are neither read nor changed. The figure covers
// everything the sampler does: its worker threads, the event loop, its timers.

#include "BenchSupport.h"

#include "app/tray/MenuBarMonitorViewModel.h"
#include "common/SettingsStore.h"
#include "platform/HomeFolder.h"
#include "platform/UserDefaults.h"
#include "services/AppServices.h"

#include <QCoreApplication>
#include <QStringList>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

using bench::Clock;
using bench::ownProcessorSeconds;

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
    bench::TopPeer top(rounds, start);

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
    const double topShare = top.share();

    QStringList names;
    for (MenuBarMetric metric : metrics)
        names << rawValue(metric);
    std::printf("tray sampler at 1 s, %d s, metrics %s: %d samples\n", rounds, qPrintable(names.join(u',')), samples);
    bench::printAgainstTop("fernsby tray sampler", ownShare, rounds, topShare);
    const bool met = topShare < 0 || ownShare < topShare;
    std::printf("  goal (below top): %s\n", met ? "met" : "missed");
    return met ? 0 : 1;
}
