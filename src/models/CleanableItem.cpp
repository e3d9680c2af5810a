/*
 * Sorts removable items in place by size.
 */
#include "models/CleanableItem.h"

#include <algorithm>

void sortLargestFirst(std::vector<CleanableItem>& items)
{
    // The comparison must stay strict: with >=, equal sizes would break the ordering
    // std::stable_sort requires.
    std::stable_sort(items.begin(), items.end(),
                     [](const CleanableItem& a, const CleanableItem& b) { return a.sizeBytes > b.sizeBytes; });
}
