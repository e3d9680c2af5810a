// Processor time of Fernsby left alone: shown at the dashboard, and with its window closed to the
// tray with the menu-bar monitor on (only the tray's sampling should run then). Each case starts
// Fernsby with a fresh home folder and no session bus on an X server of our own (an Xvfb started
// on a free display; this program acts as the tray host there, and closes the window as a window
// manager would, with WM_DELETE_WINDOW), lets it settle for ten seconds after its first paint,
// then measures for 60 seconds:
//
//   Fernsby   its user and system ticks (/proc/<pid>/stat) over the wall time, in percent of one
//             core, threads and all;
//   top       how `top -b -d 1 -n 60 -p <pid>`, run over the same 60 seconds, reports it: the mean
//             of its 60 %CPU figures for the process (the first, a lifetime average, left out).
//
//   idle_bench [path/to/fernsby] [seconds]     (default: fernsby beside this program, 60)
//
// Goals: at most 1 % of a core at the dashboard, at most 0.3 % closed to the tray. The figures
// depend on the machine's load: run it on a quiet machine, and say the load when quoting them.

#include "common/SettingsStore.h"
#include "platform/PlistUserDefaults.h"

#include "VirtualDisplay.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include <unistd.h>

namespace {

constexpr double kDashboardGoal = 1.0;
constexpr double kTrayGoal = 0.3;

// User plus system ticks of the process, from /proc/<pid>/stat.
std::optional<long long> ticksOf(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray text = stat.readAll();
    // The name may hold spaces and parentheses: the fields start after the last ')'.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return std::nullopt;
    return fields[11].toLongLong() + fields[12].toLongLong();   // utime, stime
}

xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return value;
}

// Holds the display's tray selection, so the toolkit sees a tray to put the status item in (the
// item is never drawn into it), and closes windows the way a window manager does.
class TrayHost {
public:
    explicit TrayHost(const QString& display)
    {
        m_connection = xcb_connect(display.toLocal8Bit().constData(), nullptr);
        if (xcb_connection_has_error(m_connection))
            return;
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_root = screen->root;
        m_owner = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_owner, m_root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        const xcb_atom_t selection = atom(m_connection, "_NET_SYSTEM_TRAY_S0");
        xcb_set_selection_owner(m_connection, m_owner, selection, XCB_CURRENT_TIME);
        xcb_client_message_event_t manager{};
        manager.response_type = XCB_CLIENT_MESSAGE;
        manager.format = 32;
        manager.window = m_root;
        manager.type = atom(m_connection, "MANAGER");
        manager.data.data32[0] = XCB_CURRENT_TIME;
        manager.data.data32[1] = selection;
        manager.data.data32[2] = m_owner;
        xcb_send_event(m_connection, 0, m_root, XCB_EVENT_MASK_STRUCTURE_NOTIFY, reinterpret_cast<const char*>(&manager));
        xcb_flush(m_connection);
    }
    ~TrayHost()
    {
        if (m_connection)
            xcb_disconnect(m_connection);
    }

    // Asks every top-level window of `pid` that speaks the protocol to close; the number asked.
    int closeWindowsOf(qint64 pid)
    {
        const xcb_atom_t pidAtom = atom(m_connection, "_NET_WM_PID");
        const xcb_atom_t protocols = atom(m_connection, "WM_PROTOCOLS");
        const xcb_atom_t deleteWindow = atom(m_connection, "WM_DELETE_WINDOW");
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, m_root), nullptr);
        if (!tree)
            return 0;
        int asked = 0;
        const xcb_window_t* children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
            xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
                m_connection, xcb_get_window_attributes(m_connection, children[i]), nullptr);
            const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
            std::free(attributes);
            xcb_get_property_reply_t* owner = xcb_get_property_reply(
                m_connection, xcb_get_property(m_connection, 0, children[i], pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr);
            const bool ours = owner && xcb_get_property_value_length(owner) == 4
                              && *static_cast<const uint32_t*>(xcb_get_property_value(owner)) == uint32_t(pid);
            std::free(owner);
            if (!viewable || !ours)
                continue;
            xcb_client_message_event_t close{};
            close.response_type = XCB_CLIENT_MESSAGE;
            close.format = 32;
            close.window = children[i];
            close.type = protocols;
            close.data.data32[0] = deleteWindow;
            close.data.data32[1] = XCB_CURRENT_TIME;
            xcb_send_event(m_connection, 0, children[i], XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&close));
            ++asked;
        }
        std::free(tree);
        xcb_flush(m_connection);
        return asked;
    }

    bool ok() const { return m_connection && !xcb_connection_has_error(m_connection); }

private:
    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = 0;
    xcb_window_t m_owner = 0;
};

struct Figures {
    double own = -1;   // percent of one core
    double top = -1;   // mean of top's figures for the process
    bool alive = false;
};

// The mean %CPU top printed for `pid`, its first report left out.
double topMean(const QByteArray& output, qint64 pid)
{
    std::vector<double> values;
    int columnOfCpu = -1;
    for (const QByteArray& raw : output.split('\n')) {
        const QList<QByteArray> fields = raw.simplified().split(' ');
        if (fields.contains("PID") && fields.contains("%CPU")) {
            columnOfCpu = int(fields.indexOf("%CPU"));
            continue;
        }
        if (columnOfCpu >= 0 && fields.size() > columnOfCpu && fields[0].toLongLong() == pid)
            values.push_back(QByteArray(fields[columnOfCpu]).replace(',', '.').toDouble());
    }
    if (values.size() < 2)
        return -1;
    double sum = 0;
    for (std::size_t i = 1; i < values.size(); ++i)
        sum += values[i];
    return sum / double(values.size() - 1);
}

Figures measure(const QString& fernsby, const QString& display, bool closeToTray, int seconds)
{
    QTemporaryDir home;
    const QString config = home.path() + QStringLiteral("/.config");
    if (closeToTray) {
        platform::PlistUserDefaults defaults(std::filesystem::path(config.toStdString()) / "fernsby" / "settings.plist");
        SettingsStore settings(defaults);
        settings.setMenuBarMonitor(true);
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home.path() + QStringLiteral("/.cache"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.path() + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("DISPLAY"), display);
    env.insert(QStringLiteral("FERNSBY_REPORT_FIRST_PAINT"), QStringLiteral("1"));
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));

    TrayHost host(display);
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(fernsby, {});
    Figures figures;
    if (!process.waitForStarted(10'000))
        return figures;
    QByteArray out;
    QElapsedTimer clock;
    clock.start();
    while (!out.contains("first-paint") && clock.elapsed() < 30'000 && process.state() == QProcess::Running) {
        process.waitForReadyRead(1000);
        out += process.readAllStandardOutput();
    }
    const auto end = [&process] {
        process.terminate();
        if (!process.waitForFinished(5000)) {
            process.kill();
            process.waitForFinished(5000);
        }
    };
    if (!out.contains("first-paint")) {
        end();
        return figures;
    }
    const qint64 pid = process.processId();
    if (closeToTray && host.ok()) {
        QThread::msleep(1000);
        host.closeWindowsOf(pid);
    }
    // The dashboard's first loads and the tray's start settle.
    QThread::msleep(10'000);

    QProcess top;
    top.start(QStringLiteral("top"), {QStringLiteral("-b"), QStringLiteral("-d"), QStringLiteral("1"), QStringLiteral("-n"),
                                      QString::number(seconds + 1), QStringLiteral("-p"), QString::number(pid)});
    top.waitForStarted(5000);
    const std::optional<long long> before = ticksOf(pid);
    QElapsedTimer wall;
    wall.start();
    top.waitForFinished((seconds + 10) * 1000);
    const std::optional<long long> after = ticksOf(pid);
    const double elapsed = double(wall.nsecsElapsed()) / 1e9;
    figures.alive = process.state() == QProcess::Running;
    if (before && after && elapsed > 0)
        figures.own = double(*after - *before) / double(::sysconf(_SC_CLK_TCK)) / elapsed * 100.0;
    figures.top = topMean(top.readAllStandardOutput(), pid);
    end();
    return figures;
}

void print(const char* label, const Figures& figures, double goal)
{
    if (figures.own < 0) {
        std::printf("%-22s  no measurement (Fernsby did not paint or ended)\n", label);
        return;
    }
    std::printf("%-22s  %6.2f %%  %6.2f %%   goal <= %.1f %%  %s%s\n", label, figures.own, figures.top, goal,
                figures.own <= goal ? "ok" : "over", figures.alive ? "" : "  (Fernsby had ended)");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString fernsby = argc > 1 ? QString::fromLocal8Bit(argv[1])
                                     : QCoreApplication::applicationDirPath() + QStringLiteral("/fernsby");
    const int seconds = argc > 2 ? std::max(5, std::atoi(argv[2])) : 60;
    bench::VirtualDisplay xvfb(120);
    if (xvfb.display().isEmpty()) {
        std::printf("no Xvfb found: nothing measured\n");
        return 1;
    }
    double load[3] = {};
    if (::getloadavg(load, 3) == 3)
        std::printf("load average at start: %.2f %.2f %.2f on %ld processors\n", load[0], load[1], load[2],
                    ::sysconf(_SC_NPROCESSORS_ONLN));
    std::printf("Fernsby left alone for %d s, share of one core: its own ticks, and as top -b -d 1 reports it\n\n",
                seconds);
    std::printf("%-22s  %8s  %8s\n", "", "Fernsby", "top");
    const Figures dashboard = measure(fernsby, xvfb.display(), false, seconds);
    print("dashboard shown", dashboard, kDashboardGoal);
    const Figures tray = measure(fernsby, xvfb.display(), true, seconds);
    print("closed to the tray", tray, kTrayGoal);
    return dashboard.own >= 0 && tray.own >= 0 ? 0 : 1;
}
