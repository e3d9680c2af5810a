// The system-data section's model through deferred fakes: when an analysis may start, what a
// stopped one leaves, the review of a group, and the removal that measures again afterwards.
#include "screens/storage/SystemDataViewModel.h"

#include "support/DeferredServices.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using support::settle;

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace systemdataviewmodeltest {
namespace {

// The name is read from item.url, not from the parameter, because url has already been moved into
// the item by then. "/h/.cache/a" gives the display name "a". No id is set here, so tests read an
// item's id back from the model.
CleanableItem itemAt(fs::path url, qint64 size, bool selected = false)
{
    CleanableItem item;
    item.url = std::move(url);
    item.displayName = QString::fromStdString(item.url.filename().string());
    item.sizeBytes = size;
    item.isSelected = selected;
    item.categoryID = CleanCategoryID::userCache;
    return item;
}

// Tests pick these groups by index, so their order matters: 0 has a category and items and can be
// reviewed, 1 has a size but neither category nor items, 2 has a category but no items.
SystemDataReport sampleReport()
{
    SystemDataGroup caches;
    caches.id = QStringLiteral("caches");
    caches.titleKey = QStringLiteral("sd.caches");
    caches.root = "/h/.cache";
    caches.sizeBytes = 900;
    caches.categoryID = CleanCategoryID::userCache;
    // The two items add up to the group's 900 bytes (600 + 300), so a size that falls after a
    // removal can be checked by subtraction.
    caches.items = {itemAt("/h/.cache/a", 600), itemAt("/h/.cache/b", 300)};

    SystemDataGroup support;
    support.id = QStringLiteral("support");
    support.titleKey = QStringLiteral("sd.supportConfig");
    support.root = "/h/.config";
    support.sizeBytes = 5'000;

    SystemDataGroup emptyLogs;
    emptyLogs.id = QStringLiteral("logs");
    emptyLogs.titleKey = QStringLiteral("sd.logs");
    emptyLogs.root = "/h/.local/share/xorg";
    emptyLogs.categoryID = CleanCategoryID::userLogs;
    return SystemDataReport{{caches, support, emptyLogs}};
}

// Nothing completes by itself here: an analysis waits until the test resolves its recorded call,
// and a removal until the test finishes its batch. settle() then has to run before the model's
// state is checked, since results reach the model only through it.
class SystemDataModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        model = std::make_unique<SystemDataViewModel>(fake.services.get());
        model->setEngine(fake.engine.engine());
    }

    void analysed()
    {
        model->analyze(false);
        // Taking the last call rather than the first answers the analysis just started, even when
        // earlier ones are on record.
        fake.systemData->calls.back().reply.resolve(sampleReport());
        settle();
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(model->report());
    }

    // The caches group's review with its first item ticked, taken to the confirm sheet.
    void confirming()
    {
        model->review(model->report()->groups[0]);
        // confirmReviewed() opens no sheet while nothing is ticked, so this tick has to come
        // first. It also fixes the later batch at one item out of the group's two.
        model->setItemSelected(model->reviewedResult()->items[0].id, true);
        model->confirmReviewed();
        ASSERT_TRUE(model->showConfirm());
    }

    // Declared before the model so that it is destroyed after it: the model holds a plain pointer
    // to these services and must go first.
    support::DeferredServices fake;
    std::unique_ptr<SystemDataViewModel> model;
};

TEST_F(SystemDataModelTest, AnAnalysisReplacesTheReportAndARestartAppliesOnlyItsOwn)
{
    model->analyze(false);
    EXPECT_TRUE(model->isAnalyzing());
    fake.systemData->calls[0].progress(ScanProgress{0.4, QStringLiteral("caches"), std::nullopt});
    settle();
    EXPECT_EQ(model->progress().fractionCompleted, 0.4);

    // Starting again while call 0 is still unanswered cancels that call and opens call 1. From
    // here on, call 0 stands for work that was overtaken.
    model->analyze(false);
    EXPECT_TRUE(fake.systemData->calls[0].cancel->isCancelled());
    EXPECT_EQ(model->progress().fractionCompleted, 0.0) << "restarts at zero";
    // The overtaken call still reports progress and delivers a whole report. Neither may show: the
    // report stays unset, the fraction stays at 0.0 and the model goes on analysing for call 1.
    fake.systemData->calls[0].progress(ScanProgress{0.9, QStringLiteral("late"), std::nullopt});
    fake.systemData->calls[0].reply.resolve(sampleReport());
    settle();
    EXPECT_FALSE(model->report());
    EXPECT_TRUE(model->isAnalyzing());
    EXPECT_EQ(model->progress().fractionCompleted, 0.0);

    // Cut to one group so that its size tells the two replies apart: a count of 3 would mean that
    // the first call's report had been applied.
    SystemDataReport second = sampleReport();
    second.groups.resize(1);
    fake.systemData->calls[1].reply.resolve(second);
    settle();
    ASSERT_TRUE(model->report());
    EXPECT_EQ(model->report()->groups.size(), 1u);
    EXPECT_FALSE(model->isAnalyzing());
}

TEST_F(SystemDataModelTest, AfterAStopLateProgressAndTheReportChangeNothing)
{
    analysed();
    // This is call 1, as analysed() used call 0. It also drops the report that analysed() left,
    // which is why none is there after the stop.
    model->analyze(false);
    fake.systemData->calls[1].progress(ScanProgress{0.3, QStringLiteral("caches"), std::nullopt});
    settle();
    model->cancelAnalysis();
    EXPECT_FALSE(model->isAnalyzing());
    EXPECT_TRUE(model->wasCancelled());
    EXPECT_FALSE(model->report()) << "cleared when the analysis began";
    EXPECT_TRUE(fake.systemData->calls[1].cancel->isCancelled());

    // The spies are created after the stop, so signals sent by cancelAnalysis() itself are not
    // counted, only those the late progress and reply would cause.
    QSignalSpy reports(model.get(), &SystemDataViewModel::reportChanged);
    QSignalSpy progress(model.get(), &CleaningViewModel::progressChanged);
    fake.systemData->calls[1].progress(ScanProgress{0.8, QStringLiteral("later"), std::nullopt});
    fake.systemData->calls[1].reply.resolve(sampleReport());
    settle();
    EXPECT_EQ(reports.count(), 0);
    EXPECT_EQ(progress.count(), 0);
    EXPECT_EQ(model->progress().fractionCompleted, 0.3) << "keeps its last value";
    EXPECT_TRUE(model->wasCancelled());

    // Stopping when nothing runs changes nothing; the next analysis clears the note.
    model->cancelAnalysis();
    EXPECT_TRUE(model->wasCancelled());
    model->analyze(false);
    EXPECT_FALSE(model->wasCancelled());
}

// The stages build on one another: the confirm sheet needs a review with a tick, and cleaning
// needs the confirm sheet. The test walks as far along that path as the parameter says.
enum class Sheet { review, confirm, cleaning };

class SystemDataAnalyzeRefused : public SystemDataModelTest, public ::testing::WithParamInterface<Sheet> {};

TEST_P(SystemDataAnalyzeRefused, NeverUnderASheetOrDuringARemoval)
{
    analysed();
    model->review(model->report()->groups[0]);
    // Both later stages pass through here. For cleaning, performClean() then starts a batch that
    // is left unfinished, so the removal is still running when analyze() is called.
    if (GetParam() != Sheet::review) {
        model->setItemSelected(model->reviewedResult()->items[0].id, true);
        model->confirmReviewed();
    }
    if (GetParam() == Sheet::cleaning)
        model->performClean();

    model->analyze(false);
    EXPECT_FALSE(model->isAnalyzing());
    // The one call is the one analysed() made. A refused analysis must neither ask the service
    // again nor clear the report, which still has its three groups.
    EXPECT_EQ(fake.systemData->calls.size(), 1u);
    ASSERT_TRUE(model->report()) << "as it was";
    EXPECT_EQ(model->report()->groups.size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(SystemData, SystemDataAnalyzeRefused,
                         ::testing::Values(Sheet::review, Sheet::confirm, Sheet::cleaning), [](const auto& info) {
                             // Turns each stage into the readable ending of its test's name. The
                             // return after the switch covers a value outside the three, so that
                             // each path returns a string.
                             switch (info.param) {
                             case Sheet::review:
                                 return std::string("UnderTheReview");
                             case Sheet::confirm:
                                 return std::string("UnderTheConfirmSheet");
                             case Sheet::cleaning:
                                 return std::string("WhileCleaning");
                             }
                             return std::string();
                         });

TEST_F(SystemDataModelTest, OnlyAGroupWithACategoryAndItemsIsReviewed)
{
    model->analyze(false);
    SystemDataReport report = sampleReport();
    // The group comes from the test's own copy, since the model has no report yet. It could be
    // reviewed later, as the same call below shows, so only the running analysis refuses it here.
    model->review(report.groups[0]);
    EXPECT_FALSE(model->reviewing()) << "while analysing";
    fake.systemData->calls[0].reply.resolve(report);
    settle();

    model->review(report.groups[1]);
    EXPECT_FALSE(model->reviewing()) << "measured only";
    model->review(report.groups[2]);
    EXPECT_FALSE(model->reviewing()) << "no items";

    model->review(report.groups[0]);
    ASSERT_TRUE(model->reviewing());
    EXPECT_EQ(model->reviewing(), CleanCategoryID::userCache);
    EXPECT_EQ(model->reviewedResult()->items, report.groups[0].items);
    // Nothing ticked: the review stays and no sheet opens.
    model->confirmReviewed();
    EXPECT_TRUE(model->reviewing());
    EXPECT_FALSE(model->showConfirm());
}

TEST_F(SystemDataModelTest, ThePermanentModeChosenInTheSheetReachesTheEngineAndTheNextProposalIsTheTrash)
{
    analysed();
    confirming();
    EXPECT_EQ(model->mode(), RemovalMode::trash);
    // The choice is made while the sheet is open, after the check that it proposed the Trash. It
    // holds for this batch only: the next confirming() below must propose the Trash again.
    model->setMode(RemovalMode::permanentDelete);

    QSignalSpy finished(model.get(), &CleaningViewModel::cleanFinished);
    model->performClean();
    // A second press while the first removal is running must not send the same items twice, so one
    // batch is expected, with the single ticked item in it.
    model->performClean();
    ASSERT_EQ(fake.engine.batches.size(), 1u) << "one batch";
    EXPECT_EQ(fake.engine.batches[0].batch.mode, RemovalMode::permanentDelete);
    EXPECT_EQ(fake.engine.batches[0].batch.scope, RemovalScope::cleaning);
    EXPECT_EQ(fake.engine.batches[0].batch.items.size(), 1u);
    EXPECT_FALSE(model->showConfirm());

    // Finishing the batch makes the model start call 1 by itself. That automatic analysis keeps
    // the outcome, whereas the user's analyze() at the end of the test clears it.
    fake.engine.finish(0);
    settle();
    EXPECT_EQ(finished.count(), 1);
    EXPECT_FALSE(model->isCleaning());
    EXPECT_TRUE(model->pendingItems().empty());
    // Measured again, with the outcome still on show.
    ASSERT_EQ(fake.systemData->calls.size(), 2u);
    EXPECT_TRUE(model->isAnalyzing());
    ASSERT_TRUE(model->lastOutcome());
    EXPECT_EQ(model->lastOutcome()->removedCount, 1);
    fake.systemData->calls[1].reply.resolve(sampleReport());
    settle();
    EXPECT_TRUE(model->lastOutcome());

    confirming();
    EXPECT_EQ(model->mode(), RemovalMode::trash);
    model->cancelConfirm();
    EXPECT_TRUE(model->pendingItems().empty());

    // An analysis the user starts clears the outcome.
    model->analyze(false);
    EXPECT_FALSE(model->lastOutcome());
}

// What another clean of the page removed leaves the report at once: its items and measured
// children at or below a removed path go, with their sizes; the rest keep their ticks; a
// path inside a child, or outside every location, changes nothing.
TEST_F(SystemDataModelTest, WhatAnotherCleanRemovedLeavesTheReportWithItsSize)
{
    SystemDataReport report = sampleReport();
    SystemDataGroup& caches = report.groups[0];
    caches.items.push_back(itemAt("/h/.cache/c", 50));
    // The first three children match the three items by path. The fourth, "linked", has no item,
    // so it counts in the group's size but is not offered for removal.
    caches.children = {{"/h/.cache/a", 600, true}, {"/h/.cache/b", 300, true}, {"/h/.cache/c", 50, true},
                       {"/h/.cache/linked", 70, true, true}};
    // 600 + 300 + 50 + 70, the sizes of the four children.
    caches.sizeBytes = 1'020;
    report.groups[1].children = {{"/h/.config/app", 5'000, true}};
    model->analyze(false);
    fake.systemData->calls[0].reply.resolve(report);
    settle();
    model->review(model->report()->groups[0]);
    // The third item is "c", the one added above. Its id is kept so that the tick can be found
    // again after the first item has gone and "c" has moved to index 1.
    const QUuid c = model->reviewedResult()->items[2].id;
    model->setItemSelected(c, true);
    model->closeReview();

    QSignalSpy reports(model.get(), &SystemDataViewModel::reportChanged);
    // One path for each case: an item that is also a child, a child without an item, a path inside
    // a child, and one outside every group. The whole list causes a single reportChanged.
    model->forgetRemoved({"/h/.cache/a", "/h/.cache/linked", "/h/.config/app/inner", "/h/Downloads/film.mkv"});
    EXPECT_EQ(reports.count(), 1);
    ASSERT_TRUE(model->report());
    const SystemDataGroup& left = model->report()->groups[0];
    std::vector<fs::path> offered;
    for (const CleanableItem& item : left.items)
        offered.push_back(item.url);
    EXPECT_EQ(offered, (std::vector<fs::path>{"/h/.cache/b", "/h/.cache/c"}));
    // 1020 - 600 - 70 = 350. The path "a" is both an item and a child, but its 600 bytes are taken
    // off once.
    EXPECT_EQ(left.sizeBytes, 350) << "less the removed item and the measured-only child";
    EXPECT_EQ(left.children.size(), 2u);
    EXPECT_EQ(model->report()->groups[1].sizeBytes, 5'000) << "a path inside a child";
    EXPECT_EQ(model->report()->totalItemBytes(), 350);
    ASSERT_NE(model->result(CleanCategoryID::userCache), nullptr);
    const std::vector<CleanableItem>& reviewable = model->result(CleanCategoryID::userCache)->items;
    ASSERT_EQ(reviewable.size(), 2u);
    EXPECT_FALSE(reviewable[0].isSelected);
    EXPECT_EQ(reviewable[1].id, c);
    EXPECT_TRUE(reviewable[1].isSelected) << "ticks stay";

    // Nothing of the report removed: nothing changes. All of a group's items gone: nothing to
    // review there.
    model->forgetRemoved({"/h/Documents/x"});
    EXPECT_EQ(reports.count(), 1);
    // The last two items take the remaining 350 bytes (300 + 50) with them, so the size reaches 0
    // and the category no longer has a result to review.
    model->forgetRemoved({"/h/.cache/b", "/h/.cache/c"});
    EXPECT_EQ(model->report()->groups[0].sizeBytes, 0);
    EXPECT_EQ(model->result(CleanCategoryID::userCache), nullptr);
    model->review(model->report()->groups[0]);
    EXPECT_FALSE(model->reviewing());
}

// An analysis under way may already have measured what went: it starts again, the outcome of
// the section's last clean still on show.
TEST_F(SystemDataModelTest, AnAnalysisUnderWayWhenAnotherCleanEndsStartsAgain)
{
    analysed();
    confirming();
    model->performClean();
    fake.engine.finish(0);
    settle();
    ASSERT_EQ(fake.systemData->calls.size(), 2u);
    ASSERT_TRUE(model->isAnalyzing());

    // Call 1 is the analysis the model began after its own clean. Instead of only trimming a
    // report, forgetRemoved() cancels that call and opens call 2, and unlike the user's analyze()
    // it keeps the last outcome.
    model->forgetRemoved({"/h/.cache/b"});
    ASSERT_EQ(fake.systemData->calls.size(), 3u);
    EXPECT_TRUE(fake.systemData->calls[1].cancel->isCancelled());
    EXPECT_TRUE(model->lastOutcome());
    fake.systemData->calls[2].reply.resolve(sampleReport());
    settle();
    EXPECT_FALSE(model->isAnalyzing());
    EXPECT_TRUE(model->report());
}

} // namespace
} // namespace systemdataviewmodeltest
