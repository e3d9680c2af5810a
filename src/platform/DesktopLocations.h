#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Where things live on a Linux desktop: the one table the engine asks for every folder it
// scans, measures, protects or allows. The scanners, the estimates, the safety policy's roots
// and the browser-data catalogue all read it, so a root and the scan that feeds it can never
// disagree. Nothing else in the engine spells a location.
//
// A table is a value built for one home folder and one environment, read from the disk at the
// moment it is made (user-dirs.dirs); build a new one to follow later changes. All paths are
// absolute and standardized (lexically normal, no trailing separator) and carry raw bytes, so
// folder names that are not UTF-8 survive.
//
// Untrusted input is checked before it is used: an XDG variable or a user-dirs.dirs line that
// is relative, names "/" or a folder one name below it (/tmp, /var, /mnt), the home folder or a
// folder above it, or lies in a protected system prefix (in its written form or with its links
// resolved) is ignored and the default is used. A folder elsewhere, such as a Downloads folder
// on another disk (/mnt/data/Downloads), is honoured. The system's data and configuration
// folders ($XDG_DATA_DIRS, $XDG_CONFIG_DIRS) are only ever read, so they need no such check.
namespace platform {

// The XDG user folders the engine knows, in the order the large-file search walks them.
enum class UserFolder { download, desktop, documents, videos, music, pictures };

// All six, in the order above.
std::span<const UserFolder> allUserFolders();

// The key of a user folder in user-dirs.dirs without its XDG_ prefix and _DIR suffix:
// "DOWNLOAD", "DESKTOP", …
std::string_view userFolderKey(UserFolder folder);

// How a browser is installed: its data sits in a different place for each.
enum class BrowserPackage { native, flatpak, snap };

// Where one installation of a browser keeps its data.
struct BrowserFolders {
    BrowserPackage package = BrowserPackage::native;
    // The folder whose children are the profile folders ("Default", "Profile 1", … for the
    // Chromium family; every folder for Firefox).
    std::filesystem::path profiles;
    // The browser's cache folder.
    std::filesystem::path cache;

    friend bool operator==(const BrowserFolders&, const BrowserFolders&) = default;
};

// Protected system prefixes: the fifteen written for the other desktop, then the Linux system
// folders, in the order a refusal tests them. Nothing in or at one of them is ever removable,
// and no location of the table lies inside one.
std::span<const std::filesystem::path> protectedSystemPrefixes();

class DesktopLocations {
public:
    // Reads one environment variable; nothing when it is unset.
    using Environment = std::function<std::optional<std::string>(const char* name)>;

    // The process environment (getenv).
    static Environment processEnvironment();
    // No variable set: every location takes its default.
    static Environment emptyEnvironment();

    // The current user's table: homeDirectory() and the process environment.
    static DesktopLocations current();
    // The table for `home`: the process environment when `home` is the current user's home
    // folder (compared by device and inode as well, so a home reached through a link counts),
    // else no variables at all, since the session's variables describe the user's own folders,
    // not a fixture's or another user's.
    static DesktopLocations forHome(const std::filesystem::path& home);

    // The table for `home` (standardized here) with the variables of `environment`; reads
    // <config home>/user-dirs.dirs now. Tests pass a fixture home and a map.
    DesktopLocations(std::filesystem::path home, const Environment& environment);

    const std::filesystem::path& home() const { return m_home; }

    // XDG base folders: the variable when it holds an acceptable absolute path, else the default.
    const std::filesystem::path& cacheHome() const { return m_cacheHome; }    // $XDG_CACHE_HOME, ~/.cache
    const std::filesystem::path& configHome() const { return m_configHome; }  // $XDG_CONFIG_HOME, ~/.config
    const std::filesystem::path& dataHome() const { return m_dataHome; }      // $XDG_DATA_HOME, ~/.local/share
    const std::filesystem::path& stateHome() const { return m_stateHome; }    // $XDG_STATE_HOME, ~/.local/state

    // XDG user folders from <config home>/user-dirs.dirs ("$HOME/…" or absolute lines), else
    // ~/Downloads, ~/Desktop, ~/Documents, ~/Videos, ~/Music, ~/Pictures. Each line is judged
    // on its own: a bad line falls back to that folder's default only.
    std::filesystem::path userFolder(UserFolder folder) const;
    std::filesystem::path downloads() const { return userFolder(UserFolder::download); }
    std::filesystem::path desktop() const { return userFolder(UserFolder::desktop); }
    std::filesystem::path documents() const { return userFolder(UserFolder::documents); }
    // All six in allUserFolders() order: the large-file search's default folders.
    std::vector<std::filesystem::path> userFolders() const;

    // The freedesktop Trash of the data folder: <data home>/Trash/files holds the trashed
    // entries, <data home>/Trash/info their descriptions.
    std::filesystem::path trashFiles() const { return m_dataHome / "Trash" / "files"; }
    std::filesystem::path trashInfo() const { return m_dataHome / "Trash" / "info"; }

    // The user's own logs: the session's X server logs in <data home>/xorg. Every other log is
    // in the system journal, which the engine never touches.
    std::filesystem::path userLogs() const { return m_dataHome / "xorg"; }
    // The display session's own log in the home folder, and the previous session's: the only
    // two files outside the cleaning roots that the user logs may hold.
    std::vector<std::filesystem::path> sessionErrorLogs() const
    {
        return {m_home / ".xsession-errors", m_home / ".xsession-errors.old"};
    }

    // Developer tools' caches where those tools keep them on Linux. The build products,
    // archives and simulator caches of the other desktop's IDE have no Linux counterpart and so
    // no entry here.
    std::filesystem::path swiftPMCache() const { return m_cacheHome / "org.swift.swiftpm"; }
    std::filesystem::path homebrewCache() const { return m_cacheHome / "Homebrew"; }
    std::filesystem::path gradleHome() const { return m_home / ".gradle"; }
    std::filesystem::path gradleCaches() const { return gradleHome() / "caches"; }
    // The container engine's data, measured for display and never cleaned: the desktop
    // application's folder, then the rootless engine's data folder.
    std::vector<std::filesystem::path> containerData() const;

    // Per-application data of Flatpak applications: ~/.var/app (not moved by any variable).
    std::filesystem::path flatpakAppData() const { return m_home / ".var" / "app"; }
    // Snap packages' per-user data: ~/snap.
    std::filesystem::path snapUserData() const { return m_home / "snap"; }
    // Folders holding applications the user installed by hand (AppImages, unpacked folders).
    std::filesystem::path userApplications() const { return m_home / "Applications"; }
    // Desktop entries of the user's own applications: <data home>/applications.
    std::filesystem::path userDesktopEntries() const { return m_dataHome / "applications"; }

    // The system's data folders, read-only to the engine: the absolute entries of
    // $XDG_DATA_DIRS in order, else /usr/local/share and /usr/share. Duplicates listed once.
    const std::vector<std::filesystem::path>& systemDataFolders() const { return m_systemDataFolders; }
    // The system's configuration folders, read-only too: the absolute entries of
    // $XDG_CONFIG_DIRS in order, else /etc/xdg.
    const std::vector<std::filesystem::path>& systemConfigFolders() const { return m_systemConfigFolders; }
    // Every folder of desktop entries, in the order an entry id is looked up (the first folder
    // holding an id wins): the user's own, each system data folder's "applications", then the
    // Flatpak exports (user, then system) and the Snap exports, where $XDG_DATA_DIRS did not
    // already name them. Duplicates listed once.
    std::vector<std::filesystem::path> desktopEntryFolders() const;
    // Installed Flatpak applications, one folder per application id: the user's installation
    // (<data home>/flatpak/app, removable by the user) and the system's (/var/lib/flatpak/app).
    std::filesystem::path userFlatpakApps() const { return m_dataHome / "flatpak" / "app"; }
    static std::filesystem::path systemFlatpakApps() { return "/var/lib/flatpak/app"; }

    // Where an installed application leaves files of its own, named after its desktop-entry id
    // or executable: config, cache, data and state homes, then ~/.var/app.
    std::vector<std::filesystem::path> applicationDataFolders() const;

    // Autostart entries: the user's own (<config home>/autostart), then the system's.
    std::filesystem::path userAutostart() const { return m_configHome / "autostart"; }
    // The user's systemd units: where "systemctl --user enable" links them, and the user's
    // packaged ones.
    std::filesystem::path userUnits() const { return m_configHome / "systemd" / "user"; }
    std::filesystem::path userDataUnits() const { return m_dataHome / "systemd" / "user"; }
    static std::filesystem::path systemAutostart() { return "/etc/xdg/autostart"; }

    // Where each browser keeps its profiles and cache: the native installation first (each
    // release channel a form of its own), then the Flatpak, then the Snap form where the browser
    // is published that way. Chrome: stable, beta and unstable, Flatpak. Chromium: native,
    // Flatpak, Snap. Edge: stable, beta and dev, Flatpak. Firefox: ~/.mozilla/firefox, the newer
    // <config home>/mozilla/firefox (both with the one cache folder), Flatpak, Snap.
    std::vector<BrowserFolders> chromeFolders() const;
    std::vector<BrowserFolders> chromiumFolders() const;
    std::vector<BrowserFolders> edgeFolders() const;
    std::vector<BrowserFolders> firefoxFolders() const;
    // Parents of every browser folder above: the allowed roots of browser-data removal
    // (cache home, config home, ~/.mozilla, ~/.var/app, ~/snap).
    std::vector<std::filesystem::path> browserDataFolders() const;

    // The user-dirs.dirs text `text` read for `home`: the folders it names, by key, each
    // already checked (a rejected or missing line has no entry); a later line for a key wins.
    static std::vector<std::pair<UserFolder, std::filesystem::path>> parseUserDirs(std::string_view text,
                                                                                  const std::filesystem::path& home);

    // True when `folder` may serve as a location for `home`: absolute, at least two names below
    // "/", at or below no protected prefix, and neither the home folder nor one of its
    // ancestors, in its written form and with its links resolved.
    static bool isAcceptableLocation(const std::filesystem::path& folder, const std::filesystem::path& home);

private:
    std::filesystem::path baseFolder(const Environment& environment, const char* variable, const char* fallback) const;

    std::filesystem::path m_home;
    std::filesystem::path m_cacheHome;
    std::filesystem::path m_configHome;
    std::filesystem::path m_dataHome;
    std::filesystem::path m_stateHome;
    std::vector<std::filesystem::path> m_userFolders;  // indexed by UserFolder
    std::vector<std::filesystem::path> m_systemDataFolders;
    std::vector<std::filesystem::path> m_systemConfigFolders;
};

} // namespace platform
