/*
 * Pins down which paths BrowserDataCatalog gives for a browser and a kind of data, and in which
 * order. Each test starts from a temporary home, creates the profile folders it needs, then asks
 * paths() or chromiumProfiles() and compares the answer, mostly as text relative to that home.
 * Fixed cache locations are listed whether or not they exist, while per-profile entries depend on
 * the profile folders found on disk, so the folders must be made before the call. Most lists are
 * compared whole, which makes an extra, missing or reordered entry fail.
 */
#include "common/BrowserDataCatalog.h"

#include "platform/DesktopLocations.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>

namespace fs = std::filesystem;

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace browserdatacatalogtest {
namespace {

// Profile parents of a fixture home with no XDG variables set.
constexpr const char* kChrome = ".config/google-chrome";
// Flatpak gives each application its own tree below .var/app, with `config` and `cache` in place
// of .config and .cache.
constexpr const char* kChromeFlatpak = ".var/app/com.google.Chrome/config/google-chrome";
constexpr const char* kEdge = ".config/microsoft-edge";
constexpr const char* kFirefox = ".mozilla/firefox";
constexpr const char* kFirefoxFlatpak = ".var/app/org.mozilla.firefox/.mozilla/firefox";
// Snap's `common` folder is shared by the revisions of a package; the usual home layout repeats
// below it.
constexpr const char* kFirefoxSnap = "snap/firefox/common/.mozilla/firefox";

// Turns absolute results into short text and keeps their order. The work is purely lexical: no
// link is resolved and nothing has to exist, so listed but absent folders compare too. A path
// outside `home` would show up with a leading "..".
std::vector<std::string> relativeTo(const fs::path& home, const std::vector<fs::path>& paths)
{
    std::vector<std::string> out;
    for (const fs::path& path : paths)
        out.push_back(path.lexically_relative(home).native());
    return out;
}

// `base`/`tail` as text, for the expected lists.
std::string r(const fs::path& base, const char* tail)
{
    // `tail` must not start with a slash, since an absolute right-hand side would replace `base`.
    return (base / tail).native();
}

// Keeps only the last part of each path, in the order given. Callers that need a fixed order sort
// the result themselves.
std::vector<std::string> names(const std::vector<fs::path>& folders)
{
    std::vector<std::string> out;
    for (const fs::path& folder : folders)
        out.push_back(folder.filename().native());
    return out;
}

// The compiled shaders the Chrome family keeps beside the profiles of each form, one pass per
// name over the forms in order.
std::vector<std::string> besideProfiles(std::initializer_list<const char*> parents)
{
    // The name is the outer loop: parents a and b give a/ShaderCache, b/ShaderCache,
    // a/GrShaderCache, b/GrShaderCache. Swapping the loops would group by parent and no longer
    // match the catalogue.
    std::vector<std::string> out;
    for (const char* name : {"ShaderCache", "GrShaderCache"})
        for (const char* parent : parents)
            out.push_back(r(parent, name));
    return out;
}

// Takes `a` by value, so the appending happens on a copy and the caller's list stays as it was.
std::vector<std::string> joined(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace

// With no profile folders on disk: every cache folder of every form and channel, exactly, once,
// the Chrome family's shader caches beside where its profiles would be, and nothing per profile.
TEST(BrowserDataCatalog, CacheFoldersOfEveryFormWithoutProfiles)
{
    TempDir home;
    using K = BrowserDataKind;
    // Four cache folders come first, then two shader names over four profile parents, which makes
    // 12 entries. The home is empty, so none of them exists on disk.
    EXPECT_EQ(relativeTo(home.path(), BrowserDataCatalog::paths(BrowserKind::chrome, K::cache, home.path())),
              joined({".cache/google-chrome", ".cache/google-chrome-beta", ".cache/google-chrome-unstable",
                      ".var/app/com.google.Chrome/cache/google-chrome"},
                     besideProfiles({".config/google-chrome", ".config/google-chrome-beta",
                                     ".config/google-chrome-unstable", kChromeFlatpak})));
    // Three forms give 3 + 6 = 9 entries. The Snap form keeps its profiles directly in `chromium`
    // below `common`, without a .config level, while its cache does sit below .cache.
    EXPECT_EQ(relativeTo(home.path(), BrowserDataCatalog::paths(BrowserKind::chromium, K::cache, home.path())),
              joined({".cache/chromium", ".var/app/org.chromium.Chromium/cache/chromium",
                      "snap/chromium/common/.cache/chromium"},
                     besideProfiles({".config/chromium", ".var/app/org.chromium.Chromium/config/chromium",
                                     "snap/chromium/common/chromium"})));
    // Edge has three native channels and a Flatpak form, so again 4 + 8 entries.
    EXPECT_EQ(relativeTo(home.path(), BrowserDataCatalog::paths(BrowserKind::edge, K::cache, home.path())),
              joined({".cache/microsoft-edge", ".cache/microsoft-edge-beta", ".cache/microsoft-edge-dev",
                      ".var/app/com.microsoft.Edge/cache/microsoft-edge"},
                     besideProfiles({".config/microsoft-edge", ".config/microsoft-edge-beta",
                                     ".config/microsoft-edge-dev", ".var/app/com.microsoft.Edge/config/microsoft-edge"})));
    // Both native layouts of Firefox share one cache folder.
    EXPECT_EQ(relativeTo(home.path(), BrowserDataCatalog::paths(BrowserKind::firefox, K::cache, home.path())),
              (std::vector<std::string>{".cache/mozilla/firefox", ".var/app/org.mozilla.firefox/cache/mozilla/firefox",
                                        "snap/firefox/common/.cache/mozilla/firefox"}));
    // Safari must come back empty for each kind, the cache included. The other browsers skip the
    // cache kind, whose lists were checked above, and have nothing else to offer without profiles.
    for (BrowserDataKind kind : allBrowserDataKinds()) {
        EXPECT_TRUE(BrowserDataCatalog::paths(BrowserKind::safari, kind, home.path()).empty());
        if (kind == K::cache)
            continue;
        for (BrowserKind browser : {BrowserKind::chrome, BrowserKind::chromium, BrowserKind::edge, BrowserKind::firefox})
            EXPECT_TRUE(BrowserDataCatalog::paths(browser, kind, home.path()).empty())
                << rawValue(browser).toStdString() << "." << rawValue(kind).toStdString();
    }
}

// The caches the Chrome family rebuilds in each profile belong to the cache item, one pass per
// name over every profile of every form; the site storage beside them belongs to no item.
TEST(BrowserDataCatalog, ChromiumProfilesAddTheirRebuiltCachesToTheCacheItem)
{
    TempDir home;
    // Only CacheStorage is really created below a profile. The other cache names are expected all
    // the same, which shows that a profile's entries are listed without checking that each one
    // exists.
    home.makeDir(fs::path(kChrome) / "Default/Service Worker/CacheStorage");
    home.makeDir(fs::path(kChromeFlatpak) / "Profile 1");
    home.makeDir(fs::path(kEdge) / "Default");
    const fs::path D = fs::path(kChrome) / "Default";
    const fs::path F = fs::path(kChromeFlatpak) / "Profile 1";
    const fs::path E = fs::path(kEdge) / "Default";

    const std::vector<std::string> chrome =
        relativeTo(home.path(), BrowserDataCatalog::paths(BrowserKind::chrome, BrowserDataKind::cache, home.path()));
    // Four cache folders, five names over two profiles, and two shader names over four parents.
    // This has to be an ASSERT: the iterators below would run past the end of a shorter list.
    ASSERT_EQ(chrome.size(), 4u + 10u + 8u);
    // Positions 4 to 13 are the per-profile block, between the fixed cache folders and the shader
    // caches beside the profiles. Within it each name visits the native profile before the Flatpak
    // one.
    EXPECT_EQ(std::vector<std::string>(chrome.begin() + 4, chrome.begin() + 14),
              (std::vector<std::string>{r(D, "Service Worker/CacheStorage"), r(F, "Service Worker/CacheStorage"),
                                        r(D, "Service Worker/ScriptCache"), r(F, "Service Worker/ScriptCache"),
                                        r(D, "GPUCache"), r(F, "GPUCache"), r(D, "DawnCache"), r(F, "DawnCache"),
                                        r(D, "GrShaderCache"), r(F, "GrShaderCache")}));
    const std::vector<std::string> edge =
        relativeTo(home.path(), BrowserDataCatalog::paths(BrowserKind::edge, BrowserDataKind::cache, home.path()));
    // A single profile gives five entries, right after Edge's four cache folders.
    EXPECT_EQ(std::vector<std::string>(edge.begin() + 4, edge.begin() + 9),
              (std::vector<std::string>{r(E, "Service Worker/CacheStorage"), r(E, "Service Worker/ScriptCache"),
                                        r(E, "GPUCache"), r(E, "DawnCache"), r(E, "GrShaderCache")}));

    // Nothing of the profile's own storage is in any item: not the service workers' database,
    // IndexedDB, Local Storage, nor the profile or the "Service Worker" folder itself.
    for (BrowserDataKind kind : allBrowserDataKinds()) {
        // Goes through each kind, so an entry filed under the wrong item would be noticed as well.
        for (const std::string& entry :
             relativeTo(home.path(), BrowserDataCatalog::paths(BrowserKind::chrome, kind, home.path()))) {
            // The comparison is for the exact path. "Service Worker/CacheStorage" may therefore be
            // listed, while its parent may not, because listing the parent would take in the
            // database beside it.
            for (const char* storage : {"Service Worker", "Service Worker/Database", "IndexedDB", "Local Storage"})
                EXPECT_NE(entry, r(D, storage)) << rawValue(kind).toStdString();
            EXPECT_NE(entry, D.native());
        }
    }
}

// The cache location comes from the environment held by the table, not from a fixed .cache below
// the home.
TEST(BrowserDataCatalog, CachesFollowTheCacheHomeOfTheTable)
{
    TempDir tmp;
    // Stands in for the process environment. Answering std::nullopt means the variable is unset,
    // so only the cache location moves.
    const platform::DesktopLocations table(tmp / "home", [&](const char* name) -> std::optional<std::string> {
        // Wrapping the name in a string_view compares characters; comparing two `const char*`
        // would compare addresses.
        if (std::string_view(name) == "XDG_CACHE_HOME")
            return (tmp / "elsewhere/cache").native();
        return std::nullopt;
    });
    // The first entry is the native cache folder. It lies outside the home, so it is compared as
    // an absolute path.
    EXPECT_EQ(BrowserDataCatalog::paths(BrowserKind::chrome, BrowserDataKind::cache, table).front(),
              tmp / "elsewhere/cache/google-chrome");
}

TEST(BrowserDataCatalog, ChromiumProfilesAreDefaultAndProfileSpaceFoldersOnly)
{
    TempDir home;
    // Near misses surround the three real profiles: "Profiles" lacks the space and number,
    // "default" differs in case, and "System Profile" and "Guest Profile" end with the word
    // instead of starting with it. The case check needs a file system that tells "Default" from
    // "default".
    for (const char* folder : {"Default", "Profile 1", "Profile 2", "System Profile", "Guest Profile", "Profiles", "default"})
        home.makeDir(fs::path(kChrome) / folder);
    // The name fits the pattern, so only the check for a folder can leave it out.
    home.writeText(fs::path(kChrome) / "Profile 3", "a file, not a profile");
    home.writeText(fs::path(kChrome) / "Local State", "{}");
    // This name fits too and leads to a real profile. Following the link would count Default
    // twice.
    fs::create_directory_symlink(home / kChrome / "Default", home / kChrome / "Profile 9");

    std::vector<std::string> found = names(BrowserDataCatalog::chromiumProfiles(home / kChrome));
    // Directory listings come in no particular order, so the names are sorted before comparing.
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::string>{"Default", "Profile 1", "Profile 2"}));
    // The result holds full paths directly below the parent, not bare names.
    for (const fs::path& profile : BrowserDataCatalog::chromiumProfiles(home / kChrome))
        EXPECT_EQ(profile.parent_path(), home / kChrome);

    // Edge's parent was never created; a missing folder gives an empty list instead of an error.
    EXPECT_TRUE(BrowserDataCatalog::chromiumProfiles(home / kEdge).empty());
}

// Two native profiles and one Flatpak profile are enough to tell "one pass per name" from "one
// pass per profile".
TEST(BrowserDataCatalog, PerProfileEntriesRunOnePassPerNameOverEveryForm)
{
    TempDir home;
    home.makeDir(fs::path(kChrome) / "Default");
    home.makeDir(fs::path(kChrome) / "Profile 2");
    home.makeDir(fs::path(kChromeFlatpak) / "Default");
    home.makeDir(fs::path(kEdge) / "Default");
    // Listing order, which the catalogue keeps.
    const std::vector<std::string> p = names(BrowserDataCatalog::chromiumProfiles(home / kChrome));
    // Guards p[0] and p[1] below.
    ASSERT_EQ(p.size(), 2u);
    // A and B take whichever order the listing gave, so the expected lists hold on file systems
    // that list the two folders the other way round.
    const fs::path A = fs::path(kChrome) / p[0];
    const fs::path B = fs::path(kChrome) / p[1];
    const fs::path F = fs::path(kChromeFlatpak) / "Default";

    // Cookies can live in two places, and each counts as one name: the first pass covers A, B and
    // F, then the second does. A database stays together with its -wal and -shm companions, so the
    // total is 2 x 3 x 3 = 18.
    EXPECT_EQ(relativeTo(home.path(), BrowserDataCatalog::paths(BrowserKind::chrome, BrowserDataKind::cookies, home.path())),
              (std::vector<std::string>{r(A, "Cookies"), r(A, "Cookies-wal"), r(A, "Cookies-shm"),
                                        r(B, "Cookies"), r(B, "Cookies-wal"), r(B, "Cookies-shm"),
                                        r(F, "Cookies"), r(F, "Cookies-wal"), r(F, "Cookies-shm"),
                                        r(A, "Network/Cookies"), r(A, "Network/Cookies-wal"), r(A, "Network/Cookies-shm"),
                                        r(B, "Network/Cookies"), r(B, "Network/Cookies-wal"), r(B, "Network/Cookies-shm"),
                                        r(F, "Network/Cookies"), r(F, "Network/Cookies-wal"), r(F, "Network/Cookies-shm")}));
    // A single database name, so one pass with three files for each profile.
    EXPECT_EQ(relativeTo(home.path(), BrowserDataCatalog::paths(BrowserKind::chrome, BrowserDataKind::history, home.path())),
              (std::vector<std::string>{r(A, "History"), r(A, "History-wal"), r(A, "History-shm"),
                                        r(B, "History"), r(B, "History-wal"), r(B, "History-shm"),
                                        r(F, "History"), r(F, "History-wal"), r(F, "History-shm")}));
    // Session names have no companion files: three names over three profiles give nine entries,
    // grouped by name.
    EXPECT_EQ(relativeTo(home.path(), BrowserDataCatalog::paths(BrowserKind::chrome, BrowserDataKind::session, home.path())),
              (std::vector<std::string>{r(A, "Sessions"), r(B, "Sessions"), r(F, "Sessions"),
                                        r(A, "Current Session"), r(B, "Current Session"), r(F, "Current Session"),
                                        r(A, "Current Tabs"), r(B, "Current Tabs"), r(F, "Current Tabs")}));
    // Nine is three files for each of the three profiles; the Edge check at the end spells out
    // such a set.
    EXPECT_EQ(BrowserDataCatalog::paths(BrowserKind::chrome, BrowserDataKind::loginData, home.path()).size(), 9u);
    // Downloads yield nothing even though profiles exist.
    EXPECT_TRUE(BrowserDataCatalog::paths(BrowserKind::chrome, BrowserDataKind::downloads, home.path()).empty());

    const fs::path E = fs::path(kEdge) / "Default";
    // Edge lists only "Sessions", where Chrome also has "Current Session" and "Current Tabs".
    EXPECT_EQ(relativeTo(home.path(), BrowserDataCatalog::paths(BrowserKind::edge, BrowserDataKind::session, home.path())),
              (std::vector<std::string>{r(E, "Sessions")}));
    EXPECT_EQ(relativeTo(home.path(), BrowserDataCatalog::paths(BrowserKind::edge, BrowserDataKind::loginData, home.path())),
              (std::vector<std::string>{r(E, "Login Data"), r(E, "Login Data-wal"), r(E, "Login Data-shm")}));
}

// Chromium's native, Flatpak and Snap profiles, and Chrome's and Edge's other channels, are
// read like Chrome's own, each form in table order.
TEST(BrowserDataCatalog, ChromiumFormsAndReleaseChannelsHoldProfilesOfTheirOwn)
{
    // One home serves all three cases. A browser reads only its own parents, so folders left by an
    // earlier case do not show up in a later one.
    TempDir home;
    struct Case {
        BrowserKind browser;
        std::vector<const char*> parents;  // in the catalogue's form order
    };
    for (const Case& c : {Case{BrowserKind::chromium, {".config/chromium", ".var/app/org.chromium.Chromium/config/chromium",
                                                       "snap/chromium/common/chromium"}},
                          Case{BrowserKind::chrome, {".config/google-chrome-beta", ".config/google-chrome-unstable"}},
                          Case{BrowserKind::edge, {".config/microsoft-edge-beta", ".config/microsoft-edge-dev"}}}) {
        // The expected list grows in the order of `parents`, so that order has to match the
        // catalogue's. Each parent gets just one profile, which keeps the directory listing order
        // out of the result.
        std::vector<std::string> expected;
        for (const char* parent : c.parents) {
            home.makeDir(fs::path(parent) / "Default");
            expected.push_back(r(parent, "Default/History"));
            expected.push_back(r(parent, "Default/History-wal"));
            expected.push_back(r(parent, "Default/History-shm"));
        }
        // Runs once all parents of the case exist. Chrome's stable and Flatpak parents and Edge's
        // stable and Flatpak parents are absent and add nothing.
        EXPECT_EQ(relativeTo(home.path(), BrowserDataCatalog::paths(c.browser, BrowserDataKind::history, home.path())),
                  expected)
            << rawValue(c.browser).toStdString();
    }
    // Uses the three Chromium profiles made by the first case: 3 names x 3 profiles = 9.
    EXPECT_EQ(BrowserDataCatalog::paths(BrowserKind::chromium, BrowserDataKind::session, home.path()).size(), 9u)
        << "Chromium keeps Chrome's three session names";
}

// Without profiles.ini every visible folder of the profile parent is a profile, but Firefox's own
// "Crash Reports" and "Pending Pings" never are; a profiles.ini that is not a key file counts as
// none.
TEST(BrowserDataCatalog, WithoutProfilesIniEveryVisibleFirefoxProfileFolderOfEveryFormCounts)
{
    TempDir home;
    home.makeDir(fs::path(kFirefox) / "abc123.default-release");
    // Left out because its name starts with a dot.
    home.makeDir(fs::path(kFirefox) / ".hidden-profile");
    home.makeDir(fs::path(kFirefox) / "Crash Reports/events");
    home.makeDir(fs::path(kFirefox) / "Pending Pings");
    // The text has no section at all, so the folder listing is used as if the file were absent.
    home.writeText(fs::path(kFirefox) / "profiles.ini", "not a key file");
    home.makeDir(fs::path(kFirefoxFlatpak) / "flat.default");
    home.makeDir(fs::path(kFirefoxSnap) / "snap.default");

    // Native, Flatpak, then Snap. Of the four folders in the native parent only one survives, and
    // each profile brings the database with its two companions.
    EXPECT_EQ(relativeTo(home.path(), BrowserDataCatalog::paths(BrowserKind::firefox, BrowserDataKind::cookies, home.path())),
              (std::vector<std::string>{
                  r(kFirefox, "abc123.default-release/cookies.sqlite"),
                  r(kFirefox, "abc123.default-release/cookies.sqlite-wal"),
                  r(kFirefox, "abc123.default-release/cookies.sqlite-shm"),
                  r(kFirefoxFlatpak, "flat.default/cookies.sqlite"),
                  r(kFirefoxFlatpak, "flat.default/cookies.sqlite-wal"),
                  r(kFirefoxFlatpak, "flat.default/cookies.sqlite-shm"),
                  r(kFirefoxSnap, "snap.default/cookies.sqlite"),
                  r(kFirefoxSnap, "snap.default/cookies.sqlite-wal"),
                  r(kFirefoxSnap, "snap.default/cookies.sqlite-shm")}));
    // The session entry is a folder, so there is one path per profile and no companions.
    EXPECT_EQ(relativeTo(home.path(), BrowserDataCatalog::paths(BrowserKind::firefox, BrowserDataKind::session, home.path())),
              (std::vector<std::string>{r(kFirefox, "abc123.default-release/sessionstore-backups"),
                                        r(kFirefoxFlatpak, "flat.default/sessionstore-backups"),
                                        r(kFirefoxSnap, "snap.default/sessionstore-backups")}));
    // Profiles were found above, so these empty lists show that Firefox has no entries for the two
    // kinds, not that the search failed.
    EXPECT_TRUE(BrowserDataCatalog::paths(BrowserKind::firefox, BrowserDataKind::history, home.path()).empty());
    EXPECT_TRUE(BrowserDataCatalog::paths(BrowserKind::firefox, BrowserDataKind::loginData, home.path()).empty());
}

// profiles.ini names the profiles, in both native layouts: a relative Path below its folder, an
// absolute Path anywhere in the home folder. Other folders beside them are not profiles, and a
// profile outside the home folder, a missing one or a link is left out.
TEST(BrowserDataCatalog, ProfilesIniNamesTheFirefoxProfiles)
{
    TempDir tmp;
    // The home is a subfolder of the temporary directory, which leaves room for a profile that
    // really exists but lies outside the home.
    const fs::path home = tmp / "home";
    const fs::path elsewhere = tmp.makeDir("other-disk/ff");
    tmp.makeDir("home/.mozilla/firefox/x1.default-esr");
    // Exists beside the named profile but appears in no section, so it must not be listed.
    tmp.makeDir("home/.mozilla/firefox/stray.folder");
    tmp.makeDir("home/.mozilla/firefox/Crash Reports");
    tmp.makeDir("home/Profiles/work");
    tmp.makeDir("home/.config/mozilla/firefox/Profiles/y2.default-release");
    // The target is a valid profile that is also listed by its real path; only being a link rules
    // this one out.
    fs::create_directory_symlink(home / "Profiles/work", home / ".mozilla/firefox/linked");
    // Profile1 stands before Profile0 to show that the order of the file decides, not the number.
    // Profile2 is missing on disk, Profile3 lies outside the home, Profile4 is a link, and "../.."
    // from .mozilla/firefox arrives at the home folder itself, which is refused as a profile. The
    // Install section names a Default but has no Path, so it adds no second copy of
    // x1.default-esr.
    tmp.writeText("home/.mozilla/firefox/profiles.ini",
                  "[General]\nStartWithLastProfile=1\nVersion=2\n\n"
                  "[Profile1]\nName=work\nIsRelative=0\nPath=" + (home / "Profiles/work").native() + "\n\n"
                  "[Profile0]\nName=default-esr\nIsRelative=1\nPath=x1.default-esr\nDefault=1\n\n"
                  "[Profile2]\nName=gone\nIsRelative=1\nPath=missing.default\n\n"
                  "[Profile3]\nName=away\nIsRelative=0\nPath=" + elsewhere.native() + "\n\n"
                  "[Profile4]\nName=link\nIsRelative=1\nPath=linked\n\n"
                  "[Profile5]\nName=home\nIsRelative=1\nPath=../..\n\n"
                  "[Install4F96D1932A9F858E]\nDefault=x1.default-esr\nLocked=1\n");
    // The relative Path is resolved below this file's own folder, not below .mozilla/firefox.
    tmp.writeText("home/.config/mozilla/firefox/profiles.ini",
                  "[Profile0]\nName=default-release\nIsRelative=1\nPath=Profiles/y2.default-release\n");

    // An empty environment keeps XDG variables of the machine running the tests from moving the
    // folders.
    const platform::DesktopLocations table(home, platform::DesktopLocations::emptyEnvironment());
    // Two profiles survive from the first file, in section order, followed by the one from the
    // .config layout.
    EXPECT_EQ(relativeTo(home, BrowserDataCatalog::paths(BrowserKind::firefox, BrowserDataKind::session, table)),
              (std::vector<std::string>{"Profiles/work/sessionstore-backups", ".mozilla/firefox/x1.default-esr/sessionstore-backups",
                                        ".config/mozilla/firefox/Profiles/y2.default-release/sessionstore-backups"}));
}
} // namespace browserdatacatalogtest
