/*
 * Works out the selection, the sizes and the hash of scan findings by walking the items on every
 * call. Nothing is cached, so a toggled or re-measured item counts at the next call.
 */
#include "models/CategoryScanResult.h"

std::vector<CleanableItem> CategoryScanResult::selectedItems() const
{
    // These are copies: toggling one leaves the stored item as it was, though both still compare
    // equal by id.
    std::vector<CleanableItem> selected;
    for (const CleanableItem& item : items)
        if (item.isSelected)
            selected.push_back(item);
    return selected;
}

qint64 CategoryScanResult::selectedBytes() const
{
    qint64 sum = 0;
    for (const CleanableItem& item : items)
        if (item.isSelected)
            sum += item.sizeBytes;
    return sum;
}

bool CategoryScanResult::allSelected() const
{
    // Without this check an empty list would pass the loop and count as fully selected.
    if (items.empty())
        return false;
    for (const CleanableItem& item : items)
        if (!item.isSelected)
            return false;
    return true;
}

qint64 CategoryScanResult::totalBytes(std::span<const CategoryScanResult> results)
{
    qint64 sum = 0;
    for (const CategoryScanResult& result : results)
        for (const CleanableItem& item : result.items)
            sum += item.sizeBytes;
    return sum;
}

size_t qHash(const CategoryScanResult& result, size_t seed) noexcept
{
    // Covers the same fields as operator==, so equal results hash alike.
    size_t hash = qHash(result.category.id, seed);
    for (const CleanableItem& item : result.items)
        hash = qHashMulti(hash, item);
    return qHashMulti(hash, result.isExpanded);
}
