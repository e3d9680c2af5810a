#include "app/ApplicationShell.h"
#include "app/MainWindow.h"
#include "app/Sidebar.h"
#include "common/WorkPools.h"
#include "common/LocalizationManager.h"
#include "common/Localized.h"
#include "screens/dashboard/DashboardView.h"
#include "screens/dashboard/DashboardViewModel.h"
#include "ui/MetricCard.h"
#include "platform/ThreadPriority.h"
#include "support/ScopedEnv.h"
#include "ui/FirstPaint.h"

#include "ShellTestSupport.h"

#include <QApplication>
#include <QEvent>
#include <QMutex>
#include <QSemaphore>
#include <QTest>
#include <QThread>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

using namespace shelltest;

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace launchtest {
namespace {

// Stands in for every helper command the dashboard's tiles run: answers that the tool could not
// be started, after a moment's work, and notes when it was asked, whether another run was under
// way at the same time and whether it ran at a lowered priority.
struct RecordingRunner {
    QFuture<std::optional<CommandRunner::Result>> operator()(const QString& program, const QStringList&, double)
    {
        const int running = ++inFlight;
        int seen = maxInFlight.load();
        while (running > seen && !maxInFlight.compare_exchange_weak(seen, running)) {
        }
        if (platform::currentThreadNiceness() < platform::kBackgroundNiceness)
            ++atNormalPriority;
        {
            const QMutexLocker lock(&mutex);
            programs.append(program);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
        --inFlight;
        ++calls;
        return QtFuture::makeReadyFuture(std::optional<CommandRunner::Result>());
    }

    std::atomic<int> calls = 0;
    std::atomic<int> inFlight = 0;
    std::atomic<int> maxInFlight = 0;
    std::atomic<int> atNormalPriority = 0;
    QMutex mutex;
    QStringList programs;
};

// Notes how many helper commands had been asked for when the watched widget was first painted.
class PaintWitness : public QObject {
public:
    PaintWitness(QWidget& watched, const RecordingRunner& runner) : m_runner(runner) { watched.installEventFilter(this); }
    std::optional<int> callsAtFirstPaint;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !callsAtFirstPaint) {
            // Whatever was started before this frame runs on other threads: give it the time to
            // reach the runner, which it would have long before a person saw the window.
            QThread::msleep(300);
            callsAtFirstPaint = m_runner.calls + m_runner.inFlight;
            watched->removeEventFilter(this);
        }
        return false;
    }

private:
    const RecordingRunner& m_runner;
};

// The screens main() builds, with the dashboard's helper commands going to the runner.
ScreenFactory screensWithDashboardTools(FakeServices& fake, std::shared_ptr<RecordingRunner> runner)
{
    return [&fake, runner](NavItem item, const ScreenContext& context) -> std::unique_ptr<QWidget> {
        if (item != NavItem::dashboard)
            return makeScreen(item, context);
        DashboardViewModel::Sources sources;
        sources.runTool = [runner](const QString& program, const QStringList& arguments, double timeout) {
            return (*runner)(program, arguments, timeout);
        };
        sources.home = fake.home.path();
        return std::make_unique<DashboardView>(context.services, [](NavItem) {}, context.automaticallyRefresh,
                                               std::make_unique<DashboardViewModel>(&context.services, sources));
    };
}

// What main() hands the application shell, in English, with only the tools every desktop runs
// (no desktop's own lock tools) and the dashboard's helper commands going to a recorder.
struct AppParts {
    ScopedEnv desktop{"XDG_CURRENT_DESKTOP", std::nullopt};
    FakeServices fake;
    std::shared_ptr<RecordingRunner> runner = std::make_shared<RecordingRunner>();
    ScreenFactory factory = screensWithDashboardTools(fake, runner);
    platform::MemoryUserDefaults languageDefaults;
    LocalizationManager localization{languageDefaults, [] { return QStringList{QStringLiteral("en")}; }};
};

// The application's start as main() makes it: the shell shows its window at the dashboard. No
// helper command starts before that window's first frame; afterwards the tiles' commands run,
// one at a time and at a lowered priority.
TEST(Launch, NoHelperCommandStartsBeforeTheFirstPaint)
{
    AppParts app;

    ApplicationShell shell(*app.fake.services, app.localization, app.factory);
    PaintWitness witness(*shell.window().sidebar(), *app.runner);
    shell.showWindow();

    QTRY_VERIFY_WITH_TIMEOUT(witness.callsAtFirstPaint.has_value(), 10'000);
    EXPECT_EQ(*witness.callsAtFirstPaint, 0);
    // The startup items' two service lists and the security checks' five tools.
    QTRY_VERIFY_WITH_TIMEOUT(app.runner->calls >= 7, 20'000);
    EXPECT_EQ(app.runner->maxInFlight, 1) << app.runner->programs.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(app.runner->atNormalPriority, 0);

    shell.shutdown();
}

// The dashboard's live cards stand below the first screenful: none is built when the window is
// first painted; they are there, filled, once it has been.
TEST(Launch, TheDashboardsLiveCardsAreBuiltAfterTheFirstPaint)
{
    AppParts app;

    ApplicationShell shell(*app.fake.services, app.localization, app.factory);
    auto* dashboard = shell.window().findChild<DashboardView*>();
    ASSERT_NE(dashboard, nullptr);
    // Counted as the window's first frame is painted.
    struct CardCount : QObject {
        explicit CardCount(DashboardView& view) : view(view) {}
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::Paint && !atFirstPaint) {
                atFirstPaint = view.findChildren<MetricCard*>().size();
                watched->removeEventFilter(this);
            }
            return false;
        }
        DashboardView& view;
        std::optional<qsizetype> atFirstPaint;
    } counter(*dashboard);
    shell.window().sidebar()->installEventFilter(&counter);
    shell.showWindow();
    const std::optional<qsizetype>& cardsAtFirstPaint = counter.atFirstPaint;

    QTRY_VERIFY_WITH_TIMEOUT(cardsAtFirstPaint.has_value(), 10'000);
    EXPECT_EQ(*cardsAtFirstPaint, 0);
    QTRY_COMPARE_WITH_TIMEOUT(dashboard->findChildren<MetricCard*>().size(), qsizetype(6), 10'000);
    // Filled as they would have been had they been built at once.
    EXPECT_EQ(dashboard->metricCards().front()->fields().title, localized(titleKey(DashboardMetric::storage)));
    EXPECT_FALSE(dashboard->metricCards().front()->fields().value.isEmpty());

    shell.shutdown();
}

// Builds and shows the window as main() does and ends this process: status 0 when no font joined
// the database while any widget existed.
[[noreturn]] void showWindowAndExitWithLateFontChanges()
{
    AppParts app;
    int lateChanges = 0;
    QObject::connect(qGuiApp, &QGuiApplication::fontDatabaseChanged,
                     [&lateChanges] { lateChanges += !QApplication::allWidgets().isEmpty(); });
    ApplicationShell shell(*app.fake.services, app.localization, app.factory);
    bool painted = false;
    afterFirstPaint(*shell.window().sidebar(), &shell, [&painted] { painted = true; });
    shell.showWindow();
    const bool shown = QTest::qWaitFor([&painted] { return painted; }, 10'000);
    std::_Exit(shown && lateChanges == 0 ? 0 : 1);
}

// A face joining the font database empties the toolkit's cache of loaded faces, and every face
// the window had measured would be set up again for its first frame: none joins while the window
// is built (the bundled icon font is drawn from its own data and never joins). Run in a fresh copy
// of this program, where no earlier test has drawn a symbol yet.
TEST(Launch, NoFontJoinsTheDatabaseOnceTheWindowIsBeingBuilt)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(showWindowAndExitWithLateFontChanges(), ::testing::ExitedWithCode(0), "");
}

// Quitting (or leaving the dashboard) while its helper commands are queued: the one running
// ends, the others never start, so the program does not wait for a queue of them to end.
TEST(Launch, HelperCommandsStillQueuedWhenTheDashboardGoesNeverStart)
{
    ScopedEnv desktop("XDG_CURRENT_DESKTOP", std::nullopt);
    FakeServices fake;
    std::atomic<int> calls = 0;
    QSemaphore release;
    DashboardViewModel::Sources sources;
    sources.runTool = [&calls, &release](const QString&, const QStringList&, double) {
        ++calls;
        release.acquire();
        return QtFuture::makeReadyFuture(std::optional<CommandRunner::Result>());
    };
    sources.home = fake.home.path();
    auto model = std::make_unique<DashboardViewModel>(fake.services.get(), sources);
    model->loadOverview(false);
    QTRY_VERIFY_WITH_TIMEOUT(calls == 1, 10'000);

    model.reset();
    release.release(100);
    WorkPools::background()->waitForDone();
    EXPECT_EQ(calls, 1);
}

} // namespace
} // namespace launchtest
