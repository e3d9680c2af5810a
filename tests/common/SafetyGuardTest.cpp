#include "common/SafetyGuard.h"

#include "common/BrowserDataCatalog.h"
#include "common/Localized.h"
#include "platform/HomeFolder.h"
#include "platform/TrashFolder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace fs = std::filesystem;

// Readable failures: the key and the argument, not the bytes.
void PrintTo(const SafetyGuard::Refusal& refusal, std::ostream* out)
{
    *out << refusal.key.toStdString() << "(" << refusal.argument.toStdString() << ")";
}

namespace {

// One home in a temporary folder, shared by every row:
//   ~/Library/Caches/{com.example.app, com.google.Chrome, Google/Chrome}, ~/Library/Logs
//   ~/Library/Safari/{History.db, Bookmarks.plist}, Chrome profiles Default and "Profile 1"
//   ~/.local/share/Trash/files/old.txt, ~/Downloads, ~/Documents, ~/Applications/Fernsby.app
//   links: Caches/escape -> ~/Documents, Caches/alias -> Caches/com.example.app,
//          Caches/etc-link -> /etc, Caches/docs-link -> ~/Documents/inner,
//          Caches/chrome-alias -> Caches/com.google.Chrome, Caches/loop -> itself,
//          Safari/SessionState -> Safari/History.db, ~/Movies -> <tmp>/elsewhere/movies,
//          <tmp>/home-link -> ~
class GuardHome : public ::testing::Test {
public:
    static void SetUpTestSuite()
    {
        s_dir = std::make_unique<TempDir>();
        const TempDir& d = *s_dir;
        for (const char* file : {"home/Library/Caches/com.example.app/cache.db", "home/Library/Caches/com.google.Chrome/data",
                                 "home/Library/Caches/Google/Chrome/data", "home/Library/Logs/app.log", "home/Library/loose.txt",
                                 "home/Library/Safari/History.db", "home/Library/Safari/Bookmarks.plist",
                                 "home/Library/Application Support/Google/Chrome/Default/Cookies",
                                 "home/Library/Application Support/Example/settings.json",
                                 "home/Library/Developer/Xcode/DerivedData/Proj-abc/Build/x.o", "home/.gradle/caches/x",
                                 "home/.local/share/Trash/files/old.txt", "home/.local/share/Trash/info/old.txt.trashinfo",
                                 "home/Downloads/file.zip", "home/Documents/report.txt", "home/Documents/inner/notes.txt",
                                 "home/Applications/Fernsby.app/Contents/bin/fernsby",
                                 "home/Applications/Other.app/Contents/bin/other", "elsewhere/movies/clip.mov"})
            d.writeText(file, "x");
        d.makeDir("home/Library/Application Support/Google/Chrome/Profile 1");
        d.makeDir("home/Desktop");
        d.writeText(std::string("home/Downloads/caf") + '\xe9' + ".bin", "latin1");
        const fs::path home = d / "home";
        fs::create_directory_symlink(home / "Documents", home / "Library/Caches/escape");
        fs::create_directory_symlink(home / "Library/Caches/com.example.app", home / "Library/Caches/alias");
        fs::create_directory_symlink("/etc", home / "Library/Caches/etc-link");
        fs::create_directory_symlink(home / "Documents/inner", home / "Library/Caches/docs-link");
        fs::create_directory_symlink(home / "Library/Caches/com.google.Chrome", home / "Library/Caches/chrome-alias");
        fs::create_symlink(home / "Library/Caches/loop", home / "Library/Caches/loop");
        fs::create_symlink(home / "Library/Safari/History.db", home / "Library/Safari/SessionState");
        fs::create_directory_symlink(d / "elsewhere/movies", home / "Movies");
        fs::create_directory_symlink(home, d / "home-link");
    }
    static void TearDownTestSuite() { s_dir.reset(); }

    static fs::path dir() { return s_dir->path(); }
    static fs::path home() { return dir() / "home"; }
    static fs::path app() { return home() / "Applications/Fernsby.app"; }

    // "~/x" is in the home, "@/x" in the temporary folder, anything else as written.
    static fs::path expand(const std::string& spelled)
    {
        if (spelled.rfind("~/", 0) == 0)
            return fs::path(home().native() + spelled.substr(1));
        if (spelled == "~")
            return home();
        if (spelled.rfind("@/", 0) == 0)
            return fs::path(dir().native() + spelled.substr(1));
        return fs::path(spelled);
    }

    static SafetyGuard guardFor(const fs::path& home, fs::path application)
    {
        return SafetyGuard(home, [application] { return std::optional<fs::path>(application); });
    }

private:
    static inline std::unique_ptr<TempDir> s_dir;
};

struct GuardCase {
    const char* name;
    const char* path;
    RemovalScope scope;
    const char* key;       // nullptr: allowed
    const char* argument = "";
};

class GuardTable : public GuardHome, public ::testing::WithParamInterface<GuardCase> {};

TEST_P(GuardTable, DecidesAsTabled)
{
    const GuardCase& c = GetParam();
    const SafetyGuard guard = guardFor(home(), app());
    const fs::path path = expand(c.path);
    const std::optional<SafetyGuard::Refusal> refusal = guard.refusal(path, c.scope);
    if (!c.key) {
        EXPECT_FALSE(refusal.has_value()) << path << " refused with " << refusal->key.toStdString() << " "
                                          << refusal->argument.toStdString();
        EXPECT_FALSE(guard.check(path, c.scope).has_value());
        return;
    }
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

INSTANTIATE_TEST_SUITE_P(Safety, GuardTable, ::testing::Values(
    // 1. Not a local file.
    GuardCase{"RelativePath", "Library/Caches/x", cleaning, "guard.nonFile"},
    GuardCase{"EmptyPath", "", userFiles, "guard.nonFile"},
    // 3. Too close to the root of the disk.
    GuardCase{"DiskRoot", "/", cleaning, "guard.shallow"},
    GuardCase{"OneNameBelowRoot", "/Users", userFiles, "guard.shallow"},
    GuardCase{"TrailingSeparatorFolded", "/tmp/", userFiles, "guard.shallow"},
    GuardCase{"DotDotClimbsToShallow", "~/../../..", cleaning, "guard.shallow"},
    GuardCase{"ApplicationsFolder", "/Applications", application, "guard.shallow"},
    GuardCase{"TwoNamesPassTheShallowTest", "/Users/someone/x", userFiles, "guard.outside"},
    // 4. Protected places; the first prefix in table order names the refusal.
    GuardCase{"SystemBeforeSystemApplications", "/System/Applications/Mail.app", application, "guard.protected", "/System"},
    GuardCase{"ProtectedPrefixItself", "/Library/Application Support/com.apple", application, "guard.protected",
              "/Library/Application Support/com.apple"},
    GuardCase{"ProtectedByWholeComponents", "/Library/Application Support/com.apple.foo/x", application, "guard.outside"},
    GuardCase{"UsrLib", "/usr/lib/x", cleaning, "guard.protected", "/usr"},
    GuardCase{"ResolvedFormInEtc", "~/Library/Caches/etc-link/passwd", cleaning, "guard.protected", "/etc"},
    GuardCase{"LinkIntoEtcItself", "~/Library/Caches/etc-link", cleaning, "guard.protected", "/etc"},
    // 5. The home folder itself, however spelled.
    GuardCase{"Home", "~", userFiles, "guard.home"},
    GuardCase{"HomeWithCurrentFolder", "~/.", cleaning, "guard.home"},
    GuardCase{"HomeThroughDotDot", "~/Documents/..", userFiles, "guard.home"},
    GuardCase{"LinkToTheHome", "@/home-link", userFiles, "guard.home"},
    // 6. The running program, anything in it and any folder holding it, under every scope.
    GuardCase{"CurrentApp", "~/Applications/Fernsby.app", application, "guard.currentApp"},
    GuardCase{"FileInCurrentApp", "~/Applications/Fernsby.app/Contents/bin/fernsby", cleaning, "guard.currentApp"},
    GuardCase{"FolderHoldingCurrentApp", "~/Applications", application, "guard.currentApp"},
    GuardCase{"OtherAppBesideIt", "~/Applications/Other.app", application, nullptr},
    // 7. Browser caches belong to the browser-data flow under cleaning.
    GuardCase{"ChromeCache", "~/Library/Caches/com.google.Chrome", cleaning, "guard.browserFlow"},
    GuardCase{"InsideChromeCache", "~/Library/Caches/com.google.Chrome/data", cleaning, "guard.browserFlow"},
    GuardCase{"FolderHoldingChromeCache", "~/Library/Caches/Google", cleaning, "guard.browserFlow"},
    GuardCase{"CachesRootHoldsBrowserCaches", "~/Library/Caches", cleaning, "guard.browserFlow"},
    GuardCase{"FirefoxCacheNotOnDisk", "~/Library/Caches/org.mozilla.firefox", cleaning, "guard.browserFlow"},
    GuardCase{"LinkResolvingToChromeCache", "~/Library/Caches/chrome-alias", cleaning, "guard.browserFlow"},
    GuardCase{"ChromeCacheUnderApplication", "~/Library/Caches/com.google.Chrome", application, nullptr},
    // 8. A root itself.
    GuardCase{"LogsRoot", "~/Library/Logs", cleaning, "guard.root", "Logs"},
    GuardCase{"TrashRoot", "~/.local/share/Trash/files", cleaning, "guard.root", "Trash"},
    GuardCase{"DownloadsRootForUserFiles", "~/Downloads/", userFiles, "guard.root", "Downloads"},
    GuardCase{"RootThatIsALink", "~/Movies", userFiles, "guard.root", "Movies"},
    GuardCase{"SafariRoot", "~/Library/Safari", browserData, "guard.root", "Safari"},
    // 9. Inside and outside the roots.
    GuardCase{"CacheEntry", "~/Library/Caches/com.example.app", cleaning, nullptr},
    GuardCase{"TrashedItem", "~/.local/share/Trash/files/old.txt", cleaning, nullptr},
    GuardCase{"TrashInfoIsNotARoot", "~/.local/share/Trash/info/old.txt.trashinfo", cleaning, "guard.outside"},
    GuardCase{"OtherPlatformsTrashSpelling", "~/.Trash/x", cleaning, "guard.outside"},
    GuardCase{"DerivedData", "~/Library/Developer/Xcode/DerivedData/Proj-abc", cleaning, nullptr},
    GuardCase{"GradleCache", "~/.gradle/caches", cleaning, nullptr},
    GuardCase{"DocumentUnderCleaning", "~/Documents/report.txt", cleaning, "guard.outside"},
    GuardCase{"DocumentUnderUserFiles", "~/Documents/report.txt", userFiles, nullptr},
    GuardCase{"LooseLibraryFile", "~/Library/loose.txt", userFiles, "guard.outside"},
    GuardCase{"AppSupportUnderCleaning", "~/Library/Application Support/Example", cleaning, "guard.outside"},
    GuardCase{"AppSupportUnderApplication", "~/Library/Application Support/Example", application, nullptr},
    GuardCase{"SystemApplicationsFolder", "/Applications/Some.app", application, nullptr},
    GuardCase{"PrefixSiblingOfARoot", "~/Downloads2/x", userFiles, "guard.outside"},
    GuardCase{"SiblingOfTheHome", "@/home2/Downloads/x", userFiles, "guard.outside"},
    GuardCase{"NotThereYet", "~/Library/Caches/not-yet/deeper/file", cleaning, nullptr},
    // ".." is folded before comparing, and the kernel's own reading must pass too.
    GuardCase{"DotDotOutOfCaches", "~/Library/Caches/../../Documents/report.txt", cleaning, "guard.outside"},
    GuardCase{"DotDotIntoDocuments", "~/Library/Caches/../../Documents/report.txt", userFiles, nullptr},
    GuardCase{"DotDotAfterLinkReadsDifferently", "~/Library/Caches/docs-link/../report.txt", cleaning, "guard.outside"},
    // Links: the resolved form must lie in the same root.
    GuardCase{"LinkLeadingOutOfTheRoot", "~/Library/Caches/escape", cleaning, "guard.outside"},
    GuardCase{"ThroughLinkLeadingOut", "~/Library/Caches/escape/report.txt", cleaning, "guard.outside"},
    GuardCase{"LinkStayingInside", "~/Library/Caches/alias", cleaning, nullptr},
    GuardCase{"ThroughLinkStayingInside", "~/Library/Caches/alias/cache.db", cleaning, nullptr},
    GuardCase{"UnderARootThatIsALink", "~/Movies/clip.mov", userFiles, "guard.outside"},
    GuardCase{"LoopOfLinks", "~/Library/Caches/loop", cleaning, "guard.outside"},
    // Names that are not UTF-8 are compared as bytes.
    GuardCase{"Latin1NameInDownloads", "~/Downloads/caf\xe9.bin", userFiles, nullptr},
    GuardCase{"InvalidNameOutside", "~/Library/\xff\xfe", userFiles, "guard.outside"},
    GuardCase{"InvalidNameInTrash", "~/.local/share/Trash/files/\xff", cleaning, nullptr},
    // 10. Browser data: exact catalogue entries only.
    GuardCase{"SafariHistory", "~/Library/Safari/History.db", browserData, nullptr},
    GuardCase{"SafariHistoryCompanionNotOnDisk", "~/Library/Safari/History.db-wal", browserData, nullptr},
    GuardCase{"OtherSafariFile", "~/Library/Safari/Bookmarks.plist", browserData, "guard.outside"},
    GuardCase{"CatalogueEntryThatIsALink", "~/Library/Safari/SessionState", browserData, "guard.outside"},
    GuardCase{"ChromeCacheFolder", "~/Library/Caches/Google/Chrome", browserData, nullptr},
    GuardCase{"FolderAboveChromeCache", "~/Library/Caches/Google", browserData, "guard.outside"},
    GuardCase{"ChromeCookiesOfDefault", "~/Library/Application Support/Google/Chrome/Default/Cookies", browserData, nullptr},
    GuardCase{"ChromeCookiesOfEmptyProfile", "~/Library/Application Support/Google/Chrome/Profile 1/Cookies-journal",
              browserData, "guard.outside"},
    GuardCase{"ChromeCookiesOfProfileOne", "~/Library/Application Support/Google/Chrome/Profile 1/Network/Cookies-shm",
              browserData, nullptr},
    GuardCase{"ChromeCookiesOfMissingProfile", "~/Library/Application Support/Google/Chrome/Profile 7/Cookies",
              browserData, "guard.outside"},
    GuardCase{"ChromeProfileFolderItself", "~/Library/Application Support/Google/Chrome/Default", browserData,
              "guard.outside"},
    GuardCase{"SameFileUnderCleaning", "~/Library/Safari/History.db", cleaning, "guard.outside"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GuardHome, EveryRootIsRefusedAndWhatLiesInsideItIsAllowed)
{
    // The program lives elsewhere here, so ~/Applications is a plain root.
    const SafetyGuard guard = guardFor(home(), dir() / "opt/Fernsby.app");
    for (RemovalScope scope : {cleaning, userFiles, application}) {
        for (const fs::path& root : guard.roots(scope)) {
            const auto self = guard.refusal(root, scope);
            ASSERT_TRUE(self.has_value()) << root;
            QString expectedKey = QStringLiteral("guard.root");
            QString expectedArgument = QString::fromStdString(root.filename().native());
            if (root == home() / "Library/Caches" && scope == cleaning) {
                expectedKey = QStringLiteral("guard.browserFlow");
                expectedArgument.clear();
            } else if (root == "/Applications") {
                expectedKey = QStringLiteral("guard.shallow");
                expectedArgument.clear();
            } else if (root == platform::trashFilesDirectory(home())) {
                expectedArgument = QStringLiteral("Trash");
            }
            EXPECT_EQ(*self, (SafetyGuard::Refusal{expectedKey, expectedArgument})) << root;
            const fs::path inside = root / "an-item";
            if (root == home() / "Movies") {
                EXPECT_EQ(guard.refusal(inside, scope)->key, QStringLiteral("guard.outside")) << inside;
                continue;
            }
            EXPECT_FALSE(guard.refusal(inside, scope).has_value()) << inside;
        }
    }
    EXPECT_EQ(guard.refusal(home() / "Applications", application),
              (SafetyGuard::Refusal{QStringLiteral("guard.root"), QStringLiteral("Applications")}));
    EXPECT_EQ(guard.cleaningRoots().size(), 8u);
    EXPECT_EQ(guard.userFileRoots().size(), 6u);
    EXPECT_EQ(guard.applicationRoots().size(), 13u);
    EXPECT_EQ(guard.browserDataRoots().size(), 9u);
    EXPECT_EQ(SafetyGuard::protectedPaths().size(), 15u);
}

TEST_F(GuardHome, EveryCatalogueEntryIsAllowedUnderBrowserData)
{
    const SafetyGuard guard = guardFor(home(), app());
    int entries = 0;
    for (BrowserKind browser : allBrowserKinds()) {
        for (BrowserDataKind kind : allBrowserDataKinds()) {
            for (const fs::path& entry : BrowserDataCatalog::paths(browser, kind, home())) {
                ++entries;
                const auto refusal = guard.refusal(entry, browserData);
                if (entry == home() / "Library/Safari/SessionState") {
                    EXPECT_TRUE(refusal.has_value()) << "a link is never an exact entry";
                    continue;
                }
                EXPECT_FALSE(refusal.has_value()) << entry << " " << refusal->key.toStdString();
            }
        }
    }
    EXPECT_GT(entries, 20);
}

TEST_F(GuardHome, PathsWithAnEmbeddedNulAreNotFiles)
{
    const SafetyGuard guard = guardFor(home(), app());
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
    const char* key;
    const char* argument = "";
};

class LinkedHomeTable : public GuardHome, public ::testing::WithParamInterface<LinkedHomeCase> {};

TEST_P(LinkedHomeTable, AnswersAsForTheRealHome)
{
    const LinkedHomeCase& c = GetParam();
    const fs::path linkedHome = dir() / "home-link";
    const SafetyGuard guard = guardFor(linkedHome, linkedHome / "Applications/Fernsby.app");
    const std::string spelled = c.path;
    const fs::path path = spelled.rfind("@/", 0) == 0 ? expand(spelled)
                                                     : fs::path(linkedHome.native() + (spelled.empty() ? "" : "/" + spelled));
    const auto refusal = guard.refusal(path, c.scope);
    if (!c.key) {
        EXPECT_FALSE(refusal.has_value()) << path << " refused with " << refusal->key.toStdString();
        return;
    }
    ASSERT_TRUE(refusal.has_value()) << path;
    EXPECT_EQ(*refusal, (SafetyGuard::Refusal{QString::fromLatin1(c.key), QString::fromLatin1(c.argument)})) << path;
}

INSTANTIATE_TEST_SUITE_P(Safety, LinkedHomeTable, ::testing::Values(
    LinkedHomeCase{"Download", "Downloads/file.zip", userFiles, nullptr},
    LinkedHomeCase{"CacheEntry", "Library/Caches/com.example.app", cleaning, nullptr},
    LinkedHomeCase{"TrashedItem", ".local/share/Trash/files/old.txt", cleaning, nullptr},
    LinkedHomeCase{"SafariHistory", "Library/Safari/History.db", browserData, nullptr},
    LinkedHomeCase{"ChromeCookies", "Library/Application Support/Google/Chrome/Default/Cookies", browserData, nullptr},
    LinkedHomeCase{"TheLinkedHome", "", userFiles, "guard.home"},
    LinkedHomeCase{"TheRealHome", "@/home", userFiles, "guard.home"},
    LinkedHomeCase{"RootThroughItsRealPath", "@/home/Downloads", userFiles, "guard.root", "Downloads"},
    LinkedHomeCase{"ChromeCache", "Library/Caches/com.google.Chrome", cleaning, "guard.browserFlow"},
    LinkedHomeCase{"LinkToChromeCache", "Library/Caches/chrome-alias", cleaning, "guard.browserFlow"},
    LinkedHomeCase{"CurrentApp", "Applications/Fernsby.app", application, "guard.currentApp"},
    LinkedHomeCase{"LinkLeadingOut", "Library/Caches/escape/report.txt", cleaning, "guard.outside"},
    LinkedHomeCase{"UnderARootThatIsALink", "Movies/clip.mov", userFiles, "guard.outside"},
    LinkedHomeCase{"CatalogueEntryThatIsALink", "Library/Safari/SessionState", browserData, "guard.outside"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SafetyGuard, TheUsersTrashFollowsTheDataHome)
{
    TempDir data;
    data.writeText("Trash/files/old.txt", "x");
    const char* previous = std::getenv("XDG_DATA_HOME");
    const std::optional<std::string> saved = previous ? std::optional<std::string>(previous) : std::nullopt;
    ::setenv("XDG_DATA_HOME", data.path().c_str(), 1);

    const SafetyGuard guard(platform::homeDirectory(), [] { return std::optional<fs::path>(); });
    const auto inTrash = guard.refusal(data / "Trash/files/old.txt", cleaning);
    const auto trash = guard.refusal(data / "Trash/files", cleaning);
    const auto info = guard.refusal(data / "Trash/info/old.txt.trashinfo", cleaning);

    if (saved)
        ::setenv("XDG_DATA_HOME", saved->c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");
    EXPECT_FALSE(inTrash.has_value());
    EXPECT_EQ(trash, (SafetyGuard::Refusal{QStringLiteral("guard.root"), QStringLiteral("Trash")}));
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->key, QStringLiteral("guard.outside"));
}

TEST(SafetyGuard, RefusalMessagesAreTheLocalizedKeys)
{
    EXPECT_EQ((SafetyGuard::Refusal{QStringLiteral("guard.home"), {}}).message(), localized(QStringLiteral("guard.home")));
    EXPECT_EQ((SafetyGuard::Refusal{QStringLiteral("guard.protected"), QStringLiteral("/usr")}).message(),
              localizedFormat(QStringLiteral("guard.protected"), {QStringLiteral("/usr")}));
    EXPECT_EQ(SafetyGuard(fs::path("/home/someone/./")).home(), fs::path("/home/someone"));
}

} // namespace
