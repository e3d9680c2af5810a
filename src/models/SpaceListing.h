#pragma once

#include "models/SpaceNode.h"

#include <vector>

// One measured folder: its largest entries in display order and totals over all of them.
struct SpaceListing {
    // At most the asked limit, biggest first.
    std::vector<SpaceNode> nodes;
    // Over every measured entry, shown or not.
    qint64 totalBytes = 0;
    // The measured entries left out of `nodes`, and what they take.
    int remainderCount = 0;
    qint64 remainderBytes = 0;
    // The numbers are incomplete: unreadable parts, the entry budget ran out, or cancelled.
    bool isPartial = false;

    // What a screen shows before its first measurement.
    static SpaceListing empty() { return {}; }

    friend bool operator==(const SpaceListing&, const SpaceListing&) = default;
};
