/*
 * Runs a test body in a forked process and replays its failures or its skip in the calling test.
 * The child writes each report as one line into a pipe; the parent reads until end of file, reaps
 * the child, and only then decodes the lines. End of file comes once no process holds the write
 * end, so the parent closes its own copy before it reads.
 */
#include "ForkedChild.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Long enough for any body on a loaded machine; it only stops a child that hangs.
constexpr int kChildTimeoutMs = 120000;

// Each report is one line: a letter for its kind, then the text with newlines escaped.
constexpr char kFailure = 'F';
constexpr char kSkip = 'S';

// The backslash is escaped as well, so the coding can be undone: a newline goes out as a backslash
// and n, while a backslash followed by n in the text goes out as two backslashes and n.
void writeReport(int fd, char kind, const std::string& text)
{
    std::string line(1, kind);
    for (const char c : text) {
        if (c == '\n')
            line += "\\n";
        else if (c == '\\')
            line += "\\\\";
        else
            line += c;
    }
    line += '\n';
    std::size_t done = 0;
    // A write may take only part of the line; the next one goes on from `done`.
    while (done < line.size()) {
        const ssize_t n = ::write(fd, line.data() + done, line.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        done += static_cast<std::size_t>(n);
    }
}

std::string unescaped(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A backslash that ends the text has nothing to pair with and is kept as it is.
        if (text[i] == '\\' && i + 1 < text.size()) {
            out += text[i + 1] == 'n' ? '\n' : text[i + 1];
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Sends every failed expectation of the child to the parent.
class FailureForwarder : public ::testing::EmptyTestEventListener {
public:
    explicit FailureForwarder(int fd) : m_fd(fd) {}
    void OnTestPartResult(const ::testing::TestPartResult& result) override
    {
        if (!result.failed())
            return;
        std::string where = result.file_name() ? result.file_name() : "?";
        where += ":" + std::to_string(result.line_number()) + ": ";
        writeReport(m_fd, kFailure, where + result.message());
    }

private:
    int m_fd;
};

// The child: set up, run the body, report, and leave without running anything of the parent's
// (no static destructors, no fixture teardown).
[[noreturn]] void runChild(int reportFd, const std::function<std::optional<std::string>()>& setup,
                           const std::function<void()>& body)
{
    if (setup) {
        if (const std::optional<std::string> skip = setup()) {
            writeReport(reportFd, kSkip, *skip);
            ::_exit(0);
        }
    }
    ::testing::TestEventListeners& listeners = ::testing::UnitTest::GetInstance()->listeners();
    // Release hands the printer over to the caller, so it is deleted here; Append below gives the
    // forwarder to the list.
    delete listeners.Release(listeners.default_result_printer());  // the parent prints
    listeners.Append(new FailureForwarder(reportFd));
    body();
    ::_exit(0);
}

} // namespace

void runInForkedChild(const std::function<std::optional<std::string>()>& setup, const std::function<void()>& body)
{
    int pipeFds[2];
    // Close-on-exec keeps a program started by the body from holding the write end open and
    // delaying the end of file.
    ASSERT_EQ(::pipe2(pipeFds, O_CLOEXEC), 0) << std::strerror(errno);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0) << std::strerror(errno);
    if (child == 0) {
        ::close(pipeFds[0]);
        runChild(pipeFds[1], setup, body);
    }
    ::close(pipeFds[1]);

    std::string reports;
    bool timedOut = false;
    for (;;) {
        pollfd ready{pipeFds[0], POLLIN, 0};
        // The limit is on silence: the wait starts afresh after each chunk read.
        const int polled = ::poll(&ready, 1, kChildTimeoutMs);
        if (polled < 0 && errno == EINTR)
            continue;
        if (polled <= 0) {
            timedOut = true;
            break;
        }
        char buffer[4096];
        const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        reports.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(pipeFds[0]);
    // The kill must come before waitpid, which would otherwise block on a child that hangs.
    if (timedOut)
        ::kill(child, SIGKILL);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }

    std::string skipped;
    std::size_t start = 0;
    while (start < reports.size()) {
        std::size_t end = reports.find('\n', start);
        // A child that dies while writing can leave a last line without its newline; it is still
        // reported.
        if (end == std::string::npos)
            end = reports.size();
        const std::string line = unescaped(reports.substr(start, end - start));
        start = end + 1;
        if (line.empty())
            continue;
        if (line[0] == kSkip)
            skipped = line.substr(1);
        else
            ADD_FAILURE() << "in the forked child: " << line.substr(1);
    }
    // Tested before the status, since a child killed above would also count as ended by a signal.
    if (timedOut)
        ADD_FAILURE() << "the forked child did not finish";
    else if (!WIFEXITED(status))
        ADD_FAILURE() << "the forked child ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    // GTEST_SKIP returns from the function, so it comes last.
    if (!skipped.empty())
        GTEST_SKIP() << skipped;
}
