// The pools our background work runs on: apart from Qt's own, and a task that waits for another
// task of its own full pool still ends.
#include "common/WorkPools.h"

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <gtest/gtest.h>

#include <vector>

TEST(WorkPools, NoneIsQtsGlobalPool)
{
    for (QThreadPool* pool : {WorkPools::scans(), WorkPools::readings(), WorkPools::commands()}) {
        EXPECT_NE(pool, QThreadPool::globalInstance());
        EXPECT_GE(pool->maxThreadCount(), 2);
    }
}

TEST(WorkPools, ATaskWaitingForAnotherOfItsFullPoolEnds)
{
    for (QThreadPool* pool : {WorkPools::scans(), WorkPools::readings()}) {
        // Every thread runs an outer task, and each waits for an inner task queued behind them
        // all: the waiting thread runs the inner task itself.
        std::vector<QFuture<int>> outer;
        for (int i = 0; i < pool->maxThreadCount() * 2; ++i)
            outer.push_back(QtConcurrent::run(pool, [pool, i] {
                return QtConcurrent::run(pool, [i] { return i * 10; }).result() + 1;
            }));
        for (int i = 0; i < int(outer.size()); ++i)
            EXPECT_EQ(outer[std::size_t(i)].result(), i * 10 + 1);
    }
    WorkPools::waitForDone();
}
