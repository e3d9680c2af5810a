#pragma once

#include <QHashFunctions>
#include <QString>

#include <cstddef>
#include <functional>
#include <optional>
#include <span>

// The section of the catalogue a category belongs to. Raw values are the case names.
enum class CleanGroup {
    storage,
    developer,
    system,
};

QString rawValue(CleanGroup group);
std::optional<CleanGroup> cleanGroupFromRawValue(const QString& raw);
std::span<const CleanGroup> allCleanGroups();

// Hashed by the raw text.
size_t qHash(CleanGroup group, size_t seed = 0) noexcept;

template <>
struct std::hash<CleanGroup> {
    size_t operator()(CleanGroup group) const noexcept { return qHash(group); }
};
