/*
 * Keeps the sidebar's groups as one table in display order, built on the first call and shared by
 * later ones.
 */
#include "app/SidebarSection.h"

std::span<const SidebarSection> sidebarSections()
{
    // Static because the returned span only points at these elements and would dangle if they died
    // with the call.
    static const std::vector<SidebarSection> sections = {
        {QString(), {NavItem::dashboard, NavItem::smartScan}},
        {QStringLiteral("sidebar.section.clean"),
         {NavItem::storage, NavItem::developer, NavItem::browser, NavItem::applications}},
        {QStringLiteral("sidebar.section.performance"), {NavItem::speed, NavItem::memory, NavItem::cpu}},
        {QStringLiteral("sidebar.section.files"), {NavItem::spaceMap, NavItem::largeFiles, NavItem::duplicates}},
        {QStringLiteral("sidebar.section.health"),
         {NavItem::protection, NavItem::temperature, NavItem::battery, NavItem::network}},
    };
    return sections;
}
