#pragma once

#include "models/BrowserDataKind.h"
#include "models/BrowserKind.h"

#include <QHashFunctions>
#include <QString>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <vector>

// One kind of data of one browser, as found on disk: the existing catalogue entries that hold
// it and their total size. Compared field by field, paths by their exact spelling.
struct BrowserDataItem {
    BrowserKind browser = BrowserKind::safari;
    BrowserDataKind kind = BrowserDataKind::cache;
    qint64 sizeBytes = 0;
    std::vector<std::filesystem::path> paths;
    bool isSelected = false;

    // "<browser>.<kind>", for example "chrome.loginData"; unique within one result.
    QString id() const;

    friend bool operator==(const BrowserDataItem& a, const BrowserDataItem& b);
};

// Combines browser, kind, size, the number of paths, each path and the selection, in order.
size_t qHash(const BrowserDataItem& item, size_t seed = 0) noexcept;

template <>
struct std::hash<BrowserDataItem> {
    size_t operator()(const BrowserDataItem& item) const noexcept { return qHash(item); }
};
