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

// For work that answers at once or in a few hops, with nothing to wait on: `passes` turns of
// the event loop, each first letting the shared work pools run dry when `waitForPools` (never
// while a worker is held on a gate: it would wait for ever).
void settleEvents(int passes = 12, bool waitForPools = false);

} // namespace gallery
