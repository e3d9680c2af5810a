#include "common/WorkPools.h"

#include "platform/AvailableProcessors.h"

#include <QCoreApplication>
#include <QThreadPool>

#include <algorithm>
#include <initializer_list>

namespace WorkPools {
namespace {

struct Pool : QThreadPool {
    Pool(const char* name, int threads)
    {
        setObjectName(QString::fromLatin1(name));
        setMaxThreadCount(threads);
        // Every pool, once made, is waited for when the application ends.
        static const bool waited = [] {
            qAddPostRoutine(&WorkPools::waitForDone);
            return true;
        }();
        (void)waited;
    }
};

Q_GLOBAL_STATIC_WITH_ARGS(Pool, scanPool, ("scans", std::max(platform::availableProcessors(), 4)))
Q_GLOBAL_STATIC_WITH_ARGS(Pool, readingPool, ("readings", 4))
Q_GLOBAL_STATIC_WITH_ARGS(Pool, commandPool, ("commands", 16))

Q_GLOBAL_STATIC_WITH_ARGS(Pool, utilityPool, ("utility", 2))
Q_GLOBAL_STATIC_WITH_ARGS(Pool, backgroundPool, ("background", 1))

} // namespace

QThreadPool* scans()
{
    return scanPool();
}

QThreadPool* readings()
{
    return readingPool();
}

QThreadPool* commands()
{
    return commandPool();
}

QThreadPool* utility()
{
    return utilityPool();
}

QThreadPool* background()
{
    return backgroundPool();
}

void waitForDone()
{
    // Commands last: scans and background work start them, never the other way round. Only
    // pools already made are asked, so waiting never makes one.
    const std::initializer_list<QThreadPool*> pools{backgroundPool.exists() ? backgroundPool() : nullptr,
                                                    utilityPool.exists() ? utilityPool() : nullptr,
                                                    scanPool.exists() ? scanPool() : nullptr,
                                                    readingPool.exists() ? readingPool() : nullptr,
                                                    commandPool.exists() ? commandPool() : nullptr};
    for (QThreadPool* pool : pools)
        if (pool)
            pool->waitForDone();
}

} // namespace WorkPools
