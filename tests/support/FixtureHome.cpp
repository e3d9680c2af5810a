/*
 * Fills a temporary home folder with the files and folders a test needs. The helpers build on
 * file(), text() and dir(), which resolve their path through absolute(), create missing parents
 * and return the full path, so one helper's result can be passed to the next. The browser helpers
 * collect such paths in a BrowserProfile for the test to check against. User folders are looked up
 * through a new locations table on each call, not remembered here.
 */
#include "support/FixtureHome.h"

#include "platform/TrashAction.h"

#include <fstream>
#include <stdexcept>

namespace fs = std::filesystem;

FixtureHome::FixtureHome()
{
    // Parents come along with each folder, so the order of this list does not matter.
    for (const fs::path& folder : {cacheHome(), configHome(), dataHome(), stateHome(), trashFiles(), trashInfo()})
        fs::create_directories(folder);
    for (const char* name : {"Downloads", "Desktop", "Documents", "Videos", "Music", "Pictures"})
        fs::create_directories(home() / name);
}

fs::path FixtureHome::absolute(const fs::path& path) const
{
    // An absolute path is used as it is, which lets helpers pass paths already built from home();
    // "a/b" becomes a/b under the home folder.
    return path.is_absolute() ? path : home() / path;
}

void FixtureHome::setUserFolders(const std::vector<std::pair<platform::UserFolder, std::string>>& folders)
{
    std::string lines = "# written by the test fixture\n";
    for (const auto& [folder, name] : folders) {
        // The name is taken relative to the home folder: "Bureau" gives a line ending in
        // "$HOME/Bureau" and a folder of that name.
        lines += "XDG_" + std::string(platform::userFolderKey(folder)) + "_DIR=\"$HOME/" + name + "\"\n";
        fs::create_directories(home() / name);
    }
    // The file is replaced whole, so a second call drops the lines of the first, while the folders
    // made then stay on disk.
    text(configHome() / "user-dirs.dirs", lines);
}

fs::path FixtureHome::userFolder(platform::UserFolder folder) const
{
    return locations().userFolder(folder);
}

platform::DesktopLocations FixtureHome::locations() const
{
    // The table is given an empty environment along with the home, in place of the test process's
    // own variables.
    return platform::DesktopLocations(home(), platform::DesktopLocations::emptyEnvironment());
}

fs::path FixtureHome::file(const fs::path& path, std::size_t bytes) const
{
    return text(path, std::string(bytes, 'x'));
}

fs::path FixtureHome::text(const fs::path& path, std::string_view contents) const
{
    const fs::path target = absolute(path);
    fs::create_directories(target.parent_path());
    // Truncation makes a repeated call replace the contents; binary mode writes the bytes
    // unchanged.
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
    // A failed open is caught here too, since writing to an unopened stream sets its error state.
    if (!out)
        throw std::runtime_error("cannot write a fixture file");
    return target;
}

fs::path FixtureHome::dir(const fs::path& path) const
{
    const fs::path target = absolute(path);
    fs::create_directories(target);
    return target;
}

fs::path FixtureHome::symlink(const fs::path& path, const fs::path& target) const
{
    const fs::path link = absolute(path);
    fs::create_directories(link.parent_path());
    // The target is stored as given, not resolved against the home: a link a/l to "b" points at
    // a/b. The target need not exist, but a link path already taken makes this throw.
    fs::create_symlink(target, link);
    return link;
}

fs::path FixtureHome::cacheEntry(const std::string& name, std::size_t bytes) const
{
    const fs::path folder = dir(cacheHome() / name);
    file(folder / "blob", bytes);
    return folder;
}

fs::path FixtureHome::xorgLog(const std::string& name, std::size_t bytes) const
{
    return file(xorgLogs() / name, bytes);
}

fs::path FixtureHome::gradleCache(const std::string& name, std::size_t bytes) const
{
    const fs::path folder = dir(gradleCaches() / name);
    file(folder / "blob", bytes);
    return folder;
}

fs::path FixtureHome::trashed(const std::string& name, std::size_t bytes) const
{
    // The two halves are paired by name: "old.txt" gives files/old.txt and info/old.txt.trashinfo.
    // The description names Documents/old.txt as the origin, percent-encoded, though no file is
    // created there.
    const fs::path entry = file(trashFiles() / name, bytes);
    text(trashInfo() / (name + ".trashinfo"),
         "[Trash Info]\nPath=" + platform::percentEncodedPath((home() / "Documents" / name).native())
             + "\nDeletionDate=2024-01-02T03:04:05\n");
    return entry;
}

FixtureHome::BrowserProfile FixtureHome::chromium(const fs::path& profiles, const fs::path& cache,
                                                  const std::string& profile, std::size_t cacheBytes) const
{
    BrowserProfile made;
    made.profile = dir(profiles / profile);
    made.cookies = {file(made.profile / "Cookies", 2048), file(made.profile / "Cookies-wal", 512)};
    made.history = {file(made.profile / "History", 4096)};
    // Sessions are listed as their folder, not as the file inside it, unlike the cookies, history
    // and login data.
    made.session = {dir(made.profile / "Sessions")};
    file(made.profile / "Sessions" / "Session_1", 1024);
    made.loginData = {file(made.profile / "Login Data", 1024)};
    made.cache = dir(cache / profile);
    file(made.cache / "Cache" / "data_0", cacheBytes);
    return made;
}

FixtureHome::BrowserProfile FixtureHome::chromeProfile(const std::string& profile, std::size_t cacheBytes) const
{
    return chromium(configHome() / "google-chrome", cacheHome() / "google-chrome", profile, cacheBytes);
}

FixtureHome::BrowserProfile FixtureHome::edgeProfile(const std::string& profile, std::size_t cacheBytes) const
{
    return chromium(configHome() / "microsoft-edge", cacheHome() / "microsoft-edge", profile, cacheBytes);
}

FixtureHome::BrowserProfile FixtureHome::firefoxProfile(const std::string& profile, std::size_t cacheBytes) const
{
    BrowserProfile made;
    made.profile = dir(home() / ".mozilla" / "firefox" / profile);
    // Each call rewrites profiles.ini with a single section, so it names the latest profile only.
    // IsRelative=1 makes Path count from the folder holding profiles.ini, which is why the bare
    // profile name is enough.
    text(home() / ".mozilla" / "firefox" / "profiles.ini",
         "[Profile0]\nName=default-release\nIsRelative=1\nPath=" + profile + "\nDefault=1\n");
    // History and login data are not filled in, so those two lists stay empty for this browser.
    made.cookies = {file(made.profile / "cookies.sqlite", 2048)};
    made.session = {dir(made.profile / "sessionstore-backups")};
    file(made.profile / "sessionstore-backups" / "recovery.jsonlz4", 1024);
    made.cache = dir(cacheHome() / "mozilla" / "firefox" / profile);
    file(made.cache / "cache2" / "entries" / "0001", cacheBytes);
    return made;
}

fs::path FixtureHome::desktopEntry(const std::string& id, std::string_view contents) const
{
    return text(dataHome() / "applications" / (id + ".desktop"), contents);
}

fs::path FixtureHome::appImage(const std::string& name, std::size_t bytes) const
{
    const fs::path image = file(home() / "Applications" / (name + ".AppImage"), bytes);
    // The add option keeps the read and write bits; the default would replace them and leave the
    // owner with execute alone.
    fs::permissions(image, fs::perms::owner_exec, fs::perm_options::add);
    // For "Tool" this writes appimage-Tool.desktop, whose Exec is the full path of Tool.AppImage.
    desktopEntry("appimage-" + name, "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=" + image.native()
                                         + "\n");
    return image;
}
