#include "app/ApplicationShell.h"
#include "app/MainWindow.h"
#include "app/NavigationModel.h"
#include "app/SingleInstance.h"
#include "common/LanguageState.h"
#include "common/LocalizationManager.h"
#include "services/RemovalQueue.h"

#include "ShellTestSupport.h"

#include <QApplication>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

using namespace shelltest;

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace entrytest {
namespace {

class EntryTest : public ::testing::Test {
protected:
    FakeServices fake;
    platform::MemoryUserDefaults languageDefaults;
    LocalizationManager localization{languageDefaults, [] { return QStringList{QStringLiteral("en")}; }};
};

// The real program, started as a second launch of the same user (the runtime folder decides
// where the instance socket lies), finds the first instance, asks it to show itself and exits.
TEST_F(EntryTest, ASecondLaunchRaisesTheFirstAndExits)
{
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    SingleInstance first(runtime.path() + QStringLiteral("/fernsby.instance"));
    ASSERT_TRUE(first.listen());
    QSignalSpy raised(&first, &SingleInstance::activationRequested);

    QProcess second;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    second.setProcessEnvironment(env);
    second.start(QCoreApplication::applicationDirPath() + QStringLiteral("/fernsby"), {});
    ASSERT_TRUE(second.waitForStarted(10'000)) << second.errorString().toStdString();

    const bool asked = raised.wait(20'000);
    // It may have ended already while the event loop ran for the request.
    const bool ended = second.state() == QProcess::NotRunning || second.waitForFinished(20'000);
    if (!ended)
        second.kill();   // it opened a window of its own instead: the guard failed
    EXPECT_TRUE(asked);
    ASSERT_TRUE(ended);
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
}

TEST_F(EntryTest, OnlyTheKnownRequestActivatesAndAStaleSocketIsReplaced)
{
    QTemporaryDir runtime;
    const QString name = runtime.path() + QStringLiteral("/fernsby.instance");
    // What a crashed instance leaves behind: a socket file nobody listens on.
    std::ofstream(name.toStdString()) << "";
    SingleInstance instance(name);
    EXPECT_FALSE(instance.activateRunningInstance(500));
    ASSERT_TRUE(instance.listen());
    // A launch that lost the race to listen leaves the socket to the winner.
    EXPECT_FALSE(SingleInstance(name).listen());

    QSignalSpy raised(&instance, &SingleInstance::activationRequested);
    QLocalSocket stranger;
    stranger.connectToServer(name);
    ASSERT_TRUE(stranger.waitForConnected(5000));
    stranger.write("delete everything\n");
    stranger.flush();
    EXPECT_FALSE(raised.wait(300));

    bool answered = false;
    std::thread client([&] { answered = SingleInstance(name).activateRunningInstance(); });
    EXPECT_TRUE(raised.wait(10'000));
    client.join();
    EXPECT_TRUE(answered);
}

// The item in a tray of either kind is the way back to the window; anywhere else a windowless
// process would be out of reach, whatever the monitor setting says.
TEST_F(EntryTest, ClosingTheLastWindowQuitsUnlessTheItemIsInATray)
{
    ApplicationShell shell(*fake.services, localization);
    fake.settings().setMenuBarMonitor(true);
    EXPECT_TRUE(QApplication::quitOnLastWindowClosed());   // nothing has shown the item yet
    shell.trayStatus().update(TrayPlacement::bus, true);
    EXPECT_FALSE(QApplication::quitOnLastWindowClosed());
    shell.trayStatus().update(TrayPlacement::embedded, true);
    EXPECT_FALSE(QApplication::quitOnLastWindowClosed());
    // A panel's watcher still to answer: a tray may yet show the item.
    shell.trayStatus().update(TrayPlacement::awaited, true);
    EXPECT_FALSE(QApplication::quitOnLastWindowClosed());
    shell.trayStatus().update(TrayPlacement::nowhere, true);
    EXPECT_TRUE(QApplication::quitOnLastWindowClosed());
    shell.trayStatus().update(TrayPlacement::nowhere, false);
    EXPECT_TRUE(QApplication::quitOnLastWindowClosed());
}

TEST_F(EntryTest, ShowingTheWindowRestoresItFromTheMinimizedState)
{
    ApplicationShell shell(*fake.services, localization);
    EXPECT_EQ(shell.navigation().selection(), NavItem::dashboard);
    shell.showWindow();
    shell.window().showMinimized();
    shell.showWindow();
    EXPECT_TRUE(shell.window().isVisible());
    EXPECT_FALSE(shell.window().isMinimized());
}

// Qt's own texts and the font of Han characters follow the app's language, not the desktop's.
TEST_F(EntryTest, TheLanguageSwitchesQtsOwnTextsAndTheFont)
{
    ApplicationShell shell(*fake.services, localization);
    localization.setLanguage(AppLanguage::chineseSimplified);
    EXPECT_TRUE(QCoreApplication::translate("QLineEdit", "&Copy").contains(QStringLiteral("复制")));
    EXPECT_EQ(QApplication::font().families().value(0), QStringLiteral("Noto Sans CJK SC"));
    localization.setLanguage(AppLanguage::japanese);
    EXPECT_EQ(QApplication::font().families().value(0), QStringLiteral("Noto Sans CJK JP"));
    localization.setLanguage(AppLanguage::english);
    EXPECT_EQ(QCoreApplication::translate("QLineEdit", "&Copy"), QStringLiteral("&Copy"));
    EXPECT_NE(QApplication::font().families().value(0), QStringLiteral("Noto Sans CJK JP"));
}

TEST_F(EntryTest, ShutdownWaitsForTheRemovalBatchesAlreadyQueued)
{
    ApplicationShell shell(*fake.services, localization);
    std::atomic<bool> finished = false;
    RemovalQueue::shared().submit([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        finished = true;
    });
    shell.shutdown();
    EXPECT_TRUE(finished);
}

} // namespace
} // namespace entrytest
