#pragma once

#include <QString>

#include <optional>
#include <span>

// How often the menu-bar monitor samples. Raw values are the case names.
enum class MenuBarRefreshRate {
    fast,
    balanced,
    efficient,
    relaxed,
};

QString rawValue(MenuBarRefreshRate value);
std::optional<MenuBarRefreshRate> menuBarRefreshRateFromRawValue(const QString& raw);
std::span<const MenuBarRefreshRate> allMenuBarRefreshRates();

QString titleKey(MenuBarRefreshRate value);
// The localized title in the current language.
QString title(MenuBarRefreshRate value);
