/*
 * Works out where a user's caches, settings, data and browser profiles lie, from a home folder and
 * an environment passed as a function. The constructor fixes the base folders first, then the
 * system folders, then the user folders, whose user-dirs.dirs lies in the settings folder just
 * found; the list methods join names onto those results. A base or user folder set from outside
 * replaces its default only after `isAcceptableLocation` has passed it, while system folders,
 * which are only read, get a lighter check.
 */
#include "platform/DesktopLocations.h"

#include "platform/FileSystemPaths.h"
#include "platform/HomeFolder.h"
#include "platform/SmallFile.h"

#include <array>
#include <cstdlib>
#include <utility>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace platform {

namespace {

// The order matters: the constructor fills `m_userFolders` in this order, while lookups index it
// by enumerator value, so entry n must be the enumerator with value n.
constexpr std::array<UserFolder, 6> kUserFolders{UserFolder::download, UserFolder::desktop, UserFolder::documents,
                                                 UserFolder::videos,   UserFolder::music,   UserFolder::pictures};

// user-dirs.dirs is a few hundred bytes; anything much bigger is not one.
constexpr std::size_t kMaxUserDirsBytes = 64 * 1024;

// English names, whatever the language; a desktop set to another one records its folders in
// user-dirs.dirs, which replaces these.
const char* defaultUserFolderName(UserFolder folder)
{
    switch (folder) {
    case UserFolder::download:
        return "Downloads";
    case UserFolder::desktop:
        return "Desktop";
    case UserFolder::documents:
        return "Documents";
    case UserFolder::videos:
        return "Videos";
    case UserFolder::music:
        return "Music";
    case UserFolder::pictures:
        return "Pictures";
    }
    return "Downloads";
}

// Compares spellings first, which also works for folders that do not exist, then device and inode,
// which match when a link makes two spellings name one folder.
bool isSameFolder(const fs::path& a, const fs::path& b)
{
    if (samePath(standardized(a), standardized(b)))
        return true;
    struct stat sa;
    struct stat sb;
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev
        && sa.st_ino == sb.st_ino;
}

bool isProtected(const fs::path& path)
{
    for (const fs::path& prefix : protectedSystemPrefixes())
        if (isSameOrInside(path, prefix))
            return true;
    return false;
}

// One line of user-dirs.dirs: XDG_<KEY>_DIR="<value>", where the value is "$HOME/…", "$HOME"
// or an absolute path, with backslash escapes inside the quotes. Anything else is skipped.
std::optional<std::pair<std::string, fs::path>> parseUserDirsLine(std::string_view line, const fs::path& home)
{
    std::size_t i = 0;
    const auto skipBlanks = [&] {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
    };
    skipBlanks();
    if (line.substr(i, 4) != "XDG_")
        return std::nullopt;
    const std::size_t nameStart = i + 4;
    const std::size_t equals = line.find('=', nameStart);
    if (equals == std::string_view::npos)
        return std::nullopt;
    std::string_view name = line.substr(nameStart, equals - nameStart);
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t'))
        name.remove_suffix(1);
    // Needs at least one character before _DIR, so a key is never empty: XDG_MUSIC_DIR leaves
    // MUSIC_DIR here and MUSIC below.
    if (name.size() <= 4 || name.substr(name.size() - 4) != "_DIR")
        return std::nullopt;
    name.remove_suffix(4);
    i = equals + 1;
    skipBlanks();
    if (i >= line.size() || line[i] != '"')
        return std::nullopt;
    ++i;
    std::string value;
    bool closed = false;
    for (; i < line.size(); ++i) {
        // The character after a backslash is taken as it is, so an escaped quote does not close
        // the value.
        if (line[i] == '\\' && i + 1 < line.size()) {
            value.push_back(line[++i]);
            continue;
        }
        if (line[i] == '"') {
            closed = true;
            break;
        }
        value.push_back(line[i]);
    }
    if (!closed)
        return std::nullopt;
    fs::path folder;
    // With the home /home/u, "$HOME/Music" becomes /home/u/Music. The look at the sixth character
    // keeps "$HOMEDIR/x" from matching. A bare "$HOME" gives the home itself, which
    // `parseUserDirs` then turns down.
    if (value.starts_with("$HOME") && (value.size() == 5 || value[5] == '/'))
        folder = fs::path(home.native() + value.substr(5));
    else if (value.starts_with('/'))
        folder = fs::path(value);
    else
        return std::nullopt;
    return std::pair{std::string(name), standardized(folder)};
}

void appendOnce(std::vector<fs::path>& list, const fs::path& path)
{
    for (const fs::path& present : list)
        if (samePath(present, path))
            return;
    list.push_back(path);
}

// The absolute entries of a list of system folders in the environment, each once, else the
// defaults. System folders are only read, so any absolute entry will do; a bad one finds nothing.
std::vector<fs::path> systemFolders(const DesktopLocations::Environment& environment, const char* variable,
                                    std::vector<fs::path> defaults)
{
    std::vector<fs::path> folders;
    if (const std::optional<std::string> dirs = environment(variable)) {
        std::size_t start = 0;
        // Runs even when `start` equals the size, as after a trailing colon; the entry is then
        // empty and skipped. "/a:/b" gives /a, then /b from 3, then `start` is 6 and the loop
        // ends.
        while (start <= dirs->size()) {
            const std::size_t end = std::min(dirs->find(':', start), dirs->size());
            const std::string entry = dirs->substr(start, end - start);
            start = end + 1;
            if (entry.starts_with('/') && isUsableAbsolutePath(entry))
                appendOnce(folders, standardized(entry));
        }
    }
    // A variable that is unset, empty or without a usable entry means the defaults; the two are
    // never mixed.
    return folders.empty() ? defaults : folders;
}

} // namespace

std::span<const UserFolder> allUserFolders()
{
    return kUserFolders;
}

std::string_view userFolderKey(UserFolder folder)
{
    switch (folder) {
    case UserFolder::download:
        return "DOWNLOAD";
    case UserFolder::desktop:
        return "DESKTOP";
    case UserFolder::documents:
        return "DOCUMENTS";
    case UserFolder::videos:
        return "VIDEOS";
    case UserFolder::music:
        return "MUSIC";
    case UserFolder::pictures:
        return "PICTURES";
    }
    return {};
}

// Covers folders of both macOS and Linux, and what lies below them counts too: a cache folder set
// under /run/user is refused. The array's size must follow the list, as one too large would add
// empty paths.
std::span<const fs::path> protectedSystemPrefixes()
{
    static const std::array<fs::path, 24> prefixes{
        "/System",
        "/bin",
        "/sbin",
        "/usr",
        "/private/var/db",
        "/private/etc",
        "/etc",
        "/var/db",
        "/Library/Apple",
        "/Library/Application Support/com.apple",
        "/System/Applications",
        "/cores",
        "/dev",
        "/Network",
        "/Volumes/Recovery",
        "/boot",
        "/lib",
        "/lib32",
        "/lib64",
        "/proc",
        "/sys",
        "/run",
        "/var/lib",
        "/snap",
    };
    return prefixes;
}

DesktopLocations::Environment DesktopLocations::processEnvironment()
{
    return [](const char* name) -> std::optional<std::string> {
        // Copied, as a later change to the environment may invalidate the pointer getenv gave. A
        // variable set to nothing comes back as an empty string, not as absent.
        if (const char* value = std::getenv(name))
            return std::string(value);
        return std::nullopt;
    };
}

DesktopLocations::Environment DesktopLocations::emptyEnvironment()
{
    return [](const char*) -> std::optional<std::string> { return std::nullopt; };
}

DesktopLocations DesktopLocations::current()
{
    return DesktopLocations(homeDirectory(), processEnvironment());
}

// The process's variables describe its own user's folders. For another home they would point
// outside it, so that one gets the defaults and its own user-dirs.dirs alone.
DesktopLocations DesktopLocations::forHome(const fs::path& home)
{
    if (isSameFolder(home, homeDirectory()))
        return DesktopLocations(home, processEnvironment());
    return DesktopLocations(home, emptyEnvironment());
}

DesktopLocations::DesktopLocations(fs::path home, const Environment& environment)
    : m_home(standardized(home))
{
    m_cacheHome = baseFolder(environment, "XDG_CACHE_HOME", ".cache");
    m_configHome = baseFolder(environment, "XDG_CONFIG_HOME", ".config");
    m_dataHome = baseFolder(environment, "XDG_DATA_HOME", ".local/share");
    m_stateHome = baseFolder(environment, "XDG_STATE_HOME", ".local/state");

    m_systemDataFolders = systemFolders(environment, "XDG_DATA_DIRS", {"/usr/local/share", "/usr/share"});
    m_systemConfigFolders = systemFolders(environment, "XDG_CONFIG_DIRS", {"/etc/xdg"});

    // Defaults first, one per folder, so that a file naming only some of them overrides just
    // those.
    for (UserFolder folder : kUserFolders)
        m_userFolders.push_back(m_home / defaultUserFolderName(folder));
    // A missing, oversized or odd file (a FIFO, a folder) leaves every default in place.
    if (const SmallFileRead text = readSmallFile(m_configHome / "user-dirs.dirs", kMaxUserDirsBytes))
        for (const auto& [folder, path] : parseUserDirs(*text, m_home))
            m_userFolders[static_cast<std::size_t>(folder)] = path;
}

// Takes the variable only when it is absolute and acceptable. With the home /home/u,
// XDG_CACHE_HOME=/home/u is refused and the result is /home/u/.cache.
fs::path DesktopLocations::baseFolder(const Environment& environment, const char* variable, const char* fallback) const
{
    if (const std::optional<std::string> value = environment(variable); value && value->starts_with('/')) {
        const fs::path folder = standardized(*value);
        if (isAcceptableLocation(folder, m_home))
            return folder;
    }
    return m_home / fallback;
}

// Decides whether a folder may serve as a place to clean. Both the written and the resolved
// spelling must pass, each against the home in the same form, and a path that cannot be resolved
// is refused. With the home /home/u, /home/u/.cache passes, provided no link leads elsewhere,
// while /home/u and /home fail, since cleaning them would take the home too.
bool DesktopLocations::isAcceptableLocation(const fs::path& folder, const fs::path& home)
{
    if (!isUsableAbsolutePath(folder) || !isUsableAbsolutePath(home))
        return false;
    const fs::path written = standardized(folder);
    std::vector<std::pair<fs::path, fs::path>> forms{{written, standardized(home)}};
    // A link can make a harmless-looking spelling name the home or a system folder.
    const std::optional<fs::path> resolved = resolvedPath(written);
    const std::optional<fs::path> resolvedHome = resolvedPath(standardized(home));
    if (!resolved || !resolvedHome)
        return false;
    forms.emplace_back(*resolved, *resolvedHome);
    for (const auto& [path, base] : forms) {
        // One name below the root (/tmp, /var, /mnt) is shared by the whole system: never a
        // place to clean wholesale.
        if (componentCount(path) <= 2 || isProtected(path) || isSameOrInside(base, path))
            return false;
    }
    return true;
}

// Lines are judged one at a time, so a bad one costs only itself. A refused line is skipped before
// the erase below, so it does not displace an earlier good line for the same key. Keys outside
// `kUserFolders`, such as TEMPLATES, match nothing and are dropped.
std::vector<std::pair<UserFolder, fs::path>> DesktopLocations::parseUserDirs(std::string_view text, const fs::path& home)
{
    const fs::path standardHome = standardized(home);
    std::vector<std::pair<UserFolder, fs::path>> found;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::optional<std::pair<std::string, fs::path>> line
            = parseUserDirsLine(text.substr(start, end - start), standardHome);
        start = end + 1;
        if (!line || !isAcceptableLocation(line->second, standardHome))
            continue;
        for (UserFolder folder : kUserFolders) {
            if (line->first != userFolderKey(folder))
                continue;
            // A later line for the same key wins, as when the file is sourced by a shell.
            std::erase_if(found, [folder](const auto& entry) { return entry.first == folder; });
            found.emplace_back(folder, line->second);
        }
    }
    return found;
}

fs::path DesktopLocations::userFolder(UserFolder folder) const
{
    return m_userFolders[static_cast<std::size_t>(folder)];
}

std::vector<fs::path> DesktopLocations::userFolders() const
{
    return m_userFolders;
}

std::vector<fs::path> DesktopLocations::containerData() const
{
    // The data of Docker Desktop, then that of Docker run without root; the second follows
    // XDG_DATA_HOME.
    return {m_home / ".docker" / "desktop", m_dataHome / "docker"};
}

// The user's own folder comes first, then the system data folders in their given order, then the
// Flatpak and Snap exports. XDG_DATA_DIRS often names those exports already, hence `appendOnce`.
std::vector<fs::path> DesktopLocations::desktopEntryFolders() const
{
    std::vector<fs::path> folders{userDesktopEntries()};
    for (const fs::path& data : m_systemDataFolders)
        appendOnce(folders, data / "applications");
    appendOnce(folders, m_dataHome / "flatpak/exports/share/applications");
    appendOnce(folders, "/var/lib/flatpak/exports/share/applications");
    appendOnce(folders, "/var/lib/snapd/desktop/applications");
    return folders;
}

std::vector<fs::path> DesktopLocations::applicationDataFolders() const
{
    return {m_configHome, m_cacheHome, m_dataHome, m_stateHome, flatpakAppData()};
}

// Each entry pairs a profile folder with the cache folder of the same installation. Flatpak keeps
// both inside the app's own folder, as config and cache without a leading dot.
std::vector<BrowserFolders> DesktopLocations::chromeFolders() const
{
    const fs::path flatpak = flatpakAppData() / "com.google.Chrome";
    return {
        {BrowserPackage::native, m_configHome / "google-chrome", m_cacheHome / "google-chrome"},
        {BrowserPackage::native, m_configHome / "google-chrome-beta", m_cacheHome / "google-chrome-beta"},
        {BrowserPackage::native, m_configHome / "google-chrome-unstable", m_cacheHome / "google-chrome-unstable"},
        {BrowserPackage::flatpak, flatpak / "config" / "google-chrome", flatpak / "cache" / "google-chrome"},
    };
}

std::vector<BrowserFolders> DesktopLocations::chromiumFolders() const
{
    const fs::path flatpak = flatpakAppData() / "org.chromium.Chromium";
    // The Snap keeps its profiles straight in its common folder and its cache beside them.
    const fs::path snap = snapUserData() / "chromium" / "common";
    return {
        {BrowserPackage::native, m_configHome / "chromium", m_cacheHome / "chromium"},
        {BrowserPackage::flatpak, flatpak / "config" / "chromium", flatpak / "cache" / "chromium"},
        {BrowserPackage::snap, snap / "chromium", snap / ".cache" / "chromium"},
    };
}

std::vector<BrowserFolders> DesktopLocations::edgeFolders() const
{
    const fs::path flatpak = flatpakAppData() / "com.microsoft.Edge";
    return {
        {BrowserPackage::native, m_configHome / "microsoft-edge", m_cacheHome / "microsoft-edge"},
        {BrowserPackage::native, m_configHome / "microsoft-edge-beta", m_cacheHome / "microsoft-edge-beta"},
        {BrowserPackage::native, m_configHome / "microsoft-edge-dev", m_cacheHome / "microsoft-edge-dev"},
        {BrowserPackage::flatpak, flatpak / "config" / "microsoft-edge", flatpak / "cache" / "microsoft-edge"},
    };
}

// Two native entries, as profiles may lie in ~/.mozilla or in the settings folder. Both name the
// same cache, so a caller going through the caches meets it twice.
std::vector<BrowserFolders> DesktopLocations::firefoxFolders() const
{
    const fs::path flatpak = flatpakAppData() / "org.mozilla.firefox";
    const fs::path snap = snapUserData() / "firefox" / "common";
    const fs::path cache = m_cacheHome / "mozilla" / "firefox";
    return {
        {BrowserPackage::native, m_home / ".mozilla" / "firefox", cache},
        {BrowserPackage::native, m_configHome / "mozilla" / "firefox", cache},
        {BrowserPackage::flatpak, flatpak / ".mozilla" / "firefox", flatpak / "cache" / "mozilla" / "firefox"},
        {BrowserPackage::snap, snap / ".mozilla" / "firefox", snap / ".cache" / "mozilla" / "firefox"},
    };
}

// The roots above every folder the four browser lists return; a new entry outside them needs its
// root added here.
std::vector<fs::path> DesktopLocations::browserDataFolders() const
{
    return {m_cacheHome, m_configHome, m_home / ".mozilla", flatpakAppData(), snapUserData()};
}

} // namespace platform
