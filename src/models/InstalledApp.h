#pragma once

#include <QDateTime>
#include <QHashFunctions>
#include <QString>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>

// One application bundle found by the inventory. Identity is `id` alone: a re-measured size or
// a newer last-used date leaves the app equal to itself.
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
