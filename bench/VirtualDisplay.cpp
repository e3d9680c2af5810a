#include "VirtualDisplay.h"

#include <QFile>
#include <QStandardPaths>
#include <QThread>

namespace bench {

VirtualDisplay::VirtualDisplay(int firstNumber)
{
    const QString server = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (server.isEmpty())
        return;
    for (int number = firstNumber; number < firstNumber + 30; ++number) {
        if (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number))
            || QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)))
            continue;
        // -noreset: the benches start the program on this display again and again, and a server that
        // resets when its last client leaves would cut off a launch that connects during the reset.
        m_server.start(server, {QStringLiteral(":%1").arg(number), QStringLiteral("-screen"), QStringLiteral("0"),
                                QStringLiteral("1600x1000x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                                QStringLiteral("-noreset")});
        if (!m_server.waitForStarted(5000))
            return;
        // Ready once its socket is there.
        for (int wait = 0; wait < 100 && !QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)); ++wait)
            QThread::msleep(50);
        m_display = QStringLiteral(":%1").arg(number);
        return;
    }
}

VirtualDisplay::~VirtualDisplay()
{
    if (m_server.state() != QProcess::NotRunning) {
        m_server.terminate();
        m_server.waitForFinished(5000);
    }
}

} // namespace bench
