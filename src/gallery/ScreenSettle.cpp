/*
 * Lets gallery code hold back work behind a gate and run the event loop until a screen comes to
 * rest.
 */
#include "gallery/ScreenSettle.h"

#include "common/WorkPools.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

namespace gallery {

void Gate::wait() const
{
    while (!m_open)
        QThread::msleep(5);
}

// The connection shares ownership, so the gate lives until the screen is gone.
void openWhenDestroyed(const std::shared_ptr<Gate>& gate, QObject* screen)
{
    QObject::connect(screen, &QObject::destroyed, [gate] { gate->open(); });
}

// Gives up after five seconds without reporting it; callers must check the condition themselves.
void settle(const std::function<bool()>& done)
{
    const QDeadlineTimer deadline(5000);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    // Changes the last result set off (deferred deletions, layouts) settle too.
    QCoreApplication::processEvents();
}

void settleEvents(int passes, bool waitForPools)
{
    for (int pass = 0; pass < passes; ++pass) {
        // Waiting first lets this pass deliver what the tasks posted.
        if (waitForPools)
            WorkPools::waitForDone();
        QCoreApplication::processEvents();
    }
}

} // namespace gallery
