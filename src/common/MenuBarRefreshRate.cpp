/*
 * Gives the menu-bar refresh rates their raw texts and titles, and reads raw text back. A rate is
 * only a name here: no interval is attached to it.
 */
#include "common/MenuBarRefreshRate.h"

#include "common/Localized.h"

#include <array>

namespace {

constexpr std::array<MenuBarRefreshRate, 4> kAll{
    MenuBarRefreshRate::fast,
    MenuBarRefreshRate::balanced,
    MenuBarRefreshRate::efficient,
    MenuBarRefreshRate::relaxed,
};

} // namespace

QString rawValue(MenuBarRefreshRate value)
{
    switch (value) {
    case MenuBarRefreshRate::fast:
        return QStringLiteral("fast");
    case MenuBarRefreshRate::balanced:
        return QStringLiteral("balanced");
    case MenuBarRefreshRate::efficient:
        return QStringLiteral("efficient");
    case MenuBarRefreshRate::relaxed:
        return QStringLiteral("relaxed");
    }
    return {};
}

// Rebuilds each rate's raw text and compares, so reading and writing share one set of spellings.
// "efficient" matches on the third try; unknown or empty text gives nullopt.
std::optional<MenuBarRefreshRate> menuBarRefreshRateFromRawValue(const QString& raw)
{
    for (MenuBarRefreshRate value : kAll)
        if (rawValue(value) == raw)
            return value;
    return std::nullopt;
}

std::span<const MenuBarRefreshRate> allMenuBarRefreshRates()
{
    return kAll;
}

QString titleKey(MenuBarRefreshRate value)
{
    switch (value) {
    case MenuBarRefreshRate::fast:
        return QStringLiteral("menubar.refresh.fast");
    case MenuBarRefreshRate::balanced:
        return QStringLiteral("menubar.refresh.balanced");
    case MenuBarRefreshRate::efficient:
        return QStringLiteral("menubar.refresh.efficient");
    case MenuBarRefreshRate::relaxed:
        return QStringLiteral("menubar.refresh.relaxed");
    }
    return {};
}

QString title(MenuBarRefreshRate value)
{
    // Looked up anew on each call, so a title follows a language change only when asked for again.
    return localized(titleKey(value));
}
