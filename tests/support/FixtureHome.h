#pragma once

// A home folder for end-to-end tests, laid out as a Linux desktop lays it out, in a fresh
// temporary folder that goes with the object:
//
//   .cache/                   XDG cache home (browsers' caches, Homebrew, swiftpm, …)
//   .config/                  XDG config home, with user-dirs.dirs naming the user folders
//   .local/share/             XDG data home: Trash/{files,info}, xorg/ logs, applications/
//   .local/state/             XDG state home
//   Downloads/ Desktop/ …     the six user folders (or the names given to setUserFolders)
//
// The engine reads these defaults for a home that is not the test process's own $HOME
// (platform::DesktopLocations::forHome), so no variable needs setting: hand home() to
// AppServices::standardParts, a service or a SafetyGuard. Every helper creates the parent
// folders it needs and returns the path it made. Sizes are apparent bytes of 'x'; measure with
// the engine's own sizing where allocated sizes matter.
//
//     FixtureHome fixture;
//     fixture.setUserFolders({{platform::UserFolder::download, "Téléchargements"}});
//     fixture.file(fixture.downloads() / "film.mkv", 12'000'000);
//     fixture.cacheEntry("app", 4096);                     // ~/.cache/app/blob
//     fixture.trashed("old.txt", 10);                      // Trash/files + info/old.txt.trashinfo
//     const auto chrome = fixture.chromeProfile();          // ~/.config/google-chrome/Default …
//     const TreeSnapshot before = TreeSnapshot::of(fixture.home());

#include "platform/DesktopLocations.h"
#include "support/TempDir.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class FixtureHome {
public:
    // Creates the XDG base folders, the Trash and the six user folders under their English
    // default names; writes no user-dirs.dirs (the defaults then apply).
    FixtureHome();

    const std::filesystem::path& home() const { return m_dir.path(); }

    std::filesystem::path cacheHome() const { return home() / ".cache"; }
    std::filesystem::path configHome() const { return home() / ".config"; }
    std::filesystem::path dataHome() const { return home() / ".local" / "share"; }
    std::filesystem::path stateHome() const { return home() / ".local" / "state"; }
    std::filesystem::path trashFiles() const { return dataHome() / "Trash" / "files"; }
    std::filesystem::path trashInfo() const { return dataHome() / "Trash" / "info"; }
    std::filesystem::path xorgLogs() const { return dataHome() / "xorg"; }
    std::filesystem::path gradleCaches() const { return home() / ".gradle" / "caches"; }

    // Writes <config>/user-dirs.dirs with "$HOME/<name>" lines for the given folders (the
    // others keep their defaults) and creates them. A French desktop:
    // {{download, "Téléchargements"}, {desktop, "Bureau"}}.
    void setUserFolders(const std::vector<std::pair<platform::UserFolder, std::string>>& folders);
    // Where the engine finds a user folder now (reads user-dirs.dirs as the engine does).
    std::filesystem::path userFolder(platform::UserFolder folder) const;
    std::filesystem::path downloads() const { return userFolder(platform::UserFolder::download); }
    std::filesystem::path desktop() const { return userFolder(platform::UserFolder::desktop); }
    std::filesystem::path documents() const { return userFolder(platform::UserFolder::documents); }
    // The engine's locations table for this home.
    platform::DesktopLocations locations() const;

    // A file of `bytes` bytes (absolute, or relative to the home folder).
    std::filesystem::path file(const std::filesystem::path& path, std::size_t bytes) const;
    std::filesystem::path text(const std::filesystem::path& path, std::string_view contents) const;
    std::filesystem::path dir(const std::filesystem::path& path) const;
    std::filesystem::path symlink(const std::filesystem::path& path, const std::filesystem::path& target) const;

    // A folder in the cache home holding one file "blob" of `bytes` bytes: ~/.cache/<name>.
    std::filesystem::path cacheEntry(const std::string& name, std::size_t bytes) const;
    // A session log of the display server: ~/.local/share/xorg/<name>.
    std::filesystem::path xorgLog(const std::string& name, std::size_t bytes) const;
    // A Gradle cache folder with one file: ~/.gradle/caches/<name>/blob.
    std::filesystem::path gradleCache(const std::string& name, std::size_t bytes) const;
    // An entry already in the Trash, with its description as the desktop writes it.
    std::filesystem::path trashed(const std::string& name, std::size_t bytes) const;

    // What a browser profile holds, as the browser-data catalogue names it.
    struct BrowserProfile {
        std::filesystem::path profile;   // the profile folder
        std::filesystem::path cache;     // its cache folder in the cache home
        std::vector<std::filesystem::path> cookies, history, session, loginData;
    };
    // ~/.config/google-chrome/<profile> with Cookies, History, Sessions and Login Data, and
    // ~/.cache/google-chrome/<profile>/Cache holding `cacheBytes`.
    BrowserProfile chromeProfile(const std::string& profile = "Default", std::size_t cacheBytes = 8192) const;
    // The same for Microsoft Edge (~/.config/microsoft-edge, ~/.cache/microsoft-edge).
    BrowserProfile edgeProfile(const std::string& profile = "Default", std::size_t cacheBytes = 8192) const;
    // ~/.mozilla/firefox/<profile> with cookies.sqlite and sessionstore-backups, and
    // ~/.cache/mozilla/firefox/<profile>/cache2 holding `cacheBytes`.
    BrowserProfile firefoxProfile(const std::string& profile = "abcd1234.default-release",
                                  std::size_t cacheBytes = 8192) const;

    // A desktop entry of the user's own applications: <data>/applications/<id>.desktop.
    std::filesystem::path desktopEntry(const std::string& id, std::string_view contents) const;
    // An AppImage in ~/Applications with a desktop entry launching it.
    std::filesystem::path appImage(const std::string& name, std::size_t bytes) const;

private:
    std::filesystem::path absolute(const std::filesystem::path& path) const;
    BrowserProfile chromium(const std::filesystem::path& profiles, const std::filesystem::path& cache,
                            const std::string& profile, std::size_t cacheBytes) const;

    TempDir m_dir;
};
