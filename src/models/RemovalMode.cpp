/*
 * Gives each removal mode its raw text, its localization keys and its localized explanation.
 * Parsing compares text with rawValue() for each listed mode, so both directions share one set of
 * strings.
 */
#include "models/RemovalMode.h"

#include "common/Localized.h"

#include <array>

namespace {

constexpr std::array<RemovalMode, 2> kAllModes{RemovalMode::trash, RemovalMode::permanentDelete};

} // namespace

// Changing one of these texts would make a previously stored setting unreadable:
// removalModeFromRawValue() would return nullopt for it.
QString rawValue(RemovalMode mode)
{
    switch (mode) {
    case RemovalMode::trash:
        return QStringLiteral("trash");
    case RemovalMode::permanentDelete:
        return QStringLiteral("permanentDelete");
    }
    return {};
}

std::optional<RemovalMode> removalModeFromRawValue(const QString& raw)
{
    for (RemovalMode mode : kAllModes)
        if (raw == rawValue(mode))
            return mode;
    return std::nullopt;
}

std::span<const RemovalMode> allRemovalModes()
{
    return kAllModes;
}

QString titleKey(RemovalMode mode)
{
    // The keys shorten permanentDelete to "perm", so they cannot be built from the raw text.
    switch (mode) {
    case RemovalMode::trash:
        return QStringLiteral("removal.trash.title");
    case RemovalMode::permanentDelete:
        return QStringLiteral("removal.perm.title");
    }
    return {};
}

QString explanationKey(RemovalMode mode)
{
    switch (mode) {
    case RemovalMode::trash:
        return QStringLiteral("removal.trash.explain");
    case RemovalMode::permanentDelete:
        return QStringLiteral("removal.perm.explain");
    }
    return {};
}

QString explanation(RemovalMode mode)
{
    return localized(explanationKey(mode));
}
