/*
 * Checks what the desktop reveal service does when it has to start an opener program to show a
 * folder. Small shell scripts in a temporary folder stand in for the openers and write their
 * arguments to the file named by ARGS, which the tests read back. The tests pump the event loop
 * until that file or a message on the window appears, so ARGS must be set before the service is
 * called. Standard error is diverted to a file meanwhile, to prove that nothing is printed.
 */
#include "ui/RevealService.h"

#include "common/Localized.h"
#include "support/TempDir.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace revealservicetest {
namespace {

// Runs the event loop until the condition holds or the time is up. The condition is tested before
// the deadline, so one that already holds succeeds without handling an event.
template <typename Predicate>
bool waitUntil(Predicate done, int ms = 20'000)
{
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Everything written to standard error (file descriptor 2) while it lives.
class CapturedStandardError {
public:
    explicit CapturedStandardError(const fs::path& file)
        : m_file(file)
    {
        // Flushed first, or text buffered before the capture would land in the file and count as
        // captured.
        std::fflush(stderr);
        m_saved = ::dup(2);
        const int sink = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(sink, 2);
        ::close(sink);
    }
    // A failed ASSERT returns from the test early; the destructor then still gives the process its
    // standard error back.
    ~CapturedStandardError() { restore(); }
    std::string text()
    {
        // Ends the capture: the flush in restore() completes the file before it is read, and later
        // output goes to the real standard error.
        restore();
        std::ifstream in(m_file);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }

private:
    void restore()
    {
        // The second call, from the destructor after text(), finds -1 and leaves the descriptors
        // alone.
        if (m_saved < 0)
            return;
        // Must come before descriptor 2 is switched back, so that buffered text still reaches the
        // file.
        std::fflush(stderr);
        ::dup2(m_saved, 2);
        ::close(m_saved);
        m_saved = -1;
    }
    fs::path m_file;
    int m_saved = -1;
};

void writeTool(const TempDir& dir, const fs::path& relative, const std::string& body)
{
    const fs::path tool = dir.writeText(relative, "#!/bin/sh\n" + body + "\n");
    // Without the executable bit the script would count as no opener, as the noexec case below
    // shows.
    fs::permissions(tool, fs::perms::owner_all);
}

struct RevealCase {
    const char* name;
    const char* tool;     // file name in the tool folder; empty for none
    const char* body;     // the fake opener's script; it writes its arguments to $ARGS
    bool saysNothingCanShow;
    // Null means no opener is expected to start, so its arguments are neither awaited nor checked;
    // "open" means that word comes first and the URL second.
    const char* firstArgument;   // what a started opener was given first ("" for the folder's URL)
};

TEST(DesktopReveal, WithoutABusItOpensTheFolderOrSaysNothingCanShowItAndPrintsNothing)
{
    const RevealCase cases[] = {
        {"NoOpenerAtAll", "", "", true, nullptr},
        {"OpenerFindsNoHandler", "xdg-open",
         "echo \"$@\" > \"$ARGS\"; echo 'xdg-open: no method available for opening' >&2; exit 3", true, ""},
        {"OpenerOpensTheFolder", "xdg-open", "echo \"$@\" > \"$ARGS\"; exit 0", false, ""},
        {"GioWhenThereIsNoXdgOpen", "gio", "echo \"$@\" > \"$ARGS\"; exit 0", false, "open"},
        {"AnOpenerThatIsNotExecutableIsNone", "xdg-open.noexec", "exit 0", true, nullptr},
    };
    for (const RevealCase& c : cases) {
        // A new folder for each case, so an args file or a script left by the last one cannot
        // satisfy this one.
        TempDir dir;
        const fs::path tools = dir.makeDir("bin");
        const fs::path args = dir / "args";
        if (std::string(c.tool) == "xdg-open.noexec")
            dir.writeText("bin/xdg-open", "#!/bin/sh\nexit 0\n");   // left without its executable bit
        else if (*c.tool)
            writeTool(dir, fs::path("bin") / c.tool, c.body);
        qputenv("ARGS", QByteArray::fromStdString(args.native()));

        QWidget window;
        window.resize(720, 480);
        window.show();
        auto* button = new QWidget(&window);
        const fs::path file = dir.writeText("Videos/clip.mkv", "x");
        std::string printed;
        {
            CapturedStandardError stderrCapture(dir / "stderr");
            std::unique_ptr<RevealService> reveal = RevealService::desktop(RevealService::Means{false, {tools}});
            reveal->reveal(file, button);
            if (c.firstArgument) {
                // The shell creates the file before echo fills it, so existing is not enough: it
                // must also have content.
                ASSERT_TRUE(waitUntil([&] { return fs::exists(args) && fs::file_size(args) > 0; })) << c.name;
            }
            if (c.saysNothingCanShow) {
                ASSERT_TRUE(waitUntil([&] { return !RevealService::shownMessage(&window).isEmpty(); })) << c.name;
            } else {   // the opener has finished: nothing more is coming
                // The result is ignored on purpose: silence is expected here, and a message that
                // does come within the second fails the comparison below.
                waitUntil([&] { return !RevealService::shownMessage(&window).isEmpty(); }, 1000);
            }
            printed = stderrCapture.text();
        }
        EXPECT_EQ(printed, "") << c.name;
        EXPECT_EQ(RevealService::shownMessage(&window),
                  c.saysNothingCanShow ? localized(QStringLiteral("comp.noFileManager")) : QString())
            << c.name;
        if (c.firstArgument) {
            std::ifstream in(args);
            std::string first, second;
            in >> first >> second;
            const std::string folder = RevealService::parentFolderUrl(file).toString(QUrl::FullyEncoded).toStdString();
            if (*c.firstArgument)
                EXPECT_EQ((std::vector<std::string>{first, second}), (std::vector<std::string>{c.firstArgument, folder}))
                    << c.name;
            else
                EXPECT_EQ(first, folder) << c.name;
        }
    }
    qunsetenv("ARGS");
}

// A folder opened as itself goes to the opener as its own URL, not its parent's; with no opener
// the message says so.
TEST(DesktopReveal, OpeningAFolderHandsTheFolderItselfToTheOpener)
{
    TempDir dir;
    const fs::path tools = dir.makeDir("bin");
    const fs::path args = dir / "args";
    writeTool(dir, "bin/xdg-open", "echo \"$@\" > \"$ARGS\"; exit 0");
    qputenv("ARGS", QByteArray::fromStdString(args.native()));
    const fs::path folder = dir.makeDir("home/.config/autostart");
    QWidget window;
    window.show();
    // The service is a temporary destroyed at the end of this statement, so the opener has to
    // finish its work without it.
    RevealService::desktop(RevealService::Means{false, {tools}})->openFolder(folder, &window);
    ASSERT_TRUE(waitUntil([&] { return fs::exists(args) && fs::file_size(args) > 0; }));
    std::ifstream in(args);
    std::string first;
    in >> first;
    EXPECT_EQ(first, RevealService::fileUrl(folder).toString(QUrl::FullyEncoded).toStdString());
    qunsetenv("ARGS");

    RevealService::desktop(RevealService::Means{false, {dir.makeDir("empty")}})->openFolder(folder, &window);
    // Checked without a wait: with no opener to start, the message must be up by the time
    // openFolder returns.
    EXPECT_EQ(RevealService::shownMessage(&window), localized(QStringLiteral("comp.noFileManager")));
}

TEST(DesktopReveal, AMessageIsLaidOverTheWindowAndASecondReplacesTheFirst)
{
    QWidget window;
    window.resize(720, 480);
    window.show();
    auto* from = new QWidget(&window);
    RevealService::sayNothingCanShow(from);
    RevealService::sayNothingCanShow(from);
    const QList<QWidget*> messages = window.findChildren<QWidget*>(QStringLiteral("revealMessage"));
    // No events run between the two calls, so the first message must already be out of the
    // window's children, not merely due for later deletion.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(window.rect().contains(messages[0]->geometry()));
    EXPECT_EQ(RevealService::shownMessage(&window), localized(QStringLiteral("comp.noFileManager")));
}

} // namespace
} // namespace revealservicetest
