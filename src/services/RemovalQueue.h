#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

// The one serial queue on which every removal batch of the process runs, whichever engine
// submits it: one worker thread, named after the label, taking work in submission order, one
// item at a time and always to its end. Work never waits for the main thread, so the main
// thread may wait for the queue (drain) without a deadlock.
class RemovalQueue {
public:
    static constexpr const char* label = "com.fernsby.removal";

    // The process's queue, made on first use; its thread lives until the process ends.
    static RemovalQueue& shared();

    RemovalQueue();
    // Runs everything still queued, then ends the thread.
    ~RemovalQueue();
    RemovalQueue(const RemovalQueue&) = delete;
    RemovalQueue& operator=(const RemovalQueue&) = delete;

    // Queues `work` behind everything submitted before it. Never blocks on running work.
    void submit(std::function<void()> work);

    // Blocks until everything submitted before the call has run. From the queue's own thread
    // it returns at once (the caller is part of the work being waited for).
    void drain();

    // True on the queue's worker thread.
    bool isCurrentThread() const;

private:
    void run();

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;       // work arrived, or stop
    std::condition_variable m_progress;   // a work item finished
    std::deque<std::function<void()>> m_work;
    std::uint64_t m_submitted = 0;
    std::uint64_t m_finished = 0;
    bool m_stopping = false;
    std::thread m_thread;  // last: started once everything above exists
};
