#include "app/MainWindow.h"
#include "common/LocalizationManager.h"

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
    return app.exec();
}
