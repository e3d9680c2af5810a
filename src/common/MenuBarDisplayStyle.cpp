/*
 * Maps the menu-bar display styles to raw text and back, and to titles in the current language.
 * One array serves both the parser and callers that list the styles, while the two switches hold
 * the texts.
 */
#include "common/MenuBarDisplayStyle.h"

#include "common/Localized.h"

#include <array>

namespace {

constexpr std::array<MenuBarDisplayStyle, 3> kAll{
    MenuBarDisplayStyle::detailed,
    MenuBarDisplayStyle::compact,
    MenuBarDisplayStyle::valuesOnly,
};

} // namespace

QString rawValue(MenuBarDisplayStyle value)
{
    switch (value) {
    case MenuBarDisplayStyle::detailed:
        return QStringLiteral("detailed");
    case MenuBarDisplayStyle::compact:
        return QStringLiteral("compact");
    case MenuBarDisplayStyle::valuesOnly:
        return QStringLiteral("valuesOnly");
    }
    return {};
}

// The match is exact and case-sensitive: "compact" gives the second style, "Compact" gives
// nullopt. A style absent from `kAll` would never parse.
std::optional<MenuBarDisplayStyle> menuBarDisplayStyleFromRawValue(const QString& raw)
{
    for (MenuBarDisplayStyle value : kAll)
        if (rawValue(value) == raw)
            return value;
    return std::nullopt;
}

std::span<const MenuBarDisplayStyle> allMenuBarDisplayStyles()
{
    return kAll;
}

QString titleKey(MenuBarDisplayStyle value)
{
    switch (value) {
    case MenuBarDisplayStyle::detailed:
        return QStringLiteral("menubar.style.detailed");
    case MenuBarDisplayStyle::compact:
        return QStringLiteral("menubar.style.compact");
    // This key has no "style" part, so keys cannot be built from raw values.
    case MenuBarDisplayStyle::valuesOnly:
        return QStringLiteral("menubar.valuesOnly");
    }
    return {};
}

QString title(MenuBarDisplayStyle value)
{
    return localized(titleKey(value));
}
