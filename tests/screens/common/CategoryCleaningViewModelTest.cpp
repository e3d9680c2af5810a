// The review-then-confirm steps that the storage and developer models share, run over both: a
// scan asked for while the review is open waits through the confirm sheet and the removal.
#include "screens/developer/DeveloperCleanerViewModel.h"
#include "screens/storage/StorageCleanerViewModel.h"
#include "support/DeferredServices.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using support::settle;

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace categorycleaningviewmodeltest {
namespace {

CategoryScanResult oneItemResult(CleanCategoryID id, const char* path)
{
    CleanableItem item;
    item.url = path;
    item.displayName = QString::fromUtf8(path);
    item.sizeBytes = 100;
    return CategoryScanResult{CleanCategory::lookup(id), {item}, false};
}

struct Screen {
    const char* name;
    CleanCategoryID category;
    std::function<std::unique_ptr<CategoryCleaningViewModel>(support::DeferredServices&)> make;
    // Makes every scan answer at once and returns how many were asked for so far.
    std::function<std::size_t(support::DeferredServices&)> answerScans;
};

// How the confirm sheet is left.
enum class Ending { cancel, removal };

struct RescanCase {
    Screen screen;
    Ending ending;
};

const Screen kStorage{
    "Storage", CleanCategoryID::userCache,
    [](support::DeferredServices& fake) { return std::make_unique<StorageCleanerViewModel>(fake.services.get()); },
    [](support::DeferredServices& fake) {
        fake.scanner->autoAnswer = [](const auto&) {
            return std::vector{oneItemResult(CleanCategoryID::userCache, "/h/.cache/a")};
        };
        return fake.scanner->calls.size();
    }};

const Screen kDeveloper{
    "Developer", CleanCategoryID::gradleCache,
    [](support::DeferredServices& fake) { return std::make_unique<DeveloperCleanerViewModel>(fake.services.get()); },
    [](support::DeferredServices& fake) {
        fake.developer->autoAnswer = [](const auto&) {
            return std::vector{oneItemResult(CleanCategoryID::gradleCache, "/h/.gradle/caches/modules-2")};
        };
        return fake.developer->calls.size();
    }};

class QueuedRescan : public ::testing::TestWithParam<RescanCase> {};

TEST_P(QueuedRescan, WaitsForTheConfirmSheetTheReviewHandedOverTo)
{
    const RescanCase& c = GetParam();
    support::DeferredServices fake;
    std::unique_ptr<CategoryCleaningViewModel> model = c.screen.make(fake);
    model->setEngine(fake.engine.engine());
    c.screen.answerScans(fake);
    model->requestScan();
    settle();
    ASSERT_EQ(c.screen.answerScans(fake), 1u);

    model->review(c.screen.category);
    model->setItemSelected(model->result(c.screen.category)->items.at(0).id, true);
    model->scanWhenIdle();   // another section's removal ended under the review
    EXPECT_EQ(c.screen.answerScans(fake), 1u);

    model->confirmReviewed();
    EXPECT_FALSE(model->reviewing());
    EXPECT_TRUE(model->showConfirm()) << "the confirm sheet opens over the items";
    EXPECT_EQ(c.screen.answerScans(fake), 1u) << "no scan between the review and the confirm sheet";
    EXPECT_FALSE(model->isScanning());

    switch (c.ending) {
    case Ending::cancel:
        model->cancelConfirm();
        break;
    case Ending::removal:
        model->performClean();
        ASSERT_TRUE(model->isCleaning());
        EXPECT_EQ(c.screen.answerScans(fake), 1u);
        fake.engine.finishAll();
        break;
    }
    settle();
    // A removal into the Trash has the storage screen list the Trash again besides.
    const bool trashListedAgain = c.ending == Ending::removal && dynamic_cast<StorageCleanerViewModel*>(model.get());
    EXPECT_EQ(c.screen.answerScans(fake), trashListedAgain ? 3u : 2u) << "the queued scan runs once the sheet is gone";
    EXPECT_FALSE(model->isScanning());
}

INSTANTIATE_TEST_SUITE_P(Screens, QueuedRescan,
                         ::testing::Values(RescanCase{kStorage, Ending::cancel}, RescanCase{kStorage, Ending::removal},
                                           RescanCase{kDeveloper, Ending::cancel},
                                           RescanCase{kDeveloper, Ending::removal}),
                         [](const auto& info) {
                             return std::string(info.param.screen.name) +
                                    (info.param.ending == Ending::cancel ? "Cancelled" : "Removed");
                         });

} // namespace
} // namespace categorycleaningviewmodeltest
