#include "app/ApplicationShell.h"
#include "app/MainWindow.h"
#include "app/SingleInstance.h"
#include "common/LocalizationManager.h"
#include "services/AppServices.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Fernsby"));
    QApplication::setApplicationDisplayName(QStringLiteral("Fernsby"));
    QApplication::setOrganizationName(QStringLiteral("Fernsby"));
    QApplication::setApplicationVersion(QStringLiteral(FERNSBY_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("fernsby"));

    // One instance per user: a second launch only brings the first one's window forward.
    SingleInstance instance(SingleInstance::defaultName());
    if (instance.activateRunningInstance())
        return 0;
    instance.listen();

    // Built here, on the main thread, before any worker could reach for it.
    AppServices& services = AppServices::shared();
    // Before any window: the stored language choice decides every text from here on.
    LocalizationManager& localization = LocalizationManager::shared();

    ApplicationShell shell(services, localization);
    QObject::connect(&instance, &SingleInstance::activationRequested, &shell, &ApplicationShell::showWindow);
    shell.showWindow();
    const int status = app.exec();
    shell.shutdown();
    return status;
}
