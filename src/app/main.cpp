#include "app/ApplicationShell.h"
#include "app/MainWindow.h"
#include "app/tray/MenuBarController.h"
#include "app/tray/MenuBarMonitorViewModel.h"
#include "app/Sidebar.h"
#include "app/SingleInstance.h"
#include "app/tray/SystemTrayBackend.h"
#include "common/LocalizationManager.h"
#include "common/Localized.h"
#include "platform/FreedMemory.h"
#include "platform/SessionBus.h"
#include "services/AppServices.h"

#include "ui/AppIdentity.h"
#include "ui/Appearance.h"
#include "ui/FirstPaint.h"
#include "ui/KeyHolds.h"
#include "ui/KeyboardAccess.h"

#include <QApplication>

#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <optional>
#include <thread>

int main(int argc, char** argv)
{
    platform::limitRetainedHeap();
    // Before the toolkit starts: its tray, menu and accessibility code ask for the session bus
    // on their own, and without one that would autolaunch a bus daemon outliving the program.
    platform::keepAbsentSessionBusAway();
    // Reading the font configuration and its caches is a good share of the way to the first
    // frame, and nothing needs it before the first text is measured: it runs on a thread of its
    // own while the toolkit, the services and the string tables start, and the window finds it
    // done.
    std::jthread fonts([] { FcInit(); });
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Fernsby"));
    QApplication::setApplicationDisplayName(QStringLiteral("Fernsby"));
    QApplication::setOrganizationName(QStringLiteral("Fernsby"));
    QApplication::setApplicationVersion(QStringLiteral(FERNSBY_VERSION));
    QApplication::setDesktopFileName(AppIdentity::desktopName());
    QApplication::setWindowIcon(AppIdentity::icon());
    // Before any window: a key held as the first one opens acts nowhere.
    KeyHolds::instance();
    KeyboardAccess::keepFocusThroughDeletion();

    // One instance per user: a second launch only brings the first one's window forward.
    const std::optional<QString> instanceName = SingleInstance::defaultName();
    SingleInstance instance(instanceName.value_or(QString()));
    bool guarded = false;
    if (instanceName) {
        if (instance.activateRunningInstance())
            return 0;
        // Losing the race to a launch of the same moment makes this the second one after all.
        guarded = instance.listen();
        if (!guarded && instance.activateRunningInstance())
            return 0;
    }

    // Built here, on the main thread, before any worker could reach for it.
    AppServices& services = AppServices::shared();
    // Before any window: the stored language choice decides every text from here on.
    LocalizationManager& localization = LocalizationManager::shared();
    // Read now, as the first text, so the string tables load while the fonts are set up.
    const QString unguardedNote = localized(QStringLiteral("instance.unguarded"));
    // Without a private folder for the socket, or when it cannot be made, the program runs
    // without the guard, and says so to whoever started it.
    if (!guarded) {
        std::fputs(unguardedNote.toLocal8Bit().append('\n').constData(), stderr);
        std::fflush(stderr);
    }

    Appearance::shared().followDesktop();
    ApplicationShell shell(services, localization);
    QObject::connect(&instance, &SingleInstance::activationRequested, &shell, &ApplicationShell::showWindow);

    // The menu-bar monitor: its own sampler, shown and hidden by its setting for the whole run.
    // The tray item and its sampling start once the window is on screen.
    MenuBarMonitorViewModel trayModel(&services);
    MenuBarController tray(trayModel, *services.settings, localization, std::make_unique<SystemTrayBackend>());
    tray.setOpenAction([&shell] { shell.showWindow(); });
    tray.setQuitAction([] { QApplication::quit(); });
    tray.reportTrayTo(shell.trayStatus());
    // For the launch benchmark (FERNSBY_REPORT_FIRST_PAINT set): one line on standard output;
    // set to "quit", the program also ends there, so a profiler sees the start and nothing else.
    const bool reportFirstPaint = qEnvironmentVariableIsSet("FERNSBY_REPORT_FIRST_PAINT");
    const bool quitAtFirstPaint = qgetenv("FERNSBY_REPORT_FIRST_PAINT") == "quit";
    // Watched on the window itself, whose paint event opens its first frame: the screens' own
    // after-paint work (the dashboard's lower cards and readings) queues behind this.
    afterFirstPaint(shell.window(), &shell, [&tray, reportFirstPaint, quitAtFirstPaint] {
        if (reportFirstPaint) {
            std::fputs("first-paint\n", stdout);
            std::fflush(stdout);
        }
        if (quitAtFirstPaint) {
            QApplication::quit();
            return;
        }
        tray.followMonitorSetting();
    });
    shell.showWindow();

    const int status = app.exec();
    tray.remove();
    shell.shutdown();
    return status;
}
