#pragma once

#include "models/NavItem.h"

#include <QString>

#include <span>
#include <vector>

// One group of sidebar rows. The top group has no title; settings sits in no group (its row is
// in the sidebar's footer).
struct SidebarSection {
    QString titleKey;   // empty for the untitled top group
    std::vector<NavItem> items;
};

// The five groups, top to bottom.
std::span<const SidebarSection> sidebarSections();
