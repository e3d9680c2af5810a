#pragma once

#include <QString>

#include <optional>
#include <span>

// Where removed items go. The settings store persists the raw text.
enum class RemovalMode {
    trash,
    permanentDelete,
};

QString rawValue(RemovalMode mode);
std::optional<RemovalMode> removalModeFromRawValue(const QString& raw);
std::span<const RemovalMode> allRemovalModes();

// "removal.trash.title" / "removal.perm.title", looked up by the screens.
QString titleKey(RemovalMode mode);
// "removal.trash.explain" / "removal.perm.explain".
QString explanationKey(RemovalMode mode);
// The localized explanation in the current language.
QString explanation(RemovalMode mode);
