/*
 * Drives the processor monitor's model with fake services and checks the state and signals it ends
 * up with. A refresh takes one load from the fake monitor and a sampling fills the process table;
 * both finish through a callback that the fixture waits for. Terminating asks the fake terminator,
 * whose answer decides whether rows leave that table. The last test destroys the model while a
 * list is still held back, so it builds its own instead of using the fixture.
 */
#include "MonitorTestSupport.h"

#include "screens/monitors/CPUMonitorViewModel.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace monitortest;
using platform::TerminationResult;

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace cpumonitorviewmodeltest {
namespace {

CPUSnapshot load(double total)
{
    // Usage is a fraction from 0 to 1: load(0.3) is 0.7 idle, with both cores at 0.3.
    CPUSnapshot snapshot;
    snapshot.totalUsage = total;
    snapshot.idle = 1 - total;
    snapshot.coreUsages = {total, total};
    snapshot.coreCount = 2;
    return snapshot;
}

std::vector<qint32> pids(const std::vector<ProcessSample>& list)
{
    std::vector<qint32> result;
    for (const ProcessSample& p : list)
        result.push_back(p.pid);
    return result;
}

class CPUMonitorModel : public ::testing::Test {
protected:
    void refresh()
    {
        runUntilDone([&](std::function<void()> done) { model.refresh(std::move(done)); });
    }
    void sample()
    {
        runUntilDone([&](std::function<void()> done) { model.sampleProcesses(std::move(done)); });
    }

    // Declared before the model, which is built from its services and so has to be destroyed
    // first.
    FakeServices fake;
    CPUMonitorViewModel model{*fake.services};
};

TEST_F(CPUMonitorModel, HistoryStartsEmptyFillsFlatThenRollsByOne)
{
    fake.monitor->cpu = {load(0.1), load(0.2), load(0.3), load(0.4)};
    EXPECT_EQ(model.cpu(), CPUSnapshot::empty());
    QSignalSpy history(&model, &CPUMonitorViewModel::historyChanged);

    refresh();   // measures only from the monitor's earlier sample: stored, not charted
    EXPECT_EQ(model.cpu(), load(0.1));
    EXPECT_TRUE(model.seededBaseline());
    EXPECT_TRUE(model.history().empty());
    EXPECT_EQ(history.count(), 0);

    refresh();   // a flat line across the whole chart
    ASSERT_EQ(model.history().size(), 60u);
    for (qint64 i = 0; i < 60; ++i)
        EXPECT_EQ(model.history()[std::size_t(i)], (CPUUsagePoint{i, 0.2}));
    // The second load is the first one charted. It fills ids 0 to 59, which leaves tick at 60, the
    // id the next point gets.
    EXPECT_EQ(model.tick(), 60);

    refresh();
    ASSERT_EQ(model.history().size(), 60u);
    // The window stays at 60 points: id 0 leaves at the front as id 60 joins at the back.
    EXPECT_EQ(model.history().front().id, 1);
    EXPECT_EQ(model.history().back(), (CPUUsagePoint{60, 0.3}));
    EXPECT_EQ(model.tick(), 61);

    refresh();
    ASSERT_EQ(model.history().size(), 60u);
    EXPECT_EQ(model.history().front().id, 2);
    EXPECT_EQ(model.history().back(), (CPUUsagePoint{61, 0.4}));
    EXPECT_EQ(model.cpu(), load(0.4));
    // One signal for the flat fill and one for each of the two rolls.
    EXPECT_EQ(history.count(), 3);
}

TEST_F(CPUMonitorModel, SamplesTheTwelveBusiestByProcessor)
{
    fake.monitor->processes = {process(10), process(11)};
    sample();
    ASSERT_EQ(fake.monitor->requests.size(), 1u);
    EXPECT_EQ(fake.monitor->requests[0].limit, 12);
    EXPECT_FALSE(fake.monitor->requests[0].sortByMemory);
    EXPECT_EQ(pids(model.topByCPU()), (std::vector<qint32>{10, 11}));

    fake.monitor->processes = {};   // a failed sample empties the table until the next one
    sample();
    EXPECT_TRUE(model.topByCPU().empty());
}

TEST_F(CPUMonitorModel, ASentSignalRemovesEveryRowOfThatPidAndKeepsTheOrder)
{
    model.setTopByCPU({process(10), process(300), process(11), process(300), process(12)});
    model.setTerminateTarget(process(300));
    // Made after the target is set, so it counts only the clearing done by terminate.
    QSignalSpy target(&model, &CPUMonitorViewModel::terminateTargetChanged);
    model.terminate();
    ASSERT_EQ(fake.terminator->asked.size(), 1u);
    EXPECT_EQ(fake.terminator->asked[0], process(300));
    EXPECT_EQ(pids(model.topByCPU()), (std::vector<qint32>{10, 11, 12}));
    EXPECT_FALSE(model.terminateTarget());
    EXPECT_EQ(target.count(), 1);
}

TEST_F(CPUMonitorModel, ARefusedOrFailedSignalLeavesTheListAndStillClearsTheTarget)
{
    for (const TerminationResult result : {TerminationResult::refused, TerminationResult::failed}) {
        fake.terminator->result = result;
        // Both are set again in each pass, because terminate cleared the target in the pass
        // before.
        model.setTopByCPU({process(10), process(300)});
        model.setTerminateTarget(process(300));
        model.terminate();
        EXPECT_EQ(pids(model.topByCPU()), (std::vector<qint32>{10, 300}));
        EXPECT_FALSE(model.terminateTarget());
    }
}

TEST_F(CPUMonitorModel, WithoutATargetNothingIsAsked)
{
    QSignalSpy target(&model, &CPUMonitorViewModel::terminateTargetChanged);
    model.terminate();
    EXPECT_TRUE(fake.terminator->asked.empty());
    EXPECT_EQ(target.count(), 0);
}

TEST(CPUMonitorModelLifetime, ASampleArrivingAfterTheModelIsGoneIsDropped)
{
    FakeServices fake;
    // Holds the list back until release, which leaves room to destroy the model between the
    // request and its answer.
    fake.monitor->holdLists = true;
    auto model = std::make_unique<CPUMonitorViewModel>(*fake.services);
    bool called = false;
    model->sampleProcesses([&] { called = true; });
    model.reset();
    fake.monitor->release(0, {process(10)});
    // Gives a queued delivery its chance to run; without this the check below could pass just
    // because nothing had been delivered yet.
    QCoreApplication::processEvents();
    EXPECT_FALSE(called);
}

} // namespace
} // namespace cpumonitorviewmodeltest
