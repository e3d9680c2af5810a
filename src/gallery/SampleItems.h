#pragma once

#include "models/CleanableItem.h"
#include "models/SpaceNode.h"

#include <vector>

// Fixed sample items for the gallery's lists: ordinary caches and downloads, then names a
// hostile or broken file system can produce (a line break, a direction override, thousands of
// characters, bytes that are not UTF-8, an empty name).
std::vector<CleanableItem> sampleItems();
std::vector<CleanableItem> hostileItems();

// The largest entries of a sample home folder, biggest first: the user folders, the cache
// (reclaimable), an application bundle and a few files. The first `count` of them.
std::vector<SpaceNode> sampleSpaceNodes(std::size_t count);
