#include "app/MainWindow.h"
#include "common/LocalizationManager.h"
#include "services/RemovalQueue.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Fernsby"));
    QApplication::setApplicationDisplayName(QStringLiteral("Fernsby"));
    QApplication::setOrganizationName(QStringLiteral("Fernsby"));

    // Before any window: the stored language choice decides every text from here on.
    LocalizationManager::shared();

    MainWindow window;
    window.show();
    const int status = app.exec();
    // A confirmed removal batch is never cut short by quitting: wait for the queue to empty.
    RemovalQueue::shared().drain();
    return status;
}
