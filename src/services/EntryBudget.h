#pragma once

#include <QtGlobal>

#include <mutex>

// How many entries the walks of one measurement may still visit, shared by all of them. Walks
// charge it in slices, so each takes the lock once per slice rather than once per entry. It may
// go below zero, and once below it stays there.
class EntryBudget {
public:
    explicit EntryBudget(qint64 remaining) : m_remaining(remaining) {}
    EntryBudget(const EntryBudget&) = delete;
    EntryBudget& operator=(const EntryBudget&) = delete;

    // Takes `slice` entries and returns what remains afterwards.
    qint64 charge(qint64 slice)
    {
        std::lock_guard lock(m_lock);
        m_remaining -= slice;
        return m_remaining;
    }

    qint64 remaining() const
    {
        std::lock_guard lock(m_lock);
        return m_remaining;
    }

private:
    mutable std::mutex m_lock;
    qint64 m_remaining;
};
