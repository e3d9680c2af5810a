#pragma once

#include "models/CleanCategoryID.h"
#include "models/SafetyLevel.h"
#include "platform/FileMetadata.h"

#include <QDateTime>
#include <QHashFunctions>
#include <QString>
#include <QUuid>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

// One removable file or folder. Identity is `id` alone: re-measuring or toggling the
// selection keeps an item equal to itself, which lists, sets and selections rely on.
struct CleanableItem {
    QUuid id = QUuid::createUuid();
    std::filesystem::path url;
    QString displayName;
    std::optional<QString> detail;
    qint64 sizeBytes = 0;
    std::optional<QDateTime> modifiedDate;
    std::optional<QDateTime> accessedDate;
    SafetyLevel safety = SafetyLevel::safe;
    CleanCategoryID categoryID = CleanCategoryID::userCache;
    bool isDirectory = false;
    bool isSelected = false;
    // The entry the scan saw, for an item that stands for one file the user looked at: the
    // removal refuses it once the name holds something else. Absent for folders of caches,
    // whose contents change all the time and are removed as they are.
    std::optional<platform::FileIdentity> scannedAs;

    friend bool operator==(const CleanableItem& a, const CleanableItem& b) { return a.id == b.id; }
};

// Largest first; items of equal size keep their order.
void sortLargestFirst(std::vector<CleanableItem>& items);

inline size_t qHash(const CleanableItem& item, size_t seed = 0) noexcept
{
    return qHash(item.id, seed);
}

template <>
struct std::hash<CleanableItem> {
    size_t operator()(const CleanableItem& item) const noexcept { return qHash(item); }
};
