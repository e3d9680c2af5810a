#pragma once

// Shared by the scanner tests: a fixture home, a progress recorder and a way to receive an
// asynchronous result on the test's own thread.

#include "common/SafetyGuard.h"
#include "models/ScanProgress.h"
#include "platform/DirectoryWalker.h"
#include "platform/FileMetadata.h"
#include "support/TempDir.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFuture>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace scantest {

// What the file system allocates for the entry at `path`: what the scanners are meant to report.
inline qint64 allocated(const std::filesystem::path& path)
{
    const std::optional<platform::FileMetadata> metadata = platform::readMetadata(path);
    return metadata ? metadata->sizeOnDisk() : -1;
}

// A policy for `home` that knows no running program, so no machine path can interfere.
inline SafetyGuard guardFor(const std::filesystem::path& home)
{
    return SafetyGuard(home, [] { return std::optional<std::filesystem::path>(); });
}

// The names of `folder`'s children in the order the file system lists them.
inline std::vector<std::string> listingOrder(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    if (const auto children = platform::listDirectory(folder))
        for (const platform::DirectoryEntry& child : *children)
            names.push_back(child.path.filename().native());
    return names;
}

// Records every report with the thread it arrived on. Reports may come from a worker.
class ProgressRecorder {
public:
    std::function<void(const ScanProgress&)> callback()
    {
        return [this](const ScanProgress& progress) {
            std::lock_guard lock(m_mutex);
            m_reports.push_back(progress);
            m_threads.push_back(QThread::currentThread());
        };
    }

    std::vector<ScanProgress> reports() const
    {
        std::lock_guard lock(m_mutex);
        return m_reports;
    }

    std::vector<double> fractions() const
    {
        std::vector<double> out;
        for (const ScanProgress& report : reports())
            out.push_back(report.fractionCompleted);
        return out;
    }

    bool allOffThread(const QThread* thread) const
    {
        std::lock_guard lock(m_mutex);
        for (const QThread* t : m_threads)
            if (t == thread)
                return false;
        return true;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<ScanProgress> m_reports;
    std::vector<QThread*> m_threads;
};

template <class T>
struct Delivered {
    T value{};
    QThread* thread = nullptr;
};

// Runs this thread's event loop until `future` hands its result to a receiver living here, as
// a view model would receive it. The timer only keeps a broken test from hanging the run.
template <class T>
Delivered<T> receive(QFuture<T> future)
{
    Delivered<T> delivered;
    bool done = false;
    QObject receiver;
    QEventLoop loop;
    future.then(&receiver, [&](T value) {
        delivered.value = std::move(value);
        delivered.thread = QThread::currentThread();
        done = true;
        loop.quit();
    });
    if (!done) {
        QTimer::singleShot(60'000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    EXPECT_TRUE(done) << "the future never delivered its result";
    return delivered;
}

} // namespace scantest
