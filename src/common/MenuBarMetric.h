#pragma once

#include <QString>

#include <optional>
#include <span>

// A value the menu-bar monitor can show. Raw values are the case names.
enum class MenuBarMetric {
    cpu,
    memory,
    temperature,
    diskFree,
    networkDown,
    networkUp,
    battery,
    batteryPower,
    systemPower,
};

QString rawValue(MenuBarMetric value);
std::optional<MenuBarMetric> menuBarMetricFromRawValue(const QString& raw);
std::span<const MenuBarMetric> allMenuBarMetrics();

QString titleKey(MenuBarMetric value);
// The localized title in the current language.
QString title(MenuBarMetric value);
