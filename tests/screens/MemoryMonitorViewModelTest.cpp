/*
 * Drives the memory monitor's view model over the fake monitor and terminator, with no widgets. A
 * test sets what the monitor will answer, calls refresh or terminate, runs events until the work
 * is done, then reads the stored memory, process list and suggestion. The cases cover which
 * process is suggested for quitting, what one refresh asks for and stores, how a termination leads
 * to a refresh, and which of two overlapping refreshes wins.
 */
#include "MonitorTestSupport.h"

#include "screens/monitors/MemoryMonitorViewModel.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace monitortest;

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace memorymonitorviewmodeltest {
namespace {

// Initialised before main runs; applicationPid is static and needs no application object.
const qint32 kSelf = qint32(QCoreApplication::applicationPid());

// The samples share the default size, so the order of the list alone stands for the ranking: in
// FirstOwnIsThird, 10 and 11 belong to someone else and 12 comes before 13, so 12 is expected.
struct SuggestionCase {
    const char* name;
    std::vector<ProcessSample> list;
    std::optional<qint32> suggested;
};

class QuitSuggestion : public ::testing::TestWithParam<SuggestionCase> {};

TEST_P(QuitSuggestion, IsTheLargestProcessThatMayBeEnded)
{
    FakeServices fake;
    fake.monitor->processes = GetParam().list;
    MemoryMonitorViewModel model(*fake.services);
    runUntilDone([&](std::function<void()> done) { model.refresh(std::move(done)); });
    const std::optional<ProcessSample> suggestion = model.quitSuggestion();
    // Comparing optionals lets one check cover both a wrong pid and a suggestion where none is
    // expected.
    EXPECT_EQ(suggestion ? std::optional<qint32>(suggestion->pid) : std::nullopt, GetParam().suggested);
}

INSTANTIATE_TEST_SUITE_P(Memory, QuitSuggestion, ::testing::Values(
    SuggestionCase{"FirstOwnIsThird", {process(10, false), process(11, false), process(12), process(13)}, 12},
    SuggestionCase{"NoneOwn", {process(10, false), process(11, false)}, std::nullopt},
    SuggestionCase{"Empty", {}, std::nullopt},
    // Suggesting this program would make confirming do nothing.
    SuggestionCase{"ThisProgramFirst", {process(kSelf), process(20, false), process(21)}, 21},
    SuggestionCase{"InitFirst", {process(1), process(22)}, 22}),
    [](const auto& info) { return std::string(info.param.name); });

class MemoryMonitorModel : public ::testing::Test {
protected:
    // Must come before the model, which is built from these services and has to be destroyed
    // before them.
    FakeServices fake;
    MemoryMonitorViewModel model{*fake.services};
};

TEST_F(MemoryMonitorModel, RefreshStoresTheMemoryAndTheTwelveLargest)
{
    MemorySnapshot memory;
    memory.totalBytes = 16'000;
    memory.usedBytes = 9'000;
    memory.pressure = MemoryPressure::warning;
    fake.monitor->setMemory(memory);
    fake.monitor->processes = {process(10, true, 5000), process(11, true, 4000)};
    QSignalSpy memoryChanged(&model, &MemoryMonitorViewModel::memoryChanged);
    runUntilDone([&](std::function<void()> done) { model.refresh(std::move(done)); });
    EXPECT_EQ(model.memory(), memory);
    EXPECT_EQ(model.topByMemory(), fake.monitor->processes);
    ASSERT_EQ(fake.monitor->requests.size(), 1u);
    EXPECT_EQ(fake.monitor->requests[0].limit, 12);
    EXPECT_TRUE(fake.monitor->requests[0].sortByMemory);
    EXPECT_EQ(memoryChanged.count(), 1);
}

TEST_F(MemoryMonitorModel, EveryTerminationRefreshesOnceWhateverItsTarget)
{
    const std::vector<std::optional<ProcessSample>> targets = {
        process(300), process(0), process(1), process(kSelf), std::nullopt};
    int refreshes = 0;
    QObject::connect(&model, &MemoryMonitorViewModel::refreshed, [&] { ++refreshes; });
    for (std::size_t i = 0; i < targets.size(); ++i) {
        // After terminate() the target is gone at once, while the refresh arrives through the
        // event loop. Waiting for it before the next round keeps rounds apart: after the third
        // target, pid 1, both counts are 3.
        model.setTerminateTarget(targets[i]);
        model.terminate();
        EXPECT_FALSE(model.terminateTarget());
        ASSERT_TRUE(runUntil([&] { return refreshes == int(i) + 1; }));
        EXPECT_EQ(fake.monitor->memoryCallCount(), int(i) + 1);
    }
    // The helper is asked about every target (it refuses pid 0, 1 and this program itself),
    // never when there is none.
    EXPECT_EQ(fake.terminator->asked.size(), 4u);
}

TEST_F(MemoryMonitorModel, AnOverlappedRefreshNeverReplacesANewerOne)
{
    // Each list request now stays open and is appended to held, so an index there is the order of
    // asking. Waiting for size 1 before the second refresh makes 0 the older request and 1 the
    // newer.
    fake.monitor->holdLists = true;
    int refreshes = 0;
    QObject::connect(&model, &MemoryMonitorViewModel::refreshed, [&] { ++refreshes; });
    model.refresh();   // the periodic one
    ASSERT_TRUE(runUntil([&] { return fake.monitor->held.size() == 1; }));
    model.refresh();   // the one after a termination
    ASSERT_TRUE(runUntil([&] { return fake.monitor->held.size() == 2; }));
    // The newer request is answered first. The older one still reports refreshed when it ends, but
    // its pid 10 must not replace 20.
    fake.monitor->release(1, {process(20)});
    ASSERT_TRUE(runUntil([&] { return refreshes == 1; }));
    fake.monitor->release(0, {process(10)});
    ASSERT_TRUE(runUntil([&] { return refreshes == 2; }));
    ASSERT_EQ(model.topByMemory().size(), 1u);
    EXPECT_EQ(model.topByMemory()[0].pid, 20);
}

} // namespace
} // namespace memorymonitorviewmodeltest
