#include "common/PermissionManager.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <cerrno>
#include <map>

using Access = PermissionManager::Access;

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace permissionmanagertest {
namespace {

// The real lister, except for the folders given a failure: permissions do not bind the
// superuser the tests may run as, so refusals are injected here rather than made with chmod.
PermissionManager::FolderLister failing(std::map<std::filesystem::path, int> failures)
{
    return [failures = std::move(failures)](const std::filesystem::path& folder) {
        if (auto it = failures.find(folder); it != failures.end())
            return it->second;
        return PermissionManager::listFolder(folder);
    };
}

} // namespace

TEST(PermissionManager, ProbeMapsTheListingOutcome)
{
    TempDir home;
    home.makeDir("empty");
    home.writeFile("full/a.txt", 3);
    home.writeText("plain.txt", "x");
    const PermissionManager manager(home.path(), failing({{home / "refused", EACCES},
                                                          {home / "notPermitted", EPERM},
                                                          {home / "broken", EIO},
                                                          {home / "busy", EMFILE}}));
    const struct {
        const char* folder;
        Access expected;
    } cases[] = {
        {"empty", Access::granted},
        {"full", Access::granted},
        {"refused", Access::denied},
        {"notPermitted", Access::denied},
        {"broken", Access::denied},
        {"busy", Access::unknown},
        {"missing", Access::unknown},
        {"plain.txt", Access::unknown},
    };
    for (const auto& c : cases)
        EXPECT_EQ(manager.probe(home / c.folder), c.expected) << c.folder;
}

TEST(PermissionManager, RealListerReportsErrno)
{
    TempDir dir;
    dir.writeText("file", "x");
    EXPECT_EQ(PermissionManager::listFolder(dir.path()), 0);
    EXPECT_EQ(PermissionManager::listFolder(dir / "missing"), ENOENT);
    EXPECT_EQ(PermissionManager::listFolder(dir / "file"), ENOTDIR);
}

TEST(PermissionManager, StartsUnknownAndRefreshesInOrder)
{
    TempDir home;
    home.makeDir("Downloads");
    home.makeDir("Desktop");
    PermissionManager manager(home.path(), failing({{home / "Desktop", EPERM}}));
    EXPECT_EQ(manager.downloads(), Access::unknown);
    EXPECT_EQ(manager.desktop(), Access::unknown);
    EXPECT_EQ(manager.documents(), Access::unknown);

    std::vector<std::pair<std::string, Access>> heard;
    QObject::connect(&manager, &PermissionManager::downloadsChanged, [&](Access a) { heard.emplace_back("downloads", a); });
    QObject::connect(&manager, &PermissionManager::desktopChanged, [&](Access a) { heard.emplace_back("desktop", a); });
    QObject::connect(&manager, &PermissionManager::documentsChanged, [&](Access a) { heard.emplace_back("documents", a); });

    manager.refresh();
    const std::vector<std::pair<std::string, Access>> expected{
        {"downloads", Access::granted}, {"desktop", Access::denied}, {"documents", Access::unknown}};
    EXPECT_EQ(heard, expected);
    EXPECT_EQ(manager.downloads(), Access::granted);
    EXPECT_EQ(manager.desktop(), Access::denied);
    EXPECT_EQ(manager.documents(), Access::unknown);

    // A screen's own assignment notifies too, even of the same answer.
    QSignalSpy spy(&manager, &PermissionManager::downloadsChanged);
    manager.setDownloads(Access::granted);
    EXPECT_EQ(spy.size(), 1);
}

TEST(PermissionManager, ProbesTheUsersOwnFoldersByDefault)
{
    const PermissionManager manager;
    EXPECT_EQ(manager.downloadsFolder().filename(), "Downloads");
    EXPECT_EQ(manager.desktopFolder().parent_path(), manager.documentsFolder().parent_path());
}

// A French desktop's folders are the ones probed, not folders of the English names.
TEST(PermissionManager, ProbesTheFoldersUserDirsNames)
{
    TempDir home;
    home.writeText(".config/user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"$HOME/T\xC3\xA9l\xC3\xA9\x63hargements\"\n"
                                             "XDG_DESKTOP_DIR=\"$HOME/Bureau\"\n");
    home.makeDir("T\xC3\xA9l\xC3\xA9\x63hargements");
    home.makeDir("Desktop");
    PermissionManager manager(home.path(), failing({{home / "Bureau", EACCES}}));
    EXPECT_EQ(manager.downloadsFolder(), home / "T\xC3\xA9l\xC3\xA9\x63hargements");
    manager.refresh();
    EXPECT_EQ(manager.downloads(), Access::granted);
    EXPECT_EQ(manager.desktop(), Access::denied);
}

// The desktop has no privacy pane for files and folders: there is nothing to open, and the
// screens hide the control that would.
TEST(PermissionManager, HasNoPrivacySettingsToOpen)
{
    PermissionManager manager(std::filesystem::path("/nowhere"), [](const std::filesystem::path&) { return 0; });
    EXPECT_FALSE(PermissionManager::canOpenPrivacySettings());
    std::vector<QUrl> opened;
    manager.setUrlOpener([&](const QUrl& url) { opened.push_back(url); });
    manager.openPrivacySettings();
    EXPECT_TRUE(opened.empty());
}

TEST(PermissionManager, AccessRawValues)
{
    for (Access a : {Access::granted, Access::denied, Access::unknown})
        EXPECT_EQ(accessFromRawValue(rawValue(a)), a);
    EXPECT_EQ(rawValue(Access::denied), QStringLiteral("denied"));
    EXPECT_EQ(accessFromRawValue(QStringLiteral("Granted")), std::nullopt);
}
} // namespace permissionmanagertest
