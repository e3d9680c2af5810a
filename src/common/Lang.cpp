/*
 * Ties each language to its code in one switch, from which the reverse lookup and the hash both
 * follow.
 */
#include "common/Lang.h"

#include <array>

namespace {

// The reverse lookup and the table builder walk this list, so a new language needs an entry here
// as well as a case in the switch.
constexpr std::array<Lang, 10> kAllLangs{Lang::en, Lang::ko,     Lang::ja, Lang::zhHans, Lang::zhHant,
                                         Lang::es, Lang::fr,     Lang::de, Lang::ptBR,   Lang::ar};

} // namespace

QString rawValue(Lang lang)
{
    switch (lang) {
    case Lang::en:
        return QStringLiteral("en");
    case Lang::ko:
        return QStringLiteral("ko");
    case Lang::ja:
        return QStringLiteral("ja");
    case Lang::zhHans:
        return QStringLiteral("zh-Hans");
    case Lang::zhHant:
        return QStringLiteral("zh-Hant");
    case Lang::es:
        return QStringLiteral("es");
    case Lang::fr:
        return QStringLiteral("fr");
    case Lang::de:
        return QStringLiteral("de");
    case Lang::ptBR:
        return QStringLiteral("pt-BR");
    case Lang::ar:
        return QStringLiteral("ar");
    }
    return {};
}

std::optional<Lang> langFromRawValue(const QString& code)
{
    for (Lang lang : kAllLangs)
        if (code == rawValue(lang))
            return lang;
    return std::nullopt;
}

std::span<const Lang> allLangs()
{
    // The array has static storage, so the span stays valid for the whole run.
    return kAllLangs;
}

size_t qHash(Lang lang, size_t seed) noexcept
{
    // The QString argument selects Qt's own overload, so this does not call itself.
    return qHash(rawValue(lang), seed);
}
