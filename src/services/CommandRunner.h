#pragma once

#include <QFuture>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// Runs one system tool as a child process, with no shell in between, waits for it with a
// time-out and hands back its exit status and everything it printed.
//
// The child gets standard input from /dev/null, one pipe for both standard output and standard
// error (so the two stay interleaved as written) and the program's environment with LC_ALL=C,
// so tools print the untranslated text their callers parse.
namespace CommandRunner {

// The most output a run keeps: the first 16 MB. The rest is read and dropped, so a tool that
// prints without end neither blocks on the pipe nor fills the memory.
constexpr qsizetype maxOutputBytes = 16 * 1024 * 1024;

struct Result {
    // The exit code for a tool that exited, the signal number for one a signal ended, or -1 when
    // it was still running when the result was taken (only after a time-out).
    qint32 status = -1;
    // Standard output and error as written (at most maxOutputBytes of it), decoded as UTF-8
    // with U+FFFD for invalid bytes.
    // Empty when the pipe did not reach its end within a second of the tool's last wait (a
    // process the tool left behind still holds it open).
    QString output;
    // The tool had not ended within the caller's time-out, whatever happened afterwards.
    bool timedOut = false;

    friend bool operator==(const Result&, const Result&) = default;
};

// Blocks its thread for the whole run: at most the time-out plus three seconds (a second after
// the request to terminate, a second after the kill, a second to drain the pipe). Nothing comes
// back when `path` is not absolute, is not an executable file, or cannot be started. A tool still
// there a second after the kill is left to a background wait, which reaps it when it goes.
std::optional<Result> runSync(const QString& path, const QStringList& arguments, double timeoutSeconds);

// The same run on a worker thread of the runner's own pool, so a tool that takes its whole
// time-out never holds up the shared pool that scans run on. Any number of runs may be in
// flight at once. The future always carries exactly one result.
QFuture<std::optional<Result>> run(const QString& path, const QStringList& arguments, double timeoutSeconds);

// How a caller has its tools run: `run` below starts each at once on the runner's pool;
// `runHere` runs each to its end on the calling thread, so a caller's tools go one at a time.
// Tests pass fakes.
using Tool = std::function<QFuture<std::optional<Result>>(const QString& path, const QStringList& arguments,
                                                          double timeoutSeconds)>;
QFuture<std::optional<Result>> runHere(const QString& path, const QStringList& arguments, double timeoutSeconds);

// Starts a program that outlives the call (a desktop's settings window) and returns at once:
// true once it started. It runs in a session of its own with the program's environment as it
// is (its language included, unlike the tools above), standard input, output and error on
// /dev/null and no other descriptor of this process; it is reaped when it ends. False when
// `path` is not absolute, is not an executable file, or cannot be started.
bool startDetached(const QString& path, const QStringList& arguments);

} // namespace CommandRunner
