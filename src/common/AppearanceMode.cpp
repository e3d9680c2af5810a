/*
 * Turns each appearance mode into its stored text and its title key, and reads the stored text
 * back by searching the list of modes.
 */
#include "common/AppearanceMode.h"

#include "common/Localized.h"

#include <array>

namespace {

// A mode missing here could still be written by `rawValue` but not read back.
constexpr std::array<AppearanceMode, 3> kAll{
    AppearanceMode::system,
    AppearanceMode::light,
    AppearanceMode::dark,
};

} // namespace

QString rawValue(AppearanceMode value)
{
    switch (value) {
    case AppearanceMode::system:
        return QStringLiteral("system");
    case AppearanceMode::light:
        return QStringLiteral("light");
    case AppearanceMode::dark:
        return QStringLiteral("dark");
    }
    return {};
}

std::optional<AppearanceMode> appearanceModeFromRawValue(const QString& raw)
{
    // Comparing against `rawValue` keeps reading and writing in step. The match is exact: "dark"
    // is found, "Dark" or an empty text gives nullopt, leaving the fallback to the caller.
    for (AppearanceMode value : kAll)
        if (rawValue(value) == raw)
            return value;
    return std::nullopt;
}

std::span<const AppearanceMode> allAppearanceModes()
{
    return kAll;
}

QString titleKey(AppearanceMode value)
{
    switch (value) {
    case AppearanceMode::system:
        return QStringLiteral("appearance.system");
    case AppearanceMode::light:
        return QStringLiteral("appearance.light");
    case AppearanceMode::dark:
        return QStringLiteral("appearance.dark");
    }
    return {};
}

QString title(AppearanceMode value)
{
    return localized(titleKey(value));
}
