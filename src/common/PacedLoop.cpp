/*
 * Runs a step, waits for it to report its end, then pauses before the next run, so the pause
 * counts from the step's end, not its start.
 */
#include "common/PacedLoop.h"

#include <QPointer>

PacedLoop::PacedLoop(std::chrono::milliseconds pause, Step step, QObject* parent)
    : QObject(parent)
    , m_pause(pause)
    , m_step(std::move(step))
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &PacedLoop::run);
}

void PacedLoop::start()
{
    if (m_running)
        return;
    m_running = true;
    ++m_generation;
    run();
}

void PacedLoop::stop()
{
    m_running = false;
    ++m_generation;
    m_timer.stop();
}

void PacedLoop::run()
{
    if (!m_running)
        return;
    // A stop and start during a step move the count from, say, 5 to 7, so the old callback,
    // holding 5, arms no second chain.
    const std::uint64_t generation = m_generation;
    // The step's work may end after this loop is gone (its owner went first).
    m_step([self = QPointer<PacedLoop>(this), generation] {
        if (self && self->m_running && generation == self->m_generation)
            self->m_timer.start(self->m_pause);
    });
}
