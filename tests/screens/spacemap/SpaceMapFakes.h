#pragma once

#include "common/WorkPools.h"
#include "services/SpaceMapping.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

namespace spacemaptest {

// Runs the event loop until `done` holds (or a generous deadline passes, so a fault fails the
// test instead of hanging it). Not a timing: nothing here depends on how fast anything is.
template <typename Predicate>
bool waitUntil(Predicate done)
{
    QDeadlineTimer deadline(20'000);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

inline SpaceNode spaceNode(const std::filesystem::path& url, qint64 bytes, bool folder = true)
{
    SpaceNode node;
    node.url = url;
    node.name = QString::fromStdString(url.filename().string());
    node.bytes = bytes;
    node.isDirectory = folder;
    return node;
}

inline SpaceListing listingOf(std::vector<SpaceNode> nodes, bool partial = false)
{
    SpaceListing listing;
    for (const SpaceNode& node : nodes)
        listing.totalBytes += node.bytes;
    listing.nodes = std::move(nodes);
    listing.isPartial = partial;
    return listing;
}

// A space map whose measurements wait on a latch: each `listing` call blocks on its worker
// until the test tells it to report progress (from that worker, as the real service does) or
// to return a result. Calls are numbered in the order they start.
class DeferredSpaceMap final : public SpaceMapping {
public:
    struct Call {
        std::filesystem::path folder;
        int limit = 0;
        qint64 budget = 0;
        const CancellationToken* cancel = nullptr;
        Progress progress;
        bool returned = false;
    };

    // Never waits here: the last owner may be a worker. Tests call releaseAll() first.
    ~DeferredSpaceMap() override
    {
        std::lock_guard lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }

    SpaceListing listing(const std::filesystem::path& folder, int limit, qint64 budget, const CancellationToken& cancel,
                         const Progress& progress) const override
    {
        std::unique_lock lock(m_mutex);
        const std::size_t index = m_calls.size();
        m_calls.push_back({folder, limit, budget, &cancel, progress, false});
        m_steps.emplace_back();
        m_changed.notify_all();
        while (true) {
            m_changed.wait(lock, [&] { return !m_steps[index].empty() || m_released; });
            if (m_steps[index].empty()) {
                m_calls[index].returned = true;
                return SpaceListing{{}, 0, 0, 0, true};
            }
            Step step = std::move(m_steps[index].front());
            m_steps[index].pop_front();
            if (step.report) {
                lock.unlock();
                if (progress)
                    progress(*step.report);
                lock.lock();
                ++m_acknowledged;
                m_changed.notify_all();
                continue;
            }
            m_calls[index].returned = true;
            m_changed.notify_all();
            return step.result;
        }
    }

    QFuture<SpaceListing> listingInBackground(std::filesystem::path, int, CancellationTokenPtr) const override
    {
        return QtFuture::makeReadyFuture(SpaceListing{});
    }

    std::optional<VolumeSummary> volumeSummary(const std::filesystem::path& path) const override
    {
        std::lock_guard lock(m_mutex);
        m_volumePaths.push_back(path);
        return m_volume;
    }

    // ---- the test's side ----

    void setVolume(std::optional<VolumeSummary> volume) { m_volume = std::move(volume); }
    std::vector<std::filesystem::path> volumePaths() const
    {
        std::lock_guard lock(m_mutex);
        return m_volumePaths;
    }

    int callCount() const
    {
        std::lock_guard lock(m_mutex);
        return int(m_calls.size());
    }
    // Waits until `count` measurements have started on their workers.
    bool waitForCalls(int count) const
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(20), [&] { return int(m_calls.size()) >= count; });
    }
    Call call(int index) const
    {
        std::lock_guard lock(m_mutex);
        return m_calls[std::size_t(index)];
    }
    // Only while the call has not returned: the token belongs to its measurement.
    bool isCancelled(int index) const
    {
        std::lock_guard lock(m_mutex);
        return m_calls[std::size_t(index)].cancel->isCancelled();
    }

    // Call `index`'s worker hands `report` to the progress handler; returns once it has.
    void report(int index, SpaceMapProgress report)
    {
        std::unique_lock lock(m_mutex);
        const int before = m_acknowledged;
        m_steps[std::size_t(index)].push_back(Step{std::move(report), {}});
        m_changed.notify_all();
        m_changed.wait(lock, [&] { return m_acknowledged > before; });
    }
    // Call `index` returns `result`; returns once it has.
    void finish(int index, SpaceListing result)
    {
        std::unique_lock lock(m_mutex);
        m_steps[std::size_t(index)].push_back(Step{std::nullopt, std::move(result)});
        m_changed.notify_all();
        m_changed.wait(lock, [&] { return m_calls[std::size_t(index)].returned; });
    }
    // Calls the handler of a call that has already returned, from another thread, as a report
    // still under way in the service would arrive.
    void lateReport(int index, const SpaceMapProgress& report)
    {
        const Progress handler = call(index).progress;
        std::thread([&] { handler(report); }).join();
    }

    // Every waiting call returns an empty partial listing, and the workers are waited for.
    void releaseAll()
    {
        {
            std::lock_guard lock(m_mutex);
            m_released = true;
            m_changed.notify_all();
        }
        WorkPools::waitForDone();
    }

private:
    struct Step {
        std::optional<SpaceMapProgress> report;
        SpaceListing result;
    };

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    mutable std::vector<Call> m_calls;
    mutable std::vector<std::deque<Step>> m_steps;
    mutable int m_acknowledged = 0;
    mutable std::vector<std::filesystem::path> m_volumePaths;
    std::optional<VolumeSummary> m_volume = VolumeSummary{QStringLiteral("Home"), 1'000'000'000, 400'000'000};
    bool m_released = false;
};

inline SpaceMapProgress progressOf(int measured, int total, std::vector<SpaceNode> nodes)
{
    return SpaceMapProgress{measured, total, listingOf(std::move(nodes), true)};
}

} // namespace spacemaptest
