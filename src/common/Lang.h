#pragma once

#include <QHashFunctions>
#include <QString>

#include <cstddef>
#include <functional>
#include <optional>
#include <span>

// A language the tables are looked up in. The raw value is its code, which is also the name
// of its table folder ("<code>.lproj") and the locale the formatters use.
enum class Lang { en, ko, ja, zhHans, zhHant, es, fr, de, ptBR, ar };

QString rawValue(Lang lang);
// Exact, case-sensitive match of the code.
std::optional<Lang> langFromRawValue(const QString& code);
std::span<const Lang> allLangs();

// Hashed by the code.
size_t qHash(Lang lang, size_t seed = 0) noexcept;

template <>
struct std::hash<Lang> {
    size_t operator()(Lang lang) const noexcept { return qHash(lang); }
};
