#pragma once

#include <csignal>
#include <sys/types.h>
#include <sys/wait.h>

// A child process of the test, the only kind a test may signal. Whatever started it sets `m_pid`;
// the child is killed and reaped at the end unless the test reaped it.
class OwnChild {
public:
    OwnChild() = default;
    ~OwnChild()
    {
        if (m_pid > 0 && !m_reaped) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    OwnChild(const OwnChild&) = delete;
    OwnChild& operator=(const OwnChild&) = delete;

    pid_t pid() const { return m_pid; }

    // The signal that ended the child, after waiting for it; 0 if it ended otherwise.
    int waitForEndingSignal()
    {
        int status = 0;
        m_reaped = ::waitpid(m_pid, &status, 0) == m_pid;
        return m_reaped && WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    }

    bool stillRunning() const
    {
        int status = 0;
        return ::waitpid(m_pid, &status, WNOHANG) == 0;
    }

protected:
    pid_t m_pid = -1;

private:
    bool m_reaped = false;
};
