/*
 * Maps each sidebar destination to its raw text, title key and symbol name through one constant
 * table. Lookups from a destination index the table by the enumerator's value, while lookups from
 * text scan it. The public list is derived from the same table at compile time, so its order is
 * the table's order.
 */
#include "models/NavItem.h"

#include <array>

namespace {

struct NavInfo {
    NavItem item;
    const char* raw;
    const char* symbol;
};

// Row order must match the declaration order of NavItem, because info() uses the enumerator's
// value as the index: memory has value 3 and so reads the fourth row. Inserting or moving an
// enumerator without its row would give destinations another's text and symbol.
constexpr std::array<NavInfo, 17> kNavTable{{
    {NavItem::dashboard, "dashboard", "gauge.with.dots.needle.50percent"},
    {NavItem::smartScan, "smartScan", "sparkles"},
    {NavItem::storage, "storage", "externaldrive.fill"},
    {NavItem::memory, "memory", "memorychip.fill"},
    {NavItem::cpu, "cpu", "cpu.fill"},
    {NavItem::temperature, "temperature", "thermometer.medium"},
    {NavItem::battery, "battery", "bolt.batteryblock"},
    {NavItem::network, "network", "network"},
    {NavItem::developer, "developer", "hammer.fill"},
    {NavItem::applications, "applications", "app.badge.fill"},
    {NavItem::largeFiles, "largeFiles", "doc.text.magnifyingglass"},
    {NavItem::browser, "browser", "safari.fill"},
    {NavItem::speed, "speed", "bolt.fill"},
    {NavItem::protection, "protection", "checkmark.shield.fill"},
    {NavItem::spaceMap, "spaceMap", "circle.hexagongrid.fill"},
    {NavItem::duplicates, "duplicates", "square.on.square"},
    {NavItem::settings, "settings", "gearshape.fill"},
}};

constexpr std::array<NavItem, 17> kAllNavItems = [] {
    std::array<NavItem, 17> items{};
    for (std::size_t i = 0; i < kNavTable.size(); ++i)
        items[i] = kNavTable[i].item;
    return items;
}();

const NavInfo& info(NavItem item)
{
    // No range check is made, so the item must be a declared enumerator.
    return kNavTable[static_cast<std::size_t>(item)];
}

} // namespace

QString rawValue(NavItem item)
{
    return QString::fromLatin1(info(item).raw);
}

std::optional<NavItem> navItemFromRawValue(const QString& raw)
{
    // The comparison is exact and case-sensitive: "smartScan" is found, "smartscan" gives nullopt.
    for (const NavInfo& entry : kNavTable)
        if (raw == QLatin1String(entry.raw))
            return entry.item;
    return std::nullopt;
}

std::span<const NavItem> allNavItems()
{
    return kAllNavItems;
}

QString titleKey(NavItem item)
{
    return QStringLiteral("nav.") + rawValue(item);
}

QString icon(NavItem item)
{
    return QString::fromLatin1(info(item).symbol);
}
