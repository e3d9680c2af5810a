#pragma once

#include "common/SafetyGuard.h"
#include "platform/FileMetadata.h"
#include "services/AppInventory.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class DesktopLocations;
} // namespace platform

// Where the inventory looks. Tests point every field at fixture trees.
struct AppInventorySources {
    // Folders of desktop entries, in precedence order: an id found in an earlier folder hides
    // the same id in later ones. Entries in subfolders are listed too, their ids spelled with
    // "-" for each "/" below the folder (wine/Programs/Foo.desktop is wine-Programs-Foo.desktop).
    std::vector<std::filesystem::path> entryFolders;
    // The user's own folder among them (<data home>/applications): an entry there is the user's
    // shortcut unless a later folder holds a system entry of the same id.
    std::filesystem::path userEntries;
    // The user's folder of hand-installed applications (AppImages, unpacked folders).
    std::filesystem::path userApplications;
    // The user's and the system's Flatpak installations.
    std::filesystem::path flatpakUser;
    std::filesystem::path flatpakSystem = "/var/lib/flatpak";
    // Installed Snaps and the entries snapd exports.
    std::filesystem::path snapRoot = "/snap";
    std::filesystem::path snapEntries = "/var/lib/snapd/desktop/applications";
    // The Debian package database.
    std::filesystem::path packageDatabase = "/var/lib/dpkg";
    // Where a program an entry names without a folder is looked for (never the user's PATH).
    std::vector<std::filesystem::path> programFolders = {"/usr/local/bin", "/usr/bin", "/bin", "/usr/local/games",
                                                         "/usr/games"};
    // Folders whose direct children may be an application's related files: config, cache, data
    // and state homes, ~/.var/app, ~/snap.
    std::vector<std::filesystem::path> relatedFolders;
    // The config home, where a settings file may also be called <name>rc or <name>.conf.
    std::filesystem::path configHome;
    // The user's autostart entries, where an application's own is <id>.desktop, or any entry
    // whose Exec or TryExec names the application's body.
    std::filesystem::path autostart;
    // The user's icon theme folder (<data home>/icons, whose hicolor/<size>/apps hold the icons
    // desktop integration installs) and the user's pixmaps (<data home>/pixmaps).
    std::filesystem::path userIcons;
    std::filesystem::path userPixmaps;

    // The desktop's own: the user's entries (<data home>/applications), then those of every
    // folder of $XDG_DATA_DIRS (else /usr/local/share and /usr/share), then the Flatpak and Snap
    // export folders that variable did not already name. `dataDirs` is the variable's value.
    static AppInventorySources standard(const platform::DesktopLocations& locations,
                                        const std::optional<std::string>& dataDirs);
};

// Lists the applications of the desktop's entries and finds the files an application left in
// the user's folders. Only reads: entries are never run, and removal is the removal engine's,
// under the application scope. Each application is measured by its body: an AppImage or folder
// in ~/Applications, a Flatpak's application folder, a Snap's current revision, the installed
// size of the Debian package whose own entry it is, else the entry's program.
//
// An entry of the user's folder that is not a copy of a system entry of the same id is the
// user's own shortcut (a browser's web app, a game launcher's or Wine's shortcut to a game): it
// is the user's, measured as the entry file, and never takes the package of the program it
// starts, so removing it removes the shortcut, not the program. Its program's name finds related
// files only when the program is the user's own too (in the home folder, not a launcher).
//
// Holds only immutable configuration: several calls may run at once. Nothing is reported as an
// error: what cannot be read is left out or takes its fallback.
class AppInventoryService final : public AppInventory {
public:
    // Gives the POSIX locale names are translated for ("fr", "pt_BR"), read once per scan on
    // the thread that starts it.
    using LocaleProvider = std::function<QString()>;

    // The locale of the program's current language.
    static QString currentLocale();

    AppInventoryService(AppInventorySources sources, SafetyGuard safety, LocaleProvider locale = currentLocale);

    const AppInventorySources& sources() const { return m_sources; }

    QFuture<std::vector<InstalledApp>> installedApps(CancellationTokenPtr cancel) override;
    QFuture<std::vector<CleanableItem>> relatedFiles(InstalledApp app, CancellationTokenPtr cancel) override;
    std::optional<QString> removalRefusal(const InstalledApp& app) const override;

    // The work itself, on the calling thread.
    std::vector<InstalledApp> scanApplications(const QString& locale, const CancellationToken& cancel) const;
    std::vector<CleanableItem> findRelatedFiles(const InstalledApp& app, const CancellationToken& cancel) const;

    // When an application was installed, from its body's metadata: its creation time, the
    // earlier of the birth time and the modification time (a body copied or restored keeps
    // the latter), else whichever the file system keeps. Nothing before 1980, which no real
    // installation predates: such a date is a file system's placeholder.
    static std::optional<QDateTime> installDateFrom(const std::optional<platform::FileMetadata>& values);
    // The version an AppImage's file name carries ("KeePassXC-2.7.7-x86_64.AppImage" is 2.7.7):
    // the first run of dot-separated numbers after a "-" or "_". Nothing for other files.
    static std::optional<QString> appImageVersion(const QString& fileName);
    // The name an AppImage's file stands for ("Krita-5.2.2-x86_64.AppImage" is "Krita"): without
    // the suffix and what its publishers append, a version or an architecture. Nothing for
    // other files.
    static std::optional<QString> appImageName(const QString& fileName);

    // Largest first; equal sizes keep their order.
    static void sortBySize(std::vector<InstalledApp>& apps);
    static void sortBySize(std::vector<CleanableItem>& items);

private:
    AppInventorySources m_sources;
    SafetyGuard m_safety;
    LocaleProvider m_locale;
};
