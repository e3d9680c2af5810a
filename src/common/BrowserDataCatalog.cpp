#include "common/BrowserDataCatalog.h"

#include "common/FileScanner.h"
#include "platform/DirectoryWalker.h"

#include <initializer_list>
#include <string_view>

namespace BrowserDataCatalog {

namespace fs = std::filesystem;

namespace {

constexpr const char* kChromeProfiles = "Library/Application Support/Google/Chrome";
constexpr const char* kEdgeProfiles = "Library/Application Support/Microsoft Edge";
constexpr const char* kFirefoxProfiles = "Library/Application Support/Firefox/Profiles";

// Child folders of `home`/`parent` that `keep` accepts by name, hidden ones never listed.
template <typename Keep>
std::vector<fs::path> profileFolders(const fs::path& parent, const fs::path& home, Keep keep)
{
    std::vector<fs::path> profiles;
    // A relative parent by contract; an absolute one must not replace the home.
    const auto children = platform::listDirectory(home / parent.relative_path(), /*skipHidden=*/true);
    if (!children)
        return profiles;
    for (const platform::DirectoryEntry& child : *children) {
        if (!child.metadata || !FileScanner::metadata(*child.metadata).isDirectory)
            continue;
        if (keep(child.path.filename().native()))
            profiles.push_back(child.path);
    }
    return profiles;
}

std::vector<fs::path> firefoxProfiles(const fs::path& home)
{
    return profileFolders(kFirefoxProfiles, home, [](const std::string&) { return true; });
}

// The entry followed by "<entry>-wal" and "<entry>-shm", spelled by appending to its text.
void appendWithCompanions(std::vector<fs::path>& out, const fs::path& entry)
{
    out.push_back(entry);
    out.push_back(fs::path(entry.native() + "-wal"));
    out.push_back(fs::path(entry.native() + "-shm"));
}

enum class Companions { none, databases };

// One pass over the profiles per name, the profiles found again for each pass.
std::vector<fs::path> perChromiumProfile(const char* parent, const fs::path& home,
                                         std::initializer_list<const char*> names, Companions companions)
{
    std::vector<fs::path> out;
    for (const char* name : names) {
        for (const fs::path& profile : chromiumProfiles(parent, home)) {
            if (companions == Companions::databases)
                appendWithCompanions(out, profile / name);
            else
                out.push_back(profile / name);
        }
    }
    return out;
}

std::vector<fs::path> fixed(const fs::path& home, std::initializer_list<const char*> relative)
{
    std::vector<fs::path> out;
    for (const char* entry : relative)
        out.push_back(home / entry);
    return out;
}

std::vector<fs::path> chromium(const char* profiles, BrowserDataKind kind, const fs::path& home,
                               std::initializer_list<const char*> cacheFolders,
                               std::initializer_list<const char*> sessionNames)
{
    switch (kind) {
    case BrowserDataKind::cache:
        return fixed(home, cacheFolders);
    case BrowserDataKind::cookies:
        return perChromiumProfile(profiles, home, {"Cookies", "Network/Cookies"}, Companions::databases);
    case BrowserDataKind::history:
        return perChromiumProfile(profiles, home, {"History"}, Companions::databases);
    case BrowserDataKind::session:
        return perChromiumProfile(profiles, home, sessionNames, Companions::none);
    case BrowserDataKind::downloads:
        return {};
    case BrowserDataKind::loginData:
        return perChromiumProfile(profiles, home, {"Login Data"}, Companions::databases);
    }
    return {};
}

std::vector<fs::path> safari(BrowserDataKind kind, const fs::path& home)
{
    switch (kind) {
    case BrowserDataKind::cache:
        return fixed(home, {"Library/Caches/com.apple.Safari",
                            "Library/Containers/com.apple.Safari/Data/Library/Caches"});
    case BrowserDataKind::cookies:
        return fixed(home, {"Library/Containers/com.apple.Safari/Data/Library/Cookies"});
    case BrowserDataKind::history:
        // Fixed texts of their own, not built by appending.
        return fixed(home, {"Library/Safari/History.db", "Library/Safari/History.db-wal",
                            "Library/Safari/History.db-shm"});
    case BrowserDataKind::session:
        return fixed(home, {"Library/Safari/LastSession.plist", "Library/Safari/SessionState"});
    case BrowserDataKind::downloads:
        return fixed(home, {"Library/Safari/Downloads.plist"});
    case BrowserDataKind::loginData:
        return {};
    }
    return {};
}

std::vector<fs::path> firefox(BrowserDataKind kind, const fs::path& home)
{
    std::vector<fs::path> out;
    switch (kind) {
    case BrowserDataKind::cache:
        return fixed(home, {"Library/Caches/Firefox", "Library/Caches/org.mozilla.firefox"});
    case BrowserDataKind::cookies:
        for (const fs::path& profile : firefoxProfiles(home))
            appendWithCompanions(out, profile / "cookies.sqlite");
        return out;
    case BrowserDataKind::session:
        for (const fs::path& profile : firefoxProfiles(home))
            out.push_back(profile / "sessionstore-backups");
        return out;
    case BrowserDataKind::history:
    case BrowserDataKind::downloads:
    case BrowserDataKind::loginData:
        return {};
    }
    return {};
}

} // namespace

std::vector<fs::path> chromiumProfiles(const fs::path& parent, const fs::path& home)
{
    return profileFolders(parent, home, [](const std::string& name) {
        return name == "Default" || std::string_view(name).starts_with("Profile ");
    });
}

std::vector<fs::path> paths(BrowserKind browser, BrowserDataKind kind, const fs::path& home)
{
    switch (browser) {
    case BrowserKind::safari:
        return safari(kind, home);
    case BrowserKind::chrome:
        return chromium(kChromeProfiles, kind, home, {"Library/Caches/Google/Chrome", "Library/Caches/com.google.Chrome"},
                        {"Sessions", "Current Session", "Current Tabs"});
    case BrowserKind::edge:
        return chromium(kEdgeProfiles, kind, home, {"Library/Caches/Microsoft Edge", "Library/Caches/com.microsoft.edgemac"},
                        {"Sessions"});
    case BrowserKind::firefox:
        return firefox(kind, home);
    }
    return {};
}

} // namespace BrowserDataCatalog
