#include "screens/protection/ProtectionViewModel.h"

#include <gtest/gtest.h>

#include <QMetaProperty>
#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <future>

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace protectionviewmodeltest {
namespace {

TEST(ProtectionViewModel, KeepsOneCollectionAtATimeAndTheOldReportMeanwhile)
{
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> calls{0};
    ProtectionViewModel model([&] {
        released.wait();
        ProtectionReport report;
        report.score = ++calls;
        return report;
    });
    QSignalSpy loading(&model, &ProtectionViewModel::isLoadingChanged);
    EXPECT_FALSE(model.report());

    model.refresh();
    model.refresh();   // ignored: one is running
    EXPECT_TRUE(model.isLoading());
    release.set_value();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.isLoading(); }, 10'000));
    ASSERT_TRUE(model.report());
    EXPECT_EQ(model.report()->score, 1);
    EXPECT_EQ(calls.load(), 1);
    EXPECT_EQ(loading.count(), 2);

    model.refresh();
    EXPECT_TRUE(model.isLoading());
    EXPECT_EQ(model.report()->score, 1);   // still shown while the next one runs
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.isLoading(); }, 10'000));
    EXPECT_EQ(model.report()->score, 2);
}

// The report is a published property: read through the object's properties and announced by
// its change signal.
TEST(ProtectionViewModel, TheReportIsAPublishedProperty)
{
    ProtectionViewModel model([] {
        ProtectionReport report;
        report.score = 7;
        return report;
    });
    const QMetaObject* meta = model.metaObject();
    const QMetaProperty report = meta->property(meta->indexOfProperty("report"));
    ASSERT_TRUE(report.isValid());
    EXPECT_EQ(report.notifySignal(), QMetaMethod::fromSignal(&ProtectionViewModel::reportChanged));
    QSignalSpy changed(&model, report.notifySignal());
    model.refresh();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.isLoading(); }, 10'000));
    EXPECT_EQ(changed.count(), 1);
    const auto read = report.read(&model).value<std::optional<ProtectionReport>>();
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->score, 7);
}

} // namespace
} // namespace protectionviewmodeltest
