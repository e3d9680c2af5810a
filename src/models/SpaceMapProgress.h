#pragma once

#include "models/SpaceListing.h"

// Reported after each child of a folder is measured.
struct SpaceMapProgress {
    int measuredChildren = 0;
    int totalChildren = 0;
    // What has been measured so far, always marked partial.
    SpaceListing partial;

    friend bool operator==(const SpaceMapProgress&, const SpaceMapProgress&) = default;
};
