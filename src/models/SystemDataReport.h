#pragma once

#include "models/CleanCategoryID.h"
#include "models/CleanableItem.h"

#include <QString>

#include <filesystem>
#include <optional>
#include <vector>

// One measured child of a location: what its row's figure is made of.
struct SystemDataChild {
    std::filesystem::path url;
    qint64 sizeBytes = 0;
    bool isDirectory = false;
    bool isPartial = false;
};

// One measured location of the system-data analysis. Identity is `id`; deliberately not
// comparable.
struct SystemDataGroup {
    QString id;          // unique within a report
    QString titleKey;    // looked up by the screen
    std::filesystem::path root;
    qint64 sizeBytes = 0;
    std::optional<CleanCategoryID> categoryID;   // absent for a location that is only measured
    std::vector<CleanableItem> items;
    bool isPartial = false;   // part of the location could not be measured
    // Its children that hold anything, largest first (the items are some of them).
    std::vector<SystemDataChild> children{};
};

// The result of the system-data analysis, groups in the analyzer's order.
struct SystemDataReport {
    std::vector<SystemDataGroup> groups;

    // Sum of the items' sizes over every group: what can be reviewed, as opposed to what
    // the groups measured.
    qint64 totalItemBytes() const
    {
        qint64 sum = 0;
        for (const SystemDataGroup& group : groups)
            for (const CleanableItem& item : group.items)
                sum += item.sizeBytes;
        return sum;
    }
};
