#pragma once

#include "common/Lang.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <span>

// The user's language choice, in picker order. Raw values are the case names.
enum class AppLanguage {
    system,
    korean,
    english,
    japanese,
    chineseSimplified,
    chineseTraditional,
    spanish,
    french,
    german,
    portuguese,
    arabic,
};

QString rawValue(AppLanguage language);
std::optional<AppLanguage> appLanguageFromRawValue(const QString& raw);
std::span<const AppLanguage> allAppLanguages();

// The picker's name: each language in its own words; "system" is localized.
QString displayName(AppLanguage language);

// The lookup language of the choice; `system` follows `preferredLanguages` (most preferred
// first) through `resolveSystemLanguage`.
Lang resolvedLang(AppLanguage language, const QStringList& preferredLanguages);

// The first supported language of the list: Chinese by script or region (Hant, TW, HK, MO
// mean Traditional), any Portuguese as Brazilian, otherwise a code equal to the tag or
// prefixing it before a "-". English when nothing matches.
Lang resolveSystemLanguage(const QStringList& preferredLanguages);
