// The duplicates screen's model through the real finder, policy and engine on a home laid out as
// a Linux desktop lays it out: what a scan finds and keeps, what Select duplicates may choose,
// and that a confirmed move puts exactly the chosen copies in the Trash.
#include "screens/duplicates/DuplicatesViewModel.h"

#include "platform/PinnedItem.h"
#include "platform/RunningApplications.h"
#include "platform/TrashAction.h"
#include "platform/UserDefaults.h"
#include "services/AppServices.h"
#include "services/CleanerService.h"
#include "services/RemovalQueue.h"
#include "support/FixtureHome.h"
#include "support/TreeSnapshot.h"

#include <QTest>

#include <gtest/gtest.h>

#include <chrono>

namespace fs = std::filesystem;

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace duplicatesendtoendtest {
namespace {

constexpr std::size_t kSize = 2 * 1024 * 1024;

class DuplicatesEndToEnd : public ::testing::Test {
protected:
    DuplicatesEndToEnd()
    {
        // The same bytes four times, Documents' copy first, oldest and, should the file system's
        // clock give the copies one creation time, the shortest path; one file of its own.
        documents = fixture.file(fixture.documents() / "report.pdf", kSize);
        downloads = fixture.file(fixture.downloads() / "report.pdf", kSize);
        pictures = fixture.file(fixture.userFolder(platform::UserFolder::pictures) / "report (1).pdf", kSize);
        projects = fixture.file("Projects/2024/report.pdf", kSize);
        unique = fixture.file(fixture.documents() / "unique.bin", kSize + 1);
        const auto old = fs::file_time_type::clock::now() - std::chrono::hours(24 * 30);
        fs::last_write_time(documents, old);

        AppServices::Parts parts = AppServices::standardParts(fixture.home(), defaults);
        CleanerService::Facilities facilities;
        facilities.runningApplications = std::make_shared<platform::FixedRunningApplications>();
        const fs::path trash = fixture.dataHome() / "Trash";
        parts.cleaner = std::make_shared<const CleanerService>(
            parts.safety, [trash](const platform::PinnedItem& item) { return platform::moveToTrash(item, trash); },
            std::move(facilities));
        services = std::make_unique<AppServices>(std::move(parts));
        model = std::make_unique<DuplicatesViewModel>(services.get(), fixture.home());
        model->addFolders({fixture.home() / "Projects"});
    }

    void scanToTheEnd()
    {
        model->startScan();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !model->isScanning(); }, 60'000));
    }

    FixtureHome fixture;
    platform::MemoryUserDefaults defaults;
    fs::path documents, downloads, pictures, projects, unique;
    std::unique_ptr<AppServices> services;
    std::unique_ptr<DuplicatesViewModel> model;
};

TEST_F(DuplicatesEndToEnd, TrashesTheChosenCopiesAndKeepsTheRest)
{
    scanToTheEnd();
    ASSERT_EQ(model->groups().size(), 1u);
    const DuplicateGroup& group = model->groups().front();
    ASSERT_EQ(group.files.size(), 4u);
    EXPECT_EQ(model->keeper(group), documents);
    EXPECT_EQ(model->removable(group.id, projects), false) << "outside the user folders: view-only";

    model->selectDuplicates();
    EXPECT_EQ(model->selection(), (std::set<fs::path>{downloads, pictures}));

    const fs::path trash = fixture.dataHome() / "Trash";
    const TreeSnapshot before = TreeSnapshot::of(fixture.home()).without({trash});
    model->requestReview();
    ASSERT_TRUE(model->showConfirm());
    model->moveToTrash();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model->isCleaning(); }, 60'000));

    ASSERT_TRUE(model->lastOutcome());
    const CleanOutcome& outcome = *model->lastOutcome();
    EXPECT_TRUE(outcome.failures.empty()) << outcome.failures.front().reason.toStdString();
    EXPECT_EQ(outcome.removedCount, 2);
    EXPECT_EQ(outcome.mode, RemovalMode::trash);
    for (const fs::path& path : {downloads, pictures}) {
        EXPECT_FALSE(fs::exists(fs::symlink_status(path))) << path;
        const fs::path name = path.filename();
        EXPECT_TRUE(fs::exists(fixture.trashFiles() / name)) << name;
        EXPECT_TRUE(fs::exists(fixture.trashInfo() / (name.native() + ".trashinfo"))) << name;
    }
    const TreeSnapshot after = TreeSnapshot::of(fixture.home()).without({trash});
    EXPECT_EQ(after, before.without({downloads, pictures}))
        << TreeSnapshot::difference(before.without({downloads, pictures}), after);

    ASSERT_EQ(model->groups().size(), 1u);
    std::vector<fs::path> left;
    for (const DuplicateFile& file : model->groups().front().files)
        left.push_back(file.url);
    EXPECT_EQ(left, (std::vector<fs::path>{documents, projects}));
    EXPECT_TRUE(model->selection().empty());
}

TEST_F(DuplicatesEndToEnd, AGoneModelsConfirmedMoveStillRunsToItsEnd)
{
    scanToTheEnd();
    model->selectDuplicates();
    model->requestReview();
    model->moveToTrash();
    model.reset();
    RemovalQueue::shared().drain();
    EXPECT_FALSE(fs::exists(downloads));
    EXPECT_FALSE(fs::exists(pictures));
    EXPECT_TRUE(fs::exists(documents));
    EXPECT_TRUE(fs::exists(projects));
    EXPECT_TRUE(fs::exists(fixture.trashFiles() / "report.pdf"));
}

} // namespace
} // namespace duplicatesendtoendtest
