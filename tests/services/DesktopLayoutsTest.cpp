// Homes laid out as real Debian, Ubuntu and Fedora desktops leave them, each with its own
// browsers and applications: what the browser-data service and the inventory find there, and
// what each application's related files are.

#include "services/AppInventoryService.h"
#include "services/BrowserCleanerService.h"

#include "ScanServiceTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace scantest;

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace desktoplayoutstest {
namespace {

// Both values go in verbatim, with no escaping. An entry that needs further keys, such as the
// snap's in `ubuntu`, is written out by hand instead.
std::string entry(const std::string& name, const std::string& exec)
{
    return "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=" + exec + "\n";
}

// A desktop in a temporary folder: "home/…" is the user's, "sys/…" the system's.
class Desktop {
public:
    // Both roots lie in the same temporary folder, so every path taken from them belongs to this
    // one Desktop and must not be used with another.
    fs::path home() const { return m_dir / "home"; }
    fs::path sys() const { return m_dir / "sys"; }

    // The size matters only where a file stands for data; the callers pass 10 for programs that
    // merely have to exist. These helpers are const because they change the folder and no member,
    // unlike `package`.
    fs::path file(const std::string& relative, std::size_t bytes = 4000) const { return m_dir.writeFile(relative, bytes); }
    fs::path text(const std::string& relative, const std::string& content) const { return m_dir.writeText(relative, content); }
    // `target` is stored as given and resolved from the folder that holds the link: "2890" at
    // "sys/snap/chromium/current" leads to "sys/snap/chromium/2890". The target need not exist
    // yet, but a second link at the same place throws.
    void link(const std::string& target, const std::string& at) const
    {
        fs::create_directories((m_dir / at).parent_path());
        fs::create_symlink(target, m_dir / at);
    }

    // A Debian package that installed `files` (relative to the system tree, spelled as absolute).
    void package(const std::string& name, int kib, const std::vector<std::string>& files)
    {
        // One full path per line, as dpkg keeps its lists, but with the temporary system tree in
        // front. `f` must have no leading slash: joining an absolute path would drop `sys()` and
        // name a file of the real machine.
        std::string list;
        for (const std::string& f : files)
            list += (sys() / f).native() + "\n";
        // The list's file name carries the architecture, while the paragraph in the status file
        // has the bare package name.
        m_dir.writeText("sys/var/lib/dpkg/info/" + name + ":amd64.list", list);
        // The empty line at the end closes the paragraph, so the next package's fields don't run
        // into this one. Installed-Size is counted in KiB.
        m_status += "Package: " + name + "\nStatus: install ok installed\nInstalled-Size: " + std::to_string(kib)
                    + "\nVersion: 1.0\n\n";
        // Each call hands over all paragraphs gathered so far, not just its own: after the second
        // call in `debian` the text holds both chromium and firefox-esr.
        m_dir.writeText("sys/var/lib/dpkg/status", m_status);
    }

    // A Flatpak deployed in the installation at `root` ("sys/var/lib/flatpak" or the user's),
    // its entry exported.
    void flatpak(const std::string& root, const std::string& id, const std::string& name)
    {
        // The deployment follows Flatpak's own tree of architecture, branch and commit. With the
        // two links below, "current/active" under the application leads to "x86_64/stable/abc",
        // the folder that holds `files`.
        file(root + "/app/" + id + "/x86_64/stable/abc/files/bin/app", 20000);
        link("x86_64/stable", root + "/app/" + id + "/current");
        link("abc", root + "/app/" + id + "/x86_64/stable/active");
        // The entry is named after the application id, which is why the cases expect ids such as
        // "org.gnome.Podcasts.desktop".
        text(root + "/exports/share/applications/" + id + ".desktop", entry(name, "/usr/bin/flatpak run " + id));
    }

    // Points each source at the temporary tree, so the expectations don't depend on what the
    // machine running the test has installed. Not all of these folders exist in each layout:
    // Fedora's has no dpkg database, Debian's no snap folder.
    AppInventorySources sources() const
    {
        AppInventorySources s;
        s.entryFolders = {home() / ".local/share/applications", sys() / "usr/share/applications",
                          home() / ".local/share/flatpak/exports/share/applications",
                          sys() / "var/lib/flatpak/exports/share/applications", sys() / "var/lib/snapd/desktop/applications"};
        s.userEntries = home() / ".local/share/applications";
        s.userApplications = home() / "Applications";
        s.flatpakUser = home() / ".local/share/flatpak";
        s.flatpakSystem = sys() / "var/lib/flatpak";
        s.snapRoot = sys() / "snap";
        s.snapEntries = sys() / "var/lib/snapd/desktop/applications";
        s.packageDatabase = sys() / "var/lib/dpkg";
        s.programFolders = {sys() / "usr/bin"};
        // `.mozilla` in the home folder is not among these, and the Firefox entries of the cases
        // expect no related files.
        s.relatedFolders = {home() / ".config", home() / ".cache", home() / ".local/share", home() / ".local/state",
                            home() / ".var/app", home() / "snap"};
        s.configHome = home() / ".config";
        s.autostart = home() / ".config/autostart";
        return s;
    }

private:
    TempDir m_dir;
    // The dpkg status text so far; it has to outlive a single `package` call, as the file is
    // written from the whole of it.
    std::string m_status;
};

// Some files are here to be left out: "Crash Reports" and "Pending Pings" sit beside the Firefox
// profile but appear in no expectation. "Profile 1" has nothing but Login Data, so that item can
// only come from looking beyond the Default profile.
void debian(Desktop& d)
{
    // Chromium and Firefox ESR from Debian's packages.
    for (const char* f : {"home/.config/chromium/Default/Cookies", "home/.config/chromium/Default/History",
                          "home/.config/chromium/Profile 1/Login Data", "home/.cache/chromium/Default/Cache/Cache_Data/x",
                          "home/.mozilla/firefox/x1.default-esr/cookies.sqlite",
                          "home/.mozilla/firefox/x1.default-esr/sessionstore-backups/recovery.jsonlz4",
                          "home/.mozilla/firefox/Crash Reports/events/x", "home/.mozilla/firefox/Pending Pings/x",
                          "home/.cache/mozilla/firefox/x1.default-esr/cache2/x"})
        d.file(f);
    // Two sections name the same profile, x1.default-esr, yet its cookies are expected just once.
    d.text("home/.mozilla/firefox/profiles.ini",
           "[Install3B6073811A6ABF12]\nDefault=x1.default-esr\n\n[Profile0]\nName=default-esr\nIsRelative=1\n"
           "Path=x1.default-esr\nDefault=1\n\n[General]\nStartWithLastProfile=1\nVersion=2\n");
    // The entries below give bare command names, and this is the one folder `sources` lists for
    // programs.
    d.file("sys/usr/bin/chromium", 10);
    d.file("sys/usr/bin/firefox-esr", 10);
    d.text("sys/usr/share/applications/chromium.desktop", entry("Chromium", "chromium %U"));
    d.text("sys/usr/share/applications/firefox-esr.desktop", entry("Firefox ESR", "firefox-esr %u"));
    // The file list claims the entry as well as the program, which ties "chromium.desktop" to the
    // package; the case expects `debianPackage` and not removable.
    d.package("chromium", 250000, {"usr/bin/chromium", "usr/share/applications/chromium.desktop"});
    d.package("firefox-esr", 230000, {"usr/bin/firefox-esr", "usr/share/applications/firefox-esr.desktop"});
    // A web app Chromium made, which is the user's shortcut, not Chromium.
    d.text("home/.local/share/applications/chromium-abcdefghijklmnop-Default.desktop",
           entry("Mail", (d.sys() / "usr/bin/chromium").native() + " --profile-directory=Default --app-id=abcdefghijklmnop"));
}

// Chromium has nothing in `.config` or `.cache` here: its data is all below "snap/chromium", in
// the shared `common` folder and the one for revision 2890. The `-wal` file belongs to the cookie
// database and is expected together with it.
void ubuntu(Desktop& d)
{
    // Chromium as a Snap, and Firefox keeping its profiles in the config folder.
    for (const char* f : {"home/snap/chromium/common/chromium/Default/Cookies", "home/snap/chromium/common/chromium/Default/Sessions/x",
                          "home/snap/chromium/common/.cache/chromium/Default/Cache/x", "home/snap/chromium/2890/.config/x",
                          "home/.config/mozilla/firefox/Profiles/k9.default-release/cookies.sqlite",
                          "home/.config/mozilla/firefox/Profiles/k9.default-release/cookies.sqlite-wal",
                          "home/.cache/mozilla/firefox/k9.default-release/cache2/x"})
        d.file(f);
    // Path is relative to the folder of this file, so it includes "Profiles/"; the cache of the
    // same profile lies directly under ".cache/mozilla/firefox" without that part.
    d.text("home/.config/mozilla/firefox/profiles.ini",
           "[Profile0]\nName=default-release\nIsRelative=1\nPath=Profiles/k9.default-release\n");
    d.text("sys/snap/chromium/2890/meta/snap.yaml", "name: chromium\nversion: 120.0\n");
    d.link("2890", "sys/snap/chromium/current");
    // Written by hand for two things `entry` can't give: a command that stands behind `env` and a
    // variable, and the key that names the snap.
    d.text("sys/var/lib/snapd/desktop/applications/chromium_chromium.desktop",
           "[Desktop Entry]\nType=Application\nName=Chromium\nExec=env BAMF_DESKTOP_FILE_HINT=x /snap/bin/chromium %U\n"
           "X-SnapInstanceName=chromium\n");
    // It has the same file name as the snap's entry. The case expects it among that application's
    // related files and not as a second application.
    d.text("home/.config/autostart/chromium_chromium.desktop", entry("Chromium", "/snap/bin/chromium"));
}

void fedora(Desktop& d)
{
    // Flatpaks: Chromium for the whole system, a podcast player for this user; Firefox from the
    // distribution's own package (no Debian package database here).
    d.flatpak("sys/var/lib/flatpak", "org.chromium.Chromium", "Chromium");
    d.flatpak("home/.local/share/flatpak", "org.gnome.Podcasts", "Podcasts");
    // No profiles.ini is written for Firefox, and still its cookies are expected. Nor does it get
    // a cache, so the case has no "firefox.cache" item.
    for (const char* f : {"home/.var/app/org.chromium.Chromium/config/chromium/Default/History",
                          "home/.var/app/org.chromium.Chromium/cache/chromium/Default/Cache/x",
                          "home/.var/app/org.gnome.Podcasts/data/gnome-podcasts/podcasts.db",
                          "home/.mozilla/firefox/fx.default-release/cookies.sqlite"})
        d.file(f);
    // With no package database to claim it, this program's entry is expected as `systemFolder`.
    d.file("sys/usr/bin/firefox", 10);
    d.text("sys/usr/share/applications/org.mozilla.firefox.desktop", entry("Firefox", "firefox %u"));
}

// `id` is the file name of the desktop entry. `removable` is checked against both the
// application's flag and the inventory's refusal.
struct AppExpectation {
    const char* id;
    AppOrigin origin;
    bool removable;
    std::vector<std::string> related;  // relative to the home folder, largest first is not asserted
};

// The browsers are compared in order and the browser data as a whole map, so an item that is found
// but not listed fails the case just as a missing one does.
struct LayoutCase {
    const char* name;
    std::function<void(Desktop&)> build;
    std::vector<BrowserKind> browsers;
    std::map<std::string, std::vector<std::string>> browserData;  // item id -> its paths, relative to the home
    std::vector<AppExpectation> apps;
};

class DesktopLayouts : public ::testing::TestWithParam<LayoutCase> {};

// Works on the text of the paths without touching the disk, so links are not followed. A path
// outside the home would come out starting with ".." and match no expectation. Sorting makes the
// order in which a service reports its finds irrelevant.
std::vector<std::string> relative(const fs::path& home, const std::vector<fs::path>& paths)
{
    std::vector<std::string> out;
    for (const fs::path& path : paths)
        out.push_back(path.lexically_relative(home).native());
    std::sort(out.begin(), out.end());
    return out;
}

TEST_P(DesktopLayouts, FindTheBrowsersAndApplicationsOfTheLayout)
{
    const LayoutCase& c = GetParam();
    Desktop d;
    // The layout must be complete before the first service looks at it.
    c.build(d);

    const std::vector<BrowserKind> browsers = BrowserCleanerService::detectInstalled(d.home());
    EXPECT_EQ(browsers, c.browsers);
    std::map<std::string, std::vector<std::string>> data;
    // Collects for the browsers just detected, not the expected ones, so a failed detection shows
    // up in the data too.
    for (const BrowserDataItem& item : BrowserCleanerService::collectItems(browsers, d.home(), CancellationToken::never()))
        data[item.id().toStdString()] = relative(d.home(), item.paths);
    // A sorted copy, because `relative` sorts what was found while the table may list its paths in
    // any order.
    std::map<std::string, std::vector<std::string>> expected = c.browserData;
    for (auto& [id, paths] : expected)
        std::sort(paths.begin(), paths.end());
    EXPECT_EQ(data, expected);
    // Everything offered can be removed under the browser-data scope.
    const SafetyGuard guard = guardFor(d.home());
    // The collected paths were made relative for the comparison, so the home folder is put back in
    // front before the guard sees them.
    for (const auto& [id, paths] : data)
        for (const std::string& path : paths)
            EXPECT_FALSE(guard.refusal(d.home() / path, RemovalScope::browserData)) << path;

    const AppInventoryService inventory(d.sources(), guard, [] { return QStringLiteral("en"); });
    std::map<QString, InstalledApp> apps;
    for (const InstalledApp& app : inventory.scanApplications(QStringLiteral("en"), CancellationToken::never()))
        apps.emplace(app.id, app);
    // Equal counts, together with finding each expected id below, mean that no unexpected
    // application was listed.
    ASSERT_EQ(apps.size(), c.apps.size());
    for (const AppExpectation& e : c.apps) {
        SCOPED_TRACE(e.id);
        // Stops here on a missing id, as `at` on the next line would throw.
        ASSERT_TRUE(apps.count(QString::fromUtf8(e.id)));
        const InstalledApp& app = apps.at(QString::fromUtf8(e.id));
        EXPECT_EQ(app.origin, e.origin);
        EXPECT_EQ(app.isUserRemovable, e.removable);
        // The flag and the refusal must agree: an application that can't be removed has to come
        // with a reason, a removable one with none.
        EXPECT_EQ(inventory.removalRefusal(app).has_value(), !e.removable);
        std::vector<fs::path> related;
        // Runs for applications that can't be removed as well: Debian's Chromium still reports its
        // config and cache folders, and each must pass the guard under the application scope.
        for (const CleanableItem& item : inventory.findRelatedFiles(app, CancellationToken::never())) {
            related.push_back(item.url);
            EXPECT_FALSE(guard.refusal(item.url, RemovalScope::application)) << item.url;
        }
        std::vector<std::string> wanted = e.related;
        std::sort(wanted.begin(), wanted.end());
        EXPECT_EQ(relative(d.home(), related), wanted);
    }
}

using K = BrowserKind;

// Caches are expected as whole folders: ".cache/chromium", not the "Default/Cache" inside it. The
// web app is the one removable entry and must have no related files, although its command runs
// Chromium; otherwise removing the shortcut would offer the browser's own data. The names become
// part of the test names, so they must be unique and contain only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Linux, DesktopLayouts,
    ::testing::Values(
        LayoutCase{"DebianWithChromiumAndFirefoxEsr",
                   debian,
                   {K::chromium, K::firefox},
                   {{"chromium.cache", {".cache/chromium"}},
                    {"chromium.cookies", {".config/chromium/Default/Cookies"}},
                    {"chromium.history", {".config/chromium/Default/History"}},
                    {"chromium.loginData", {".config/chromium/Profile 1/Login Data"}},
                    {"firefox.cache", {".cache/mozilla/firefox"}},
                    {"firefox.cookies", {".mozilla/firefox/x1.default-esr/cookies.sqlite"}},
                    {"firefox.session", {".mozilla/firefox/x1.default-esr/sessionstore-backups"}}},
                   {{"chromium.desktop", AppOrigin::debianPackage, false, {".cache/chromium", ".config/chromium"}},
                    {"firefox-esr.desktop", AppOrigin::debianPackage, false, {}},
                    {"chromium-abcdefghijklmnop-Default.desktop", AppOrigin::userFolder, true, {}}}},
        LayoutCase{"UbuntuWithSnapChromiumAndFirefoxInTheConfigFolder",
                   ubuntu,
                   {K::chromium, K::firefox},
                   {{"chromium.cache", {"snap/chromium/common/.cache/chromium"}},
                    {"chromium.cookies", {"snap/chromium/common/chromium/Default/Cookies"}},
                    {"chromium.session", {"snap/chromium/common/chromium/Default/Sessions"}},
                    {"firefox.cache", {".cache/mozilla/firefox"}},
                    {"firefox.cookies", {".config/mozilla/firefox/Profiles/k9.default-release/cookies.sqlite",
                                         ".config/mozilla/firefox/Profiles/k9.default-release/cookies.sqlite-wal"}}},
                   {{"chromium_chromium.desktop", AppOrigin::snap, false,
                     {"snap/chromium", ".config/autostart/chromium_chromium.desktop"}}}},
        LayoutCase{"FedoraWithFlatpakApps",
                   fedora,
                   {K::chromium, K::firefox},
                   {{"chromium.cache", {".var/app/org.chromium.Chromium/cache/chromium"}},
                    {"chromium.history", {".var/app/org.chromium.Chromium/config/chromium/Default/History"}},
                    {"firefox.cookies", {".mozilla/firefox/fx.default-release/cookies.sqlite"}}},
                   {{"org.chromium.Chromium.desktop", AppOrigin::flatpakSystem, false, {".var/app/org.chromium.Chromium"}},
                    {"org.gnome.Podcasts.desktop", AppOrigin::flatpakUser, false, {".var/app/org.gnome.Podcasts"}},
                    {"org.mozilla.firefox.desktop", AppOrigin::systemFolder, false, {}}}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace desktoplayoutstest
