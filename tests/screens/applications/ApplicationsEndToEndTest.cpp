// The uninstaller and the browser-data cleaner through the real inventory, browser catalogue,
// policy and engine, on a home laid out as a Linux desktop lays it out, with the Trash aimed at
// the fixture's own: what each lists, what a confirmed removal moves to the Trash, and that
// nothing else changes.
#include "screens/applications/ApplicationsViewModel.h"
#include "screens/browser/BrowserViewModel.h"

#include "common/SafetyGuard.h"
#include "platform/HomeFolder.h"
#include "platform/PinnedItem.h"
#include "platform/RunningApplications.h"
#include "platform/TrashAction.h"
#include "platform/UserDefaults.h"
#include "platform/UserProcesses.h"
#include "services/AppInventoryService.h"
#include "services/AppServices.h"
#include "services/CleanerService.h"
#include "support/FixtureHome.h"
#include "support/TempDir.h"
#include "support/TreeSnapshot.h"

#include <QTest>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace applicationsendtoendtest {
namespace {

// The container's real parts for the fixture home, with the engine trashing into the fixture's
// Trash and seeing `running` as the running applications.
std::unique_ptr<AppServices> servicesFor(const FixtureHome& fixture, platform::MemoryUserDefaults& defaults,
                                         std::shared_ptr<const platform::RunningApplications> running,
                                         std::shared_ptr<AppInventory> inventory = nullptr)
{
    // Only the cleaner, and the inventory when one is given, differ from the standard parts. The
    // cleaner takes the same parts.safety object, so the engine follows the policy the other parts
    // were built with.
    AppServices::Parts parts = AppServices::standardParts(fixture.home(), defaults);
    CleanerService::Facilities facilities;
    facilities.runningApplications = std::move(running);
    const fs::path trash = fixture.dataHome() / "Trash";
    // The lambda holds its own copy of the Trash path, as the cleaner calls it long after this
    // function has returned.
    parts.cleaner = std::make_shared<const CleanerService>(
        parts.safety, [trash](const platform::PinnedItem& item) { return platform::moveToTrash(item, trash); },
        std::move(facilities));
    // Without an inventory the standard one for the fixture home stays, which is what the browser
    // test uses.
    if (inventory)
        parts.inventory = std::move(inventory);
    return std::make_unique<AppServices>(std::move(parts));
}

// A removal counts only when both halves are there: the moved file, and the .trashinfo record a
// desktop reads to restore it. For "tool" that is the folder "tool" and the record
// "tool.trashinfo".
bool trashedWithInfo(const FixtureHome& fixture, const std::string& name)
{
    return fs::exists(fixture.trashFiles() / name) && fs::exists(fixture.trashInfo() / (name + ".trashinfo"));
}

// One AppImage with its launcher, settings and cache in the fixture home, one packaged application
// in a system tree apart from it, and a document no removal may touch. The model works on the real
// inventory and engine; only the lists of what runs are fixed.
class ApplicationsEndToEnd : public ::testing::Test {
protected:
    ApplicationsEndToEnd()
    {
        image = fixture.appImage("Tool", 64 * 1024);
        // Only the path is put together here; the launcher itself comes with the AppImage from the
        // fixture. Tests compare the model's entry against this path.
        entry = fixture.dataHome() / "applications" / "appimage-Tool.desktop";
        // The folder is kept, not the file in it, because the folder is what the review offers and
        // what goes to the Trash: ".config/tool", not "settings.ini".
        config = fixture.file(".config/tool/settings.ini", 2048).parent_path();
        cache = fixture.file(".cache/tool/blob", 8192).parent_path();
        sentinel = fixture.file("Documents/keep.odt", 100);

        // A packaged application in a system tree of its own, with its package database.
        const fs::path sys = system.path();
        const fs::path gimpEntry = system.writeText("usr/share/applications/gimp.desktop",
                                                    "[Desktop Entry]\nType=Application\nName=GIMP\nExec=gimp %U\n"
                                                    "Icon=gimp\n");
        system.writeText("usr/bin/gimp", "#!/bin/sh\n");
        // Lists the launcher under its full path in the fixture's system tree, which ties the
        // entry to its package. The file name carries the architecture, "gimp:amd64", while the
        // advice the test expects names plain "gimp".
        system.writeText("var/lib/dpkg/info/gimp:amd64.list", gimpEntry.native() + "\n");
        // dpkg counts Installed-Size in KiB, so 20000 stands for 20,480,000 bytes. The blank line
        // at the end closes the package's stanza.
        system.writeText("var/lib/dpkg/status",
                         "Package: gimp\nStatus: install ok installed\nInstalled-Size: 20000\nVersion: 2.10.34\n\n");

        AppInventorySources sources;
        // The folders set from here on lie in the fixture home or in the system tree, so
        // applications installed on the test machine stay out of the list.
        sources.entryFolders = {fixture.dataHome() / "applications", sys / "usr/share/applications"};
        sources.userEntries = fixture.dataHome() / "applications";
        sources.userApplications = fixture.home() / "Applications";
        sources.flatpakUser = fixture.dataHome() / "flatpak";
        sources.flatpakSystem = sys / "var/lib/flatpak";
        sources.snapRoot = sys / "snap";
        sources.snapEntries = sys / "var/lib/snapd/desktop/applications";
        sources.packageDatabase = sys / "var/lib/dpkg";
        sources.programFolders = {sys / "usr/bin"};
        sources.relatedFolders = fixture.locations().applicationDataFolders();
        sources.configHome = fixture.configHome();
        sources.autostart = fixture.configHome() / "autostart";
        const SafetyGuard safety(fixture.home(), [] { return std::optional<fs::path>(); });
        auto inventory = std::make_shared<AppInventoryService>(sources, safety, [] { return QStringLiteral("en"); });

        // Both views of what runs are fixed and empty, this one for the engine and the processes
        // set below for the model. A program open on the test machine therefore cannot block an
        // uninstall.
        services = servicesFor(fixture, defaults, std::make_shared<platform::FixedRunningApplications>(), inventory);
        model = std::make_unique<ApplicationsViewModel>(services.get());
        model->setProcesses(std::make_shared<platform::FixedUserProcesses>());
    }

    // Null when no listed app has the name. The pointer leads into the model's own list and holds
    // only until a reload or a removal changes it; a test that needs the app for longer copies it.
    const InstalledApp* find(const QString& name) const
    {
        for (const InstalledApp& app : model->apps())
            if (app.name == name)
                return &app;
        return nullptr;
    }

    // Waiting runs the event loop, through which results from other threads reach the model. A
    // timeout fails the test but leaves only this helper, so callers still check what find() gives
    // them.
    void loadToTheEnd()
    {
        model->load();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !model->isLoading(); }, 60'000));
    }

    FixtureHome fixture;
    TempDir system;
    // Declared before the services, which are built on a reference to it: members are destroyed in
    // reverse order, so it outlives them. The model, declared last, holds a plain pointer to the
    // services and goes first.
    platform::MemoryUserDefaults defaults;
    fs::path image, entry, config, cache, sentinel;
    std::unique_ptr<AppServices> services;
    std::unique_ptr<ApplicationsViewModel> model;
};

// The package comes first: it is refused with the command that removes it, and its review does not
// open. The AppImage then goes through review, request and removal with its settings ticked and
// its cache left alone.
TEST_F(ApplicationsEndToEnd, AnAppImageGoesWithItsLauncherAndTickedSettingsAPackageSaysHow)
{
    loadToTheEnd();
    const InstalledApp* gimp = find(QStringLiteral("GIMP"));
    ASSERT_NE(gimp, nullptr);
    EXPECT_FALSE(gimp->isUserRemovable);
    EXPECT_EQ(gimp->iconName, QStringLiteral("gimp"));
    const std::optional<QString> howTo = model->removalRefusal(*gimp);
    ASSERT_TRUE(howTo);
    EXPECT_TRUE(howTo->contains(QStringLiteral("apt remove gimp"))) << howTo->toStdString();
    model->review(*gimp);
    EXPECT_FALSE(model->reviewing()) << "a packaged app is not reviewed for removal";

    const InstalledApp* tool = find(QStringLiteral("Tool"));
    ASSERT_NE(tool, nullptr);
    ASSERT_TRUE(tool->isUserRemovable);
    // The model holds standardized paths, so the expected one passes through the same function
    // before the comparison.
    ASSERT_EQ(tool->desktopEntryURL, std::optional<fs::path>(platform::standardized(entry)));
    model->review(*tool);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model->isSearchingLeftovers(); }, 60'000));
    std::optional<QUuid> configId;
    // Items are ticked by id, and an id is known only from the list itself, so the settings folder
    // is looked up by its path.
    for (const CleanableItem& item : model->leftovers()) {
        EXPECT_NE(item.url, platform::standardized(entry)) << "the launcher goes with the body, not as an option";
        if (item.url == platform::standardized(config))
            configId = item.id;
    }
    ASSERT_TRUE(configId);
    model->setLeftoverSelected(*configId, true);
    model->requestUninstall();
    ASSERT_TRUE(model->showConfirm());
    // The AppImage, its launcher and the ticked settings folder. The cache was not ticked and
    // stays out.
    EXPECT_EQ(model->pendingItems().size(), 3u);

    // Taken after the request and right before the removal, so the comparison covers the removal
    // alone.
    const TreeSnapshot before = TreeSnapshot::of(fixture.home());
    model->performUninstall();
    // The reload follows the removal, so both have to end before the list is looked at.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model->isCleaning() && !model->isLoading(); }, 60'000));

    ASSERT_TRUE(model->lastOutcome());
    EXPECT_TRUE(model->lastOutcome()->failures.empty());
    EXPECT_EQ(model->lastOutcome()->removedCount, 3);
    EXPECT_TRUE(trashedWithInfo(fixture, "Tool.AppImage"));
    EXPECT_TRUE(trashedWithInfo(fixture, "appimage-Tool.desktop"));
    EXPECT_TRUE(trashedWithInfo(fixture, "tool"));
    EXPECT_TRUE(fs::exists(cache / "blob"));
    EXPECT_TRUE(fs::exists(sentinel));
    const fs::path trash = fixture.dataHome() / "Trash";
    const TreeSnapshot after = TreeSnapshot::of(fixture.home());
    // The three removed paths are taken out of the earlier snapshot only. Had one of them
    // survived, it would show up in the later one and the two would differ. The Trash is left out
    // of both, as its content has to change.
    EXPECT_EQ(after.without({trash}), before.without({image, entry, config, trash}))
        << TreeSnapshot::difference(before.without({image, entry, config, trash}), after.without({trash}));
    EXPECT_EQ(find(QStringLiteral("Tool")), nullptr) << "the reload no longer lists it";
    EXPECT_NE(find(QStringLiteral("GIMP")), nullptr);
}

// A key that confirms twice, or a row that outlived its app, sends the same uninstall again:
// what already went is skipped, not refused as another user's, and the app is off the list the
// moment its removal returns, before any reload says so.
TEST_F(ApplicationsEndToEnd, UninstallingTheSameAppTwiceSkipsWhatIsAlreadyGone)
{
    loadToTheEnd();
    const InstalledApp* listed = find(QStringLiteral("Tool"));
    ASSERT_NE(listed, nullptr);
    // A copy, because the first removal takes the app off the list that `listed` points into, and
    // the second uninstall needs it again.
    const InstalledApp tool = *listed;

    // Notes at the moment each removal finishes whether Tool is still listed. A check after the
    // wait could not tell the removal's own effect from that of the reload.
    std::vector<bool> listedWhenFinished;
    QObject::connect(model.get(), &CleaningViewModel::cleanFinished,
                     [&] { listedWhenFinished.push_back(find(QStringLiteral("Tool")) != nullptr); });
    // An ASSERT inside the lambda leaves only the lambda, so the test asks HasFatalFailure() after
    // each call.
    const auto uninstall = [&] {
        model->review(tool);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !model->isSearchingLeftovers(); }, 60'000));
        model->requestUninstall();
        ASSERT_TRUE(model->showConfirm());
        model->performUninstall();
        // Waits for the removal but not for the reload, so the second uninstall may begin while
        // the list is still being read.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !model->isCleaning(); }, 60'000));
    };

    uninstall();
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(model->lastOutcome());
    EXPECT_TRUE(model->lastOutcome()->failures.empty());
    // Nothing was ticked in the review, so the settings folder is not among them.
    EXPECT_EQ(model->lastOutcome()->removedCount, 2) << "the AppImage and its launcher";
    EXPECT_TRUE(trashedWithInfo(fixture, "Tool.AppImage"));

    uninstall();
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(model->lastOutcome());
    // Each failure is reported with its path and reason, which says more than a count that is not
    // zero.
    for (const CleanFailure& failure : model->lastOutcome()->failures)
        ADD_FAILURE() << failure.url << ": " << failure.reason.toStdString();
    // An item that is already gone counts neither as removed nor as failed.
    EXPECT_EQ(model->lastOutcome()->removedCount, 0);
    EXPECT_TRUE(trashedWithInfo(fixture, "Tool.AppImage")) << "the first removal's record stays";
    // Two entries also show that cleanFinished came once for each uninstall, the one that removed
    // nothing included.
    EXPECT_EQ(listedWhenFinished, (std::vector<bool>{false, false}));

    ASSERT_TRUE(QTest::qWaitFor([&] { return !model->isLoading(); }, 60'000));
    EXPECT_EQ(find(QStringLiteral("Tool")), nullptr);
    EXPECT_NE(find(QStringLiteral("GIMP")), nullptr);
    EXPECT_TRUE(fs::exists(sentinel));
}

// An AppImage its launcher starts through wrappers is the AppImage, read as the startup entries
// read a line: measured as the AppImage, and removed with its launcher. "@" is the AppImage.
struct WrappedCase {
    const char* name;
    const char* exec;
};

// WithParamInterface adds just the parameter. TestWithParam would bring in ::testing::Test a
// second time, next to the one the fixture already derives from.
class WrappedAppImage : public ApplicationsEndToEnd, public ::testing::WithParamInterface<WrappedCase> {};

TEST_P(WrappedAppImage, IsMeasuredAndUninstalledAsTheAppImage)
{
    std::string exec = GetParam().exec;
    // Puts the path in place of the first "@": "nice -n 5 @ %U" becomes "nice -n 5
    // /…/Tool.AppImage %U". A case has to hold an "@", because replace() throws when find() comes
    // back with npos.
    exec.replace(exec.find('@'), 1, image.native());
    // Takes the place of the launcher the fixture laid out, under the same name, so Tool keeps a
    // single entry. It has to be written before the load reads it.
    fixture.desktopEntry("appimage-Tool", "[Desktop Entry]\nType=Application\nName=Tool\nExec=" + exec + "\n");
    loadToTheEnd();
    const InstalledApp* tool = find(QStringLiteral("Tool"));
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->bundleURL, image);
    // 65,536 bytes were asked for, while the launcher is a few lines of text, so measuring the
    // wrong file would fall far short.
    EXPECT_GE(tool->sizeBytes, 64 * 1024) << "the AppImage, not its launcher";
    ASSERT_TRUE(tool->isUserRemovable);
    model->review(*tool);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model->isSearchingLeftovers(); }, 60'000));
    model->requestUninstall();
    ASSERT_TRUE(model->showConfirm());
    model->performUninstall();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model->isCleaning() && !model->isLoading(); }, 60'000));
    ASSERT_TRUE(model->lastOutcome());
    EXPECT_TRUE(model->lastOutcome()->failures.empty());
    EXPECT_TRUE(trashedWithInfo(fixture, "Tool.AppImage"));
    EXPECT_TRUE(trashedWithInfo(fixture, "appimage-Tool.desktop"));
    EXPECT_TRUE(fs::exists(sentinel));
}

// The first case has an option whose value, 5, must not be taken for the program. The second hides
// the command in one quoted string behind a variable assignment. The third has to be followed
// through three wrappers, the last with an option of its own.
INSTANTIATE_TEST_SUITE_P(ApplicationsEndToEnd, WrappedAppImage, ::testing::Values(
    WrappedCase{"Nice", "nice -n 5 @ %U"},
    WrappedCase{"EnvSplitString", "env -S \"LANG=C @\""},
    WrappedCase{"SetsidNohupIonice", "setsid nohup ionice -c 3 @"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BrowserEndToEnd, ChromesConfirmedDataGoesToTheTrashWhileRunningFirefoxKeepsItsOwn)
{
    FixtureHome fixture;
    const FixtureHome::BrowserProfile chrome = fixture.chromeProfile("Default", 64 * 1024);
    const FixtureHome::BrowserProfile firefox = fixture.firefoxProfile();
    platform::MemoryUserDefaults defaults;
    // One object serves both the engine and the model, so the two agree that Firefox runs.
    const auto firefoxRuns = std::make_shared<platform::FixedRunningApplications>(
        QSet<QString>{QStringLiteral("org.mozilla.firefox")});
    const std::unique_ptr<AppServices> services = servicesFor(fixture, defaults, firefoxRuns);
    BrowserViewModel model(services.get());
    model.setRunningApplications(firefoxRuns);

    model.refresh();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.isLoading(); }, 60'000));
    EXPECT_EQ(model.browsers(), (std::vector<BrowserKind>{BrowserKind::chrome, BrowserKind::firefox}));
    EXPECT_EQ(model.runningBrowsers(), QSet<BrowserKind>{BrowserKind::firefox});
    ASSERT_FALSE(model.items(BrowserKind::firefox).empty());

    // Firefox's cache comes ticked; while it is in the selection nothing can be asked.
    model.requestClean();
    EXPECT_FALSE(model.showConfirm());
    // Only Firefox's items are unticked. Chrome's cache keeps the tick it came with and goes below
    // without being named, while its cookies have to be ticked by hand.
    for (const BrowserDataItem& item : model.items(BrowserKind::firefox))
        model.setItemSelected(item.id(), false);
    model.setItemSelected(QStringLiteral("chrome.cookies"), true);
    model.requestClean();
    ASSERT_TRUE(model.showConfirm());

    // Copied before the clean, so the checks do not depend on what the model keeps of its batch
    // afterwards.
    std::vector<fs::path> sent;
    for (const CleanableItem& item : model.pendingItems())
        sent.push_back(item.url);
    const TreeSnapshot before = TreeSnapshot::of(fixture.home());
    model.performClean();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.isCleaning() && !model.isLoading(); }, 60'000));
    ASSERT_TRUE(model.lastOutcome());
    EXPECT_TRUE(model.lastOutcome()->failures.empty());
    for (const fs::path& gone : sent)
        EXPECT_FALSE(fs::exists(gone)) << gone;
    // The paths in `sent` come from the model, so a batch that lacked the cache would pass the
    // loop above; the fixture's own path settles it.
    EXPECT_FALSE(fs::exists(chrome.cache)) << "Chrome's cache";
    EXPECT_TRUE(trashedWithInfo(fixture, chrome.cookies.front().filename().native()));
    for (const fs::path& kept : {firefox.cookies.front(), firefox.session.front(), firefox.cache})
        EXPECT_TRUE(fs::exists(kept)) << kept;
    const fs::path trash = fixture.dataHome() / "Trash";
    // Added only after the loop that expects each sent path to be gone, since the Trash itself
    // exists.
    sent.push_back(trash);
    const TreeSnapshot after = TreeSnapshot::of(fixture.home());
    EXPECT_EQ(after.without({trash}), before.without(sent))
        << TreeSnapshot::difference(before.without(sent), after.without({trash}));
}

} // namespace
} // namespace applicationsendtoendtest
