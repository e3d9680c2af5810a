#pragma once

#include <QObject>

#include <atomic>
#include <functional>
#include <memory>

// Screens load on worker threads; a gallery page holds a load open on a gate to show it
// running, or waits for it to end to show its result.
namespace gallery {

// Shut until opened; a worker waiting on it returns once the page's screen is gone.
class Gate {
public:
    void wait() const;
    void open() { m_open = true; }

private:
    std::atomic<bool> m_open{false};
};

// Opens `gate` when `screen` is destroyed, so no worker outlives the picture.
void openWhenDestroyed(const std::shared_ptr<Gate>& gate, QObject* screen);

// Runs the event loop until `done` holds (at most a few seconds).
void settle(const std::function<bool()>& done);

} // namespace gallery
