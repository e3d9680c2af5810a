#include "services/CommandRunner.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QFuture>
#include <QTest>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace commandrunnertest {
namespace {

// The time-out of the runs that must end by it: the tool has to have started and said so first,
// which a loaded machine may take a good part of a second over.
constexpr double kTimeOut = 3.0;

class CommandRunnerTest : public ::testing::Test {
protected:
    // Writes an executable /bin/sh script and returns its absolute path as the runner takes it.
    QString script(const std::string& name, const std::string& body, mode_t mode = 0755) const
    {
        const fs::path file = m_dir.writeText(name, "#!/bin/sh\n" + body + "\n");
        ::chmod(file.c_str(), mode);
        return QString::fromStdString(file.string());
    }
    fs::path path(const std::string& relative) const { return m_dir / relative; }

    TempDir m_dir;
};

std::string readFile(const fs::path& file)
{
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

int threadCount()
{
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("Threads:", 0) == 0)
            return std::stoi(line.substr(8));
    }
    return -1;
}

// The descriptors of this process that refer to the same open file as `link` (a /proc fd link).
std::vector<std::string> ownDescriptorsFor(const std::string& target)
{
    std::vector<std::string> found;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd", ec)) {
        std::error_code linkError;
        if (fs::read_symlink(entry.path(), linkError).string() == target)
            found.push_back(entry.path().filename().string());
    }
    return found;
}

struct ExitCase {
    const char* name;
    const char* body;
    qint32 status;
    const char* output;
};

class CommandRunnerExit : public CommandRunnerTest, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(CommandRunnerExit, ReportsStatusAndEverythingPrintedInOrder)
{
    const ExitCase& c = GetParam();
    const auto result = CommandRunner::runSync(script("tool", c.body), {}, 5.0);
    ASSERT_TRUE(result.has_value());
    EXPECT_FALSE(result->timedOut);
    EXPECT_EQ(result->status, c.status);
    EXPECT_EQ(result->output, QString::fromUtf8(c.output));
}

INSTANTIATE_TEST_SUITE_P(Tools, CommandRunnerExit, ::testing::Values(
    ExitCase{"Success", "printf 'fine\\n'", 0, "fine\n"},
    ExitCase{"FailureCode", "printf 'no\\n'; exit 3", 3, "no\n"},
    ExitCase{"SilentTool", "exit 0", 0, ""},
    ExitCase{"OnlyStandardError", "printf 'warning\\n' >&2; exit 1", 1, "warning\n"},
    ExitCase{"InterleavedAsWritten", "printf 'a\\n'; printf 'b\\n' >&2; printf 'c\\n'; printf 'd\\n' >&2", 0,
             "a\nb\nc\nd\n"},
    ExitCase{"InvalidUtf8Replaced", "printf 'ok \\377\\376 end \\303\\251'", 0, "ok \xEF\xBF\xBD\xEF\xBF\xBD end \xC3\xA9"},
    ExitCase{"EndedBySignal", "kill -USR1 $$", SIGUSR1, ""},
    // Standard input is /dev/null: `cat` ends at once instead of waiting out the time-out.
    ExitCase{"StandardInputIsEmpty", "cat; printf 'after'", 0, "after"},
    ExitCase{"LocaleIsForcedToC", "printf '%s' \"$LC_ALL\"", 0, "C"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CommandRunnerTest, ReadsWhileWaitingSoOutputLargerThanThePipeArrivesWhole)
{
    // A runner that only read after the exit would leave the tool blocked on a full pipe.
    const auto result = CommandRunner::runSync(script("chatty", "head -c 300000 /dev/zero | tr '\\0' x"), {}, 5.0);
    ASSERT_TRUE(result.has_value());
    EXPECT_FALSE(result->timedOut);
    EXPECT_EQ(result->output, QString(300000, QLatin1Char('x')));
}

TEST_F(CommandRunnerTest, PassesArgumentsAsTheyAreWithNoShell)
{
    const QString tool = script("args", "for a in \"$@\"; do printf '[%s]' \"$a\"; done");
    const QStringList arguments{QStringLiteral("two words"), QStringLiteral("$HOME"), QStringLiteral("a;b"),
                                QStringLiteral("*"), QString(), QStringLiteral("é")};
    const auto result = CommandRunner::runSync(tool, arguments, 5.0);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->output, QStringLiteral("[two words][$HOME][a;b][*][][é]"));
}

TEST_F(CommandRunnerTest, ToolsThatCannotStartYieldNothingAndRunNothing)
{
    const std::string marksRun = "touch '" + path("ran").string() + "'";
    const QString plain = script("plain", marksRun, 0644);
    const QString good = script("good", marksRun);
    m_dir.writeText("garbage", std::string("\x7f\x01\x02 not a program", 17));
    ::chmod(path("garbage").c_str(), 0755);
    m_dir.makeDir("folder");
    ::chmod(path("folder").c_str(), 0755);

    struct Case { const char* name; QString path; };
    const Case cases[] = {
        {"NotExecutable", plain},
        {"RelativePath", good.mid(1)},
        {"BareName", QStringLiteral("good")},
        {"Missing", QString::fromStdString(path("missing").string())},
        {"Folder", QString::fromStdString(path("folder").string())},
        {"UnknownFormat", QString::fromStdString(path("garbage").string())},
        {"EmptyPath", QString()},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(CommandRunner::runSync(c.path, {}, 5.0).has_value()) << c.name;
    EXPECT_FALSE(fs::exists(path("ran")));
}

// A settings window is started and left to run: the call returns at once, the program gets its
// arguments as they are in a session of its own, and what cannot start starts nothing.
TEST_F(CommandRunnerTest, StartsADetachedProgramInASessionOfItsOwn)
{
    const fs::path out = path("out");
    const QString tool = script("window", "for a in \"$@\"; do printf '[%s]' \"$a\"; done > '" + out.string()
                                              + ".part'\nprintf ' %s' \"$(cut -d' ' -f6 /proc/$$/stat)\" >> '"
                                              + out.string() + ".part'\nmv '" + out.string() + ".part' '" + out.string()
                                              + "'\nexec sleep 2");
    ASSERT_TRUE(CommandRunner::startDetached(tool, {QStringLiteral("panel"), QStringLiteral("two words"), QString()}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(out); }, 10'000));
    const std::string written = readFile(out);
    const std::size_t split = written.rfind(' ');
    ASSERT_NE(split, std::string::npos) << written;
    EXPECT_EQ(written.substr(0, split), "[panel][two words][]");
    EXPECT_NE(std::stol(written.substr(split + 1)), long(::getsid(0))) << "a session of its own";

    const std::string marksRun = "touch '" + path("ran").string() + "'";
    const QString plain = script("plain", marksRun, 0644);
    EXPECT_FALSE(CommandRunner::startDetached(plain, {}));
    EXPECT_FALSE(CommandRunner::startDetached(script("good", marksRun).mid(1), {}));
    EXPECT_FALSE(CommandRunner::startDetached(QString::fromStdString(path("missing").string()), {}));
    QTest::qWait(200);
    EXPECT_FALSE(fs::exists(path("ran")));
}

TEST_F(CommandRunnerTest, ToolThatEndsWhenAskedIsReportedAsTimedOut)
{
    const QString tool = script("slow", "printf 'started\\n'\nexec sleep 30");
    const auto result = CommandRunner::runSync(tool, {}, kTimeOut);
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(result->timedOut);
    EXPECT_EQ(result->status, SIGTERM);
    EXPECT_EQ(result->output, QStringLiteral("started\n"));
}

TEST_F(CommandRunnerTest, ToolThatIgnoresTerminateIsKilled)
{
    // The ignored disposition survives the exec, so `sleep` itself ignores the request.
    const QString tool = script("stubborn", "trap '' TERM\nprintf 'started\\n'\nexec sleep 30");
    const auto result = CommandRunner::runSync(tool, {}, kTimeOut);
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(result->timedOut);
    EXPECT_EQ(result->status, SIGKILL);
    EXPECT_EQ(result->output, QStringLiteral("started\n"));
}

TEST_F(CommandRunnerTest, GrandchildHoldingThePipeLeavesNoDescriptorOrThreadBehind)
{
    const fs::path pidFile = path("grandchild.pid");
    const QString tool = script("leaver", "sleep 30 &\necho $! > '" + pidFile.string() + "'\nprintf 'done\\n'");
    const int threadsBefore = threadCount();

    const auto result = CommandRunner::runSync(tool, {}, 5.0);

    const pid_t grandchild = std::stoi(readFile(pidFile));
    std::error_code ec;
    const std::string pipe = fs::read_symlink("/proc/" + std::to_string(grandchild) + "/fd/1", ec).string();
    const std::vector<std::string> leaked = ownDescriptorsFor(pipe);
    const int threadsAfter = threadCount();
    ::kill(grandchild, SIGKILL);

    ASSERT_TRUE(result.has_value());
    EXPECT_FALSE(result->timedOut);
    EXPECT_EQ(result->status, 0);
    // The pipe never ended, so what was read may be cut anywhere: it is not handed back.
    EXPECT_EQ(result->output, QString());
    ASSERT_FALSE(ec) << "the grandchild should still hold the pipe";
    EXPECT_TRUE(pipe.rfind("pipe:", 0) == 0) << pipe;
    EXPECT_TRUE(leaked.empty()) << "descriptor " << leaked.front() << " still refers to " << pipe;
    EXPECT_LE(threadsAfter, threadsBefore);
}

TEST_F(CommandRunnerTest, ConcurrentRunsEachDeliverTheirOwnResult)
{
    const QString tool = script("echoer", "printf '%s' \"$1\"");
    std::vector<QFuture<std::optional<CommandRunner::Result>>> runs;
    for (int i = 0; i < 6; ++i)
        runs.push_back(CommandRunner::run(tool, {QString::number(i)}, 5.0));
    runs.push_back(CommandRunner::run(QStringLiteral("relative/tool"), {}, 5.0));

    for (int i = 0; i < 6; ++i) {
        const auto result = runs[size_t(i)].result();
        ASSERT_TRUE(result.has_value()) << i;
        EXPECT_EQ(result->output, QString::number(i));
        EXPECT_EQ(result->status, 0);
    }
    EXPECT_FALSE(runs.back().result().has_value());
}

} // namespace

namespace {

bool processExists(pid_t pid)
{
    return ::kill(pid, 0) == 0 || errno != ESRCH;
}

} // namespace

TEST_F(CommandRunnerTest, KeepsTheFirstSixteenMegabytesAndReadsTheRestToTheEnd)
{
    const auto result = CommandRunner::runSync(
        script("flood", "head -c 17000000 /dev/zero | tr '\\0' x\nexit 3"), {}, 60.0);
    ASSERT_TRUE(result.has_value());
    EXPECT_FALSE(result->timedOut);
    EXPECT_EQ(result->status, 3);
    EXPECT_EQ(result->output.size(), CommandRunner::maxOutputBytes);
}

// A debugger attached to the tool makes it outlive the kill: its death reaches the runner only
// once the debugger lets go, long after the run has returned.
TEST_F(CommandRunnerTest, AToolThatOutlivesTheKillIsReapedWhenItFinallyGoes)
{
    const fs::path pidFile = path("tool.pid");
    const QString tool = script("held", "echo $$ > '" + pidFile.string() + ".part'\nmv '" + pidFile.string()
                                            + ".part' '" + pidFile.string() + "'\nexec sleep 30");
    std::optional<CommandRunner::Result> result;
    std::thread run([&] { result = CommandRunner::runSync(tool, {}, 1.0); });

    // The pid file shows up within the time-out; the run's own deadline bounds this wait.
    while (!fs::exists(pidFile) && !result)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const pid_t toolPid = fs::exists(pidFile) ? std::stoi(readFile(pidFile)) : -1;

    int ready[2];
    int release[2];
    ASSERT_EQ(::pipe2(ready, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(release, O_CLOEXEC), 0);
    const pid_t debugger = ::fork();
    if (debugger == 0) {
        ::close(ready[0]);
        ::close(release[1]);
        if (toolPid <= 0 || ::ptrace(PTRACE_SEIZE, toolPid, nullptr, nullptr) != 0)
            ::_exit(1);
        char byte = 1;
        if (::write(ready[1], &byte, 1) != 1)
            ::_exit(1);
        ::read(release[0], &byte, 1);   // holds the tool until the test closes its end
        ::_exit(0);
    }
    ::close(ready[1]);
    ::close(release[0]);
    char byte = 0;
    const bool attached = ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
    run.join();
    ::close(release[1]);
    ::waitpid(debugger, nullptr, 0);
    if (!attached) {
        if (toolPid > 0)
            ::waitpid(toolPid, nullptr, 0);
        GTEST_SKIP() << "this machine does not let a process trace its sibling";
    }

    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(result->timedOut);
    EXPECT_EQ(result->status, -1);
    // Reaped by the runner once the debugger went; generous, as this only bounds a failure.
    for (int i = 0; i < 1000 && processExists(toolPid); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(processExists(toolPid)) << "the tool stays a zombie";
    ::waitpid(toolPid, nullptr, WNOHANG);
}
} // namespace commandrunnertest
