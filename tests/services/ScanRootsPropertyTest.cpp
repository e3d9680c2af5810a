// One property over the whole locations table: every folder a scan reads for a removal scope lies
// in an allowed root of that scope, an item found there passes the policy, and no root is a
// protected place. Checked on the program's real wiring (the session's variables and the home
// folder, here the test sandbox) for ordinary, relocated and hostile settings.

#include "common/BrowserDataCatalog.h"
#include "common/SafetyGuard.h"
#include "models/CleanCategoryID.h"
#include "platform/DesktopLocations.h"
#include "platform/FileSystemPaths.h"
#include "platform/HomeFolder.h"
#include "models/CleanCategory.h"
#include "services/AppInventoryService.h"
#include "services/BrowserCleanerService.h"
#include "services/CategoryListing.h"
#include "services/CleanerService.h"
#include "services/DeveloperCleanerService.h"
#include "services/DuplicateFinder.h"
#include "services/LargeFileService.h"
#include "services/ScanService.h"
#include "services/SpaceMapService.h"
#include "services/StorageAnalyzerService.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <string>

namespace fs = std::filesystem;
using ID = CleanCategoryID;

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace scanrootspropertytest {
namespace {

// "@" stands for a temporary folder outside the home (another disk), "~" for the home.
struct EnvironmentCase {
    const char* name;
    std::map<std::string, std::string> variables;  // XDG_CONFIG_HOME always points at "@/config" unless given
    const char* userDirs;
};

void PrintTo(const EnvironmentCase& c, std::ostream* os)
{
    *os << c.name;
}

class ScanRootsProperty : public ::testing::TestWithParam<EnvironmentCase> {
protected:
    std::string expand(std::string text) const
    {
        for (std::size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at + 1))
            text.replace(at, 1, m_disk.path().native());
        if (text.starts_with('~'))
            text.replace(0, 1, platform::homeDirectory().native());
        return text;
    }

    // Browser profiles where the catalogue looks, so its per-profile entries are listed too: the
    // Chrome family's in every form and channel, Firefox's by folder or by profiles.ini, one of
    // them placed elsewhere in the home folder.
    void makeProfiles(const platform::DesktopLocations& table)
    {
        for (const auto& forms : {table.chromeFolders(), table.chromiumFolders(), table.edgeFolders()})
            for (const platform::BrowserFolders& form : forms)
                made(form.profiles / "Default");
        for (const platform::BrowserFolders& form : table.firefoxFolders())
            made(form.profiles / "abc.default");
        const fs::path placed = table.home() / "firefox-profiles-elsewhere/work";
        made(placed);
        const fs::path ini = table.firefoxFolders().front().profiles / "profiles.ini";
        std::ofstream(ini) << "[Profile0]\nIsRelative=1\nPath=abc.default\n\n[Profile1]\nIsRelative=0\nPath="
                           << placed.native() << "\n";
    }

    void TearDown() override
    {
        // Only what this test made in the sandbox home goes.
        for (const fs::path& top : m_made)
            fs::remove_all(top);
    }

    TempDir m_disk;

private:
    void made(const fs::path& folder)
    {
        // The highest folder this call creates, so removing it removes nothing older.
        fs::path top;
        for (fs::path f = folder; !fs::exists(f) && f != f.parent_path(); f = f.parent_path())
            top = f;
        fs::create_directories(folder);
        if (!top.empty())
            m_made.push_back(top);
    }

    std::vector<fs::path> m_made;
};

TEST_P(ScanRootsProperty, EveryScannedFolderLiesInAnAllowedRootOfItsScope)
{
    const EnvironmentCase& c = GetParam();
    std::map<std::string, std::string> variables = c.variables;
    variables.try_emplace("XDG_CONFIG_HOME", "@/config");
    std::vector<std::unique_ptr<ScopedEnv>> env;
    for (const char* name : {"XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"}) {
        const auto it = variables.find(name);
        env.push_back(std::make_unique<ScopedEnv>(
            name, it == variables.end() ? std::nullopt : std::optional<std::string>(expand(it->second))));
    }
    if (c.userDirs) {
        fs::create_directories(m_disk / "config");
        m_disk.writeText("config/user-dirs.dirs", expand(c.userDirs));
    }

    const fs::path home = platform::homeDirectory();
    const SafetyGuard guard(platform::standardizedHomeDirectory(), [] { return std::optional<fs::path>(); });
    const platform::DesktopLocations table = guard.locations();
    makeProfiles(table);

    // What each scope's scans read: the folders whose children (or files below) become items.
    std::map<RemovalScope, std::vector<fs::path>> scanned;
    for (ID category : ScanService::supportedCategories())
        scanned[RemovalScope::cleaning].push_back(*categoryFolder(category, table));
    for (ID category : {ID::swiftPMCache, ID::homebrewCache, ID::gradleCache})
        scanned[RemovalScope::cleaning].push_back(*categoryFolder(category, platform::DesktopLocations::forHome(home)));
    for (const fs::path& folder : StorageAnalyzerService::estimateFolders(home))
        scanned[RemovalScope::cleaning].push_back(folder);
    scanned[RemovalScope::userFiles] = LargeFileService::defaultFolders(home);
    scanned[RemovalScope::application] = table.applicationDataFolders();
    scanned[RemovalScope::application].push_back(table.userApplications());
    scanned[RemovalScope::application].push_back(table.userAutostart());
    scanned[RemovalScope::application].push_back(table.userDesktopEntries());
    scanned[RemovalScope::application].push_back(table.snapUserData());

    for (const auto& [scope, folders] : scanned) {
        const std::vector<fs::path> roots = guard.roots(scope);
        for (const fs::path& folder : folders) {
            const fs::path spelled = platform::standardized(folder);
            bool inside = false;
            for (const fs::path& root : roots)
                inside = inside || platform::isSameOrInside(spelled, root);
            EXPECT_TRUE(inside) << spelled << " in scope " << static_cast<int>(scope);
            const auto refusal = guard.refusal(spelled / "an-item", scope);
            EXPECT_FALSE(refusal.has_value()) << spelled / "an-item" << " " << refusal->key.toStdString();
        }
    }

    // The user logs' two files outside the cleaning roots are removable themselves.
    for (const fs::path& log : table.sessionErrorLogs()) {
        const auto refusal = guard.refusal(log, RemovalScope::cleaning);
        EXPECT_FALSE(refusal.has_value()) << log << " " << refusal->key.toStdString();
    }

    // Browser data: every catalogue entry is itself removable under its scope, the profile placed
    // elsewhere by profiles.ini included.
    std::size_t entries = 0;
    bool placedProfileListed = false;
    for (BrowserKind browser : allBrowserKinds())
        for (BrowserDataKind kind : allBrowserDataKinds())
            for (const fs::path& entry : BrowserDataCatalog::paths(browser, kind, table)) {
                ++entries;
                placedProfileListed = placedProfileListed || entry.parent_path().filename() == "work";
                const auto refusal = guard.refusal(entry, RemovalScope::browserData);
                EXPECT_FALSE(refusal.has_value()) << entry << " " << refusal->key.toStdString();
            }
    EXPECT_GT(entries, 0u);
    EXPECT_TRUE(placedProfileListed);

    // No root opens a system folder.
    for (RemovalScope scope : allRemovalScopes()) {
        for (const fs::path& root : guard.roots(scope)) {
            for (const fs::path& prefix : SafetyGuard::protectedPaths())
                EXPECT_FALSE(platform::isSameOrInside(root, prefix) || platform::liesInside(prefix, root)) << root;
            const auto refusal = guard.refusal(root, scope);
            ASSERT_TRUE(refusal.has_value()) << root;
            EXPECT_NE(refusal->key, QStringLiteral("guard.protected")) << root;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Locations, ScanRootsProperty,
    ::testing::Values(
        EnvironmentCase{"Defaults", {}, nullptr},
        EnvironmentCase{"RelocatedToAnotherDisk",
                        {{"XDG_CACHE_HOME", "@/cache"}, {"XDG_DATA_HOME", "@/share"}, {"XDG_STATE_HOME", "@/state"}},
                        "XDG_DOWNLOAD_DIR=\"@/Downloads\"\n"
                        "XDG_DESKTOP_DIR=\"$HOME/Bureau\"\n"
                        "XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n"
                        "XDG_VIDEOS_DIR=\"$HOME/Vid\xC3\xA9os\"\n"
                        "XDG_MUSIC_DIR=\"$HOME/Musique\"\n"
                        "XDG_PICTURES_DIR=\"$HOME/Images\"\n"},
        EnvironmentCase{"Hostile",
                        {{"XDG_CACHE_HOME", "/"}, {"XDG_DATA_HOME", "/etc"}, {"XDG_STATE_HOME", "/usr/lib"}},
                        "XDG_DOWNLOAD_DIR=\"/etc\"\n"
                        "XDG_DESKTOP_DIR=\"$HOME\"\n"
                        "XDG_DOCUMENTS_DIR=\"/\"\n"
                        "XDG_MUSIC_DIR=\"/var/lib/music\"\n"
                        "XDG_PICTURES_DIR=\"$HOME/..\"\n"
                        "XDG_VIDEOS_DIR=\"/proc/self/cwd\"\n"},
        EnvironmentCase{"HostileConfigHome", {{"XDG_CONFIG_HOME", "/etc"}, {"XDG_CACHE_HOME", "~"}}, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// A home folder reached through a link (HOME=/home/ann, /home/ann -> /data/ann): each scan finds
// what the folder it leads to holds, spelled on the home as given; the policy allows it there;
// and the removal engine, which judges the real path of the folder it opens, removes it.
TEST(LinkedHome, IsScannedMeasuredAndCleanedAsTheFolderItLeadsTo)
{
    TempDir tmp;
    const fs::path real = tmp / "data/ann";
    const fs::path home = tmp / "ann";
    tmp.writeFile("data/ann/.cache/thumbnails/a.png", 20000);
    tmp.writeFile("data/ann/Downloads/disc.iso", 2'000'000);
    tmp.writeFile("data/ann/Documents/disc-copy.iso", 2'000'000);   // the same bytes
    tmp.writeFile("data/ann/.gradle/caches/modules-2/lib.jar", 30000);
    tmp.writeFile("data/ann/.config/google-chrome/Default/Cookies", 5000);
    const fs::path appImage = tmp.writeFile("data/ann/Applications/Tool.AppImage", 40000);
    tmp.writeText("data/ann/.local/share/applications/tool.desktop",
                  "[Desktop Entry]\nType=Application\nName=Tool\nExec=" + (home / "Applications/Tool.AppImage").native() + "\n");
    fs::create_directory_symlink(real, home);
    const SafetyGuard guard(home, [] { return std::optional<fs::path>(); });
    const CancellationToken& never = CancellationToken::never();
    const auto allowed = [&](const fs::path& path, RemovalScope scope) {
        const auto refusal = guard.refusal(path, scope);
        EXPECT_FALSE(refusal.has_value()) << path << " " << refusal->key.toStdString();
    };

    // The space map and the dashboard's folder map.
    const SpaceListing map = SpaceMapService({}, nullptr).listing(home, 12, SpaceMapService::standardBudget, never);
    EXPECT_FALSE(map.isPartial);
    EXPECT_EQ(map.nodes.size(), 7u);
    for (const SpaceNode& node : map.nodes)
        EXPECT_EQ(node.url.parent_path(), home) << node.url;

    // The category scan and the estimate the Clean button shows.
    const std::vector<CleanableItem> caches = listCategoryItems(guard, CleanCategory::lookup(ID::userCache), 0, never);
    ASSERT_EQ(caches.size(), 1u);
    EXPECT_EQ(caches[0].url, home / ".cache/thumbnails");
    EXPECT_GT(caches[0].sizeBytes, 0);
    qint64 estimated = -1;
    for (const FolderEstimate& estimate : StorageAnalyzerService(home).estimateByFolderSync(never))
        if (estimate.category == ID::userCache)
            estimated = estimate.bytes;
    EXPECT_EQ(estimated, caches[0].sizeBytes);

    // Developer caches.
    const std::vector<ID> gradle{ID::gradleCache};
    const std::vector<CategoryScanResult> developer = DeveloperCleanerService(home, guard).scanSync(gradle, never);
    ASSERT_EQ(developer.size(), 1u);
    ASSERT_EQ(developer[0].items.size(), 1u);
    allowed(developer[0].items[0].url, RemovalScope::cleaning);

    // Large files and duplicates in the user folders.
    const std::vector<CleanableItem> large = LargeFileService(home).scanSync(std::nullopt, 1'000'000, never);
    ASSERT_EQ(large.size(), 2u);
    for (const CleanableItem& item : large)
        allowed(item.url, RemovalScope::userFiles);
    const DuplicateScanResult duplicates = DuplicateFinder::findDuplicates(
        DuplicateFinder::defaultRoots(home), DuplicateFinder::placesFor(home), 1'000'000, 1000, never);
    ASSERT_EQ(duplicates.groups.size(), 1u);
    EXPECT_EQ(duplicates.groups[0].files.size(), 2u);

    // Browser data.
    const std::vector<BrowserKind> chrome{BrowserKind::chrome};
    bool cookies = false;
    for (const BrowserDataItem& item : BrowserCleanerService::collectItems(chrome, home, never)) {
        cookies = cookies || item.kind == BrowserDataKind::cookies;
        for (const fs::path& path : item.paths)
            allowed(path, RemovalScope::browserData);
    }
    EXPECT_TRUE(cookies);

    // The application inventory, from the user's own folders alone.
    const platform::DesktopLocations table = guard.locations();
    AppInventorySources sources;
    sources.entryFolders = {table.userDesktopEntries()};
    sources.userEntries = table.userDesktopEntries();
    sources.userApplications = table.userApplications();
    sources.flatpakUser = table.dataHome() / "flatpak";
    for (fs::path* system : {&sources.flatpakSystem, &sources.snapRoot, &sources.snapEntries, &sources.packageDatabase})
        *system = tmp / "no-system";
    sources.programFolders = {tmp / "no-system"};
    sources.relatedFolders = table.applicationDataFolders();
    sources.configHome = table.configHome();
    sources.autostart = table.userAutostart();
    const std::vector<InstalledApp> apps = AppInventoryService(sources, guard).installedApps(nullptr).result();
    ASSERT_EQ(apps.size(), 1u);
    EXPECT_EQ(apps[0].bundleURL, home / "Applications/Tool.AppImage");
    EXPECT_TRUE(apps[0].isUserRemovable);
    allowed(apps[0].bundleURL, RemovalScope::application);

    // Removal, judged by the real path of the folder it opens.
    const CleanOutcome outcome = CleanerService(guard, CleanerService::defaultMoveToTrash)
                                     .clean({caches[0]}, RemovalMode::permanentDelete, RemovalScope::cleaning)
                                     .result();
    EXPECT_EQ(outcome.removedCount, 1);
    EXPECT_TRUE(outcome.failures.empty());
    EXPECT_FALSE(fs::exists(real / ".cache/thumbnails"));
    EXPECT_TRUE(fs::exists(appImage));
}

} // namespace
} // namespace scanrootspropertytest
