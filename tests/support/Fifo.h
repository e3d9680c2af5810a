#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

// A FIFO where a reader expects a small file. A reader that refuses it returns at once. One that
// waits on it is released after a few seconds: a thread then hands `content` to whoever holds
// the read end and closes the write end, so the test fails (content read, or
// releasedAWaitingReader()) instead of hanging the test program.
class FifoInPlaceOfFile {
public:
    explicit FifoInPlaceOfFile(const std::filesystem::path& path, std::string content = {})
        : m_path(path)
        , m_content(std::move(content))
    {
        std::filesystem::create_directories(path.parent_path());
        ::mkfifo(path.c_str(), 0600);
        m_feeder = std::thread([this] { feed(); });
    }
    ~FifoInPlaceOfFile()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        m_feeder.join();
    }
    FifoInPlaceOfFile(const FifoInPlaceOfFile&) = delete;
    FifoInPlaceOfFile& operator=(const FifoInPlaceOfFile&) = delete;

    // True once a reader had to be released: it was still holding the FIFO open long after it
    // should have given up on it.
    bool releasedAWaitingReader() const { return m_released.load(); }

private:
    void feed()
    {
        // A reader that closes first must not kill the test program with SIGPIPE; the signal
        // stays pending on this thread and dies with it.
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe, nullptr);

        std::unique_lock lock(m_mutex);
        if (m_wake.wait_for(lock, std::chrono::seconds(3), [this] { return m_stop; }))
            return;
        while (!m_stop) {
            // Succeeds only while someone has the read end open.
            const int fd = ::open(m_path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                m_released = true;
                if (::write(fd, m_content.data(), m_content.size()) < 0) {
                    // The reader went away first; nothing to hand over.
                }
                ::close(fd);
            }
            m_wake.wait_for(lock, std::chrono::milliseconds(10), [this] { return m_stop; });
        }
    }

    std::filesystem::path m_path;
    std::string m_content;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;   // guarded by m_mutex
    std::atomic<bool> m_released{false};
    std::thread m_feeder;
};
