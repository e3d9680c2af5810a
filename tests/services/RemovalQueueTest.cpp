/*
 * Puts a RemovalQueue through submission, draining, thrown errors and its own end. Jobs report
 * back through locals captured by reference, so a test drains the queue, or ends it, before it
 * reads those locals or lets them go. Where the order of events matters, a first job blocks on a
 * gate, which is opened once the rest is in place.
 */
#include "services/RemovalQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <pthread.h>

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace removalqueuetest {
namespace {

// A gate the first job waits at, so everything else is queued behind it before anything runs.
struct Gate {
    std::promise<void> open;
    // Built from the promise above, so the two must stay in this order: members are initialised as
    // declared.
    std::shared_future<void> opened = open.get_future().share();
};

TEST(RemovalQueue, RunsWorkOneAtATimeInSubmissionOrder)
{
    RemovalQueue queue;
    Gate gate;
    std::mutex mutex;
    std::vector<int> order;
    int running = 0;
    int mostAtOnce = 0;
    const auto job = [&](int id) {
        return [&, id] {
            {
                std::lock_guard lock(mutex);
                // Two overlapping jobs would raise this to 2, since a job counts as running until
                // it has recorded its id.
                mostAtOnce = std::max(mostAtOnce, ++running);
            }
            if (id == 0)
                gate.opened.wait();
            // Locked anew after the wait, so job 0 does not hold the mutex while it is blocked.
            std::lock_guard lock(mutex);
            order.push_back(id);
            --running;
        };
    };
    for (int id = 0; id < 50; ++id)
        queue.submit(job(id));
    gate.open.set_value();
    queue.drain();

    std::vector<int> expected(50);
    for (int id = 0; id < 50; ++id)
        expected[id] = id;
    EXPECT_EQ(order, expected);
    EXPECT_EQ(mostAtOnce, 1);
}

TEST(RemovalQueue, DrainWaitsForWorkAlreadySubmitted)
{
    RemovalQueue queue;
    Gate gate;
    std::atomic<bool> finished{false};
    queue.submit([&] {
        gate.opened.wait();
        finished = true;
    });
    std::thread opener([&] { gate.open.set_value(); });
    queue.drain();
    EXPECT_TRUE(finished);
    opener.join();
}

TEST(RemovalQueue, DrainFromTheQueueItselfDoesNotDeadlock)
{
    RemovalQueue queue;
    std::atomic<bool> returned{false};
    queue.submit([&] {
        // Waiting here for all submitted work would include this very job, which cannot end before
        // the call returns.
        queue.drain();
        returned = true;
    });
    queue.drain();
    EXPECT_TRUE(returned);
}

TEST(RemovalQueue, RunsOnOneNamedThreadThatIsNotTheCallers)
{
    RemovalQueue queue;
    std::string name;
    std::thread::id first;
    std::thread::id second;
    bool onQueue = false;
    queue.submit([&] {
        char buffer[16] = {};
        ::pthread_getname_np(::pthread_self(), buffer, sizeof buffer);
        name = buffer;
        first = std::this_thread::get_id();
        onQueue = queue.isCurrentThread();
    });
    queue.submit([&] { second = std::this_thread::get_id(); });
    queue.drain();
    EXPECT_EQ(name, "com.fernsby.rem");  // the label, cut to the 15 bytes a thread name holds
    EXPECT_EQ(first, second);
    EXPECT_NE(first, std::this_thread::get_id());
    EXPECT_TRUE(onQueue);
    EXPECT_FALSE(queue.isCurrentThread());
}

TEST(RemovalQueue, WorkThatThrowsDoesNotStopTheQueue)
{
    RemovalQueue queue;
    bool later = false;
    queue.submit([] { throw std::runtime_error("unexpected"); });
    queue.submit([&] { later = true; });
    queue.drain();
    EXPECT_TRUE(later);
}

TEST(RemovalQueue, EndingTheQueueRunsWhatIsStillQueued)
{
    // Declared outside the queue's scope, because jobs still use the gate and the counter while
    // the queue is being destroyed.
    Gate gate;
    std::atomic<int> ran{0};
    std::thread opener;
    {
        RemovalQueue queue;
        queue.submit([&] {
            gate.opened.wait();
            ++ran;
        });
        for (int i = 0; i < 10; ++i)
            queue.submit([&] { ++ran; });
        // Opens the gate from another thread, as this one may already be waiting in the queue's
        // destructor.
        opener = std::thread([&] { gate.open.set_value(); });
    }
    EXPECT_EQ(ran, 11);
    opener.join();
}

TEST(RemovalQueue, TheProcessHasOneSharedQueue)
{
    EXPECT_EQ(&RemovalQueue::shared(), &RemovalQueue::shared());
    EXPECT_STREQ(RemovalQueue::label, "com.fernsby.removal");
}

} // namespace
} // namespace removalqueuetest
