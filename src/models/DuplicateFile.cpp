/*
 * Builds a removable item from one file of a duplicate group.
 */
#include "models/DuplicateFile.h"

#include "models/CleanableItem.h"

CleanableItem removalItem(const DuplicateFile& file)
{
    // Each call creates a fresh id, so two items made from the same file compare unequal.
    CleanableItem item;
    item.url = file.url;
    // Copied because filename() returns a temporary, and a reference into it would dangle.
    const std::string name = file.url.filename().native();
    item.displayName = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    item.sizeBytes = file.size;
    item.modifiedDate = file.modified;
    item.safety = SafetyLevel::caution;
    item.categoryID = CleanCategoryID::largeFile;
    item.isDirectory = false;
    item.isSelected = true;
    return item;
}
