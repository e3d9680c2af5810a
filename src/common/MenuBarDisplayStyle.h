#pragma once

#include <QString>

#include <optional>
#include <span>

// How much text the menu-bar monitor shows beside its values. Raw values are the case names.
enum class MenuBarDisplayStyle {
    detailed,
    compact,
    valuesOnly,
};

QString rawValue(MenuBarDisplayStyle value);
std::optional<MenuBarDisplayStyle> menuBarDisplayStyleFromRawValue(const QString& raw);
std::span<const MenuBarDisplayStyle> allMenuBarDisplayStyles();

QString titleKey(MenuBarDisplayStyle value);
// The localized title in the current language.
QString title(MenuBarDisplayStyle value);
