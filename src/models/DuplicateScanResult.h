#pragma once

#include "models/DuplicateGroup.h"

#include <vector>

// The answer of one duplicate scan. A cancelled scan has no groups, 0 files and no truncation,
// whatever it had found.
struct DuplicateScanResult {
    // Most space wasted first.
    std::vector<DuplicateGroup> groups;
    // Candidates collected.
    qint64 filesScanned = 0;
    // Collection stopped at a cap; the groups cover what was collected.
    bool truncated = false;
    bool cancelled = false;

    friend bool operator==(const DuplicateScanResult&, const DuplicateScanResult&) = default;
};
