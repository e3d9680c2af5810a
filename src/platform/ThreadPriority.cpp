#include "platform/ThreadPriority.h"

#include <cerrno>

#include <sys/resource.h>
#include <unistd.h>

namespace platform {

bool lowerCurrentThreadToBackground()
{
    // On Linux the "process" of setpriority given a thread id is that one thread.
    const id_t thread = id_t(::gettid());
    errno = 0;
    const int now = ::getpriority(PRIO_PROCESS, thread);
    if (errno != 0)
        return false;
    return now >= kBackgroundNiceness || ::setpriority(PRIO_PROCESS, thread, kBackgroundNiceness) == 0;
}

int currentThreadNiceness()
{
    return ::getpriority(PRIO_PROCESS, id_t(::gettid()));
}

bool currentThreadRunsLow()
{
    // The main thread's id is the process id.
    return currentThreadNiceness() > ::getpriority(PRIO_PROCESS, id_t(::getpid()));
}

} // namespace platform
