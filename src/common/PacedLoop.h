#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <functional>

// Work repeated while a screen is shown: each run starts `pause` after the previous one ended,
// so a slow sample never piles up behind the next. The step gets a `done` callback to call on
// this thread when its work has ended; a `done` of a run from before the last stop (or start)
// is ignored, so stopping and starting again never leaves two loops running. Main thread.
class PacedLoop : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void()>;
    using Step = std::function<void(Done done)>;

    PacedLoop(std::chrono::milliseconds pause, Step step, QObject* parent = nullptr);

    // Runs the first step at once; nothing when already running.
    void start();
    // No step begins after this; one under way finishes but arms nothing.
    void stop();
    bool isRunning() const { return m_running; }
    std::chrono::milliseconds pause() const { return m_pause; }
    // Takes effect from the next pause on.
    void setPause(std::chrono::milliseconds pause) { m_pause = pause; }

private:
    void run();

    std::chrono::milliseconds m_pause;
    Step m_step;
    QTimer m_timer;
    bool m_running = false;
    std::uint64_t m_generation = 0;
};
