// The large-files screen through the real engine on a home whose Downloads folder lies inside
// Documents: each file is listed once, and a confirmed clean moves only the ticked one to the
// Trash.
#include "screens/largefiles/LargeFilesView.h"

#include "common/Localized.h"
#include "common/SettingsStore.h"
#include "platform/PinnedItem.h"
#include "platform/TrashAction.h"
#include "platform/UserDefaults.h"
#include "screens/common/CleaningPresenter.h"
#include "services/AppServices.h"
#include "services/CleanerService.h"
#include "services/RemovalQueue.h"
#include "support/FixtureHome.h"
#include "support/TreeSnapshot.h"
#include "ui/CapsuleButton.h"
#include "ui/CleanableItemModel.h"
#include "ui/RevealService.h"

#include <QTest>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace largefilesendtoendtest {
namespace {

struct NoReveal : RevealService {
    void reveal(const fs::path&, QWidget*) override {}
};

// The standard engine on the fixture's home, moving to a Trash of the fixture's own and listing
// downloads from 10 MB.
AppServices::Parts engineFor(const FixtureHome& fixture, platform::UserDefaults& defaults)
{
    AppServices::Parts parts = AppServices::standardParts(fixture.home(), defaults);
    parts.cleaner = std::make_shared<const CleanerService>(
        parts.safety, [trash = fixture.dataHome() / "Trash"](const platform::PinnedItem& item) {
            return platform::moveToTrash(item, trash);
        });
    parts.settings->setDownloadsThresholdMB(10);
    return parts;
}

// The screen on that engine, made once the fixture's files are in place; it scans only when asked.
struct Screen {
    explicit Screen(const FixtureHome& fixture)
        : services(engineFor(fixture, defaults)), view(std::make_unique<LargeFilesViewModel>(&services), &reveal)
    {
        view.presenter().setScanOnFirstShow(false);
    }

    // Each runs its step and waits for the model to settle: false when it does not within a minute.
    bool scan()
    {
        model.startScan();
        return QTest::qWaitFor([&] { return !model.isScanning(); }, 60'000);
    }
    bool performClean()
    {
        model.performClean();
        const bool ended = QTest::qWaitFor([&] { return !model.isCleaning(); }, 60'000);
        RemovalQueue::shared().drain();
        return ended;
    }

    platform::MemoryUserDefaults defaults;
    AppServices services;
    NoReveal reveal;
    LargeFilesView view;
    LargeFilesViewModel& model = view.model();
};

TEST(LargeFilesEndToEnd, ADownloadsFolderInsideDocumentsListsEachFileOnce)
{
    FixtureHome fixture;
    fixture.setUserFolders({{platform::UserFolder::download, "Documents/Downloads"}});
    ASSERT_EQ(fixture.downloads(), fixture.home() / "Documents/Downloads");
    const fs::path iso = fixture.file("Documents/Downloads/disk.iso", 12'000'000);
    const fs::path film = fixture.file("Videos/film.mkv", 15'000'000);
    fixture.file("Documents/notes.txt", 2'000);
    fixture.file("Documents/.stash/hidden.bin", 20'000'000);

    Screen screen(fixture);
    LargeFilesView& view = screen.view;
    LargeFilesViewModel& model = screen.model;

    ASSERT_TRUE(screen.scan());
    ASSERT_EQ(model.files().size(), 2u);
    EXPECT_EQ(model.files()[0].url, film);
    EXPECT_EQ(model.files()[1].url, iso);
    EXPECT_EQ(view.rows()->rowCount(), 2);
    EXPECT_EQ(view.shownArea(), LargeFilesView::ResultsArea::files);

    // Tick the download in its row, as a click does.
    view.rows()->setSelected(1, true);
    ASSERT_EQ(model.selectedFiles().size(), 1u);
    EXPECT_TRUE(view.cleanButton()->isEnabled());
    const fs::path trash = fixture.dataHome() / "Trash";
    const TreeSnapshot before = TreeSnapshot::of(fixture.home()).without({trash});
    model.requestClean();
    ASSERT_TRUE(model.showConfirm());
    EXPECT_EQ(model.mode(), RemovalMode::trash);
    ASSERT_TRUE(screen.performClean());

    ASSERT_TRUE(model.lastOutcome());
    EXPECT_TRUE(model.lastOutcome()->failures.empty());
    EXPECT_TRUE(fs::exists(fixture.trashFiles() / "disk.iso"));
    EXPECT_TRUE(fs::exists(fixture.trashInfo() / "disk.iso.trashinfo"));
    const TreeSnapshot after = TreeSnapshot::of(fixture.home()).without({trash});
    EXPECT_EQ(after, before.without({iso})) << TreeSnapshot::difference(before.without({iso}), after);
    ASSERT_EQ(model.files().size(), 1u);
    EXPECT_EQ(model.files()[0].url, film);
    EXPECT_EQ(view.rows()->rowCount(), 1);
}

// A download finishing under the name of the file the person ticked: the confirm must not take
// the new file in its place.
TEST(LargeFilesEndToEnd, AFileRenamedOverTheScannedOneAfterTheScanStaysWhereItIs)
{
    FixtureHome fixture;
    const fs::path film = fixture.file("Downloads/holiday.mkv", 12'000'000);

    Screen screen(fixture);
    LargeFilesView& view = screen.view;
    LargeFilesViewModel& model = screen.model;

    ASSERT_TRUE(screen.scan());
    ASSERT_EQ(model.files().size(), 1u);
    view.rows()->setSelected(0, true);
    model.requestClean();
    ASSERT_TRUE(model.showConfirm());

    const fs::path part = fixture.file("Downloads/holiday.mkv.part", 30'000'000);
    fs::rename(part, film);
    const TreeSnapshot before = TreeSnapshot::of(fixture.home());

    ASSERT_TRUE(screen.performClean());

    ASSERT_TRUE(model.lastOutcome());
    EXPECT_EQ(model.lastOutcome()->removedCount, 0);
    EXPECT_EQ(model.lastOutcome()->processedBytes, 0);
    ASSERT_EQ(model.lastOutcome()->failures.size(), 1u);
    EXPECT_EQ(model.lastOutcome()->failures[0].url, film);
    EXPECT_EQ(model.lastOutcome()->failures[0].reason, localized(QStringLiteral("removal.changedSinceScan")));
    EXPECT_EQ(fs::file_size(film), 30'000'000u) << "the new file stays under its name";
    EXPECT_FALSE(fs::exists(fixture.trashFiles() / "holiday.mkv"));
    const TreeSnapshot after = TreeSnapshot::of(fixture.home());
    EXPECT_EQ(after, before) << TreeSnapshot::difference(before, after);
}

} // namespace
} // namespace largefilesendtoendtest
