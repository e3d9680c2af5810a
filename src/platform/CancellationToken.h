#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

// One token shared by the caller and the worker: the caller trips it, the worker checks it at
// every item and returns what it has so far. Safe to trip and check from any thread.
class CancellationToken {
public:
    CancellationToken() = default;
    CancellationToken(const CancellationToken&) = delete;
    CancellationToken& operator=(const CancellationToken&) = delete;

    void cancel() { m_cancelled.store(true, std::memory_order_relaxed); }

    bool isCancelled() const
    {
        if (m_tripAfter.load(std::memory_order_relaxed) > 0
            && m_checks.fetch_add(1, std::memory_order_relaxed) + 1 >= m_tripAfter.load(std::memory_order_relaxed))
            m_cancelled.store(true, std::memory_order_relaxed);
        return m_cancelled.load(std::memory_order_relaxed);
    }

    // For tests: the token trips itself on its `checks`-th check, so a scan can be cut short at
    // a chosen point without timing or sleeps.
    void cancelAfterChecks(std::int64_t checks) { m_tripAfter.store(checks, std::memory_order_relaxed); }
    std::int64_t checkCount() const { return m_checks.load(std::memory_order_relaxed); }

    // A token that never trips, for callers that cannot cancel.
    static const CancellationToken& never()
    {
        static const CancellationToken token;
        return token;
    }

private:
    mutable std::atomic<bool> m_cancelled{false};
    mutable std::atomic<std::int64_t> m_checks{0};
    std::atomic<std::int64_t> m_tripAfter{0};
};

using CancellationTokenPtr = std::shared_ptr<CancellationToken>;
