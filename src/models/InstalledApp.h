#pragma once

#include "models/AppOrigin.h"

#include <QDateTime>
#include <QHashFunctions>
#include <QString>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>

// One application found by the inventory. Identity is `id` alone: a re-measured size or a newer
// last-used date leaves the app equal to itself.
struct InstalledApp {
    QString id;
    QString name;
    QString version;
    std::filesystem::path bundleURL;
    std::optional<QString> bundleID;
    qint64 sizeBytes = 0;
    std::optional<QDateTime> installDate;
    bool isSystem = false;
    std::optional<QDateTime> lastUsedDate;

    // Where it came from on a Linux desktop.
    AppOrigin origin = AppOrigin::userFolder;
    // The name its installer knows it by: the Debian package, the Flatpak id or the Snap name.
    QString packageName{};
    // The name of the program its entry starts, when that names the application itself (not a
    // launcher such as "flatpak" or "env").
    std::optional<QString> executableName{};
    // `bundleURL` lies inside the application scope's roots, belongs to the user and is removed
    // by moving it to the Trash (a Flatpak of the user's installation is removed by flatpak).
    bool isUserRemovable = false;
    // The desktop entry it was listed from.
    std::filesystem::path entryFile{};
    // The entry's Icon as written: a theme icon name, or an absolute path to an image file.
    std::optional<QString> iconName{};
    // The user's own desktop entry that launches a removable body (an AppImage's in
    // ~/.local/share/applications): it goes with the body, so no launcher outlives its app.
    std::optional<std::filesystem::path> desktopEntryURL{};

    friend bool operator==(const InstalledApp& a, const InstalledApp& b) { return a.id == b.id; }
};

inline size_t qHash(const InstalledApp& app, size_t seed = 0) noexcept
{
    return qHash(app.id, seed);
}

template <>
struct std::hash<InstalledApp> {
    size_t operator()(const InstalledApp& app) const noexcept { return qHash(app); }
};
