#pragma once

#include <QString>

#include <optional>
#include <span>

// The colour scheme the application uses. Raw values are the case names.
enum class AppearanceMode {
    system,
    light,
    dark,
};

QString rawValue(AppearanceMode value);
std::optional<AppearanceMode> appearanceModeFromRawValue(const QString& raw);
std::span<const AppearanceMode> allAppearanceModes();

QString titleKey(AppearanceMode value);
// The localized title in the current language.
QString title(AppearanceMode value);
