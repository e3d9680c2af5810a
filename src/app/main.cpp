#include "app/MainWindow.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Fernsby"));
    QApplication::setApplicationDisplayName(QStringLiteral("Fernsby"));
    QApplication::setOrganizationName(QStringLiteral("Fernsby"));

    MainWindow window;
    window.show();
    return app.exec();
}
