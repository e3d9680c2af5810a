#include "app/ApplicationShell.h"
#include "app/MainWindow.h"
#include "app/MenuBarController.h"
#include "app/MenuBarMonitorViewModel.h"
#include "app/Sidebar.h"
#include "app/SingleInstance.h"
#include "app/SystemTrayBackend.h"
#include "common/LocalizationManager.h"
#include "common/Localized.h"
#include "services/AppServices.h"

#include "ui/AppIdentity.h"
#include "ui/Appearance.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace {

// Runs its steps once the window's first frame has been painted and flushed: work the first
// screen does not show waits until the person sees the window. A window that is never painted
// (started hidden) runs them after a few seconds all the same.
class AfterFirstPaint : public QObject {
public:
    AfterFirstPaint(QWidget& painted, std::vector<std::function<void()>> steps, QObject* parent)
        : QObject(parent), m_steps(std::move(steps))
    {
        painted.installEventFilter(this);
        QTimer::singleShot(3000, this, [this] { run(); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            // After this paint pass has been flushed to the window.
            QTimer::singleShot(0, this, [this] { run(); });
        }
        return false;
    }

private:
    void run()
    {
        for (std::function<void()>& step : std::exchange(m_steps, {}))
            step();
    }

    std::vector<std::function<void()>> m_steps;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Fernsby"));
    QApplication::setApplicationDisplayName(QStringLiteral("Fernsby"));
    QApplication::setOrganizationName(QStringLiteral("Fernsby"));
    QApplication::setApplicationVersion(QStringLiteral(FERNSBY_VERSION));
    QApplication::setDesktopFileName(AppIdentity::desktopName());
    QApplication::setWindowIcon(AppIdentity::icon());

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
    // Without a private folder for the socket, or when it cannot be made, the program runs
    // without the guard, and says so to whoever started it.
    if (!guarded) {
        std::fputs(localized(QStringLiteral("instance.unguarded")).toLocal8Bit().append('\n').constData(), stderr);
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
    std::vector<std::function<void()>> afterFirstPaint;
    // For the launch benchmark (FERNSBY_REPORT_FIRST_PAINT set): one line on standard output.
    if (qEnvironmentVariableIsSet("FERNSBY_REPORT_FIRST_PAINT"))
        afterFirstPaint.emplace_back([] {
            std::fputs("first-paint\n", stdout);
            std::fflush(stdout);
        });
    afterFirstPaint.emplace_back([&tray] { tray.followMonitorSetting(); });
    new AfterFirstPaint(*shell.window().sidebar(), std::move(afterFirstPaint), &shell);
    shell.showWindow();

    const int status = app.exec();
    tray.remove();
    shell.shutdown();
    return status;
}
