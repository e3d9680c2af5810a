#pragma once

#include "models/CleanCategory.h"
#include "models/CleanableItem.h"

#include <QHashFunctions>

#include <cstddef>
#include <functional>
#include <span>
#include <vector>

// One category's findings, items in the order the scanner returned them.
struct CategoryScanResult {
    CleanCategory category;
    std::vector<CleanableItem> items;
    bool isExpanded = false;

    CleanCategoryID id() const { return category.id; }

    // The selected items, in list order.
    std::vector<CleanableItem> selectedItems() const;
    // Sum of the selected items' sizes; 0 when nothing is selected.
    qint64 selectedBytes() const;
    // True when there are items and every one is selected; false for an empty list.
    bool allSelected() const;

    // Sum of every item's size over all results, selected or not.
    static qint64 totalBytes(std::span<const CategoryScanResult> results);

    // Items compare by id, so a re-measured item still matches.
    friend bool operator==(const CategoryScanResult& a, const CategoryScanResult& b)
    {
        return a.category.id == b.category.id && a.items == b.items && a.isExpanded == b.isExpanded;
    }
};

size_t qHash(const CategoryScanResult& result, size_t seed = 0) noexcept;

template <>
struct std::hash<CategoryScanResult> {
    size_t operator()(const CategoryScanResult& result) const noexcept { return qHash(result); }
};
