#pragma once

#include <QString>

#include <optional>
#include <span>

// The destinations of the main window, in sidebar order. Raw values are the case names.
enum class NavItem {
    dashboard,
    smartScan,
    storage,
    memory,
    cpu,
    temperature,
    battery,
    network,
    developer,
    applications,
    largeFiles,
    browser,
    speed,
    protection,
    spaceMap,
    duplicates,
    settings,
};

QString rawValue(NavItem item);
std::optional<NavItem> navItemFromRawValue(const QString& raw);
std::span<const NavItem> allNavItems();

// "nav." followed by the raw value.
QString titleKey(NavItem item);
// The symbol drawn for the destination.
QString icon(NavItem item);
