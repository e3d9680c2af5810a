// Launch of the program to its first painted window, and its resident memory once started,
// beside the same figures for a bare window of the same toolkit (this program started with
// --bare-window), which is the floor any window of ours stands on. Each is measured five times
// warm (files in the page cache) and five times cold (page cache dropped first, when this runs
// as root; otherwise the cold runs are skipped) and the medians are printed with their ratio.
// Every run starts with a fresh home folder, so no settings are read.
//
//   launch_bench [path/to/fernsby]     (default: fernsby beside this program)
//
// Goals: first paint under 400 ms warm, resident memory under 120 MB. The offscreen platform
// is used unless QT_QPA_PLATFORM says otherwise (run under xvfb-run with QT_QPA_PLATFORM=xcb for
// a real X server).

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

#include <unistd.h>

namespace {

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

std::optional<Sample> measure(const QString& program, const QStringList& arguments)
{
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home.path() + QStringLiteral("/.cache"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.path() + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("FERNSBY_REPORT_FIRST_PAINT"), QStringLiteral("1"));

    QProcess process;
    process.setProcessEnvironment(env);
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
    // Resident memory once the start has settled: the sidebar's first samples have run.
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

Medians run(const QString& program, const QStringList& arguments, bool cold, int rounds)
{
    std::vector<double> paint;
    std::vector<double> memory;
    for (int i = 0; i < rounds; ++i) {
        if (cold && !dropPageCache())
            break;
        if (const std::optional<Sample> sample = measure(program, arguments)) {
            paint.push_back(sample->firstPaintMs);
            memory.push_back(sample->residentMB);
        }
    }
    return {median(paint), median(memory), int(paint.size())};
}

void print(const char* label, const Medians& ours, const Medians& bare)
{
    if (ours.runs == 0) {
        std::printf("%-5s  no runs (dropping the page cache needs root)\n", label);
        return;
    }
    std::printf("%-5s  first paint %7.1f ms (bare window %6.1f ms, ratio %.2f)   resident %6.1f MB (bare %5.1f MB, "
                "ratio %.2f)   [%d runs]\n",
                label, ours.firstPaintMs, bare.firstPaintMs, bare.firstPaintMs > 0 ? ours.firstPaintMs / bare.firstPaintMs : 0,
                ours.residentMB, bare.residentMB, bare.residentMB > 0 ? ours.residentMB / bare.residentMB : 0, ours.runs);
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

    // One unmeasured start of each, so "warm" means what it says.
    measure(fernsby, {});
    measure(self, {QStringLiteral("--bare-window")});
    const Medians warm = run(fernsby, {}, false, kRounds);
    const Medians warmBare = run(self, {QStringLiteral("--bare-window")}, false, kRounds);
    const Medians cold = run(fernsby, {}, true, kRounds);
    const Medians coldBare = run(self, {QStringLiteral("--bare-window")}, true, kRounds);

    std::printf("Fernsby launch to first painted window, median of %d (goals: warm < 400 ms, < 120 MB)\n", kRounds);
    print("warm", warm, warmBare);
    print("cold", cold, coldBare);
    return warm.runs > 0 ? 0 : 1;
}
