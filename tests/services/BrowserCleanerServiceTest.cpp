/*
 * Checks the scan that finds browser data below a home folder: which browsers count as installed,
 * which entries make up each kind of data, how large they are, and what a cancelled or partly
 * unreadable scan still reports. Each test builds a fixture home in a temporary folder, runs the
 * static scan on it and compares the whole list through ids() or picks single items with find().
 * Two tests go through a service object instead, to see its results delivered on the calling
 * thread. Expected sizes are allocated bytes measured on the fixture's own files, not the byte
 * counts written.
 */
#include "services/BrowserCleanerService.h"

#include "ScanServiceTestSupport.h"

#include "common/FileScanner.h"

#include "support/Unprivileged.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include <sys/stat.h>

namespace fs = std::filesystem;
using namespace scantest;
using Kind = BrowserDataKind;

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace browsercleanerservicetest {
namespace {

// Folders of a fixture home with no XDG variables set.
constexpr const char* kChrome = ".config/google-chrome";
constexpr const char* kChromeCache = ".cache/google-chrome";
constexpr const char* kChromeFlatpakCache = ".var/app/com.google.Chrome/cache/google-chrome";
constexpr const char* kFirefox = ".mozilla/firefox";

class BrowserCleanerTest : public ::testing::Test {
protected:
    fs::path home() const { return m_dir.path() / "home"; }
    fs::path write(const fs::path& relative, std::size_t bytes) const
    {
        return m_dir.writeFile(fs::path("home") / relative, bytes);
    }
    fs::path makeDir(const fs::path& relative) const { return m_dir.makeDir(fs::path("home") / relative); }

    // Scans on the calling thread. The default token stands for no cancellation, so a scan ends
    // early only in a test that passes a token of its own.
    std::vector<BrowserDataItem> collect(std::vector<BrowserKind> browsers,
                                         const CancellationToken& cancel = CancellationToken::never()) const
    {
        return BrowserCleanerService::collectItems(browsers, home(), cancel);
    }

    TempDir m_dir;
};

// The result points into the given vector, so that vector must stay alive and unchanged while the
// pointer is used. A missing item gives null, which callers assert against before they read it.
const BrowserDataItem* find(const std::vector<BrowserDataItem>& items, BrowserKind browser, Kind kind)
{
    const auto it = std::find_if(items.begin(), items.end(),
                                 [&](const BrowserDataItem& item) { return item.browser == browser && item.kind == kind; });
    return it == items.end() ? nullptr : &*it;
}

// Keeps the order of the items, so a single comparison covers which items exist, that none is
// doubled, and how they are sorted.
std::vector<std::string> ids(const std::vector<BrowserDataItem>& items)
{
    std::vector<std::string> out;
    for (const BrowserDataItem& item : items)
        out.push_back(item.id().toStdString());
    return out;
}

// One home layout and the browsers it should yield. The files are written after the folders, 10
// bytes each, so a file can take the place where a profile folder would be expected.
struct InstalledCase {
    const char* name;
    std::vector<const char*> folders;   // made in this order
    std::vector<const char*> files;
    std::vector<BrowserKind> expected;
};

class BrowserCleanerInstalled : public BrowserCleanerTest, public ::testing::WithParamInterface<InstalledCase> {};

TEST_P(BrowserCleanerInstalled, ListsBrowsersWithAProfileFolderInFixedOrder)
{
    const InstalledCase& c = GetParam();
    // Creates the home itself, so that the case without folders scans an empty home and not a
    // missing one.
    makeDir(".");
    for (const char* folder : c.folders)
        makeDir(folder);
    for (const char* file : c.files)
        write(file, 10);
    EXPECT_EQ(BrowserCleanerService::detectInstalled(home()), c.expected);
}

// The expected lists are compared with their order. OrderNeverFollowsTheDisk makes its folders as
// Firefox, Edge, Chromium, Chrome and expects Chrome, Chromium, Edge, Firefox. In
// AFileInPlaceOfTheFolder the right names exist as regular files, which must not count as
// profiles.
INSTANTIATE_TEST_SUITE_P(
    Folders, BrowserCleanerInstalled,
    ::testing::Values(
        InstalledCase{"NoneAtAll", {}, {}, {}},
        InstalledCase{"OnlyACacheIsNotAnInstallation", {".cache/google-chrome", ".cache/mozilla/firefox"}, {}, {}},
        InstalledCase{"FirefoxAlone", {".mozilla/firefox"}, {}, {BrowserKind::firefox}},
        InstalledCase{"FlatpakChrome", {".var/app/com.google.Chrome/config/google-chrome"}, {}, {BrowserKind::chrome}},
        InstalledCase{"SnapFirefox", {"snap/firefox/common/.mozilla/firefox"}, {}, {BrowserKind::firefox}},
        InstalledCase{"FirefoxOfTheConfigFolder", {".config/mozilla/firefox"}, {}, {BrowserKind::firefox}},
        InstalledCase{"ChromeBetaAlone", {".config/google-chrome-beta"}, {}, {BrowserKind::chrome}},
        InstalledCase{"EdgeDevAlone", {".config/microsoft-edge-dev"}, {}, {BrowserKind::edge}},
        InstalledCase{"ChromiumIsNotChrome", {".config/chromium"}, {}, {BrowserKind::chromium}},
        InstalledCase{"SnapChromium", {"snap/chromium/common/chromium"}, {}, {BrowserKind::chromium}},
        InstalledCase{"FlatpakChromium", {".var/app/org.chromium.Chromium/config/chromium"}, {}, {BrowserKind::chromium}},
        InstalledCase{"OrderNeverFollowsTheDisk",
                      {".mozilla/firefox", ".var/app/com.microsoft.Edge/config/microsoft-edge", ".config/chromium",
                       ".config/google-chrome"},
                      {},
                      {BrowserKind::chrome, BrowserKind::chromium, BrowserKind::edge, BrowserKind::firefox}},
        InstalledCase{"AFileInPlaceOfTheFolder", {".config"}, {".config/google-chrome", ".mozilla/firefox"}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The parameterised cases call the static detection directly; this one goes through the future and
// checks that the value reaches the thread that asked for it.
TEST_F(BrowserCleanerTest, InstalledBrowsersArriveFromTheWorkerPool)
{
    makeDir(kChrome);
    BrowserCleanerService service(home());
    const Delivered<std::vector<BrowserKind>> delivered = receive(service.installedBrowsers());
    EXPECT_EQ(delivered.value, std::vector<BrowserKind>{BrowserKind::chrome});
    EXPECT_EQ(delivered.thread, QThread::currentThread());
}

// Two real profiles, a hidden one and a file named like a profile; caches in the native and
// the Flatpak form; a kind whose files hold nothing; a dangling link among the entries.
TEST_F(BrowserCleanerTest, ChromeItemsListExistingEntriesPerKindWithOnlyTheCacheSelected)
{
    const fs::path a = write(fs::path(kChromeCache) / "Default/Cache/data_1", 9000);
    const fs::path b = write(fs::path(kChromeCache) / "Default/Code Cache/js", 3000);
    const fs::path c = write(fs::path(kChromeFlatpakCache) / "Default/Cache/data_1", 5000);
    const fs::path cookies = write(fs::path(kChrome) / "Default/Cookies", 4000);
    const fs::path network = write(fs::path(kChrome) / "Profile 1/Network/Cookies", 2000);
    const fs::path history = write(fs::path(kChrome) / "Profile 1/History", 6000);
    // An empty file still makes an item: the session entry is listed with its path and a size of
    // 0, because existence decides and not the number of bytes.
    const fs::path session = write(fs::path(kChrome) / "Default/Current Session", 0);
    const fs::path login = write(fs::path(kChrome) / "Default/Login Data", 1000);
    write(fs::path(kChrome) / ".Hidden/Cookies", 7000);
    write(fs::path(kChrome) / "Profile 2", 100);
    fs::create_symlink(home() / "gone", home() / kChrome / "Default/History");

    const std::vector<BrowserDataItem> items = collect({BrowserKind::chrome});
    EXPECT_EQ(ids(items), (std::vector<std::string>{"chrome.cache", "chrome.cookies", "chrome.history", "chrome.session",
                                                     "chrome.loginData"}));
    for (const BrowserDataItem& item : items)
        EXPECT_EQ(item.isSelected, item.kind == Kind::cache) << item.id().toStdString();

    const BrowserDataItem* cache = find(items, BrowserKind::chrome, Kind::cache);
    ASSERT_NE(cache, nullptr);
    // A cache item names the cache roots, not the files or profiles inside: three files under two
    // roots give two paths, the native one first. The size is the sum of the three files alone, so
    // the folders between them add nothing.
    EXPECT_EQ(cache->paths, (std::vector<fs::path>{home() / kChromeCache, home() / kChromeFlatpakCache}));
    EXPECT_EQ(cache->sizeBytes, allocated(a) + allocated(b) + allocated(c));

    const BrowserDataItem* cookieItem = find(items, BrowserKind::chrome, Kind::cookies);
    ASSERT_NE(cookieItem, nullptr);
    // Cookies are found both directly in a profile and in its Network folder, and the two profiles
    // are joined into one item.
    EXPECT_EQ(cookieItem->paths, (std::vector<fs::path>{cookies, network}));
    EXPECT_EQ(cookieItem->sizeBytes, allocated(cookies) + allocated(network));

    // The dangling History link of Default is neither listed nor counted.
    const BrowserDataItem* historyItem = find(items, BrowserKind::chrome, Kind::history);
    ASSERT_NE(historyItem, nullptr);
    EXPECT_EQ(historyItem->paths, std::vector<fs::path>{history});
    EXPECT_EQ(historyItem->sizeBytes, allocated(history));

    const BrowserDataItem* sessionItem = find(items, BrowserKind::chrome, Kind::session);
    ASSERT_NE(sessionItem, nullptr);
    EXPECT_EQ(sessionItem->paths, std::vector<fs::path>{session});
    EXPECT_EQ(sessionItem->sizeBytes, 0);
    EXPECT_EQ(find(items, BrowserKind::chrome, Kind::loginData)->paths, std::vector<fs::path>{login});
}

// A link to a big file is an entry of its own: it is kept and measured as the link, never as
// what it points at.
TEST_F(BrowserCleanerTest, AnEntryThatLinksToAFileIsMeasuredWithoutFollowingIt)
{
    const fs::path big = write("elsewhere/big.sqlite", 200000);
    makeDir(fs::path(kFirefox) / "abc.default");
    const fs::path link = home() / kFirefox / "abc.default/cookies.sqlite";
    fs::create_symlink(big, link);

    const std::vector<BrowserDataItem> items = collect({BrowserKind::firefox});
    const BrowserDataItem* cookies = find(items, BrowserKind::firefox, Kind::cookies);
    ASSERT_NE(cookies, nullptr);
    EXPECT_EQ(cookies->paths, std::vector<fs::path>{link});
    // The exact size of a link depends on the file system, which may store a short target without
    // any block of its own. The test therefore asks only that it stays below the 200000-byte file
    // it leads to.
    EXPECT_LT(cookies->sizeBytes, allocated(big));
}

TEST_F(BrowserCleanerTest, ItemsFollowTheCallersBrowserOrderAndSkipBrowsersWithoutData)
{
    write(fs::path(kFirefox) / "abc.default/cookies.sqlite", 1000);
    write(".cache/mozilla/firefox/abc.default/cache2/entry", 1000);
    write(fs::path(kChrome) / "Default/History", 1000);

    // Firefox comes first because the caller names it first. Safari and Edge are asked for as
    // well, but with nothing on disk they leave no empty item behind.
    EXPECT_EQ(ids(collect({BrowserKind::firefox, BrowserKind::safari, BrowserKind::edge, BrowserKind::chrome})),
              (std::vector<std::string>{"firefox.cache", "firefox.cookies", "chrome.history"}));
    EXPECT_TRUE(collect({}).empty());
}

// Names that are not UTF-8 are kept byte for byte, so the removal engine gets the real entry.
TEST_F(BrowserCleanerTest, AProfileNameThatIsNotUtf8SurvivesIntact)
{
    // The bytes 0xFF and 0xFE occur in no valid UTF-8 text. A path that went through a QString on
    // its way would have them replaced and would no longer equal the one written here.
    const std::string raw = std::string("pro\xff\xfe") + ".default";
    const fs::path cookies = write(fs::path(kFirefox) / raw / "cookies.sqlite", 3000);

    const std::vector<BrowserDataItem> items = collect({BrowserKind::firefox});
    const BrowserDataItem* item = find(items, BrowserKind::firefox, Kind::cookies);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->paths, std::vector<fs::path>{cookies});
    EXPECT_EQ(item->sizeBytes, allocated(cookies));
}

TEST_F(BrowserCleanerTest, CancellingWhileACacheIsMeasuredKeepsThatItemWithItsPartialSize)
{
    // The walk has to outlast the 20 checks granted below. With 40 files it is stopped after some
    // have been added and before the last, which leaves a size strictly between 0 and the full
    // one.
    for (int i = 0; i < 40; ++i)
        write(fs::path(kChromeCache) / "Default/Cache" / ("f" + std::to_string(i)), 4096);
    write(fs::path(kChrome) / "Default/Cookies", 1000);
    write(fs::path(kFirefox) / "abc.default/cookies.sqlite", 1000);
    const qint64 full = FileScanner::allocatedSizeUncancellable(home() / kChromeCache);

    // Browser, kind and entry checks come first; the rest fall inside the cache walk.
    CancellationToken cancel;
    cancel.cancelAfterChecks(20);
    const std::vector<BrowserDataItem> items = collect({BrowserKind::chrome, BrowserKind::firefox}, cancel);
    // Chrome's cookies and all of Firefox come after the cache in the scan, so their absence shows
    // that nothing new is begun once the token has fired. The assertion also protects the items[0]
    // accesses that follow.
    ASSERT_EQ(ids(items), std::vector<std::string>{"chrome.cache"});
    EXPECT_GT(items[0].sizeBytes, 0);
    EXPECT_LT(items[0].sizeBytes, full);
    EXPECT_EQ(items[0].paths, std::vector<fs::path>{home() / kChromeCache});
}

TEST_F(BrowserCleanerTest, DataItemsArriveFromTheWorkerPoolAndACancelledCallStopsEarly)
{
    write(fs::path(kChrome) / "Default/Cookies", 1000);
    BrowserCleanerService service(home());

    const Delivered<std::vector<BrowserDataItem>> delivered =
        receive(service.dataItems({BrowserKind::chrome}, std::make_shared<CancellationToken>()));
    EXPECT_EQ(ids(delivered.value), std::vector<std::string>{"chrome.cookies"});
    EXPECT_EQ(delivered.thread, QThread::currentThread());

    auto cancelled = std::make_shared<CancellationToken>();
    // Cancelled before the call is made, so the result is empty although the same home has just
    // yielded a cookies item.
    cancelled->cancel();
    EXPECT_TRUE(receive(service.dataItems({BrowserKind::chrome}, cancelled)).value.empty());
}

// What cannot be read is left out or measured as far as it can be; nothing unread is counted.
TEST_F(BrowserCleanerTest, UnreadableProfilesAndCacheFoldersReportOnlyWhatWasRead)
{
    write(fs::path(kChrome) / "Default/Cookies", 4000);
    const fs::path readable = write(fs::path(kChrome) / "Profile 1/Cookies", 2000);
    const fs::path kept = write(fs::path(kChromeCache) / "Default/Cache/open", 8000);
    write(fs::path(kChromeCache) / "Default/Locked/secret", 50000);
    // Permission bits do not stop root, who could read folders of mode 0, so the scan has to run
    // without privileges for the two chmod calls to have an effect.
    runUnprivileged({m_dir.path()}, [&] {
        ::chmod((home() / kChrome / "Default").c_str(), 0);
        ::chmod((home() / kChromeCache / "Default/Locked").c_str(), 0);
        const std::vector<BrowserDataItem> items = collect({BrowserKind::chrome});
        const BrowserDataItem* cookies = find(items, BrowserKind::chrome, Kind::cookies);
        ASSERT_NE(cookies, nullptr);
        EXPECT_EQ(cookies->paths, std::vector<fs::path>{readable});
        EXPECT_EQ(cookies->sizeBytes, allocated(readable));
        const BrowserDataItem* cache = find(items, BrowserKind::chrome, Kind::cache);
        ASSERT_NE(cache, nullptr);
        // The locked folder lies inside the same cache root as the readable file. Its 50000 bytes
        // are missing from the sum, yet the item itself is still reported.
        EXPECT_EQ(cache->sizeBytes, allocated(kept));
    });
}

} // namespace
} // namespace browsercleanerservicetest
