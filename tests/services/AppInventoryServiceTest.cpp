/*
 * Lays out a small desktop in a temporary folder and checks what the application inventory makes
 * of it. Most tests first write entries, programs and package records, then build a service from
 * the fixture's sources, scan, and pass the applications found on to the search for related files
 * or to the removal check. The files and any change to the sources must therefore be in place
 * before the service is asked. Some tests fill in an application by hand to reach one rule without
 * a scan, and the rules for AppImage names, versions and install dates are checked from tables
 * with no files at all.
 */
#include "services/AppInventoryService.h"

#include "ScanServiceTestSupport.h"

#include "common/LanguageState.h"

#include <gtest/gtest.h>

#include <map>

#include <fcntl.h>
#include <sys/stat.h>

namespace fs = std::filesystem;
using namespace scantest;

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace appinventoryservicetest {
namespace {

// The extra text lands straight after Exec in the same group, so each line in it has to bring its
// own newline, as in "Name[fr]=Outil\n".
std::string entry(const std::string& name, const std::string& exec, const std::string& extra = {})
{
    return "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=" + exec + "\n" + extra;
}

// A desktop in a temporary folder: the user's home with its entries and ~/Applications, a
// system tree with entries, programs, a package database, a Flatpak installation and Snaps.
class Inventory : public ::testing::Test {
protected:
    void SetUp() override
    {
        home = dir / "home";
        sys = dir / "sys";
        // The user's folder stands first. The tests expect its valid entry to win over a system
        // entry with the same id.
        sources.entryFolders = {home / ".local/share/applications", sys / "usr/share/applications",
                                sys / "var/lib/flatpak/exports/share/applications",
                                sys / "var/lib/snapd/desktop/applications"};
        sources.userApplications = home / "Applications";
        sources.flatpakUser = home / ".local/share/flatpak";
        sources.flatpakSystem = sys / "var/lib/flatpak";
        sources.snapRoot = sys / "snap";
        sources.snapEntries = sys / "var/lib/snapd/desktop/applications";
        sources.packageDatabase = sys / "var/lib/dpkg";
        sources.programFolders = {sys / "usr/bin", sys / "usr/games"};
        sources.userEntries = home / ".local/share/applications";
        sources.relatedFolders = {home / ".config", home / ".cache", home / ".local/share", home / ".local/state",
                                  home / ".var/app", home / "snap"};
        sources.configHome = home / ".config";
        sources.autostart = home / ".config/autostart";
        sources.userIcons = home / ".local/share/icons";
        sources.userPixmaps = home / ".local/share/pixmaps";
    }

    // The id may contain folders. Helpers that write files take paths relative to the temporary
    // folder, hence "home/..." here, but the path returned can be compared with what a scan
    // reports.
    fs::path userEntry(const std::string& id, const std::string& text) const
    {
        return dir.writeText(fs::path("home/.local/share/applications") / id, text);
    }
    fs::path systemEntry(const std::string& id, const std::string& text) const
    {
        return dir.writeText(fs::path("sys/usr/share/applications") / id, text);
    }

    // A package that installed `files`, with its status stanza.
    void package(const std::string& name, const std::string& version, int kib, const std::vector<fs::path>& files)
    {
        // The list holds one path to a line, as dpkg keeps it. The paths given are those inside
        // the temporary tree, so that they match the entries and programs the scan meets there.
        std::string list;
        for (const fs::path& file : files)
            list += file.native() + "\n";
        dir.writeText(fs::path("sys/var/lib/dpkg/info") / (name + ":amd64.list"), list);
        // The stanzas pile up in m_status and the whole status file is written again on each call,
        // so a second package does not wipe out the first. Installed-Size is in KiB, and the empty
        // line ends the stanza.
        m_status += "Package: " + name + "\nStatus: install ok installed\nInstalled-Size: " + std::to_string(kib)
                    + "\nVersion: " + version + "\n\n";
        dir.writeText("sys/var/lib/dpkg/status", m_status);
    }

    // Builds a new service on each call, so a change a test makes to sources beforehand is taken
    // in, such as the entry folder added for the user's Flatpak.
    AppInventoryService service() const { return AppInventoryService(sources, guardFor(home), [] { return QStringLiteral("fr"); }); }

    // Keyed by id, which loses the order the service returned and keeps only the first of two
    // applications with the same id. A test that cares about order has to call the service itself.
    std::map<QString, InstalledApp> scan() const
    {
        std::map<QString, InstalledApp> byId;
        for (const InstalledApp& app : service().scanApplications(QStringLiteral("fr"), CancellationToken::never()))
            byId.emplace(app.id, app);
        return byId;
    }

    // Declared first, so the temporary folder outlives the paths and sources that point into it.
    TempDir dir;
    fs::path home;
    fs::path sys;
    AppInventorySources sources;

private:
    std::string m_status;
};

} // namespace

TEST_F(Inventory, ReadsEachKindOfApplicationWithItsBodyVersionAndSize)
{
    // An AppImage and an unpacked folder in ~/Applications.
    const fs::path appImage = dir.writeFile("home/Applications/Tool-x86_64.AppImage", 90000);
    // Two files in different subfolders: the body is expected to be the whole Suite folder
    // directly under ~/Applications, not just the program that the entry starts.
    dir.writeFile("home/Applications/Suite/bin/suite", 30000);
    dir.writeFile("home/Applications/Suite/lib/data", 30000);
    userEntry("tool.desktop", entry("Tool", appImage.native() + " %U", "Name[fr]=Outil\n"));
    userEntry("suite.desktop", entry("Suite", (home / "Applications/Suite/bin/suite").native()));

    // A system Flatpak: its exported entry, AppStream version and deployed files.
    const fs::path deploy = sys / "var/lib/flatpak/app/org.example.Paint/x86_64/stable/abc123";
    // The version expected is 3.2, the first release listed. The path is made relative to the
    // temporary folder because writeText() takes it that way.
    dir.writeText(deploy.lexically_relative(dir.path()) / "files/share/metainfo/org.example.Paint.metainfo.xml",
                  "<component><releases><release version=\"3.2\" date=\"2024-01-01\"/><release version=\"3.1\"/>"
                  "</releases></component>");
    dir.writeFile(deploy.lexically_relative(dir.path()) / "files/bin/paint", 50000);
    // The two links chain together: current leads to x86_64/stable, and active in there leads to
    // abc123, the deployed files. Both targets are relative to the folder that holds the link.
    fs::create_directory_symlink("x86_64/stable", sys / "var/lib/flatpak/app/org.example.Paint/current");
    fs::create_directory_symlink("abc123", sys / "var/lib/flatpak/app/org.example.Paint/x86_64/stable/active");
    dir.writeText("sys/var/lib/flatpak/exports/share/applications/org.example.Paint.desktop",
                  entry("Paint", "/usr/bin/flatpak run --branch=stable org.example.Paint"));

    // A Snap with two revisions, the current one measured.
    dir.writeText("sys/snap/notes/12/meta/snap.yaml", "name: notes\nversion: '1.4.2'\napps:\n  notes:\n    version: 9\n");
    dir.writeFile("sys/snap/notes/12/bin/notes", 20000);
    // An older revision of the same size. If it were measured too, the Snap's size would come out
    // too large; only revision 12, where current points, may count.
    dir.writeFile("sys/snap/notes/11/bin/notes", 20000);
    fs::create_directory_symlink("12", sys / "snap/notes/current");
    dir.writeText("sys/var/lib/snapd/desktop/applications/notes_notes.desktop", entry("Notes", "/snap/bin/notes"));

    // A packaged entry, and a user's override of another packaged application's entry, owned
    // through the program it starts.
    const fs::path calc = systemEntry("calc.desktop", entry("Calc", "calc"));
    const fs::path viewerProgram = dir.writeFile("sys/usr/bin/viewer", 10);
    // This program is not in calc's package list, which names the entry alone, so calc is tied to
    // its package through the entry file.
    dir.writeFile("sys/usr/bin/calc", 10);
    const fs::path viewerEntry = systemEntry("viewer.desktop", entry("Viewer", "viewer"));
    userEntry("viewer.desktop", entry("My Viewer", "viewer --fast"));
    package("calc", "2.0-1", 300, {"/.", "/usr", calc});
    package("viewer", "7.1", 12, {viewerProgram, viewerEntry});

    const std::map<QString, InstalledApp> apps = scan();
    // Seven entries were written but six applications remain, as the two viewer.desktop files
    // share an id and count once.
    ASSERT_EQ(apps.size(), 6u);

    const InstalledApp& tool = apps.at("tool.desktop");
    EXPECT_EQ(tool.name, "Outil");
    // The body is the AppImage itself, with "%U" left out: that is a placeholder for the files to
    // open, not part of the path.
    EXPECT_EQ(tool.bundleURL, appImage);
    EXPECT_EQ(tool.sizeBytes, allocated(appImage));
    // The dash stands for an unknown version: the entry gives none, and "Tool-x86_64.AppImage"
    // carries only an architecture.
    EXPECT_EQ(tool.version, QStringLiteral("—"));
    EXPECT_EQ(tool.origin, AppOrigin::userFolder);
    EXPECT_FALSE(tool.isSystem);
    EXPECT_TRUE(tool.isUserRemovable);
    EXPECT_EQ(tool.bundleID, QStringLiteral("tool"));
    EXPECT_TRUE(tool.installDate);

    const InstalledApp& suite = apps.at("suite.desktop");
    EXPECT_EQ(suite.bundleURL, home / "Applications/Suite");
    EXPECT_EQ(suite.sizeBytes, allocated(home / "Applications/Suite/bin/suite") + allocated(home / "Applications/Suite/lib/data"));
    EXPECT_EQ(suite.executableName, QStringLiteral("suite"));

    const InstalledApp& paint = apps.at("org.example.Paint.desktop");
    EXPECT_EQ(paint.origin, AppOrigin::flatpakSystem);
    // The body is the application's folder above architecture and branch, while the size below
    // adds up only the two deployed files.
    EXPECT_EQ(paint.bundleURL, sys / "var/lib/flatpak/app/org.example.Paint");
    EXPECT_EQ(paint.version, QStringLiteral("3.2"));
    EXPECT_EQ(paint.packageName, QStringLiteral("org.example.Paint"));
    EXPECT_EQ(paint.sizeBytes, allocated(deploy / "files/bin/paint") + allocated(deploy / "files/share/metainfo/org.example.Paint.metainfo.xml"));
    EXPECT_FALSE(paint.executableName) << "flatpak is the launcher, not the application";
    EXPECT_TRUE(paint.isSystem);
    EXPECT_FALSE(paint.isUserRemovable);

    const InstalledApp& notes = apps.at("notes_notes.desktop");
    EXPECT_EQ(notes.origin, AppOrigin::snap);
    EXPECT_EQ(notes.version, QStringLiteral("1.4.2"));
    EXPECT_EQ(notes.bundleURL, sys / "snap/notes");
    EXPECT_EQ(notes.sizeBytes, allocated(sys / "snap/notes/12/bin/notes") + allocated(sys / "snap/notes/12/meta/snap.yaml"));

    const InstalledApp& calcApp = apps.at("calc.desktop");
    EXPECT_EQ(calcApp.origin, AppOrigin::debianPackage);
    EXPECT_EQ(calcApp.packageName, QStringLiteral("calc"));
    EXPECT_EQ(calcApp.version, QStringLiteral("2.0-1"));
    // Taken from the package's Installed-Size, not from the files: 300 KiB is 307200 bytes, though
    // the program written is only 10 bytes long.
    EXPECT_EQ(calcApp.sizeBytes, 300 * 1024);
    EXPECT_TRUE(calcApp.isSystem);

    // The user's entry wins over the system's of the same id, and stands for the package whose
    // own entry that is.
    const InstalledApp& viewer = apps.at("viewer.desktop");
    EXPECT_EQ(viewer.name, "My Viewer");
    EXPECT_EQ(viewer.origin, AppOrigin::debianPackage);
    EXPECT_EQ(viewer.version, QStringLiteral("7.1"));
    EXPECT_EQ(viewer.sizeBytes, 12 * 1024);
    // Two paths are kept apart: bundleURL is the entry the package installed, entryFile is the
    // user's copy that won and supplied the name.
    EXPECT_EQ(viewer.bundleURL, viewerEntry);
    EXPECT_EQ(viewer.entryFile, home / ".local/share/applications/viewer.desktop");

    // Largest first.
    const std::vector<InstalledApp> ordered = service().scanApplications("fr", CancellationToken::never());
    for (std::size_t i = 1; i < ordered.size(); ++i)
        EXPECT_GE(ordered[i - 1].sizeBytes, ordered[i].sizeBytes);
}

TEST_F(Inventory, ConcealedBrokenAndHostileEntriesAreSkippedWithoutStoppingTheList)
{
    dir.writeFile("sys/usr/bin/ok", 10);
    const fs::path sentinel = dir / "ran";
    // An entry that is valid but hidden still claims its id, so the visible system entry of the
    // same name must not appear. The next pair shows the opposite: a user's entry without Exec
    // claims nothing, and the system's copy is used.
    userEntry("hidden-app.desktop", entry("Hidden", "ok", "NoDisplay=true\n"));
    systemEntry("hidden-app.desktop", entry("Shown elsewhere", "ok"));
    userEntry("broken.desktop", "[Desktop Entry]\nType=Application\nName=Broken\n");
    systemEntry("broken.desktop", entry("Valid system copy", "ok"));
    // In the file this is "Bad\q", and \q is not an escape that desktop entries know. The entry is
    // dropped as a whole instead of being listed under a doubtful name.
    userEntry("bad-escape.desktop", "[Desktop Entry]\nType=Application\nName=Bad\\q\nExec=ok\n");
    // The byte E9 is "é" in Latin-1 but is not valid UTF-8 when a newline follows it, so this
    // entry is dropped as well.
    userEntry("latin1.desktop", "[Desktop Entry]\nType=Application\nName=caf\xe9\nExec=ok\n");
    // If the scan ran this command instead of only reading it, the sentinel file would appear. The
    // entry itself is still listed, but without a program name, because sh is only a launcher.
    userEntry("shell.desktop", entry("Shell", "sh -c 'touch " + sentinel.native() + "' ; rm -rf ~"));
    userEntry("escape.desktop", entry("Escape", "ok", "X-Flatpak=../../../etc\nX-SnapInstanceName=..\n"));
    userEntry(".hidden.desktop", entry("Dot", "ok"));
    userEntry("not-an-entry.txt", entry("Text", "ok"));
    userEntry("ok.desktop", entry("Fine", "ok"));
    // An entry in a subfolder takes the folder into its id with a hyphen, so sub/nested.desktop
    // becomes "sub-nested.desktop".
    dir.writeText("home/.local/share/applications/sub/nested.desktop", entry("Nested", "ok"));
    ::mkfifo((home / ".local/share/applications/fifo.desktop").c_str(), 0600);
    // Opening a FIFO without a writer can block and /dev/zero has no end, so a scan that read
    // either of these two would hang. Both must be missing from the list.
    fs::create_symlink("/dev/zero", home / ".local/share/applications/zero.desktop");

    const std::map<QString, InstalledApp> apps = scan();
    std::vector<QString> ids;
    for (const auto& [id, app] : apps)
        ids.push_back(id);
    // The ids come out of a map and are therefore sorted, whatever order the folders were read in.
    EXPECT_EQ(ids, (std::vector<QString>{"broken.desktop", "escape.desktop", "ok.desktop", "shell.desktop",
                                         "sub-nested.desktop"}));
    EXPECT_EQ(apps.at("broken.desktop").name, "Valid system copy") << "a broken entry does not hide the valid one";
    EXPECT_EQ(apps.at("escape.desktop").origin, AppOrigin::userFolder) << "ids that leave their folder are ignored";
    EXPECT_FALSE(apps.at("shell.desktop").executableName);
    EXPECT_FALSE(fs::exists(sentinel));
}

TEST_F(Inventory, LastUsedIsAnAccessRecordedAfterTheProgramWasInstalled)
{
    const fs::path used = dir.writeFile("sys/usr/bin/used", 10);
    dir.writeFile("sys/usr/bin/fresh", 10);
    systemEntry("used.desktop", entry("Used", "used"));
    systemEntry("fresh.desktop", entry("Fresh", "fresh"));
    // A user's shortcut to the same program is not that program: its use says nothing of it.
    userEntry("shortcut.desktop", entry("Shortcut", "used --flag"));
    // An access a day after the last change.
    const QDateTime later = QDateTime::currentDateTime().addDays(1);
    // The first value is the access time and the second the modification time, which UTIME_OMIT
    // leaves as it was. The access is thus clearly later than the file's last change.
    const struct timespec times[2] = {{later.toSecsSinceEpoch(), 0}, {0, UTIME_OMIT}};
    ASSERT_EQ(::utimensat(AT_FDCWD, used.c_str(), times, 0), 0);

    const std::map<QString, InstalledApp> apps = scan();
    ASSERT_TRUE(apps.at("used.desktop").lastUsedDate);
    // Compared in whole seconds because the access time was set with zero nanoseconds, while the
    // QDateTime still holds its milliseconds.
    EXPECT_EQ(apps.at("used.desktop").lastUsedDate->toSecsSinceEpoch(), later.toSecsSinceEpoch());
    EXPECT_FALSE(apps.at("fresh.desktop").lastUsedDate);
    EXPECT_FALSE(apps.at("shortcut.desktop").lastUsedDate);
}

TEST_F(Inventory, CancelledScanReturnsWhatItHas)
{
    dir.writeFile("sys/usr/bin/ok", 10);
    userEntry("ok.desktop", entry("Fine", "ok"));
    CancellationToken cancel;
    cancel.cancel();
    // The token is cancelled before the scan begins, so what it has is nothing. The request below
    // is made without that token and must still deliver the one application.
    EXPECT_TRUE(service().scanApplications("fr", cancel).empty());
    const Delivered<std::vector<InstalledApp>> delivered = receive(service().installedApps(nullptr));
    ASSERT_EQ(delivered.value.size(), 1u);
    EXPECT_EQ(delivered.value[0].name, "Fine");
}

TEST_F(Inventory, RelatedFilesAreEntriesNamedAfterTheIdOrTheProgram)
{
    dir.writeFile("home/.config/org.example.Paint/settings.ini", 4000);
    // Differs from the id only in case and must still be found. Likewise the file "paint" matches
    // the program name "Paint".
    dir.writeFile("home/.cache/ORG.EXAMPLE.PAINT/blob", 9000);
    dir.writeFile("home/.local/share/paint", 100);
    dir.writeFile("home/.var/app/org.example.Paint/data/x", 20000);
    // These two must stay out: one name merely begins with the id, and the other matches exactly
    // but lies one folder deeper than the places searched.
    dir.writeFile("home/.config/org.example.Paint.extra/keep", 10);
    dir.writeFile("home/.config/other/org.example.Paint", 10);
    dir.writeFile("home/.config/paint.conf", 0);

    InstalledApp app;
    app.id = "org.example.Paint.desktop";
    app.bundleID = QStringLiteral("org.example.Paint");
    app.executableName = QStringLiteral("Paint");
    const std::vector<CleanableItem> items = service().findRelatedFiles(app, CancellationToken::never());
    std::vector<fs::path> found;
    for (const CleanableItem& item : items) {
        found.push_back(item.url);
        EXPECT_EQ(item.safety, SafetyLevel::caution);
        EXPECT_FALSE(item.isSelected);
        EXPECT_EQ(item.categoryID, CleanCategoryID::application);
    }
    // The order follows the bytes written above, from most to fewest: 20000, 9000, 4000, 100 and
    // 0. An empty settings file is still found.
    EXPECT_EQ(found, (std::vector<fs::path>{home / ".var/app/org.example.Paint", home / ".cache/ORG.EXAMPLE.PAINT",
                                             home / ".config/org.example.Paint", home / ".local/share/paint",
                                             home / ".config/paint.conf"}));
    // The detail names the folder that holds the item, with the home folder shortened to "~", not
    // the item itself.
    EXPECT_EQ(items[0].detail, QStringLiteral("~/.var/app"));
    EXPECT_EQ(items[1].detail, QStringLiteral("~/.cache"));
    EXPECT_EQ(items[3].detail, QStringLiteral("~/.local/share"));
    EXPECT_EQ(items[1].displayName, QStringLiteral("ORG.EXAMPLE.PAINT"));
    EXPECT_TRUE(items[1].isDirectory);
    EXPECT_EQ(items[1].sizeBytes, allocated(home / ".cache/ORG.EXAMPLE.PAINT/blob"));

    // No id, nothing, at once; a launcher's name matches nothing.
    app.bundleID.reset();
    // The program name is still set here, and files matching it exist, so it is the absent id
    // alone that makes the answer empty.
    EXPECT_TRUE(receive(service().relatedFiles(app, nullptr)).value.empty());
    // Puts a folder named "flatpak" where the search looks, so that a match on the launcher's name
    // would show up as a result.
    dir.writeFile("home/.local/share/flatpak/app/x", 10);
    InstalledApp launched;
    launched.bundleID = QStringLiteral("org.none");
    launched.executableName = QStringLiteral("flatpak");
    EXPECT_TRUE(service().findRelatedFiles(launched, CancellationToken::never()).empty());
}

// An AppImage's file name finds its settings without the suffix, version and architecture its
// publishers add to it; a name that is all version keeps what it has.
TEST_F(Inventory, AnAppImagesNameFindsItsSettingsWithoutItsVersion)
{
    dir.writeFile("home/.config/krita/settings.ini", 100);
    // Only begins with the shortened name, so it must not be taken for krita's.
    dir.writeFile("home/.local/share/krita-plugins/x", 100);
    dir.writeFile("home/.cache/Tool/blob", 100);
    InstalledApp krita;
    krita.id = "appimage-krita.desktop";
    // This id matches no folder written above, so the settings can only be found through the file
    // name: "Krita-5.2.2-x86_64.AppImage" shortens to "Krita", which matches "krita" regardless of
    // case.
    krita.bundleID = QStringLiteral("appimage-krita");
    krita.executableName = QStringLiteral("Krita-5.2.2-x86_64.AppImage");
    InstalledApp tool;
    tool.id = "tool.desktop";
    tool.bundleID = QStringLiteral("tool-launcher");
    tool.executableName = QStringLiteral("Tool.appimage");
    const auto urls = [&](const InstalledApp& app) {
        std::vector<fs::path> found;
        for (const CleanableItem& item : service().findRelatedFiles(app, CancellationToken::never()))
            found.push_back(item.url);
        return found;
    };
    EXPECT_EQ(urls(krita), std::vector<fs::path>{home / ".config/krita"});
    EXPECT_EQ(urls(tool), std::vector<fs::path>{home / ".cache/Tool"});
}

TEST_F(Inventory, SystemManagedApplicationsAreRefusedWithTheirTool)
{
    const fs::path appImage = dir.writeFile("home/Applications/Tool.AppImage", 10);
    const AppInventoryService inventory = service();
    struct Case {
        AppOrigin origin;
        const char* tool;
    };
    // The first four origins must name the exact command, with the package name "pkg" in it. A
    // system folder has no such command, so its refusal is only checked for the application's
    // name.
    for (const Case& c : {Case{AppOrigin::debianPackage, "apt remove pkg"}, Case{AppOrigin::flatpakSystem, "flatpak uninstall --system pkg"},
                          Case{AppOrigin::flatpakUser, "flatpak uninstall --user pkg"},
                          Case{AppOrigin::snap, "snap remove pkg"}, Case{AppOrigin::systemFolder, "Tool"}}) {
        InstalledApp app;
        app.name = "Tool";
        app.origin = c.origin;
        app.packageName = "pkg";
        // The body lies in ~/Applications for each case, a place from which removal is otherwise
        // allowed, as the last part of the test shows. The refusal can therefore only come from
        // the origin.
        app.bundleURL = appImage;
        const std::optional<QString> refusal = inventory.removalRefusal(app);
        ASSERT_TRUE(refusal);
        EXPECT_TRUE(refusal->contains(QString::fromUtf8(c.tool))) << refusal->toStdString();
    }
    InstalledApp mine;
    mine.name = "Tool";
    mine.bundleURL = appImage;
    EXPECT_FALSE(inventory.removalRefusal(mine));
    // Same application, and only the body's place has changed, so this checks the location rule
    // apart from the origin rule.
    mine.bundleURL = sys / "opt/tool";
    EXPECT_TRUE(inventory.removalRefusal(mine)) << "a body outside the application folders is never removed";
}

// A user's shortcut to something another program opens (a browser's web app, a game launcher's
// game, a Windows program under Wine) is the user's own entry: it never takes the package of the
// program it starts, and that program's name finds none of its files.
TEST_F(Inventory, AUsersShortcutIsTheEntryNotThePackageOfItsProgram)
{
    // This program lies outside the program folders and its entry names it by full path, while
    // steam and wine are found by their bare names. All three belong to a package, which the
    // shortcuts must not inherit.
    const fs::path chrome = dir.writeFile("sys/opt/google/chrome/google-chrome", 10);
    const fs::path steam = dir.writeFile("sys/usr/games/steam", 10);
    const fs::path wine = dir.writeFile("sys/usr/bin/wine", 10);
    package("google-chrome-stable", "120.0", 300000, {chrome});
    package("steam-installer", "1.0.0.78", 5000, {steam});
    package("wine", "8.0", 90000, {wine});
    // Each of these would match the name of one of the three programs. If a shortcut took over
    // that name, the browser's profile or the game library would be offered for removal along with
    // it.
    for (const char* data : {".config/google-chrome/Default/History", ".cache/google-chrome/Default/Cache/x",
                             ".local/share/Steam/steamapps/common/x", ".config/wine/x", ".local/share/wine/x"})
        dir.writeFile(fs::path("home") / data, 5000);
    // The user's own program: its name may find its files.
    const fs::path mine = dir.writeFile("home/.local/bin/mytool", 10);
    dir.writeFile("home/.config/mytool/settings", 10);

    struct Case {
        const char* id;
        fs::path file;
        std::string text;
        // Unset where the program belongs to something else, and set only for the user's own tool.
        // It also decides below whether any related files are expected.
        std::optional<QString> executable;
    };
    const fs::path entries = home / ".local/share/applications";
    const std::vector<Case> cases{
        {"chrome-agimnkijcaahngcdmfeangaknmldooml-Default.desktop",
         entries / "chrome-agimnkijcaahngcdmfeangaknmldooml-Default.desktop",
         entry("YouTube", chrome.native() + " --profile-directory=Default --app-id=agimnkijcaahngcdmfeangaknmldooml"),
         std::nullopt},
        {"Portal 2.desktop", entries / "Portal 2.desktop", entry("Portal 2", "steam steam://rungameid/620"), std::nullopt},
        {"wine-Programs-Notepad++-Notepad++.desktop", entries / "wine/Programs/Notepad++/Notepad++.desktop",
         entry("Notepad++", "env WINEPREFIX=\"" + (home / ".wine").native() + "\" wine C:\\\\notepad++.exe"), std::nullopt},
        {"mytool.desktop", entries / "mytool.desktop", entry("My Tool", mine.native()), QStringLiteral("mytool")},
    };
    // Entries are written by file, not by id, because the two differ for Wine:
    // wine/Programs/Notepad++/Notepad++.desktop has its folders joined by hyphens in the id.
    for (const Case& c : cases)
        dir.writeText(c.file.lexically_relative(dir.path()), c.text);

    const std::map<QString, InstalledApp> apps = scan();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        ASSERT_TRUE(apps.count(QString::fromUtf8(c.id)));
        const InstalledApp& app = apps.at(QString::fromUtf8(c.id));
        EXPECT_EQ(app.origin, AppOrigin::userFolder);
        EXPECT_TRUE(app.packageName.isEmpty());
        // The body is the entry file itself. That holds for mytool too, whose program lies in
        // ~/.local/bin and not under ~/Applications, so its size is that of the entry as well.
        EXPECT_EQ(app.bundleURL, c.file);
        EXPECT_EQ(app.sizeBytes, allocated(c.file));
        EXPECT_EQ(app.executableName, c.executable);
        EXPECT_FALSE(app.isSystem);
        EXPECT_TRUE(app.isUserRemovable);
        EXPECT_FALSE(service().removalRefusal(app));
        std::vector<fs::path> related;
        for (const CleanableItem& item : service().findRelatedFiles(app, CancellationToken::never()))
            related.push_back(item.url);
        if (c.executable)
            EXPECT_EQ(related, std::vector<fs::path>{home / ".config/mytool"});
        else
            EXPECT_TRUE(related.empty()) << related.front();
    }
}

// Related files also take in the app's autostart entry, its Snap folder and settings files named
// <name>rc or <name>.conf; each names its place as ~/…. The user's own launcher of a body that
// goes to the Trash goes with it instead.
TEST_F(Inventory, RelatedFilesAlsoFindAutostartTheUsersEntrySnapFoldersAndSettingsFiles)
{
    const fs::path appImage = dir.writeFile("home/Applications/Kwrite.AppImage", 10);
    const fs::path own = userEntry("org.kde.kwrite.desktop", entry("KWrite", appImage.native()));
    dir.writeText("home/.config/autostart/org.kde.kwrite.desktop", entry("KWrite", appImage.native()));
    dir.writeText("home/.config/autostart/other.desktop", entry("Other", "other"));
    dir.writeText("home/.config/org.kde.kwriterc", "[General]\n");
    dir.writeText("home/.config/org.kde.kwrite.conf", "x");
    // Close to a match but not one: this has a further ending after "rc", and the next file is
    // "rc" with no name in front of it.
    dir.writeText("home/.config/org.kde.kwriterc.bak", "x");
    dir.writeText("home/.config/rc", "x");

    // A Snap: its data in ~/snap/<name>, found by the Snap's name.
    dir.writeText("sys/snap/notes/12/meta/snap.yaml", "name: notes\nversion: '1'\n");
    fs::create_directory_symlink("12", sys / "snap/notes/current");
    dir.writeText("sys/var/lib/snapd/desktop/applications/notes_notes.desktop", entry("Notes", "/snap/bin/notes"));
    dir.writeFile("home/snap/notes/12/.config/x", 3000);
    // Shares only its beginning with the Snap's name "notes", so it must not be offered.
    dir.writeFile("home/snap/notesy/x", 10);

    const std::map<QString, InstalledApp> apps = scan();
    // Collects the items as path and shown place, so the comparison does not depend on the order
    // in which they were found.
    const auto related = [&](const InstalledApp& app) {
        std::map<fs::path, QString> out;
        for (const CleanableItem& item : service().findRelatedFiles(app, CancellationToken::never()))
            out.emplace(item.url, item.detail.value_or(QString()));
        return out;
    };
    EXPECT_EQ(related(apps.at("org.kde.kwrite.desktop")),
              (std::map<fs::path, QString>{{home / ".config/autostart/org.kde.kwrite.desktop", "~/.config/autostart"},
                                           {home / ".config/org.kde.kwriterc", "~/.config"},
                                           {home / ".config/org.kde.kwrite.conf", "~/.config"}}));
    // The AppImage's own launcher is no option: it goes with the body.
    EXPECT_EQ(apps.at("org.kde.kwrite.desktop").desktopEntryURL, std::optional<fs::path>(own));
    EXPECT_EQ(related(apps.at("notes_notes.desktop")), (std::map<fs::path, QString>{{home / "snap/notes", "~/snap"}}));
}

// An AppImage integrated by hand or by a tool: what starts it and the icons its entry names are
// found whatever they are called, so none of it is left behind pointing at nothing.
TEST_F(Inventory, AnAppImagesStartersAndIconsAreRelatedFiles)
{
    const fs::path appImage = dir.writeFile("home/Applications/KeePassXC-2.7.7-x86_64.AppImage", 1000);
    const fs::path own = userEntry("appimagekit-keepassxc.desktop",
                                   entry("KeePassXC", "\"" + appImage.native() + "\" %f", "Icon=keepassxc\n"));
    // What starts it: by Exec in a reverse-domain autostart entry, through a shell, by TryExec.
    const fs::path autostart = dir.writeText("home/.config/autostart/org.keepassxc.KeePassXC.desktop",
                                             entry("KeePassXC", appImage.native() + " --minimized"));
    // Here the AppImage's path is only a part of the quoted text handed to sh, after another
    // command, so looking at the first word of Exec would miss it.
    const fs::path delayed = dir.writeText("home/.config/autostart/delayed.desktop",
                                           entry("Later", "sh -c \"sleep 10 && " + appImage.native() + "\""));
    const fs::path second = userEntry("keepassxc-browser.desktop",
                                      entry("Browser link", "/usr/bin/proxy", "TryExec=" + appImage.native() + "\n"));
    // Not its: another program, a sibling whose name starts the same, a shell alone.
    dir.writeText("home/.config/autostart/other.desktop", entry("Other", "/usr/bin/other"));
    // Its path begins with the whole path of the AppImage, so a plain search for that text would
    // wrongly claim the entry written next for this file.
    dir.writeFile("home/Applications/KeePassXC-2.7.7-x86_64.AppImage.old", 10);
    dir.writeText("home/.config/autostart/old.desktop",
                  entry("Old", (home / "Applications/KeePassXC-2.7.7-x86_64.AppImage.old").native()));
    dir.writeText("home/.config/autostart/shell.desktop", entry("Shell", "/bin/sh"));
    // The icons its entry names, in each size and in the pixmaps; not another icon.
    const fs::path big = dir.writeFile("home/.local/share/icons/hicolor/256x256/apps/keepassxc.png", 300);
    const fs::path scalable = dir.writeFile("home/.local/share/icons/hicolor/scalable/apps/keepassxc.svg", 200);
    const fs::path pixmap = dir.writeFile("home/.local/share/pixmaps/keepassxc.xpm", 100);
    // Neither of these is the entry's icon: the first has a longer name, and the second has the
    // right name but lies under mimetypes instead of apps.
    dir.writeFile("home/.local/share/icons/hicolor/256x256/apps/keepassxc-locked.png", 100);
    dir.writeFile("home/.local/share/icons/hicolor/256x256/mimetypes/keepassxc.png", 100);

    const std::map<QString, InstalledApp> apps = scan();
    const InstalledApp& app = apps.at("appimagekit-keepassxc.desktop");
    // The quotes around the path in Exec must be gone and "%f" left off for this to match. The
    // test stops here if the body is wrong, since the search for starters depends on it.
    ASSERT_EQ(app.bundleURL, appImage);
    EXPECT_EQ(app.desktopEntryURL, std::optional<fs::path>(own));   // goes with the body
    std::map<fs::path, QString> related;
    for (const CleanableItem& item : service().findRelatedFiles(app, CancellationToken::never()))
        related.emplace(item.url, item.detail.value_or(QString()));
    EXPECT_EQ(related, (std::map<fs::path, QString>{
                           {autostart, "~/.config/autostart"},
                           {delayed, "~/.config/autostart"},
                           {second, "~/.local/share/applications"},
                           {big, "~/.local/share/icons/hicolor/256x256/apps"},
                           {scalable, "~/.local/share/icons/hicolor/scalable/apps"},
                           {pixmap, "~/.local/share/pixmaps"}}));
}

// An icon named by a path is the app's only inside the user's icon folders.
TEST_F(Inventory, AnIconNamedByPathIsRelatedOnlyInTheUsersIconFolders)
{
    const fs::path inside = dir.writeFile("home/.local/share/icons/tool.png", 100);
    const fs::path elsewhere = dir.writeFile("home/Pictures/tool.png", 100);
    InstalledApp app;
    app.id = "tool.desktop";
    // Matches no file in the tree, so whatever is found comes from the icon alone.
    app.bundleID = QStringLiteral("tool-unmatched");
    const auto urls = [&](const fs::path& icon) {
        app.iconName = QString::fromStdString(icon.native());
        std::vector<fs::path> found;
        for (const CleanableItem& item : service().findRelatedFiles(app, CancellationToken::never()))
            found.push_back(item.url);
        return found;
    };
    EXPECT_EQ(urls(inside), std::vector<fs::path>{inside});
    EXPECT_TRUE(urls(elsewhere).empty());
    // The text begins with the user's icon folder, but the three steps up lead back to the home
    // folder and on to Pictures/tool.png, a file that exists. Comparing the path without resolving
    // the dots would let it through.
    EXPECT_TRUE(urls(home / ".local/share/icons/../../../Pictures/tool.png").empty());
}

// An AppImage's version: its launcher's X-AppImage-Version, else the one its file name carries.
TEST_F(Inventory, AnAppImagesVersionComesFromItsEntryElseItsName)
{
    const fs::path named = dir.writeFile("home/Applications/KeePassXC-2.7.7-x86_64.AppImage", 10);
    // The file name carries no version, so 4.0.1 can only come from the entry's key.
    const fs::path keyed = dir.writeFile("home/Applications/Editor.AppImage", 10);
    const fs::path bare = dir.writeFile("home/Applications/Tool-x86_64.AppImage", 10);
    // An AppImage outside ~/Applications still gives its version: "_v3.1-beta" yields 3.1, without
    // the "v" and the word after it.
    const fs::path elsewhere = dir.writeFile("home/Downloads/Viewer_v3.1-beta.AppImage", 10);
    userEntry("keepassxc.desktop", entry("KeePassXC", named.native()));
    userEntry("editor.desktop", entry("Editor", keyed.native(), "X-AppImage-Version=4.0.1\n"));
    userEntry("tool.desktop", entry("Tool", bare.native()));
    userEntry("viewer.desktop", entry("Viewer", elsewhere.native()));
    const std::map<QString, InstalledApp> apps = scan();
    EXPECT_EQ(apps.at("keepassxc.desktop").version, QStringLiteral("2.7.7"));
    EXPECT_EQ(apps.at("editor.desktop").version, QStringLiteral("4.0.1"));
    EXPECT_EQ(apps.at("tool.desktop").version, QStringLiteral("—"));
    EXPECT_EQ(apps.at("viewer.desktop").version, QStringLiteral("3.1"));
}

TEST(AppImageName, DropsTheVersionAndTheArchitectureWhole)
{
    // "Krita-5.2.2-x86_64.AppImage" loses suffix, architecture and version, and
    // "app_v10.0-amd64.AppImage" loses the "v" too. "2048.AppImage" keeps its number, since
    // nothing else would be left. There is no result when nothing stands before the suffix or when
    // the file is not an AppImage.
    const std::vector<std::pair<const char*, std::optional<QString>>> cases{
        {"Krita-5.2.2-x86_64.AppImage", QStringLiteral("Krita")},
        {"Tool-x86_64.AppImage", QStringLiteral("Tool")},
        {"Tool_x86-64.appimage", QStringLiteral("Tool")},
        {"Tool-aarch64.AppImage", QStringLiteral("Tool")},
        {"Tool-i686.AppImage", QStringLiteral("Tool")},
        {"Tool-armhf.AppImage", QStringLiteral("Tool")},
        {"Tool-amd64.AppImage", QStringLiteral("Tool")},
        {"app_v10.0-amd64.AppImage", QStringLiteral("app")},
        {"Some-Tool-armv7l.AppImage", QStringLiteral("Some-Tool")},
        // Only a part that is all architecture goes: these are names.
        {"Tool-x86data.AppImage", QStringLiteral("Tool-x86data")},
        {"Tool-armhfx.AppImage", QStringLiteral("Tool-armhfx")},
        {"video-tool.AppImage", QStringLiteral("video-tool")},
        {"2048.AppImage", QStringLiteral("2048")},
        {".AppImage", std::nullopt},
        {"Tool-x86_64.tar.gz", std::nullopt},
    };
    for (const auto& [file, name] : cases)
        EXPECT_EQ(AppInventoryService::appImageName(QString::fromLatin1(file)), name) << file;
}

TEST(AppImageVersion, IsTheFirstDottedNumberAfterASeparator)
{
    // A version needs a dot and a separator in front: "-2" in "Tool-2-x86_64" has no dot, and in
    // "Win98.1" the number follows a letter. The suffix counts as well, in either case, so the
    // same name ending in .tar.gz gives nothing.
    const std::vector<std::pair<const char*, std::optional<QString>>> cases{
        {"KeePassXC-2.7.7-x86_64.AppImage", QStringLiteral("2.7.7")},
        {"Krita-5.2.2-x86_64.appimage", QStringLiteral("5.2.2")},
        {"Obsidian-1.5.12.AppImage", QStringLiteral("1.5.12")},
        {"app_v10.0-amd64.AppImage", QStringLiteral("10.0")},
        {"Tool-x86_64.AppImage", std::nullopt},
        {"Tool-2-x86_64.AppImage", std::nullopt},
        {"Tool-2.7.7-x86_64.tar.gz", std::nullopt},
        {"Win98.1.AppImage", std::nullopt},
    };
    for (const auto& [file, version] : cases)
        EXPECT_EQ(AppInventoryService::appImageVersion(QString::fromLatin1(file)), version) << file;
}

// The install date is the earlier of the birth and the modification time (a body copied onto a
// new disk keeps the latter), either alone where the file system keeps one; a date before 1980
// is no installation's.
TEST(InstallDate, TheEarlierOfBirthAndModificationTimeWithoutPlaceholders)
{
    const platform::FileTime zero{0, 0};
    const platform::FileTime early{86400 * 365, 0};            // 1971
    const platform::FileTime born{1'700'000'000, 0};           // 2023-11
    // Later than born by 10,000,000 seconds, about 116 days. The half second also puts a fraction
    // through the conversion.
    const platform::FileTime changed{1'710'000'000, 500'000'000};   // 2024-03
    struct Case {
        const char* name;
        std::optional<platform::FileTime> created;
        std::optional<platform::FileTime> modified;
        std::optional<platform::FileTime> expected;
    };
    // In the second row the birth time is the later of the two, as after a copy, and the older
    // modification time wins. Where one date is zero or before 1980 the other is used, although
    // the discarded one is the earlier.
    const std::vector<Case> cases{
        {"BirthTime", born, changed, born},
        {"CopiedBodyKeepsItsModificationTime", changed, born, born},
        {"ModificationPlaceholder", born, zero, born},
        {"BirthOfZero", zero, changed, changed},
        {"NoBirthTime", std::nullopt, changed, changed},
        {"BirthBefore1980", early, changed, changed},
        {"BothZero", zero, zero, std::nullopt},
        {"ModifiedBefore1980", std::nullopt, early, std::nullopt},
        {"Nothing", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        platform::FileMetadata values;
        values.created = c.created;
        values.modified = c.modified;
        const std::optional<QDateTime> date = AppInventoryService::installDateFrom(values);
        // The expected time goes through the same toDateTime() conversion, so the check is about
        // which of the two times was chosen.
        EXPECT_EQ(date, c.expected ? std::optional<QDateTime>(c.expected->toDateTime()) : std::nullopt) << c.name;
    }
    // With no metadata at all there is no date either, the same answer as for metadata in which
    // both times are unset.
    EXPECT_EQ(AppInventoryService::installDateFrom(std::nullopt), std::nullopt);
}

// A Flatpak of the user's installation is flatpak's to remove, never the Trash's, though its
// data in ~/.var/app is still offered.
TEST_F(Inventory, AUsersFlatpakIsRemovedByFlatpakNotByTheTrash)
{
    const fs::path deploy = home / ".local/share/flatpak/app/org.example.Chat/x86_64/stable/abc";
    dir.writeFile(deploy.lexically_relative(dir.path()) / "files/bin/chat", 1000);
    // The same pair of links as in the system installation: current leads to the branch, and
    // active in there leads to the deployed files.
    fs::create_directory_symlink("x86_64/stable", home / ".local/share/flatpak/app/org.example.Chat/current");
    fs::create_directory_symlink("abc", home / ".local/share/flatpak/app/org.example.Chat/x86_64/stable/active");
    dir.writeText("home/.local/share/flatpak/exports/share/applications/org.example.Chat.desktop",
                  entry("Chat", "/usr/bin/flatpak run org.example.Chat"));
    // Placed right after the user's own entries and ahead of the system folders. It has to happen
    // before scan(), because that is when the service is built from these sources.
    sources.entryFolders.insert(sources.entryFolders.begin() + 1, home / ".local/share/flatpak/exports/share/applications");
    dir.writeFile("home/.var/app/org.example.Chat/data/history", 4000);

    // Copied, not referenced: the map that scan() returns is gone at the end of this statement.
    const InstalledApp chat = scan().at("org.example.Chat.desktop");
    EXPECT_EQ(chat.origin, AppOrigin::flatpakUser);
    EXPECT_FALSE(chat.isSystem);
    EXPECT_FALSE(chat.isUserRemovable);
    const std::optional<QString> refusal = service().removalRefusal(chat);
    ASSERT_TRUE(refusal);
    EXPECT_TRUE(refusal->contains(QStringLiteral("flatpak uninstall --user org.example.Chat"))) << refusal->toStdString();
    const std::vector<CleanableItem> related = service().findRelatedFiles(chat, CancellationToken::never());
    // Exactly one item: the data folder is offered, but nothing from the Flatpak installation
    // under ~/.local/share, which is left to the flatpak command.
    ASSERT_EQ(related.size(), 1u);
    EXPECT_EQ(related[0].url, home / ".var/app/org.example.Chat");
}
} // namespace appinventoryservicetest
