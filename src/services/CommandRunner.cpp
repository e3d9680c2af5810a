#include "services/CommandRunner.h"

#include "common/WorkPools.h"

#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace CommandRunner {
namespace {

using Clock = std::chrono::steady_clock;

// Each of the three waits after the caller's time-out: after the request to terminate, after the
// kill, and for the pipe to reach its end.
constexpr std::chrono::seconds graceWait{1};

// Upper bound for a caller's time-out, so the deadline arithmetic cannot overflow.
constexpr double longestTimeout = 365.0 * 24 * 3600;

class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor() { reset(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return m_fd; }
    bool isOpen() const { return m_fd >= 0; }
    void reset(int fd = -1)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd = -1;
};

class SpawnActions {
public:
    SpawnActions() { m_ok = posix_spawn_file_actions_init(&m_actions) == 0; }
    ~SpawnActions()
    {
        if (m_ok)
            posix_spawn_file_actions_destroy(&m_actions);
    }
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;
    posix_spawn_file_actions_t* get() { return m_ok ? &m_actions : nullptr; }

private:
    posix_spawn_file_actions_t m_actions{};
    bool m_ok = false;
};

class SpawnAttributes {
public:
    SpawnAttributes() { m_ok = posix_spawnattr_init(&m_attributes) == 0; }
    ~SpawnAttributes()
    {
        if (m_ok)
            posix_spawnattr_destroy(&m_attributes);
    }
    SpawnAttributes(const SpawnAttributes&) = delete;
    SpawnAttributes& operator=(const SpawnAttributes&) = delete;
    posix_spawnattr_t* get() { return m_ok ? &m_attributes : nullptr; }

private:
    posix_spawnattr_t m_attributes{};
    bool m_ok = false;
};

// The child as the waiting thread sees it. There is no reader thread: this one thread polls the
// pipe and the child's process descriptor together, so nothing is left blocked on a pipe that a
// grandchild keeps open once the run returns.
struct Child {
    pid_t pid = -1;
    Descriptor processFd;   // pidfd; closed when the kernel has none to give
    Descriptor pipe;        // read end, non-blocking
    bool exited = false;
    bool statusKnown = false;
    int waitStatus = 0;
    QByteArray bytes;
};

// True when the wait gave an answer; false when the child is still there.
bool reapIfExited(Child& child)
{
    if (child.exited)
        return true;
    int status = 0;
    const pid_t result = ::waitpid(child.pid, &status, WNOHANG);
    if (result == child.pid) {
        child.exited = true;
        child.statusKnown = true;
        child.waitStatus = status;
    } else if (result < 0 && errno == ECHILD) {
        // Someone else reaped it (a SIGCHLD set to be ignored): it is gone, its status is not.
        child.exited = true;
    }
    return child.exited;
}

// A child that outlived the kill (stuck in the kernel, or held by a debugger after its death)
// is waited for on a thread of its own, so it leaves no zombie for the life of the program.
void reapInBackground(pid_t pid)
{
    std::thread([pid] {
        while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

void readAvailable(Child& child)
{
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(child.pipe.get(), buffer, sizeof buffer);
        if (n > 0) {
            // Past the cap the pipe is still read to its end, so the tool never blocks on it.
            const qsizetype room = maxOutputBytes - child.bytes.size();
            child.bytes.append(buffer, std::min<qsizetype>(n, room));
            if (static_cast<size_t>(n) < sizeof buffer)
                return;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        child.pipe.reset();   // end of file, or an error that will not go away
        return;
    }
}

enum class Until { exited, pipeEnded };

// Reads the pipe and watches the child until the goal is met or the deadline passes.
void pump(Child& child, Clock::time_point deadline, Until goal)
{
    for (;;) {
        if (goal == Until::exited ? child.exited : !child.pipe.isOpen())
            return;
        const auto remaining = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (remaining <= 0)
            return;

        pollfd fds[2];
        nfds_t count = 0;
        int pipeIndex = -1;
        int processIndex = -1;
        if (child.pipe.isOpen()) {
            pipeIndex = int(count);
            fds[count++] = pollfd{child.pipe.get(), POLLIN, 0};
        }
        if (!child.exited && child.processFd.isOpen()) {
            processIndex = int(count);
            fds[count++] = pollfd{child.processFd.get(), POLLIN, 0};
        }
        // Without a process descriptor the exit is noticed by polling in short steps.
        const bool stepping = !child.exited && !child.processFd.isOpen();
        const int timeout = int(std::min<long long>(remaining, stepping ? 10 : 60'000));

        const int ready = ::poll(count ? fds : nullptr, count, timeout);
        if (ready < 0 && errno != EINTR)
            return;
        if (ready > 0 && pipeIndex >= 0 && fds[pipeIndex].revents != 0)
            readAvailable(child);
        if (ready > 0 && processIndex >= 0 && fds[processIndex].revents != 0) {
            // The descriptor also reports a death whose zombie a debugger still holds; waiting
            // on it would spin, so the wait goes on in short steps instead.
            if (!reapIfExited(child))
                child.processFd.reset();
        } else if (stepping) {
            reapIfExited(child);
        }
    }
}

qint32 terminationStatus(const Child& child)
{
    if (!child.exited || !child.statusKnown)
        return -1;
    if (WIFEXITED(child.waitStatus))
        return WEXITSTATUS(child.waitStatus);
    if (WIFSIGNALED(child.waitStatus))
        return WTERMSIG(child.waitStatus);
    return -1;
}

// The program's own environment, byte for byte, with LC_ALL replaced by "C".
std::vector<std::string> childEnvironment()
{
    std::vector<std::string> entries;
    for (char** entry = environ; entry && *entry; ++entry) {
        if (std::strncmp(*entry, "LC_ALL=", 7) != 0)
            entries.emplace_back(*entry);
    }
    entries.emplace_back("LC_ALL=C");
    return entries;
}

bool isExecutableFile(const QByteArray& path)
{
    struct stat info {};
    return ::stat(path.constData(), &info) == 0 && !S_ISDIR(info.st_mode)
        && ::access(path.constData(), X_OK) == 0;
}

// What both ways of starting a program share: the program, at an absolute path to an executable
// file; its argument vector, argv[0] the path itself and the arguments as they are, never through
// a shell; and default signal handling with nothing masked, since the dispositions and the mask
// this process set for itself are not the program's business.
class Launch {
public:
    Launch(const QString& path, const QStringList& arguments, short flags)
    {
        if (!path.startsWith(QLatin1Char('/')))
            return;
        m_executable = path.toLocal8Bit();
        if (!isExecutableFile(m_executable) || !m_attributes.get())
            return;
        m_argumentBytes.reserve(size_t(arguments.size()) + 1);
        m_argumentBytes.push_back(m_executable);
        for (const QString& argument : arguments)
            m_argumentBytes.push_back(argument.toLocal8Bit());
        for (QByteArray& argument : m_argumentBytes)
            m_argv.push_back(argument.data());
        m_argv.push_back(nullptr);

        sigset_t noSignals;
        sigset_t allSignals;
        sigemptyset(&noSignals);
        sigfillset(&allSignals);
        posix_spawnattr_setsigmask(m_attributes.get(), &noSignals);
        posix_spawnattr_setsigdefault(m_attributes.get(), &allSignals);
        posix_spawnattr_setflags(m_attributes.get(), short(POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | flags));
        m_ready = true;
    }
    Launch(const Launch&) = delete;
    Launch& operator=(const Launch&) = delete;

    // False when the path is not absolute or not an executable file, or the attributes failed.
    bool isReady() const { return m_ready; }

    // True when the program started, its process id in `pid`.
    bool spawn(pid_t& pid, const posix_spawn_file_actions_t* actions, char* const* environment)
    {
        return m_ready
            && ::posix_spawn(&pid, m_executable.constData(), actions, m_attributes.get(), m_argv.data(), environment)
            == 0;
    }

private:
    QByteArray m_executable;
    std::vector<QByteArray> m_argumentBytes;
    std::vector<char*> m_argv;
    SpawnAttributes m_attributes;
    bool m_ready = false;
};

} // namespace

std::optional<Result> runSync(const QString& path, const QStringList& arguments, double timeoutSeconds)
{
    Launch launch(path, arguments, 0);
    if (!launch.isReady())
        return std::nullopt;

    std::vector<std::string> environment = childEnvironment();
    std::vector<char*> envp;
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return std::nullopt;
    Child child;
    child.pipe.reset(ends[0]);
    Descriptor writeEnd(ends[1]);

    SpawnActions actions;
    if (!actions.get())
        return std::nullopt;
    // Standard input reads end-of-file at once; output and error share the one pipe; nothing
    // else of this process (other runs' pipes included) reaches the tool.
    if (posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0) != 0
        || posix_spawn_file_actions_adddup2(actions.get(), writeEnd.get(), STDOUT_FILENO) != 0
        || posix_spawn_file_actions_adddup2(actions.get(), writeEnd.get(), STDERR_FILENO) != 0
        || posix_spawn_file_actions_addclosefrom_np(actions.get(), STDERR_FILENO + 1) != 0)
        return std::nullopt;
    if (!launch.spawn(child.pid, actions.get(), envp.data()))
        return std::nullopt;
    const auto launched = Clock::now();
    writeEnd.reset();   // the pipe ends when the tool and whatever inherited it close it
    ::fcntl(child.pipe.get(), F_SETFL, ::fcntl(child.pipe.get(), F_GETFL) | O_NONBLOCK);
    // glibc 2.36 declares pidfd_open without C linkage, so it is called directly.
    child.processFd.reset(int(::syscall(SYS_pidfd_open, child.pid, 0)));

    const double timeout = std::clamp(std::isnan(timeoutSeconds) ? 0.0 : timeoutSeconds, 0.0, longestTimeout);
    pump(child, launched + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(timeout)),
         Until::exited);

    Result result;
    result.timedOut = !child.exited;
    if (result.timedOut) {
        ::kill(child.pid, SIGTERM);
        pump(child, Clock::now() + graceWait, Until::exited);
        if (!child.exited) {
            ::kill(child.pid, SIGKILL);
            pump(child, Clock::now() + graceWait, Until::exited);
            if (!child.exited)
                reapInBackground(child.pid);
        }
    }
    // A process the tool left behind may hold the pipe open; the output is taken only when the
    // pipe ended within the last wait, else it may be cut anywhere and is dropped.
    pump(child, Clock::now() + graceWait, Until::pipeEnded);
    if (!child.pipe.isOpen())
        result.output = QString::fromUtf8(child.bytes);
    result.status = terminationStatus(child);
    return result;
}

QFuture<std::optional<Result>> runHere(const QString& path, const QStringList& arguments, double timeoutSeconds)
{
    return QtFuture::makeReadyFuture(runSync(path, arguments, timeoutSeconds));
}

bool startDetached(const QString& path, const QStringList& arguments)
{
    // A session of its own: closing this program (or its terminal) does not end the window.
    Launch launch(path, arguments, POSIX_SPAWN_SETSID);
    if (!launch.isReady())
        return false;
    SpawnActions actions;
    if (!actions.get())
        return false;
    if (posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0) != 0
        || posix_spawn_file_actions_addopen(actions.get(), STDOUT_FILENO, "/dev/null", O_WRONLY, 0) != 0
        || posix_spawn_file_actions_adddup2(actions.get(), STDOUT_FILENO, STDERR_FILENO) != 0
        || posix_spawn_file_actions_addclosefrom_np(actions.get(), STDERR_FILENO + 1) != 0)
        return false;
    pid_t pid = -1;
    if (!launch.spawn(pid, actions.get(), environ))
        return false;
    reapInBackground(pid);
    return true;
}

QFuture<std::optional<Result>> run(const QString& path, const QStringList& arguments, double timeoutSeconds)
{
    return QtConcurrent::run(WorkPools::commands(), [path, arguments, timeoutSeconds] {
        return runSync(path, arguments, timeoutSeconds);
    });
}

} // namespace CommandRunner
