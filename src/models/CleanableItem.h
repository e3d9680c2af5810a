#pragma once

#include "models/CleanCategoryID.h"
#include "models/SafetyLevel.h"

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
