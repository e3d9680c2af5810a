#pragma once

#include "common/RemovalScope.h"
#include "models/CleanableItem.h"
#include "models/RemovalMode.h"

#include <vector>

// One call of the removal engine: the items of one removal scope and how they go.
struct RemovalBatch {
    std::vector<CleanableItem> items;
    RemovalMode mode = RemovalMode::trash;
    RemovalScope scope = RemovalScope::cleaning;
};
