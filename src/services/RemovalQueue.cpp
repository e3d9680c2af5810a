#include "services/RemovalQueue.h"

#include <pthread.h>

#include <string>

RemovalQueue& RemovalQueue::shared()
{
    static RemovalQueue queue;
    return queue;
}

RemovalQueue::RemovalQueue()
    : m_thread([this] { run(); })
{
}

RemovalQueue::~RemovalQueue()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    if (m_thread.joinable())
        m_thread.join();
}

void RemovalQueue::submit(std::function<void()> work)
{
    {
        std::lock_guard lock(m_mutex);
        m_work.push_back(std::move(work));
        ++m_submitted;
    }
    m_wake.notify_one();
}

void RemovalQueue::drain()
{
    if (isCurrentThread())
        return;
    std::unique_lock lock(m_mutex);
    const std::uint64_t target = m_submitted;
    m_progress.wait(lock, [&] { return m_finished >= target; });
}

bool RemovalQueue::isCurrentThread() const
{
    return std::this_thread::get_id() == m_thread.get_id();
}

void RemovalQueue::run()
{
    // Thread names hold 15 bytes: "com.fernsby.rem" is what tools show.
    const std::string name = std::string(label).substr(0, 15);
    ::pthread_setname_np(::pthread_self(), name.c_str());

    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [&] { return m_stopping || !m_work.empty(); });
        if (m_work.empty())
            return;  // stopping, and nothing left to run
        std::function<void()> work = std::move(m_work.front());
        m_work.pop_front();
        lock.unlock();
        // Work reports its failures as values; anything thrown regardless must not end the
        // queue for every later batch.
        try {
            work();
        } catch (...) {
        }
        work = nullptr;  // destroyed before the batch counts as finished
        lock.lock();
        ++m_finished;
        m_progress.notify_all();
    }
}
