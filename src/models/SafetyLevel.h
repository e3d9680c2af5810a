#pragma once

#include <QString>

#include <optional>
#include <span>

// How safe removing an item is judged to be. Ordered by raw value, so `<` and std::max pick
// the more serious level.
enum class SafetyLevel {
    safe = 0,
    caution = 1,
    risky = 2,
};

int rawValue(SafetyLevel level);
std::optional<SafetyLevel> safetyLevelFromRawValue(int raw);
std::span<const SafetyLevel> allSafetyLevels();

// Localized in the current language: "safety.<level>" and "safety.<level>.explain".
QString title(SafetyLevel level);
QString explanation(SafetyLevel level);
