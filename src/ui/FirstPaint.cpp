/*
 * Runs a step after a widget's first paint event or a timeout, whichever comes first, through a
 * helper object that then deletes itself. The helper is a child of `context` and receives both
 * timers, so destroying `context` cancels whatever is still pending.
 */
#include "ui/FirstPaint.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <utility>

namespace {

class FirstPaintWatch : public QObject {
public:
    FirstPaintWatch(QWidget& painted, QObject* context, std::function<void()> step, std::chrono::milliseconds fallback)
        : QObject(context), m_painted(&painted), m_step(std::move(step))
    {
        painted.installEventFilter(this);
        QTimer::singleShot(fallback, this, [this] { run(); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            // The paint pass this event belongs to flushes before the queue is looked at again.
            QTimer::singleShot(0, this, [this] { run(); });
        }
        return false;
    }

private:
    void run()
    {
        if (m_painted)
            m_painted->removeEventFilter(this);
        // Both timers can fire before the deferred deletion happens. The step is taken out before
        // it is called, so a second run(), even one from an event loop inside the step, finds it
        // empty.
        if (std::function<void()> step = std::exchange(m_step, {}))
            step();
        deleteLater();
    }

    QPointer<QWidget> m_painted;
    std::function<void()> m_step;
};

} // namespace

void afterFirstPaint(QWidget& painted, QObject* context, std::function<void()> step, std::chrono::milliseconds fallback)
{
    new FirstPaintWatch(painted, context, std::move(step), fallback);
}
