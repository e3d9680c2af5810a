#include "common/BrowserDataCatalog.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr const char* kChrome = "Library/Application Support/Google/Chrome";
constexpr const char* kEdge = "Library/Application Support/Microsoft Edge";
constexpr const char* kFirefox = "Library/Application Support/Firefox/Profiles";

std::vector<std::string> relativeTo(const fs::path& home, const std::vector<fs::path>& paths)
{
    std::vector<std::string> out;
    for (const fs::path& path : paths)
        out.push_back(path.lexically_relative(home).native());
    return out;
}

std::vector<std::string> names(const std::vector<fs::path>& folders)
{
    std::vector<std::string> out;
    for (const fs::path& folder : folders)
        out.push_back(folder.filename().native());
    return out;
}

} // namespace

// With no profile folders on disk: every fixed entry, exactly, and nothing per profile.
TEST(BrowserDataCatalog, FixedEntriesWithoutProfiles)
{
    TempDir home;
    struct Case {
        BrowserKind browser;
        BrowserDataKind kind;
        std::vector<std::string> expected;
    };
    using K = BrowserDataKind;
    const std::vector<Case> cases{
        {BrowserKind::safari, K::cache, {"Library/Caches/com.apple.Safari", "Library/Containers/com.apple.Safari/Data/Library/Caches"}},
        {BrowserKind::safari, K::cookies, {"Library/Containers/com.apple.Safari/Data/Library/Cookies"}},
        {BrowserKind::safari, K::history, {"Library/Safari/History.db", "Library/Safari/History.db-wal", "Library/Safari/History.db-shm"}},
        {BrowserKind::safari, K::session, {"Library/Safari/LastSession.plist", "Library/Safari/SessionState"}},
        {BrowserKind::safari, K::downloads, {"Library/Safari/Downloads.plist"}},
        {BrowserKind::safari, K::loginData, {}},
        {BrowserKind::chrome, K::cache, {"Library/Caches/Google/Chrome", "Library/Caches/com.google.Chrome"}},
        {BrowserKind::edge, K::cache, {"Library/Caches/Microsoft Edge", "Library/Caches/com.microsoft.edgemac"}},
        {BrowserKind::firefox, K::cache, {"Library/Caches/Firefox", "Library/Caches/org.mozilla.firefox"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(relativeTo(home.path(), BrowserDataCatalog::paths(c.browser, c.kind, home.path())), c.expected)
            << rawValue(c.browser).toStdString() << "." << rawValue(c.kind).toStdString();

    for (BrowserKind browser : {BrowserKind::chrome, BrowserKind::edge, BrowserKind::firefox}) {
        for (BrowserDataKind kind : allBrowserDataKinds()) {
            if (kind == K::cache)
                continue;
            EXPECT_TRUE(BrowserDataCatalog::paths(browser, kind, home.path()).empty())
                << rawValue(browser).toStdString() << "." << rawValue(kind).toStdString();
        }
    }

    // Entries are the home joined with the relative path, whatever the home's spelling.
    const fs::path spelled(home.path().native() + "/");
    EXPECT_EQ(BrowserDataCatalog::paths(BrowserKind::safari, K::downloads, spelled).front(),
              home / "Library/Safari/Downloads.plist");
}

TEST(BrowserDataCatalog, ChromiumProfilesAreDefaultAndProfileSpaceFoldersOnly)
{
    TempDir home;
    for (const char* folder : {"Default", "Profile 1", "Profile 2", "System Profile", "Guest Profile", "Profiles", "default"})
        home.makeDir(fs::path(kChrome) / folder);
    home.writeText(fs::path(kChrome) / "Profile 3", "a file, not a profile");
    fs::create_directory_symlink(home / kChrome / "Default", home / kChrome / "Profile 9");

    std::vector<std::string> found = names(BrowserDataCatalog::chromiumProfiles(kChrome, home.path()));
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::string>{"Default", "Profile 1", "Profile 2"}));
    for (const fs::path& profile : BrowserDataCatalog::chromiumProfiles(kChrome, home.path()))
        EXPECT_EQ(profile.parent_path(), home / kChrome);

    EXPECT_TRUE(BrowserDataCatalog::chromiumProfiles(kEdge, home.path()).empty());
}

TEST(BrowserDataCatalog, PerProfileEntriesRunOnePassPerNameWithCompanions)
{
    TempDir home;
    home.makeDir(fs::path(kChrome) / "Default");
    home.makeDir(fs::path(kChrome) / "Profile 2");
    home.makeDir(fs::path(kEdge) / "Default");
    // Listing order, which the catalogue keeps.
    const std::vector<std::string> p = names(BrowserDataCatalog::chromiumProfiles(kChrome, home.path()));
    ASSERT_EQ(p.size(), 2u);
    const std::string A = std::string(kChrome) + "/" + p[0];
    const std::string B = std::string(kChrome) + "/" + p[1];

    EXPECT_EQ(relativeTo(home.path(), BrowserDataCatalog::paths(BrowserKind::chrome, BrowserDataKind::cookies, home.path())),
              (std::vector<std::string>{A + "/Cookies", A + "/Cookies-wal", A + "/Cookies-shm",
                                        B + "/Cookies", B + "/Cookies-wal", B + "/Cookies-shm",
                                        A + "/Network/Cookies", A + "/Network/Cookies-wal", A + "/Network/Cookies-shm",
                                        B + "/Network/Cookies", B + "/Network/Cookies-wal", B + "/Network/Cookies-shm"}));
    EXPECT_EQ(relativeTo(home.path(), BrowserDataCatalog::paths(BrowserKind::chrome, BrowserDataKind::history, home.path())),
              (std::vector<std::string>{A + "/History", A + "/History-wal", A + "/History-shm",
                                        B + "/History", B + "/History-wal", B + "/History-shm"}));
    EXPECT_EQ(relativeTo(home.path(), BrowserDataCatalog::paths(BrowserKind::chrome, BrowserDataKind::session, home.path())),
              (std::vector<std::string>{A + "/Sessions", B + "/Sessions", A + "/Current Session", B + "/Current Session",
                                        A + "/Current Tabs", B + "/Current Tabs"}));
    EXPECT_EQ(relativeTo(home.path(), BrowserDataCatalog::paths(BrowserKind::chrome, BrowserDataKind::loginData, home.path())),
              (std::vector<std::string>{A + "/Login Data", A + "/Login Data-wal", A + "/Login Data-shm",
                                        B + "/Login Data", B + "/Login Data-wal", B + "/Login Data-shm"}));
    EXPECT_TRUE(BrowserDataCatalog::paths(BrowserKind::chrome, BrowserDataKind::downloads, home.path()).empty());

    const std::string E = std::string(kEdge) + "/Default";
    EXPECT_EQ(relativeTo(home.path(), BrowserDataCatalog::paths(BrowserKind::edge, BrowserDataKind::session, home.path())),
              (std::vector<std::string>{E + "/Sessions"}));
    EXPECT_EQ(BrowserDataCatalog::paths(BrowserKind::edge, BrowserDataKind::cookies, home.path()).size(), 6u);
}

TEST(BrowserDataCatalog, EveryVisibleFirefoxProfileFolderCounts)
{
    TempDir home;
    home.makeDir(fs::path(kFirefox) / "abc123.default-release");
    home.makeDir(fs::path(kFirefox) / "zz.work");
    home.makeDir(fs::path(kFirefox) / ".hidden-profile");
    home.writeText(fs::path(kFirefox) / "profiles.ini", "not a folder");

    const std::vector<fs::path> cookies = BrowserDataCatalog::paths(BrowserKind::firefox, BrowserDataKind::cookies, home.path());
    ASSERT_EQ(cookies.size(), 6u);
    const fs::path first = cookies[0].parent_path();
    EXPECT_EQ(cookies[0].filename(), "cookies.sqlite");
    EXPECT_EQ(cookies[1], first / "cookies.sqlite-wal");
    EXPECT_EQ(cookies[2], first / "cookies.sqlite-shm");
    EXPECT_NE(cookies[3].parent_path(), first);

    const std::vector<fs::path> session = BrowserDataCatalog::paths(BrowserKind::firefox, BrowserDataKind::session, home.path());
    ASSERT_EQ(session.size(), 2u);
    for (const fs::path& entry : session) {
        EXPECT_EQ(entry.filename(), "sessionstore-backups");
        EXPECT_NE(entry.parent_path().filename().native().front(), '.');
    }
    EXPECT_TRUE(BrowserDataCatalog::paths(BrowserKind::firefox, BrowserDataKind::history, home.path()).empty());
    EXPECT_TRUE(BrowserDataCatalog::paths(BrowserKind::firefox, BrowserDataKind::loginData, home.path()).empty());
}
