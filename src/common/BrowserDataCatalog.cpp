#include "common/BrowserDataCatalog.h"

#include "common/FileScanner.h"
#include "platform/DesktopLocations.h"
#include "platform/DirectoryWalker.h"
#include "platform/FileMetadata.h"
#include "platform/FileSystemPaths.h"
#include "platform/HomeFolder.h"
#include "platform/KeyFile.h"

#include <initializer_list>
#include <string_view>

namespace BrowserDataCatalog {

namespace fs = std::filesystem;

namespace {

// Child folders of `parent` that `keep` accepts by name, hidden ones never listed.
template <typename Keep>
std::vector<fs::path> profileFolders(const fs::path& parent, Keep keep)
{
    std::vector<fs::path> profiles;
    const auto children = platform::listDirectory(parent, /*skipHidden=*/true);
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

void appendOnce(std::vector<fs::path>& list, const fs::path& path)
{
    for (const fs::path& present : list)
        if (platform::samePath(present, path))
            return;
    list.push_back(path);
}

// The profiles profiles.ini names, or nothing when there is no readable profiles.ini.
std::optional<std::vector<fs::path>> firefoxProfilesOfIni(const fs::path& folder, const fs::path& home)
{
    const platform::KeyFile::Read ini = platform::KeyFile::read(folder / "profiles.ini");
    if (!ini.file)
        return std::nullopt;
    std::vector<fs::path> profiles;
    for (const QString& group : ini.file->groups()) {
        // [Install…] groups name a profile again; [General] names none.
        if (!group.startsWith(QLatin1String("Profile")))
            continue;
        const std::optional<QString> written = ini.file->string(group, QStringLiteral("Path"));
        if (!written || written->isEmpty())
            continue;
        const fs::path path(written->toStdString());
        // Firefox reads a missing IsRelative as an absolute path.
        const bool relative = ini.file->boolean(group, QStringLiteral("IsRelative")).value_or(false);
        if (relative == path.is_absolute() || !platform::isUsableAbsolutePath(relative ? folder / path : path))
            continue;
        const fs::path profile = platform::standardized(relative ? folder / path : path);
        // A profile may live anywhere the user put it, but only one in the home folder (or beside
        // profiles.ini) is the user's to clean; the home folder itself never is a profile.
        if (!platform::liesInside(profile, home) && !platform::liesInside(profile, folder))
            continue;
        const std::optional<platform::FileMetadata> metadata = platform::readMetadata(profile);
        if (!metadata || !metadata->isDirectory())
            continue;
        appendOnce(profiles, profile);
    }
    return profiles;
}

// The entry followed by "<entry>-wal" and "<entry>-shm", spelled by appending to its text.
void appendWithCompanions(std::vector<fs::path>& out, const fs::path& entry)
{
    out.push_back(entry);
    out.push_back(fs::path(entry.native() + "-wal"));
    out.push_back(fs::path(entry.native() + "-shm"));
}

enum class Companions { none, databases };

std::vector<fs::path> caches(const std::vector<platform::BrowserFolders>& forms)
{
    // Two forms may share a cache folder (Firefox's two native layouts): listed once.
    std::vector<fs::path> out;
    for (const platform::BrowserFolders& form : forms)
        appendOnce(out, form.cache);
    return out;
}

// One pass over the profiles of every form per name, the profiles found again for each pass.
std::vector<fs::path> perChromiumProfile(const std::vector<platform::BrowserFolders>& forms,
                                         std::initializer_list<const char*> names, Companions companions)
{
    std::vector<fs::path> out;
    for (const char* name : names) {
        for (const platform::BrowserFolders& form : forms) {
            for (const fs::path& profile : chromiumProfiles(form.profiles)) {
                if (companions == Companions::databases)
                    appendWithCompanions(out, profile / name);
                else
                    out.push_back(profile / name);
            }
        }
    }
    return out;
}

std::vector<fs::path> chromium(const std::vector<platform::BrowserFolders>& forms, BrowserDataKind kind,
                               std::initializer_list<const char*> sessionNames)
{
    switch (kind) {
    case BrowserDataKind::cache: {
        // Besides the cache home, the Chrome family keeps caches it rebuilds by itself in each
        // profile (service workers' caches, compiled shaders) and compiled shaders beside the
        // profiles. Site storage (IndexedDB, Local Storage, the service workers' databases)
        // is not among them.
        std::vector<fs::path> out = caches(forms);
        for (fs::path& entry : perChromiumProfile(forms,
                                                  {"Service Worker/CacheStorage", "Service Worker/ScriptCache", "GPUCache",
                                                   "DawnCache", "GrShaderCache"},
                                                  Companions::none))
            out.push_back(std::move(entry));
        for (const char* name : {"ShaderCache", "GrShaderCache"})
            for (const platform::BrowserFolders& form : forms)
                out.push_back(form.profiles / name);
        return out;
    }
    case BrowserDataKind::cookies:
        return perChromiumProfile(forms, {"Cookies", "Network/Cookies"}, Companions::databases);
    case BrowserDataKind::history:
        return perChromiumProfile(forms, {"History"}, Companions::databases);
    case BrowserDataKind::session:
        return perChromiumProfile(forms, sessionNames, Companions::none);
    case BrowserDataKind::downloads:
        return {};
    case BrowserDataKind::loginData:
        return perChromiumProfile(forms, {"Login Data"}, Companions::databases);
    }
    return {};
}

std::vector<fs::path> firefox(const std::vector<platform::BrowserFolders>& forms, BrowserDataKind kind, const fs::path& home)
{
    std::vector<fs::path> out;
    switch (kind) {
    case BrowserDataKind::cache:
        return caches(forms);
    case BrowserDataKind::cookies:
        for (const platform::BrowserFolders& form : forms)
            for (const fs::path& profile : firefoxProfiles(form.profiles, home))
                appendWithCompanions(out, profile / "cookies.sqlite");
        return out;
    case BrowserDataKind::session:
        for (const platform::BrowserFolders& form : forms)
            for (const fs::path& profile : firefoxProfiles(form.profiles, home))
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

std::vector<fs::path> firefoxProfiles(const fs::path& folder, const fs::path& home)
{
    if (std::optional<std::vector<fs::path>> listed = firefoxProfilesOfIni(folder, home))
        return std::move(*listed);
    // Firefox's own folders beside the profiles are never profiles.
    return profileFolders(folder, [](const std::string& name) { return name != "Crash Reports" && name != "Pending Pings"; });
}

std::vector<fs::path> chromiumProfiles(const fs::path& folder)
{
    return profileFolders(folder, [](const std::string& name) {
        return name == "Default" || std::string_view(name).starts_with("Profile ");
    });
}

std::vector<fs::path> paths(BrowserKind browser, BrowserDataKind kind, const platform::DesktopLocations& locations)
{
    switch (browser) {
    case BrowserKind::safari:
        // No Linux build: nothing of it is ever on disk here.
        return {};
    case BrowserKind::chrome:
        return chromium(locations.chromeFolders(), kind, {"Sessions", "Current Session", "Current Tabs"});
    case BrowserKind::chromium:
        return chromium(locations.chromiumFolders(), kind, {"Sessions", "Current Session", "Current Tabs"});
    case BrowserKind::edge:
        return chromium(locations.edgeFolders(), kind, {"Sessions"});
    case BrowserKind::firefox:
        return firefox(locations.firefoxFolders(), kind, locations.home());
    }
    return {};
}

std::vector<fs::path> paths(BrowserKind browser, BrowserDataKind kind, const fs::path& home)
{
    return paths(browser, kind, platform::DesktopLocations::forHome(home));
}

} // namespace BrowserDataCatalog
