#pragma once

#include <QHash>
#include <QIcon>
#include <QString>

#include <optional>

// Application icons from the desktop entries' Icon key, looked up once per name and kept.
// - A theme name goes through the icon theme, with the Flatpak installations' exported icons
//   on the search path.
// - An absolute path is read only when it is a regular file of at most kMaxFileBytes, through
//   the small-file reader (a FIFO or a huge file named by an entry cannot stall the list).
// - Anything else gives a null icon: the row draws a tile in its place.
class AppIcons {
public:
    static constexpr std::size_t kMaxFileBytes = 1024 * 1024;
    // The size a theme icon is drawn at once to see that it draws at all.
    static constexpr int kProbeSize = 40;

    // Puts the Flatpak export folders of `dataHome` and of the system on the theme search path
    // (once per process).
    static void addFlatpakSearchPaths(const QString& dataHome);

    QIcon icon(const std::optional<QString>& iconName);
    static QIcon load(const QString& iconName);

private:
    QHash<QString, QIcon> m_cache;
};
