/*
 * Converts safety levels to and from integers and supplies their localized titles and
 * explanations. Parsing checks the number against the listed levels instead of casting it, so 1
 * gives caution and 3 gives nullopt.
 */
#include "models/SafetyLevel.h"

#include "common/Localized.h"

#include <array>

namespace {

constexpr std::array<SafetyLevel, 3> kAllLevels{SafetyLevel::safe, SafetyLevel::caution,
                                                SafetyLevel::risky};

} // namespace

int rawValue(SafetyLevel level)
{
    return static_cast<int>(level);
}

std::optional<SafetyLevel> safetyLevelFromRawValue(int raw)
{
    for (SafetyLevel level : kAllLevels)
        if (rawValue(level) == raw)
            return level;
    return std::nullopt;
}

std::span<const SafetyLevel> allSafetyLevels()
{
    // The span refers to a constant with static storage, so it stays valid after the call returns.
    return kAllLevels;
}

QString title(SafetyLevel level)
{
    switch (level) {
    case SafetyLevel::safe:
        return localized(QStringLiteral("safety.safe"));
    case SafetyLevel::caution:
        return localized(QStringLiteral("safety.caution"));
    case SafetyLevel::risky:
        return localized(QStringLiteral("safety.risky"));
    }
    // Reached just for a value outside the enumerators; leaving out a default case lets compilers
    // warn when a new level is not handled.
    return {};
}

QString explanation(SafetyLevel level)
{
    switch (level) {
    case SafetyLevel::safe:
        return localized(QStringLiteral("safety.safe.explain"));
    case SafetyLevel::caution:
        return localized(QStringLiteral("safety.caution.explain"));
    case SafetyLevel::risky:
        return localized(QStringLiteral("safety.risky.explain"));
    }
    return {};
}
