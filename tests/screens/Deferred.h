#pragma once

#include "common/WorkPools.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

// A worker call that waits until the test hands it its answer: screens are driven through the
// states a slow listing or check passes, without timing anything.
template <typename T>
class Deferred {
public:
    // What the worker calls; blocks until `answer` gives it something to return.
    T operator()()
    {
        std::unique_lock lock(m_state->mutex);
        ++m_state->started;
        m_state->changed.notify_all();
        m_state->changed.wait(lock, [this] { return !m_state->answers.empty(); });
        T answer = std::move(m_state->answers.front());
        m_state->answers.pop_front();
        return answer;
    }

    void answer(T value)
    {
        std::lock_guard lock(m_state->mutex);
        m_state->answers.push_back(std::move(value));
        m_state->changed.notify_all();
    }

    // Waits until `count` calls have started.
    bool waitStarted(int count)
    {
        std::unique_lock lock(m_state->mutex);
        return m_state->changed.wait_for(lock, std::chrono::seconds(10), [&] { return m_state->started >= count; });
    }

    int started() const
    {
        std::lock_guard lock(m_state->mutex);
        return m_state->started;
    }

private:
    struct State {
        mutable std::mutex mutex;
        std::condition_variable changed;
        std::deque<T> answers;
        int started = 0;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

// Lets every worker the test started end before its fixtures go.
inline void drainPool()
{
    WorkPools::waitForDone();
}
