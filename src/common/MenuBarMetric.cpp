/*
 * Names the metrics of the menu-bar monitor in two ways: a raw text that can be parsed back, and a
 * title key that `localized` turns into text for display. The raw text does not depend on the
 * language, while the title does. Parsing and listing both walk one array, so they agree on which
 * metrics exist.
 */
#include "common/MenuBarMetric.h"

#include "common/Localized.h"

#include <array>

namespace {

// Callers of `allMenuBarMetrics` see this order. A new metric must be added here as well as to
// both switches, or it would have a raw value that never parses.
constexpr std::array<MenuBarMetric, 9> kAll{
    MenuBarMetric::cpu,
    MenuBarMetric::memory,
    MenuBarMetric::temperature,
    MenuBarMetric::diskFree,
    MenuBarMetric::networkDown,
    MenuBarMetric::networkUp,
    MenuBarMetric::battery,
    MenuBarMetric::batteryPower,
    MenuBarMetric::systemPower,
};

} // namespace

QString rawValue(MenuBarMetric value)
{
    switch (value) {
    case MenuBarMetric::cpu:
        return QStringLiteral("cpu");
    case MenuBarMetric::memory:
        return QStringLiteral("memory");
    case MenuBarMetric::temperature:
        return QStringLiteral("temperature");
    case MenuBarMetric::diskFree:
        return QStringLiteral("diskFree");
    case MenuBarMetric::networkDown:
        return QStringLiteral("networkDown");
    case MenuBarMetric::networkUp:
        return QStringLiteral("networkUp");
    case MenuBarMetric::battery:
        return QStringLiteral("battery");
    case MenuBarMetric::batteryPower:
        return QStringLiteral("batteryPower");
    case MenuBarMetric::systemPower:
        return QStringLiteral("systemPower");
    }
    // Reached only by a value outside the enum, such as a cast of 9 when the cases run from 0 to
    // 8.
    return {};
}

std::optional<MenuBarMetric> menuBarMetricFromRawValue(const QString& raw)
{
    for (MenuBarMetric value : kAll)
        if (rawValue(value) == raw)
            return value;
    return std::nullopt;
}

std::span<const MenuBarMetric> allMenuBarMetrics()
{
    // The span points at an array with static storage, so it stays valid after the return.
    return kAll;
}

QString titleKey(MenuBarMetric value)
{
    switch (value) {
    case MenuBarMetric::cpu:
        return QStringLiteral("menubar.metric.cpu");
    case MenuBarMetric::memory:
        return QStringLiteral("menubar.metric.memory");
    case MenuBarMetric::temperature:
        return QStringLiteral("menubar.metric.temperature");
    case MenuBarMetric::diskFree:
        return QStringLiteral("menubar.metric.diskFree");
    case MenuBarMetric::networkDown:
        return QStringLiteral("menubar.metric.networkDown");
    case MenuBarMetric::networkUp:
        return QStringLiteral("menubar.metric.networkUp");
    case MenuBarMetric::battery:
        return QStringLiteral("menubar.metric.battery");
    // The two power metrics take their titles from "power." keys, so a title key cannot be derived
    // from the raw value.
    case MenuBarMetric::batteryPower:
        return QStringLiteral("power.batteryWatts");
    case MenuBarMetric::systemPower:
        return QStringLiteral("power.system");
    }
    return {};
}

QString title(MenuBarMetric value)
{
    return localized(titleKey(value));
}
