#pragma once

#include <QHashFunctions>
#include <QString>

#include <cstddef>
#include <functional>
#include <optional>
#include <span>

// What a removable item was found under. Raw values are the case names; the order is the
// order screens and scanners walk them in.
enum class CleanCategoryID {
    userCache,
    userLogs,
    trash,
    downloadsLargeFiles,
    xcodeDerivedData,
    xcodeArchives,
    simulatorCache,
    swiftPMCache,
    homebrewCache,
    gradleCache,
    dockerData,
    application,
    largeFile,
    systemLogs,
    browserCache,
    mailCache,
    iosBackups,
    updateLeftovers,
};

QString rawValue(CleanCategoryID id);
std::optional<CleanCategoryID> cleanCategoryIDFromRawValue(const QString& raw);
std::span<const CleanCategoryID> allCleanCategoryIDs();

// "cat." + raw value + ".title" / ".sub".
QString titleKey(CleanCategoryID id);
QString subtitleKey(CleanCategoryID id);

// Hashed by the raw text, so the hash matches that of the encoded form.
size_t qHash(CleanCategoryID id, size_t seed = 0) noexcept;

template <>
struct std::hash<CleanCategoryID> {
    size_t operator()(CleanCategoryID id) const noexcept { return qHash(id); }
};
