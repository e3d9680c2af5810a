// Launch of the program to its first painted window, and its resident memory once started,
// beside the same figures for a bare window of the same toolkit (this program started with
// --bare-window), which is the floor any window of ours stands on. Both are measured on the
// offscreen platform and on a real X server (an Xvfb this starts on a free display), warm (files
// in the page cache), five times each, the two programs taking turns so both meet the same
// machine; the medians are printed side by side with their ratio. Cold runs (page cache dropped
// first) follow when this runs as root. Every run starts with a fresh home folder, so no
// settings are read, and without a session bus (no address, no bus socket), so none is used.
//
// One more run of Fernsby per platform, not timed, goes under `strace -f -e trace=execve,write`
// and lists every program it started in its first three seconds, each marked as started before
// or after the first paint (the write of its first-paint line): before it there should be none.
//
//   launch_bench [path/to/fernsby]     (default: fernsby beside this program)
//
// Goals: first paint within 1.5 times the bare window's, resident memory under 45 MB, no helper
// process before the first paint.

#include "VirtualDisplay.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <signal.h>
#include <unistd.h>

namespace {

constexpr double kPaintGoal = 1.5;
constexpr double kMemoryGoalMB = 45;

struct Sample {
    double firstPaintMs = 0;
    double residentMB = 0;
};

// A window with nothing in it that reports its first paint the way Fernsby does.
int runBareWindow(int argc, char** argv)
{
    QApplication app(argc, argv);
    struct Bare : QWidget {
        bool reported = false;
        void paintEvent(QPaintEvent*) override
        {
            QPainter(this).fillRect(rect(), palette().window());
            if (!reported) {
                reported = true;
                QTimer::singleShot(0, [] {
                    std::fputs("first-paint\n", stdout);
                    std::fflush(stdout);
                    // As Fernsby does, for a profiler that wants the start alone.
                    if (qgetenv("FERNSBY_REPORT_FIRST_PAINT") == "quit")
                        QCoreApplication::quit();
                });
            }
        }
    } window;
    window.resize(1200, 780);
    window.show();
    return app.exec();
}

double residentMB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

bool dropPageCache()
{
    ::sync();
    QFile drop(QStringLiteral("/proc/sys/vm/drop_caches"));
    return drop.open(QIODevice::WriteOnly) && drop.write("3\n") == 2;
}

// Where a run draws: the platform plugin and, for X, the display.
struct Platform {
    QString name;
    QString plugin;
    QString display;
};

QProcessEnvironment environmentFor(const QTemporaryDir& home, const Platform& platform)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home.path() + QStringLiteral("/.cache"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.path() + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform.plugin);
    if (!platform.display.isEmpty())
        env.insert(QStringLiteral("DISPLAY"), platform.display);
    env.insert(QStringLiteral("FERNSBY_REPORT_FIRST_PAINT"), QStringLiteral("1"));
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    return env;
}

std::optional<Sample> measure(const QString& program, const QStringList& arguments, const Platform& platform)
{
    QTemporaryDir home;
    QProcess process;
    process.setProcessEnvironment(environmentFor(home, platform));
    process.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer clock;
    clock.start();
    process.start(program, arguments);
    if (!process.waitForStarted(10'000))
        return std::nullopt;
    QByteArray out;
    while (!out.contains("first-paint") && clock.elapsed() < 30'000) {
        if (!process.waitForReadyRead(30'000 - int(clock.elapsed())))
            break;
        out += process.readAllStandardOutput();
    }
    Sample sample;
    sample.firstPaintMs = double(clock.nsecsElapsed()) / 1e6;
    const bool painted = out.contains("first-paint");
    // Resident memory once the start has settled: the sidebar's first samples have run and the
    // tray has been set up.
    QThread::msleep(1500);
    sample.residentMB = residentMB(process.processId());
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
    if (!painted)
        return std::nullopt;
    return sample;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Medians {
    double firstPaintMs = 0;
    double residentMB = 0;
    int runs = 0;
};

struct Pair {
    Medians ours;
    Medians bare;
};

// Fernsby and the bare window by turns, `rounds` of each.
Pair run(const QString& fernsby, const QString& self, const Platform& platform, bool cold, int rounds)
{
    std::vector<double> paint[2];
    std::vector<double> memory[2];
    for (int i = 0; i < rounds; ++i) {
        for (int which = 0; which < 2; ++which) {
            if (cold && !dropPageCache())
                return {};
            const std::optional<Sample> sample = which == 0
                ? measure(fernsby, {}, platform)
                : measure(self, {QStringLiteral("--bare-window")}, platform);
            if (sample) {
                paint[which].push_back(sample->firstPaintMs);
                memory[which].push_back(sample->residentMB);
            }
        }
    }
    return {{median(paint[0]), median(memory[0]), int(paint[0].size())},
            {median(paint[1]), median(memory[1]), int(paint[1].size())}};
}

void print(const QString& label, const Pair& pair)
{
    if (pair.ours.runs == 0) {
        std::printf("%-16s  no runs\n", qPrintable(label));
        return;
    }
    const double ratio = pair.bare.firstPaintMs > 0 ? pair.ours.firstPaintMs / pair.bare.firstPaintMs : 0;
    std::printf("%-16s  %8.1f ms  %8.1f ms  %5.2f %-4s  %7.1f MB  %7.1f MB %-4s  [%d runs]\n", qPrintable(label),
                pair.ours.firstPaintMs, pair.bare.firstPaintMs, ratio, ratio <= kPaintGoal ? "ok" : "over",
                pair.ours.residentMB, pair.bare.residentMB, pair.ours.residentMB < kMemoryGoalMB ? "ok" : "over",
                pair.ours.runs);
}

struct Started {
    double atMs = 0;   // since Fernsby's own start
    QString program;
};

// Fernsby under strace for three seconds: the programs it started (itself left out) and when its
// first paint was reported, both in milliseconds since its start. Nothing without strace.
std::optional<std::pair<std::vector<Started>, double>> helpersOf(const QString& fernsby, const Platform& platform)
{
    const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
    if (strace.isEmpty())
        return std::nullopt;
    QTemporaryDir home;
    const QString trace = home.filePath(QStringLiteral("execve.trace"));
    QProcess process;
    process.setProcessEnvironment(environmentFor(home, platform));
    // The first-paint line's own write is traced too: its time is exact where this program's
    // reading of it lags, and a helper started a moment after the paint stays after it.
    process.start(strace, {QStringLiteral("-f"), QStringLiteral("-qq"), QStringLiteral("-ttt"), QStringLiteral("-e"),
                           QStringLiteral("trace=execve,write"), QStringLiteral("-o"), trace, fernsby});
    if (!process.waitForStarted(10'000))
        return std::nullopt;
    QElapsedTimer clock;
    clock.start();
    QByteArray out;
    double paintAt = -1;
    while (clock.elapsed() < 3000) {
        process.waitForReadyRead(100);
        out += process.readAllStandardOutput();
        if (paintAt < 0 && out.contains("first-paint"))
            paintAt = double(QDateTime::currentMSecsSinceEpoch());
    }
    // strace leaves the program it traces running when it is ended itself: end that one first.
    QFile children(QStringLiteral("/proc/%1/task/%1/children").arg(process.processId()));
    if (children.open(QIODevice::ReadOnly))
        for (const QByteArray& child : children.readAll().simplified().split(' '))
            if (const int pid = child.toInt(); pid > 0)
                ::kill(pid, SIGTERM);
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
    QFile file(trace);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // "<pid> <seconds.micro> execve("<path>", [...]) = 0"; failed lookups ("= -1") started nothing.
    std::vector<Started> started;
    double firstExec = -1;
    double paintWritten = -1;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() >= 3 && fields[2].startsWith("write(1,") && line.contains("first-paint") && paintWritten < 0)
            paintWritten = fields[1].toDouble() * 1000.0;
        if (fields.size() < 3 || !fields[2].startsWith("execve(\"") || line.contains("= -1 "))
            continue;
        const double at = fields[1].toDouble() * 1000.0;
        const QString program = QString::fromLocal8Bit(fields[2].mid(8).split('"').value(0));
        if (firstExec < 0) {
            firstExec = at;   // Fernsby itself
            continue;
        }
        started.push_back({at - firstExec, program});
    }
    if (firstExec < 0)
        return std::nullopt;
    if (paintWritten >= 0)
        return std::make_pair(started, paintWritten - firstExec);
    // Both on the wall clock; the paint as this program read it, a little after it happened.
    return std::make_pair(started, paintAt < 0 ? -1 : paintAt - firstExec);
}

void printHelpers(const QString& label, const QString& fernsby, const Platform& platform)
{
    const auto helpers = helpersOf(fernsby, platform);
    if (!helpers) {
        std::printf("%-16s  helper processes not listed: strace not found or failed\n", qPrintable(label));
        return;
    }
    const auto& [started, paintAt] = *helpers;
    int before = 0;
    for (const Started& s : started)
        before += paintAt < 0 || s.atMs < paintAt;
    std::printf("%-16s  helper processes before first paint: %d, started while it ran: %d%s\n", qPrintable(label), before,
                int(started.size()), paintAt < 0 ? " (no first paint seen)" : "");
    for (const Started& s : started)
        std::printf("%-16s    %7.0f ms  %-6s %s\n", "", s.atMs, paintAt >= 0 && s.atMs >= paintAt ? "after" : "BEFORE",
                    qPrintable(s.program));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && QByteArray(argv[1]) == "--bare-window")
        return runBareWindow(argc, argv);

    QCoreApplication app(argc, argv);
    const QString fernsby = argc > 1 ? QString::fromLocal8Bit(argv[1])
                                     : QCoreApplication::applicationDirPath() + QStringLiteral("/fernsby");
    const QString self = QCoreApplication::applicationFilePath();
    constexpr int kRounds = 5;

    bench::VirtualDisplay xvfb(90);
    std::vector<Platform> platforms{{QStringLiteral("offscreen"), QStringLiteral("offscreen"), {}}};
    if (!xvfb.display().isEmpty())
        platforms.push_back({QStringLiteral("Xvfb"), QStringLiteral("xcb"), xvfb.display()});

    std::printf("Fernsby launch to first painted window, median of %d, against a bare window of the same toolkit\n"
                "(goals: first paint within %.1f times the bare window's, resident memory under %.0f MB)\n\n",
                kRounds, kPaintGoal, kMemoryGoalMB);
    std::printf("%-16s  %11s  %11s  %10s  %10s  %10s\n", "", "Fernsby", "bare", "ratio", "Fernsby", "bare");
    bool anyRun = false;
    for (const Platform& platform : platforms) {
        // One unmeasured start of each, so "warm" means what it says.
        measure(fernsby, {}, platform);
        measure(self, {QStringLiteral("--bare-window")}, platform);
        const Pair warm = run(fernsby, self, platform, false, kRounds);
        print(platform.name + QStringLiteral(" warm"), warm);
        anyRun = anyRun || warm.ours.runs > 0;
    }
    if (::geteuid() == 0) {
        for (const Platform& platform : platforms)
            print(platform.name + QStringLiteral(" cold"), run(fernsby, self, platform, true, kRounds));
    } else {
        std::printf("cold runs skipped: dropping the page cache needs root\n");
    }
    std::printf("\n");
    for (const Platform& platform : platforms)
        printHelpers(platform.name, fernsby, platform);
    if (xvfb.display().isEmpty())
        std::printf("no Xvfb found: only the offscreen platform was measured\n");
    return anyRun ? 0 : 1;
}
