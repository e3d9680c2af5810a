/*
 * Checks which paths the removal policy lets through under each removal scope, and with which key
 * and argument it refuses the others. One fixture shares a single home between the rows of the
 * case tables; another makes a home per test, with XDG variables and a user-dirs.dirs of its own.
 * The tables compare refusal() with check(), which gives the same answer as localized text, and
 * with a frozen copy of the policy. The batch tests grow random trees and require the frozen and
 * the batch policies to answer as the plain one does. The decisions are asked for and nothing is
 * removed, so the shared home stays the same from test to test.
 */
#include "common/SafetyGuard.h"

#include "common/BrowserDataCatalog.h"
#include "common/LanguageState.h"
#include "common/Localized.h"
#include "platform/DesktopLocations.h"
#include "platform/FileSystemPaths.h"
#include "platform/HomeFolder.h"
#include "platform/PinnedItem.h"
#include "platform/TrashFolder.h"
#include "support/TempDir.h"

#include <QScopeGuard>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>

namespace fs = std::filesystem;

// Readable failures: the key and the argument, not the bytes.
void PrintTo(const SafetyGuard::Refusal& refusal, std::ostream* out)
{
    *out << refusal.key.toStdString() << "(" << refusal.argument.toStdString() << ")";
}

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace safetyguardtest {
namespace {

// One home in a temporary folder with the Linux layout, shared by every row:
//   ~/.cache/{com.example.app, google-chrome, mozilla/firefox, mozilla/other}
//   ~/.local/share/xorg/Xorg.0.log, ~/.local/share/Trash/{files/old.txt, info/old.txt.trashinfo}
//   ~/.config/google-chrome/{Default/Cookies, Profile 1/, Local State}, ~/.config/Example
//   ~/.mozilla/firefox/abc.default/{cookies.sqlite, places.sqlite}, a Flatpak Firefox's cache
//   ~/.local/state/example, ~/.var/app/org.example.App, ~/.gradle/caches
//   ~/Downloads, ~/Documents, ~/Desktop, ~/Applications/{Fernsby (the running program), Other.AppImage}
//   links: .cache/escape -> ~/Documents, .cache/alias -> .cache/com.example.app,
//          .cache/etc-link -> /etc, .cache/docs-link -> ~/Documents/inner,
//          .cache/chrome-alias -> .cache/google-chrome, .cache/loop -> itself,
//          abc.default/sessionstore-backups -> abc.default/cookies.sqlite,
//          ~/Videos -> <tmp>/elsewhere/movies, <tmp>/home-link -> ~
class GuardHome : public ::testing::Test {
public:
    // Runs once before the first test of a suite. The suites derived from this class each build
    // their own tree, and within a suite the tests share it, so a test that changed the tree would
    // change the answers of those after it.
    static void SetUpTestSuite()
    {
        // Has to be set first: dir(), home() and app() all read the folder through this pointer.
        s_dir = std::make_unique<TempDir>();
        const TempDir& d = *s_dir;
        // The contents do not matter to the tests, only that the entries exist under these names.
        for (const char* file : {"home/.cache/com.example.app/cache.db", "home/.cache/google-chrome/data",
                                 "home/.cache/mozilla/firefox/data", "home/.cache/mozilla/other/data",
                                 "home/.local/share/xorg/Xorg.0.log", "home/loose.txt",
                                 "home/.config/google-chrome/Default/Cookies", "home/.config/google-chrome/Local State",
                                 "home/.config/Example/settings.json", "home/.local/state/example/history",
                                 "home/.var/app/org.example.App/config/x",
                                 "home/.var/app/org.mozilla.firefox/cache/mozilla/firefox/data",
                                 "home/.mozilla/firefox/abc.default/cookies.sqlite",
                                 "home/.mozilla/firefox/abc.default/places.sqlite", "home/.gradle/caches/x",
                                 "home/.local/share/Trash/files/old.txt", "home/.local/share/Trash/info/old.txt.trashinfo",
                                 "home/Downloads/file.zip", "home/Documents/report.txt", "home/Documents/inner/notes.txt",
                                 "home/Applications/Fernsby/fernsby", "home/Applications/Other.AppImage",
                                 "home/snap/chromium/common/chromium/Default/Cookies",
                                 "home/snap/chromium/common/chromium/Local State",
                                 "home/.xsession-errors", "home/.xsession-errors.old", "home/.xsession-errors.bak",
                                 "elsewhere/movies/clip.mov"})
            d.writeText(file, "x");
        // An empty folder is enough to make a profile: the cookie paths of Profile 1 are allowed
        // without being on disk, while those of Profile 7, which is not made, are refused.
        d.makeDir("home/.config/google-chrome/Profile 1");
        d.makeDir("home/Desktop");
        // The byte 0xE9 is é in Latin-1 but no valid UTF-8 in this place, so the name gets through
        // only if paths are handled as bytes.
        d.writeText(std::string("home/Downloads/caf") + '\xe9' + ".bin", "latin1");
        const fs::path home = d / "home";
        // The links in the cache folder lead to three kinds of place: out of the cleaning roots
        // (escape, docs-link), to another entry of the same root (alias, chrome-alias), and to a
        // protected folder (etc-link).
        fs::create_directory_symlink(home / "Documents", home / ".cache/escape");
        fs::create_directory_symlink(home / ".cache/com.example.app", home / ".cache/alias");
        fs::create_directory_symlink("/etc", home / ".cache/etc-link");
        fs::create_directory_symlink(home / "Documents/inner", home / ".cache/docs-link");
        fs::create_directory_symlink(home / ".cache/google-chrome", home / ".cache/chrome-alias");
        // Following this link fails, as it names itself. Making it works, because creating a link
        // does not look at its target.
        fs::create_symlink(home / ".cache/loop", home / ".cache/loop");
        // Sits where the catalogue lists an entry for Firefox. Its target is a listed file as
        // well, yet the tests expect the link to be refused.
        fs::create_symlink(home / ".mozilla/firefox/abc.default/cookies.sqlite",
                           home / ".mozilla/firefox/abc.default/sessionstore-backups");
        // Here the root itself is a link and leads out of the home, so whatever is named under
        // ~/Videos resolves to a place outside.
        fs::create_directory_symlink(d / "elsewhere/movies", home / "Videos");
        // A second spelling of the whole home, for the tests that give the guard a linked home.
        fs::create_directory_symlink(home, d / "home-link");
    }
    // After this dir(), home() and app() may not be called until another suite has made its tree,
    // as the pointer they follow is null.
    static void TearDownTestSuite() { s_dir.reset(); }

    static fs::path dir() { return s_dir->path(); }
    static fs::path home() { return dir() / "home"; }
    // Plays the running program: the tests hand this folder to the guard as the application's
    // location.
    static fs::path app() { return home() / "Applications/Fernsby"; }

    // "~/x" is in the home, "@/x" in the temporary folder, anything else as written. "~/<up>"
    // climbs from the home with ".." to the folder one name below the root, however deep the
    // temporary folder lies.
    static fs::path expand(const std::string& spelled)
    {
        // For a home of /tmp/x/home the names are tmp, x and home. The loop adds ".." for i = 3
        // and i = 2, which leads to /tmp, one name below the root. The dots stay in the result,
        // because folding them is the guard's part.
        if (spelled == "~/<up>") {
            const fs::path names = home().relative_path();
            fs::path climbed = home();
            for (auto i = std::distance(names.begin(), names.end()); i > 1; --i)
                climbed /= "..";
            return climbed;
        }
        // substr(1) drops the tilde and keeps the slash, so "~/." becomes the home followed by
        // "/.". The text is joined as it stands, and dots, trailing slashes and odd bytes reach
        // the guard unchanged.
        if (spelled.rfind("~/", 0) == 0)
            return fs::path(home().native() + spelled.substr(1));
        if (spelled == "~")
            return home();
        if (spelled.rfind("@/", 0) == 0)
            return fs::path(dir().native() + spelled.substr(1));
        // Relative and empty spellings pass through here too; rows use them for the refusal of
        // what is no local file.
        return fs::path(spelled);
    }

    // The guard learns the program's location through a callback, and this one gives the test's
    // path instead of asking about the real executable. It holds its own copy of the path, since
    // the guard calls it after this function has returned.
    static SafetyGuard guardFor(const fs::path& home, fs::path application)
    {
        return SafetyGuard(home, [application] { return std::optional<fs::path>(application); });
    }

private:
    // One pointer for the suites derived from this class, which run one after the other. It is
    // null outside a suite's run.
    static inline std::unique_ptr<TempDir> s_dir;
};

// One path, one scope and the decision expected for them.
struct GuardCase {
    // Becomes the end of the test's name, so no two rows of the table may share it.
    const char* name;
    const char* path;
    RemovalScope scope;
    const char* key;       // nullptr: allowed
    // Compared in each refused row, so a row that leaves it out also states that the refusal
    // carries no argument.
    const char* argument = "";
};

// WithParamInterface adds the row alone. TestWithParam would bring a second ::testing::Test base
// beside the one GuardHome already has.
class GuardTable : public GuardHome, public ::testing::WithParamInterface<GuardCase> {};

// Asks for the same decision three ways: refusal(), a frozen copy and check(). A row states the
// answer once and all three have to give it.
TEST_P(GuardTable, DecidesAsTabled)
{
    const GuardCase& c = GetParam();
    const SafetyGuard guard = guardFor(home(), app());
    const fs::path path = expand(c.path);
    const std::optional<SafetyGuard::Refusal> refusal = guard.refusal(path, c.scope);
    // Stands before the split into allowed and refused rows, so it covers both; for an allowed
    // path two empty optionals are compared.
    EXPECT_EQ(guard.frozen().refusal(path, c.scope), refusal) << "a frozen policy decides alike";
    if (!c.key) {
        // The streamed text is evaluated when the expectation fails, and then refusal holds a
        // value. That is why it can be dereferenced here, in the branch for allowed paths.
        EXPECT_FALSE(refusal.has_value()) << path << " refused with " << refusal->key.toStdString() << " "
                                          << refusal->argument.toStdString();
        EXPECT_FALSE(guard.check(path, c.scope).has_value());
        return;
    }
    // Fatal, because the lines below dereference refusal and must not run without one.
    ASSERT_TRUE(refusal.has_value()) << path << " was allowed";
    EXPECT_EQ(refusal->key.toStdString(), c.key) << path;
    EXPECT_EQ(refusal->argument.toStdString(), c.argument) << path;
    // check() gives the same refusal as localized text.
    EXPECT_EQ(guard.check(path, c.scope), refusal->message());
}

constexpr RemovalScope cleaning = RemovalScope::cleaning;
constexpr RemovalScope userFiles = RemovalScope::userFiles;
constexpr RemovalScope application = RemovalScope::application;
constexpr RemovalScope browserData = RemovalScope::browserData;

// The first rule that applies names the refusal, so the order of the groups matters. "~/.cache"
// under cleaning is a root (8) but also holds browser caches (7), and gives guard.browserFlow.
// Prefixes match whole names: "/var/library/x" does not lie in "/var/lib". A path can have a
// different answer in each scope: Default/GPUCache of Chrome is allowed for browser data and sent
// to the browser flow under cleaning. A new row belongs to the rule that decides it.
INSTANTIATE_TEST_SUITE_P(Safety, GuardTable, ::testing::Values(
    // 1. Not a local file.
    GuardCase{"RelativePath", ".cache/x", cleaning, "guard.nonFile"},
    GuardCase{"EmptyPath", "", userFiles, "guard.nonFile"},
    // 3. Too close to the root of the disk.
    GuardCase{"DiskRoot", "/", cleaning, "guard.shallow"},
    GuardCase{"OneNameBelowRoot", "/home", userFiles, "guard.shallow"},
    GuardCase{"TrailingSeparatorFolded", "/tmp/", userFiles, "guard.shallow"},
    GuardCase{"DotDotClimbsToShallow", "~/<up>", cleaning, "guard.shallow"},
    GuardCase{"OptFolder", "/opt", application, "guard.shallow"},
    GuardCase{"TwoNamesPassTheShallowTest", "/home/someone/x", userFiles, "guard.outside"},
    // 4. Protected places; the first prefix in table order names the refusal.
    GuardCase{"SystemBeforeSystemApplications", "/System/Applications/Mail.app", application, "guard.protected", "/System"},
    GuardCase{"ProtectedPrefixItself", "/Library/Application Support/com.apple", application, "guard.protected",
              "/Library/Application Support/com.apple"},
    GuardCase{"ProtectedByWholeComponents", "/var/library/x", application, "guard.outside"},
    GuardCase{"UsrLib", "/usr/lib/x", cleaning, "guard.protected", "/usr"},
    GuardCase{"SystemDesktopEntry", "/usr/share/applications/x.desktop", application, "guard.protected", "/usr"},
    GuardCase{"PackageDatabase", "/var/lib/dpkg/status", application, "guard.protected", "/var/lib"},
    GuardCase{"Kernel", "/boot/vmlinuz", cleaning, "guard.protected", "/boot"},
    GuardCase{"InstalledSnaps", "/snap/firefox/current", application, "guard.protected", "/snap"},
    GuardCase{"RuntimeFolder", "/run/user/1000/x", cleaning, "guard.protected", "/run"},
    GuardCase{"Lib64", "/lib64/ld-linux-x86-64.so.2", cleaning, "guard.protected", "/lib64"},
    GuardCase{"SystemAutostart", "/etc/xdg/autostart/x.desktop", application, "guard.protected", "/etc"},
    GuardCase{"ResolvedFormInEtc", "~/.cache/etc-link/passwd", cleaning, "guard.protected", "/etc"},
    GuardCase{"LinkIntoEtcItself", "~/.cache/etc-link", cleaning, "guard.protected", "/etc"},
    // 5. The home folder itself, however spelled.
    GuardCase{"Home", "~", userFiles, "guard.home"},
    GuardCase{"HomeWithCurrentFolder", "~/.", cleaning, "guard.home"},
    GuardCase{"HomeThroughDotDot", "~/Documents/..", userFiles, "guard.home"},
    GuardCase{"LinkToTheHome", "@/home-link", userFiles, "guard.home"},
    // 6. The running program, anything in it and any folder holding it, under every scope.
    GuardCase{"CurrentApp", "~/Applications/Fernsby", application, "guard.currentApp"},
    GuardCase{"FileInCurrentApp", "~/Applications/Fernsby/fernsby", cleaning, "guard.currentApp"},
    GuardCase{"FolderHoldingCurrentApp", "~/Applications", application, "guard.currentApp"},
    GuardCase{"OtherAppBesideIt", "~/Applications/Other.AppImage", application, nullptr},
    // 7. Browser caches belong to the browser-data flow under cleaning.
    GuardCase{"ChromeCache", "~/.cache/google-chrome", cleaning, "guard.browserFlow"},
    GuardCase{"InsideChromeCache", "~/.cache/google-chrome/data", cleaning, "guard.browserFlow"},
    GuardCase{"FolderHoldingFirefoxCache", "~/.cache/mozilla", cleaning, "guard.browserFlow"},
    GuardCase{"SiblingOfFirefoxCache", "~/.cache/mozilla/other", cleaning, nullptr},
    GuardCase{"CacheHomeHoldsBrowserCaches", "~/.cache", cleaning, "guard.browserFlow"},
    GuardCase{"EdgeCacheNotOnDisk", "~/.cache/microsoft-edge", cleaning, "guard.browserFlow"},
    GuardCase{"ChromiumCache", "~/.cache/chromium/Default", cleaning, "guard.browserFlow"},
    GuardCase{"ChromeBetaCache", "~/.cache/google-chrome-beta", cleaning, "guard.browserFlow"},
    GuardCase{"EdgeDevCache", "~/.cache/microsoft-edge-dev", cleaning, "guard.browserFlow"},
    GuardCase{"LinkResolvingToChromeCache", "~/.cache/chrome-alias", cleaning, "guard.browserFlow"},
    GuardCase{"ChromeCacheUnderApplication", "~/.cache/google-chrome", application, nullptr},
    // 8. A root itself.
    GuardCase{"LogsRoot", "~/.local/share/xorg", cleaning, "guard.root", "xorg"},
    GuardCase{"TrashRoot", "~/.local/share/Trash/files", cleaning, "guard.trashRoot"},
    GuardCase{"GradleRoot", "~/.gradle", cleaning, "guard.root", ".gradle"},
    GuardCase{"DownloadsRootForUserFiles", "~/Downloads/", userFiles, "guard.root", "Downloads"},
    GuardCase{"RootThatIsALink", "~/Videos", userFiles, "guard.root", "Videos"},
    GuardCase{"FlatpakDataRoot", "~/.var/app", application, "guard.root", "app"},
    GuardCase{"MozillaRoot", "~/.mozilla", browserData, "guard.root", ".mozilla"},
    // 9. Inside and outside the roots.
    GuardCase{"CacheEntry", "~/.cache/com.example.app", cleaning, nullptr},
    GuardCase{"SessionLog", "~/.local/share/xorg/Xorg.0.log", cleaning, nullptr},
    GuardCase{"TrashedItem", "~/.local/share/Trash/files/old.txt", cleaning, nullptr},
    GuardCase{"TrashInfoIsNotARoot", "~/.local/share/Trash/info/old.txt.trashinfo", cleaning, "guard.outside"},
    GuardCase{"OtherPlatformsTrashSpelling", "~/.Trash/x", cleaning, "guard.outside"},
    GuardCase{"OtherPlatformsBuildProducts", "~/Library/Developer/Xcode/DerivedData/Proj-abc", cleaning, "guard.outside"},
    GuardCase{"GradleCache", "~/.gradle/caches", cleaning, nullptr},
    GuardCase{"DocumentUnderCleaning", "~/Documents/report.txt", cleaning, "guard.outside"},
    GuardCase{"DocumentUnderUserFiles", "~/Documents/report.txt", userFiles, nullptr},
    GuardCase{"LooseHomeFile", "~/loose.txt", userFiles, "guard.outside"},
    GuardCase{"ConfigUnderCleaning", "~/.config/Example", cleaning, "guard.outside"},
    GuardCase{"ConfigUnderApplication", "~/.config/Example", application, nullptr},
    GuardCase{"StateUnderApplication", "~/.local/state/example", application, nullptr},
    GuardCase{"FlatpakDataUnderApplication", "~/.var/app/org.example.App", application, nullptr},
    GuardCase{"UserAutostartEntry", "~/.config/autostart/example.desktop", application, nullptr},
    GuardCase{"SnapDataUnderApplication", "~/snap/chromium", application, nullptr},
    GuardCase{"SnapRootUnderApplication", "~/snap", application, "guard.root", "snap"},
    GuardCase{"SnapHoldingChromiumsCache", "~/snap/chromium", cleaning, "guard.browserFlow"},
    GuardCase{"SnapDataUnderCleaning", "~/snap/chromium/common/chromium/Local State", cleaning, "guard.outside"},
    // The session's logs in the home folder: exactly these two files, under cleaning only.
    GuardCase{"SessionErrorsLog", "~/.xsession-errors", cleaning, nullptr},
    GuardCase{"PreviousSessionLog", "~/.xsession-errors.old", cleaning, nullptr},
    GuardCase{"SessionLogBackup", "~/.xsession-errors.bak", cleaning, "guard.outside"},
    GuardCase{"SessionLogThroughDotDot", "~/.cache/../.xsession-errors", cleaning, nullptr},
    GuardCase{"SessionLogUnderUserFiles", "~/.xsession-errors", userFiles, "guard.outside"},
    GuardCase{"SessionLogUnderApplication", "~/.xsession-errors", application, "guard.outside"},
    GuardCase{"SystemWideApplication", "/opt/vendor/app", application, "guard.outside"},
    GuardCase{"PrefixSiblingOfARoot", "~/Downloads2/x", userFiles, "guard.outside"},
    GuardCase{"SiblingOfTheHome", "@/home2/Downloads/x", userFiles, "guard.outside"},
    GuardCase{"NotThereYet", "~/.cache/not-yet/deeper/file", cleaning, nullptr},
    // ".." is folded before comparing, and the kernel's own reading must pass too.
    GuardCase{"DotDotOutOfCaches", "~/.cache/../Documents/report.txt", cleaning, "guard.outside"},
    GuardCase{"DotDotIntoDocuments", "~/.cache/../Documents/report.txt", userFiles, nullptr},
    GuardCase{"DotDotAfterLinkReadsDifferently", "~/.cache/docs-link/../report.txt", cleaning, "guard.outside"},
    // Links: the resolved form must lie in the same root.
    GuardCase{"LinkLeadingOutOfTheRoot", "~/.cache/escape", cleaning, "guard.outside"},
    GuardCase{"ThroughLinkLeadingOut", "~/.cache/escape/report.txt", cleaning, "guard.outside"},
    GuardCase{"LinkStayingInside", "~/.cache/alias", cleaning, nullptr},
    GuardCase{"ThroughLinkStayingInside", "~/.cache/alias/cache.db", cleaning, nullptr},
    GuardCase{"UnderARootThatIsALink", "~/Videos/clip.mov", userFiles, "guard.outside"},
    GuardCase{"LoopOfLinks", "~/.cache/loop", cleaning, "guard.outside"},
    // Names that are not UTF-8 are compared as bytes.
    GuardCase{"Latin1NameInDownloads", "~/Downloads/caf\xe9.bin", userFiles, nullptr},
    GuardCase{"InvalidNameOutside", "~/\xff\xfe", userFiles, "guard.outside"},
    GuardCase{"InvalidNameInTrash", "~/.local/share/Trash/files/\xff", cleaning, nullptr},
    // 10. Browser data: exact catalogue entries only.
    GuardCase{"ChromeCacheFolder", "~/.cache/google-chrome", browserData, nullptr},
    GuardCase{"FolderAboveFirefoxCache", "~/.cache/mozilla", browserData, "guard.outside"},
    GuardCase{"FlatpakFirefoxCache", "~/.var/app/org.mozilla.firefox/cache/mozilla/firefox", browserData, nullptr},
    GuardCase{"ChromeCookiesOfDefault", "~/.config/google-chrome/Default/Cookies", browserData, nullptr},
    GuardCase{"ChromeCompanionNotOnDisk", "~/.config/google-chrome/Default/Cookies-wal", browserData, nullptr},
    GuardCase{"ChromeCookiesJournal", "~/.config/google-chrome/Profile 1/Cookies-journal", browserData, "guard.outside"},
    GuardCase{"ChromeCookiesOfProfileOne", "~/.config/google-chrome/Profile 1/Network/Cookies-shm", browserData, nullptr},
    GuardCase{"ChromeCookiesOfMissingProfile", "~/.config/google-chrome/Profile 7/Cookies", browserData, "guard.outside"},
    GuardCase{"ChromeProfileFolderItself", "~/.config/google-chrome/Default", browserData, "guard.outside"},
    GuardCase{"ChromeLocalState", "~/.config/google-chrome/Local State", browserData, "guard.outside"},
    GuardCase{"FirefoxCookies", "~/.mozilla/firefox/abc.default/cookies.sqlite", browserData, nullptr},
    GuardCase{"FirefoxPlacesIsNotListed", "~/.mozilla/firefox/abc.default/places.sqlite", browserData, "guard.outside"},
    GuardCase{"CatalogueEntryThatIsALink", "~/.mozilla/firefox/abc.default/sessionstore-backups", browserData,
              "guard.outside"},
    GuardCase{"OtherPlatformsBrowserFile", "~/Library/Safari/History.db", browserData, "guard.outside"},
    GuardCase{"SnapChromiumCookies", "~/snap/chromium/common/chromium/Default/Cookies", browserData, nullptr},
    GuardCase{"SnapChromiumCache", "~/snap/chromium/common/.cache/chromium", browserData, nullptr},
    GuardCase{"SnapChromiumLocalState", "~/snap/chromium/common/chromium/Local State", browserData, "guard.outside"},
    GuardCase{"FirefoxOfTheConfigFolderNotOnDisk", "~/.config/mozilla/firefox/x.default/cookies.sqlite", browserData,
              "guard.outside"},
    // The caches the Chrome family rebuilds, in its profiles and beside them: exactly those folders.
    GuardCase{"ChromeServiceWorkerCacheStorage", "~/.config/google-chrome/Default/Service Worker/CacheStorage",
              browserData, nullptr},
    GuardCase{"ChromeServiceWorkerScriptCache", "~/.config/google-chrome/Profile 1/Service Worker/ScriptCache",
              browserData, nullptr},
    GuardCase{"ChromeGpuCache", "~/.config/google-chrome/Default/GPUCache", browserData, nullptr},
    GuardCase{"ChromeDawnCache", "~/.config/google-chrome/Profile 1/DawnCache", browserData, nullptr},
    GuardCase{"ChromeGrShaderCacheOfProfile", "~/.config/google-chrome/Default/GrShaderCache", browserData, nullptr},
    GuardCase{"ChromeShaderCacheBesideProfiles", "~/.config/google-chrome/ShaderCache", browserData, nullptr},
    GuardCase{"ChromeGrShaderCacheBesideProfiles", "~/.config/google-chrome/GrShaderCache", browserData, nullptr},
    GuardCase{"EdgeShaderCacheBesideProfiles", "~/.config/microsoft-edge/ShaderCache", browserData, nullptr},
    GuardCase{"SnapChromiumGpuCache", "~/snap/chromium/common/chromium/Default/GPUCache", browserData, nullptr},
    GuardCase{"ChromeFileInsideGpuCache", "~/.config/google-chrome/Default/GPUCache/data_0", browserData,
              "guard.outside"},
    GuardCase{"ChromeServiceWorkerFolder", "~/.config/google-chrome/Default/Service Worker", browserData,
              "guard.outside"},
    GuardCase{"ChromeServiceWorkerDatabase", "~/.config/google-chrome/Default/Service Worker/Database", browserData,
              "guard.outside"},
    GuardCase{"ChromeIndexedDB", "~/.config/google-chrome/Default/IndexedDB", browserData, "guard.outside"},
    GuardCase{"ChromeLocalStorage", "~/.config/google-chrome/Default/Local Storage", browserData, "guard.outside"},
    GuardCase{"ChromeGpuCacheOfMissingProfile", "~/.config/google-chrome/Profile 7/GPUCache", browserData,
              "guard.outside"},
    GuardCase{"ChromeGpuCacheUnderCleaning", "~/.config/google-chrome/Default/GPUCache", cleaning, "guard.browserFlow"},
    GuardCase{"SameFileUnderCleaning", "~/.mozilla/firefox/abc.default/cookies.sqlite", cleaning, "guard.outside"}),
    [](const auto& info) { return std::string(info.param.name); });

// Comparing whole vectors fixes the order along with the content, so a root that is added, dropped
// or moved shows here.
TEST_F(GuardHome, RootsFollowTheLinuxLayoutInOrder)
{
    const SafetyGuard guard = guardFor(home(), app());
    const fs::path h = home();
    // The Trash root is its "files" folder and not Trash itself, which is why the records in
    // Trash/info count as outside.
    EXPECT_EQ(guard.cleaningRoots(), (std::vector<fs::path>{h / ".cache", h / ".local/share/xorg",
                                                            h / ".local/share/Trash/files", h / "Downloads", h / ".gradle"}));
    // Music and Pictures are not in the tree: a root is listed whether or not its folder exists.
    EXPECT_EQ(guard.userFileRoots(), (std::vector<fs::path>{h / "Downloads", h / "Desktop", h / "Documents", h / "Videos",
                                                            h / "Music", h / "Pictures"}));
    // Some of these lie inside others, such as .config/autostart in .config. Being inside another
    // root does not make such a folder removable, as the next test shows.
    EXPECT_EQ(guard.applicationRoots(),
              (std::vector<fs::path>{h / "Applications", h / ".config", h / ".local/share", h / ".cache",
                                     h / ".local/share/xorg", h / ".local/state", h / ".var/app", h / "snap",
                                     h / ".config/autostart"}));
    // Lying in one of these is not enough for a removal. Under this scope a path must also be an
    // exact entry of the catalogue.
    EXPECT_EQ(guard.browserDataRoots(),
              (std::vector<fs::path>{h / ".cache", h / ".config", h / ".mozilla", h / ".var/app", h / "snap"}));
}

// Takes its questions from roots(), so a root added later is tested without a new row. It asks
// about the root itself and about a made-up item in it that is not on disk.
TEST_F(GuardHome, EveryRootIsRefusedAndWhatLiesInsideItIsAllowed)
{
    // The program lives elsewhere here, so ~/Applications is a plain root.
    const SafetyGuard guard = guardFor(home(), dir() / "opt/Fernsby");
    // The browser-data scope is left out, because an item of any other name than the catalogue's
    // is refused there even inside a root.
    for (RemovalScope scope : {cleaning, userFiles, application}) {
        for (const fs::path& root : guard.roots(scope)) {
            const auto self = guard.refusal(root, scope);
            ASSERT_TRUE(self.has_value()) << root;
            QString expectedKey = QStringLiteral("guard.root");
            QString expectedArgument = QString::fromStdString(root.filename().native());
            // Under cleaning, the rule for browser caches answers before the rule for roots. Under
            // the application scope the same folder gives guard.root with ".cache".
            if (root == home() / ".cache" && scope == cleaning) {
                expectedKey = QStringLiteral("guard.browserFlow");
                expectedArgument.clear();
            } else if (root == platform::trashFilesDirectory(home())) {
                // The Trash has a key of its own, which takes no folder name.
                expectedKey = QStringLiteral("guard.trashRoot");
                expectedArgument.clear();
            }
            EXPECT_EQ(*self, (SafetyGuard::Refusal{expectedKey, expectedArgument})) << root;
            const fs::path inside = root / "an-item";
            // The item resolves to elsewhere/movies/an-item, outside the root as the home spells
            // it, so this root allows nothing inside.
            if (root == home() / "Videos") {
                EXPECT_EQ(guard.refusal(inside, scope)->key, QStringLiteral("guard.outside")) << inside;
                continue;
            }
            EXPECT_FALSE(guard.refusal(inside, scope).has_value()) << inside;
        }
    }
    // In the table the same folder is refused with guard.currentApp, because there it holds the
    // running program. With the program elsewhere, the rule for roots is the one to answer.
    EXPECT_EQ(guard.refusal(home() / "Applications", application),
              (SafetyGuard::Refusal{QStringLiteral("guard.root"), QStringLiteral("Applications")}));
}

// Gives the guard the paths the catalogue itself produces for this home. An entry the catalogue
// lists and the guard does not know would fail here.
TEST_F(GuardHome, EveryCatalogueEntryIsAllowedUnderBrowserData)
{
    const SafetyGuard guard = guardFor(home(), app());
    int entries = 0;
    for (BrowserKind browser : allBrowserKinds()) {
        for (BrowserDataKind kind : allBrowserDataKinds()) {
            for (const fs::path& entry : BrowserDataCatalog::paths(browser, kind, home())) {
                ++entries;
                const auto refusal = guard.refusal(entry, browserData);
                // The link made in SetUpTestSuite. It leads to cookies.sqlite, an entry itself,
                // but the listed path must not be a link.
                if (entry == home() / ".mozilla/firefox/abc.default/sessionstore-backups") {
                    EXPECT_TRUE(refusal.has_value()) << "a link is never an exact entry";
                    continue;
                }
                EXPECT_FALSE(refusal.has_value()) << entry << " " << refusal->key.toStdString();
            }
        }
    }
    // A catalogue that gave no paths would pass the loop without a single check. The number is a
    // loose floor and not the exact count.
    EXPECT_GT(entries, 20);
}

// Counts the calls of the guard's two callbacks, the one for the program's location and the one
// for the desktop's folders. Freezing may call them, the decisions after it may not.
TEST_F(GuardHome, AFrozenPolicyReadsTheDesktopOnce)
{
    int tables = 0;
    int lookups = 0;
    // The callbacks refer to the two local counters, so neither this guard nor the copy frozen
    // from it may outlive the test's body.
    const SafetyGuard guard(
        home(),
        [&] {
            ++lookups;
            return std::optional<fs::path>(app());
        },
        [&](const fs::path& at) {
            ++tables;
            return platform::DesktopLocations::forHome(at);
        });
    const SafetyGuard frozen = guard.frozen();
    // Read after frozen() has returned, so what freezing itself asked for is already counted and
    // only calls made by the decisions would change the numbers.
    const int tablesBefore = tables;
    const int lookupsBefore = lookups;
    // The first question needs the desktop's Documents folder and the second the program's
    // location, so both callbacks have a reason to be called again.
    for (int i = 0; i < 5; ++i) {
        EXPECT_FALSE(frozen.refusal(home() / "Documents/report.txt", RemovalScope::userFiles));
        EXPECT_TRUE(frozen.refusal(app(), RemovalScope::application));
    }
    EXPECT_EQ(tables, tablesBefore);
    EXPECT_EQ(lookups, lookupsBefore);
}

// The kernel reads a path up to the first NUL and would see Downloads/file.zip, while the C++
// string goes on and climbs with "..". As the two readings name different places, the path is
// refused under every scope.
TEST_F(GuardHome, PathsWithAnEmbeddedNulAreNotFiles)
{
    const SafetyGuard guard = guardFor(home(), app());
    // The NUL is added as a string of length one, since a plain literal would be read as ending
    // there.
    const fs::path sneaky(home().native() + "/Downloads/file.zip" + std::string(1, '\0') + "/../../..");
    for (RemovalScope scope : allRemovalScopes())
        EXPECT_EQ(guard.refusal(sneaky, scope)->key, QStringLiteral("guard.nonFile"));
}

// The home reached through a link, as with /home -> /var/home: the resolved forms are compared
// with roots built on the resolved home, so the usual answers hold.
struct LinkedHomeCase {
    const char* name;
    const char* path;  // relative to the linked home, or "@/" for the temporary folder
    RemovalScope scope;
    // Null for an allowed path, as in GuardCase.
    const char* key;
    const char* argument = "";
};

class LinkedHomeTable : public GuardHome, public ::testing::WithParamInterface<LinkedHomeCase> {};

// The guard is given the link as its home and the program's location on the same link. The rows
// then ask by the linked and by the real spelling.
TEST_P(LinkedHomeTable, AnswersAsForTheRealHome)
{
    const LinkedHomeCase& c = GetParam();
    const fs::path linkedHome = dir() / "home-link";
    const SafetyGuard guard = guardFor(linkedHome, linkedHome / "Applications/Fernsby");
    const std::string spelled = c.path;
    // "@/" goes through expand(). Other rows are joined to the linked home, since "~" in expand()
    // would mean the real one. An empty row is the linked home itself and gets no slash, while
    // "Downloads/file.zip" gets one in front.
    const fs::path path = spelled.rfind("@/", 0) == 0 ? expand(spelled)
                                                     : fs::path(linkedHome.native() + (spelled.empty() ? "" : "/" + spelled));
    const auto refusal = guard.refusal(path, c.scope);
    if (!c.key) {
        EXPECT_FALSE(refusal.has_value()) << path << " refused with " << refusal->key.toStdString();
        return;
    }
    ASSERT_TRUE(refusal.has_value()) << path;
    // Compares key and argument together, so a row without an argument also requires an empty one.
    EXPECT_EQ(*refusal, (SafetyGuard::Refusal{QString::fromLatin1(c.key), QString::fromLatin1(c.argument)})) << path;
}

// TheRealHome and RootThroughItsRealPath ask by the link's target, which the guard was never
// given. They are refused as the home and as the root "Downloads", so both spellings of the home
// are known.
INSTANTIATE_TEST_SUITE_P(Safety, LinkedHomeTable, ::testing::Values(
    LinkedHomeCase{"Download", "Downloads/file.zip", userFiles, nullptr},
    LinkedHomeCase{"CacheEntry", ".cache/com.example.app", cleaning, nullptr},
    LinkedHomeCase{"TrashedItem", ".local/share/Trash/files/old.txt", cleaning, nullptr},
    LinkedHomeCase{"FirefoxCookies", ".mozilla/firefox/abc.default/cookies.sqlite", browserData, nullptr},
    LinkedHomeCase{"ChromeCookies", ".config/google-chrome/Default/Cookies", browserData, nullptr},
    LinkedHomeCase{"TheLinkedHome", "", userFiles, "guard.home"},
    LinkedHomeCase{"TheRealHome", "@/home", userFiles, "guard.home"},
    LinkedHomeCase{"RootThroughItsRealPath", "@/home/Downloads", userFiles, "guard.root", "Downloads"},
    LinkedHomeCase{"ChromeCache", ".cache/google-chrome", cleaning, "guard.browserFlow"},
    LinkedHomeCase{"LinkToChromeCache", ".cache/chrome-alias", cleaning, "guard.browserFlow"},
    LinkedHomeCase{"CurrentApp", "Applications/Fernsby", application, "guard.currentApp"},
    LinkedHomeCase{"LinkLeadingOut", ".cache/escape/report.txt", cleaning, "guard.outside"},
    LinkedHomeCase{"UnderARootThatIsALink", "Videos/clip.mov", userFiles, "guard.outside"},
    LinkedHomeCase{"CatalogueEntryThatIsALink", ".mozilla/firefox/abc.default/sessionstore-backups", browserData,
                   "guard.outside"}),
    [](const auto& info) { return std::string(info.param.name); });

// A removal acts inside an open folder judged by its real path, which spells a linked home on
// its target: the answers are the same as for the home as given.
TEST_F(GuardHome, RealPathsOfOpenFoldersAreJudgedAsTheHomeAsGiven)
{
    // Only allowed or refused is compared here; the keys are the business of the tables above.
    const struct {
        const char* path;  // in the temporary folder, as the kernel spells it
        RemovalScope scope;
        bool allowed;
    } cases[] = {
        {"home/.cache/com.example.app", cleaning, true},
        {"home/Downloads/file.zip", userFiles, true},
        {"home/.cache", cleaning, false},
        {"home/Documents/report.txt", cleaning, false},
        {"home/.cache/google-chrome", cleaning, false},
        {"elsewhere/movies/clip.mov", userFiles, false},
    };
    // The home is given once by its real path and once through the link, while the paths asked
    // about stay the real ones. The clip is what ~/Videos/clip.mov resolves to, and it is refused
    // by this spelling as well.
    for (const fs::path& given : {home(), dir() / "home-link"}) {
        const SafetyGuard guard = guardFor(given, given / "Applications/Fernsby");
        for (const auto& c : cases) {
            const fs::path real = dir() / c.path;
            EXPECT_EQ(!guard.checkResolved(real, c.scope).has_value(), c.allowed) << given << ": " << c.path;
        }
        // A real path is absolute, so a relative one is refused under either home.
        EXPECT_TRUE(guard.checkResolved("relative/path", cleaning).has_value());
    }
}

// A home whose session sets XDG variables and whose user-dirs.dirs names folders, some of them
// on another disk (<tmp>/mnt/data), some of them hostile.
class GuardEnvironment : public ::testing::Test {
protected:
    fs::path home() const { return m_tmp / "home"; }
    // Stands for another disk but is a plain folder beside the home; for these tests it matters
    // that it lies outside the home.
    fs::path disk() const { return m_tmp / "mnt/data"; }

    // Makes a guard for a session with the given variables and user-dirs.dirs. The file is written
    // before the guard is made, and an empty text still replaces what an earlier call wrote.
    SafetyGuard guardWith(std::map<std::string, std::string> variables, const std::string& userDirs = {}) const
    {
        m_tmp.writeText("home/.config/user-dirs.dirs", userDirs);
        // Answers that no running program is known, so the rule about the current application has
        // nothing to compare with in these tests.
        return SafetyGuard(home(), [] { return std::optional<fs::path>(); },
                           [variables](const fs::path& h) {
                               // Looks the names up in the map and not in the process's
                               // environment, so the XDG variables of the session running the
                               // tests do not matter. Both lambdas hold the map by value, because
                               // they are called after guardWith() has returned.
                               return platform::DesktopLocations(h, [variables](const char* name) -> std::optional<std::string> {
                                   if (const auto it = variables.find(name); it != variables.end())
                                       return it->second;
                                   // A name missing from the map counts as an unset variable,
                                   // which leaves the default folder in place.
                                   return std::nullopt;
                               });
                           });
    }

    TempDir m_tmp;
};

// With the data home moved, the Trash root has to move too: its entries are allowed, its "files"
// folder is refused as the root, and its records in "info" stay outside.
TEST_F(GuardEnvironment, TheTrashFollowsADataHomeOnAnotherDisk)
{
    m_tmp.writeText("mnt/data/share/Trash/files/old.txt", "x");
    m_tmp.writeText("home/Documents/report.txt", "x");
    // A link within the Trash that leads to Documents. A file reached through it is no trashed
    // item and must be refused.
    fs::create_directory_symlink(home() / "Documents", disk() / "share/Trash/files/docs-link");
    const SafetyGuard guard = guardWith({{"XDG_DATA_HOME", (disk() / "share").native()}});

    EXPECT_FALSE(guard.refusal(disk() / "share/Trash/files/old.txt", cleaning).has_value());
    EXPECT_EQ(guard.refusal(disk() / "share/Trash/files", cleaning),
              (SafetyGuard::Refusal{QStringLiteral("guard.trashRoot"), {}}));
    EXPECT_EQ(guard.refusal(disk() / "share/Trash/info/old.txt.trashinfo", cleaning)->key, QStringLiteral("guard.outside"));
    EXPECT_EQ(guard.refusal(disk() / "share/Trash/files/docs-link/report.txt", cleaning)->key,
              QStringLiteral("guard.outside"));
    // The usual place in the home is no root any more once the variable names another.
    EXPECT_EQ(guard.refusal(home() / ".local/share/Trash/files/old.txt", cleaning)->key, QStringLiteral("guard.outside"));
}

// A data home reached through a link: the real path of a trashed entry names the link's target,
// and is judged on the root it lies in, as the path through the link is.
TEST_F(GuardEnvironment, ARealPathIsJudgedOnTheRootItsResolvedFormHolds)
{
    m_tmp.writeText("mnt/data/share/Trash/files/old.txt", "x");
    // Lies in the data home but not in its Trash, to show that the link opens the Trash's "files"
    // folder and not everything it leads to.
    m_tmp.writeText("mnt/data/share/other/keep.txt", "x");
    fs::create_directory_symlink(disk(), m_tmp / "data-link");
    // The variable is spelled on the link, so the root as given lies under data-link and its
    // resolved form under mnt/data.
    const SafetyGuard guard = guardWith({{"XDG_DATA_HOME", (m_tmp / "data-link/share").native()}});

    // The same trashed file is asked about twice, here by the link and on the next line by its
    // real path.
    EXPECT_FALSE(guard.check(m_tmp / "data-link/share/Trash/files/old.txt", cleaning).has_value());
    EXPECT_FALSE(guard.checkResolved(disk() / "share/Trash/files/old.txt", cleaning).has_value());
    // Being named by its real path does not turn the root into an entry of itself: it is still
    // refused.
    EXPECT_TRUE(guard.checkResolved(disk() / "share/Trash/files", cleaning).has_value());
    EXPECT_TRUE(guard.checkResolved(disk() / "share/other/keep.txt", cleaning).has_value());
}

TEST_F(GuardEnvironment, UserFoldersOnAnotherDiskAreHonoured)
{
    m_tmp.writeText("mnt/data/Downloads/film.mkv", "x");
    // One folder is given by an absolute path and the other through $HOME, which stands for the
    // home handed to the guard: "$HOME/Dokumente" is home/Dokumente.
    const SafetyGuard guard = guardWith({}, "XDG_DOWNLOAD_DIR=\"" + (disk() / "Downloads").native() + "\"\n"
                                            "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
    EXPECT_FALSE(guard.refusal(disk() / "Downloads/film.mkv", userFiles).has_value());
    // Downloads is a root for cleaning as well as for user files, so the moved folder has to count
    // in both scopes.
    EXPECT_FALSE(guard.refusal(disk() / "Downloads/film.mkv", cleaning).has_value());
    // Neither the folder nor the letter exists; the decision does not need them on disk.
    EXPECT_FALSE(guard.refusal(home() / "Dokumente/letter.odt", userFiles).has_value());
    // The folder of the English name stops being a root when user-dirs.dirs names another one.
    EXPECT_EQ(guard.refusal(home() / "Documents/letter.odt", userFiles)->key, QStringLiteral("guard.outside"));
    EXPECT_EQ(guard.refusal(home() / "Downloads/film.mkv", cleaning)->key, QStringLiteral("guard.outside"));
}

// A Firefox profile that profiles.ini puts elsewhere in the home folder gives up exactly its
// catalogue entries; one on another disk gives up nothing.
TEST_F(GuardEnvironment, AFirefoxProfilePlacedElsewhereInTheHomeOffersOnlyItsEntries)
{
    m_tmp.writeText("home/Profiles/work/cookies.sqlite", "x");
    m_tmp.writeText("home/Profiles/work/places.sqlite", "x");
    m_tmp.writeText("mnt/data/ff/cookies.sqlite", "x");
    // IsRelative=0 makes Path an absolute path, where 1 would count it from the folder of
    // profiles.ini. Both profiles therefore lie outside .mozilla/firefox.
    m_tmp.writeText("home/.mozilla/firefox/profiles.ini",
                    "[Profile0]\nIsRelative=0\nPath=" + (home() / "Profiles/work").native() + "\n"
                    "[Profile1]\nIsRelative=0\nPath=" + (disk() / "ff").native() + "\n");
    const SafetyGuard guard = guardWith({});
    EXPECT_FALSE(guard.refusal(home() / "Profiles/work/cookies.sqlite", browserData).has_value());
    // In the same profile, but not in the catalogue: admitting the profile does not open the rest
    // of it.
    EXPECT_EQ(guard.refusal(home() / "Profiles/work/places.sqlite", browserData)->key, QStringLiteral("guard.outside"));
    // The profile folder counts as a root for browser data and, like the other roots, may not be
    // removed itself.
    EXPECT_EQ(guard.refusal(home() / "Profiles/work", browserData)->key, QStringLiteral("guard.root"));
    EXPECT_EQ(guard.refusal(disk() / "ff/cookies.sqlite", browserData)->key, QStringLiteral("guard.outside"));
    // The profile is a root for browser data alone, so cleaning finds the same file outside its
    // roots.
    EXPECT_EQ(guard.refusal(home() / "Profiles/work/cookies.sqlite", cleaning)->key, QStringLiteral("guard.outside"));
}

// Hostile values fall back to the defaults, so they cannot open a system folder or widen a root.
TEST_F(GuardEnvironment, HostileLocationsCannotWidenTheRoots)
{
    const SafetyGuard plain = guardWith({});
    // The values go wrong in different ways: the root of the disk, system folders, a folder shared
    // by all users, the folder that holds the home, the home itself, and a climb out of the home
    // with "..".
    const SafetyGuard hostile = guardWith({{"XDG_CACHE_HOME", "/"}, {"XDG_DATA_HOME", "/etc"}, {"XDG_CONFIG_HOME", "/tmp"},
                                           {"XDG_STATE_HOME", home().parent_path().native()}},
                                          "XDG_DOWNLOAD_DIR=\"/etc\"\n"
                                          "XDG_DESKTOP_DIR=\"$HOME\"\n"
                                          "XDG_DOCUMENTS_DIR=\"/\"\n"
                                          "XDG_MUSIC_DIR=\"$HOME/../..\"\n"
                                          "XDG_PICTURES_DIR=\"/usr/share\"\n");
    for (RemovalScope scope : allRemovalScopes())
        EXPECT_EQ(hostile.roots(scope), plain.roots(scope)) << static_cast<int>(scope);
    for (RemovalScope scope : allRemovalScopes()) {
        EXPECT_TRUE(hostile.refusal("/etc/passwd", scope).has_value());
        // Lies beside the home, in the very folder XDG_STATE_HOME names above. Had that value been
        // taken, the file would lie in a root of the application scope.
        EXPECT_TRUE(hostile.refusal(m_tmp / "elsewhere.txt", scope).has_value());
        EXPECT_TRUE(hostile.refusal("/usr/share/doc/x", scope).has_value());
    }
    // Two of the values above point at /etc, and the refusal still names it as a protected place.
    EXPECT_EQ(hostile.refusal("/etc/passwd", cleaning),
              (SafetyGuard::Refusal{QStringLiteral("guard.protected"), QStringLiteral("/etc")}));
}

// ---- a policy for a batch: a frozen one resolves each folder once, one for removals each path afresh ----

// A home with the Linux layout and links in every direction, grown at random from `seed`: folders
// and files under the roots and beside them, links to folders and files inside and outside the
// home, relative links that climb, dangling links and loops. Returns every path made, and more
// spellings besides: missing children, paths through links and raw "link/.." spellings.
std::vector<fs::path> growHome(const TempDir& dir, unsigned seed)
{
    // This generator gives the same numbers for a seed everywhere, so a failing tree can be grown
    // again from the seed in the message. The remainder keeps that true, where the standard
    // distributions may differ between libraries.
    std::mt19937 random(seed);
    // The list must not be empty, as its size is the divisor. The path is returned as a copy and
    // stays good when the list grows afterwards.
    const auto pick = [&](const std::vector<fs::path>& from) { return from[random() % from.size()]; };
    const fs::path home = dir / "home";
    std::vector<fs::path> folders;
    for (const char* folder : {".cache/app", ".config/google-chrome/Default/Service Worker", ".config/google-chrome/Profile 1",
                               ".mozilla/firefox/p.default", "Downloads", "Documents/inner", ".local/share/Trash/files",
                               ".local/state", ".var/app/org.example.App", "snap/chromium/common/chromium/Default",
                               "Applications/Fernsby", ".gradle/caches", "Videos", "Music", "Pictures", "Desktop"})
        folders.push_back(dir.makeDir(fs::path("home") / folder));
    folders.push_back(dir.makeDir("outside/deep"));
    // Adds the folders on the way up, such as .config/google-chrome and .config for a Chrome
    // profile. The outer loop runs over a copy, since push_back may move the vector's elements
    // under the iteration. Folders above several leaves are added more than once, which makes them
    // likelier to be picked.
    for (const fs::path& folder : std::vector<fs::path>(folders))
        for (fs::path up = folder.parent_path(); up != dir.path() && up != home; up = up.parent_path())
            folders.push_back(up);
    // Added by hand, because the climb above stops before it reaches the home.
    folders.push_back(home);

    std::vector<fs::path> made = folders;
    for (int i = 0; i < 15; ++i) {
        // The letters d, f and l with a running number keep the names apart, so nothing made later
        // meets an entry made before it.
        const fs::path folder = pick(folders) / ("d" + std::to_string(i));
        fs::create_directories(folder);
        // Joins the list at once, so that later folders, files and links can be placed inside it.
        folders.push_back(folder);
        made.push_back(folder);
    }
    std::vector<fs::path> files;
    for (int i = 0; i < 20; ++i) {
        const fs::path file = pick(folders) / ("f" + std::to_string(i));
        // The stream is a temporary that closes at the end of the statement, so the file is
        // written before anything links to it.
        std::ofstream(file) << "x";
        files.push_back(file);
        made.push_back(file);
    }
    std::vector<fs::path> links;
    for (int i = 0; i < 20; ++i) {
        const fs::path link = pick(folders) / ("l" + std::to_string(i));
        fs::path target;
        switch (random() % 7) {
        case 0: target = pick(folders); break;                                  // a folder, anywhere
        case 1: target = pick(files); break;                                    // a file
        // Read from the folder that holds the link, and naming just the last part of some folder,
        // so it may lead to a real place or to none.
        case 2: target = fs::path("..") / pick(folders).filename(); break;      // climbs relatively
        case 3: target = pick(folders) / "nowhere"; break;                     // dangling
        case 4: target = link; break;                                           // a loop
        case 5: target = "/etc"; break;                                         // a protected place
        // While there is no link yet a folder is taken, since pick() cannot choose from an empty
        // list.
        default: target = links.empty() ? pick(folders) : pick(links); break;   // a chain of links
        }
        fs::create_symlink(target, link);
        links.push_back(link);
        made.push_back(link);
    }
    // From here on paths are only spelled, not made on disk.
    std::vector<fs::path> spellings = made;
    for (const fs::path& folder : folders)
        spellings.push_back(folder / "missing");
    for (const fs::path& link : links) {
        spellings.push_back(link / pick(files).filename());
        spellings.push_back(link / pick(folders).filename() / "x");
        // For a link to a folder elsewhere, the kernel reads "link/.." as the parent of the
        // target, while folding the text gives the folder that holds the link. The policies have
        // to agree on these spellings too.
        spellings.push_back(fs::path(link.native() + "/../" + pick(folders).filename().native()));
    }
    // The browsers' catalogue entries, on disk or not.
    for (const char* entry : {".config/google-chrome/Default/GPUCache", ".config/google-chrome/ShaderCache",
                              ".config/google-chrome/Default/Cookies", ".mozilla/firefox/p.default/cookies.sqlite",
                              ".cache/google-chrome"})
        spellings.push_back(home / entry);
    return spellings;
}

// Takes the plain guard's answers as the measure and puts the same questions to the other
// policies. The answers lie in one flat list, by path and within a path by scope, so the loops
// below must ask in that order for their counter to stay in step.
TEST(SafetyGuardBatch, APolicyForABatchAnswersEveryPathAsOneThatResolvesEachAfresh)
{
    for (unsigned seed = 1; seed <= 4; ++seed) {
        TempDir dir;
        std::vector<fs::path> paths = growHome(dir, seed);
        // Every other home is reached through a link, as /home -> /var/home, and the paths are
        // spelled on the link (the real spellings are kept as well).
        fs::path home = dir / "home";
        if (seed % 2 == 0) {
            fs::create_directory_symlink(home, dir / "home-link");
            const std::string real = home.native();
            home = dir / "home-link";
            // n is taken once, before the loop appends to paths. The additions begin with
            // ".../home-link", which also starts with ".../home", so they would match again and a
            // bound that grew with the list would never be reached.
            for (std::size_t i = 0, n = paths.size(); i < n; ++i)
                if (paths[i].native().rfind(real, 0) == 0)
                    paths.push_back(fs::path(home.native() + paths[i].native().substr(real.size())));
        }
        const fs::path app = home / "Applications/Fernsby";
        const SafetyGuard guard(home, [app] { return std::optional<fs::path>(app); });
        std::vector<std::optional<SafetyGuard::Refusal>> expected;
        // Path outside, scope inside: the position in expected depends on this nesting, which the
        // later loops repeat.
        for (const fs::path& path : paths)
            for (RemovalScope scope : allRemovalScopes())
                expected.push_back(guard.refusal(path, scope));
        // If everything were refused, policies that refuse everything would agree and the
        // comparison would say nothing.
        EXPECT_GT(std::count(expected.begin(), expected.end(), std::nullopt), 10)
            << "seed " << seed << ": the tree offers something to allow";

        const SafetyGuard frozen = guard.frozen();
        for (int pass = 0; pass < 2; ++pass) {   // the second pass answers from a full cache
            std::size_t i = 0;
            for (const fs::path& path : paths)
                for (RemovalScope scope : allRemovalScopes())
                    EXPECT_EQ(frozen.refusal(path, scope), expected[i++])
                        << "seed " << seed << ": " << path << " under scope " << int(scope);
        }

        // A policy for removals, on the path as named and, held by its open folder as the removal
        // engine holds it, on the folder as opened.
        const SafetyGuard forRemovals = guard.forRemovalBatch();
        // A counter of its own for this policy, again starting at the first answer.
        std::size_t i = 0;
        for (const fs::path& path : paths) {
            // Pinned once per path and used for all its scopes, so the batch policy is asked again
            // and again about the same open folder.
            const std::optional<platform::PinnedItem> pinned = platform::PinnedItem::pin(path);
            for (RemovalScope scope : allRemovalScopes()) {
                const std::optional<SafetyGuard::Refusal>& answer = expected[i++];
                EXPECT_EQ(forRemovals.refusal(path, scope), answer)
                    << "seed " << seed << ": " << path << " under scope " << int(scope);
                // Where there is nothing to pin, the comparison by name just above is all that is
                // asked.
                if (!pinned)
                    continue;
                // check() gives text and expected holds refusals, so the refusal is turned into
                // its message first. The language does not change in between, so equal refusals
                // give equal texts.
                EXPECT_EQ(forRemovals.check(path, *pinned, scope),
                          answer ? std::optional<QString>(answer->message()) : std::nullopt)
                    << "seed " << seed << ": " << path << " under scope " << int(scope);
                // The real path under one scope a path, in turn: each answer resolves afresh.
                if (i % allRemovalScopes().size() == path.native().size() % allRemovalScopes().size()) {
                    // The measure here is guard itself on the same real path, not expected, since
                    // the real path can be another spelling than the path and be judged
                    // differently. i has already moved on by one: with four scopes the first path
                    // is met with i from 1 to 4, and if it is 10 bytes long it is asked at i = 2,
                    // exactly once.
                    EXPECT_EQ(forRemovals.checkResolved(*pinned, scope), guard.checkResolved(pinned->path(), scope))
                        << "seed " << seed << ": " << pinned->path() << " under scope " << int(scope);
                }
            }
        }
    }
}

// The folder and its child resolve as the whole path does, whatever lies at the child.
TEST(SafetyGuardBatch, AChildResolvesThroughItsFolderAsTheWholePathDoes)
{
    TempDir dir;
    dir.makeDir("real/folder");
    dir.writeText("real/folder/file", "x");
    fs::create_directory_symlink(dir / "real", dir / "link");
    fs::create_symlink(dir / "real/folder/file", dir / "real/folder/to-file");
    // Read from real/folder, so this link leads back to the folder it lies in.
    fs::create_symlink("../folder", dir / "real/folder/up");
    fs::create_symlink(dir / "real/folder/gone", dir / "real/folder/dangling");
    fs::create_symlink(dir / "real/folder/self", dir / "real/folder/self");
    dir.writeText("real/plain", "x");
    // The folders stand for a way through a link, the real way, a missing folder, a file in a
    // folder's place and a link to itself. With six names each that makes 30 pairs, and resolving
    // has to give an answer for the broken ones too.
    for (const char* folder : {"link/folder", "real/folder", "link/missing", "real/plain", "link/folder/self"}) {
        // Resolved once for the folder. The names are then resolved from this result and compared
        // with the whole path resolved on its own.
        const platform::PathResolution resolved = platform::resolvePath(dir / folder);
        for (const char* name : {"file", "to-file", "up", "dangling", "self", "absent"}) {
            EXPECT_EQ(platform::resolvedChild(resolved, name), platform::resolvedPath(dir / folder / name))
                << folder << "/" << name;
        }
    }
}

// The Trash's own folder is called "files" on disk: its refusal names the Trash in the words
// every other Trash text of the language uses, never the English name.
TEST_F(GuardHome, TheTrashRefusalNamesTheTrashInEveryLanguage)
{
    const SafetyGuard guard = guardFor(home(), app());
    // The language belongs to the whole process. A scope guard puts it back even when the ASSERT
    // in the loop leaves the test early.
    const auto restore = qScopeGuard([] { LanguageState::shared().setValue(Lang::en); });
    for (Lang lang : allLangs()) {
        LanguageState::shared().setValue(lang);
        // Asked anew for each language, because check() returns finished text in the language
        // current at the call.
        const std::optional<QString> message = guard.check(platform::trashFilesDirectory(home()), cleaning);
        ASSERT_TRUE(message.has_value()) << rawValue(lang).toStdString();
        // The word is taken from the texts themselves, so the test needs no list of translations
        // and follows a change of wording.
        const QString trash = localized(QStringLiteral("cat.trash.title"));
        EXPECT_TRUE(message->contains(trash)) << rawValue(lang).toStdString() << ": " << message->toStdString();
        // English is left out, as "Trash" is the right word there.
        if (lang != Lang::en) {
            EXPECT_FALSE(message->contains(QStringLiteral("Trash"))) << rawValue(lang).toStdString();
        }
    }
}

TEST(SafetyGuard, RefusalMessagesAreTheLocalizedKeys)
{
    // Without an argument the message is the plain text of the key; with one, as in the next
    // check, the text is a format that the argument fills.
    EXPECT_EQ((SafetyGuard::Refusal{QStringLiteral("guard.home"), {}}).message(), localized(QStringLiteral("guard.home")));
    EXPECT_EQ((SafetyGuard::Refusal{QStringLiteral("guard.protected"), QStringLiteral("/usr")}).message(),
              localizedFormat(QStringLiteral("guard.protected"), {QStringLiteral("/usr")}));
    // The "/./" at the end is folded away, so the home is kept in one plain form whatever spelling
    // it was given in.
    EXPECT_EQ(SafetyGuard(fs::path("/home/someone/./")).home(), fs::path("/home/someone"));
}

} // namespace
} // namespace safetyguardtest
