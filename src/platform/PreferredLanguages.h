#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace platform {

// Supplies the user's preferred languages, most preferred first, as language tags
// ("pt-BR", "zh-TW", "en"). Tests pass a fixed list.
using PreferredLanguagesProvider = std::function<QStringList()>;

// The list of this moment, from the process environment (see below).
QStringList preferredLanguages();

// The gettext rules: LANGUAGE's colon-separated list first, then the message locale (the
// first non-empty of LC_ALL, LC_MESSAGES, LANG). LANGUAGE is ignored when that locale is "C"
// or "POSIX", as gettext does; "C" and "POSIX" name no language themselves. Locale names lose
// their ".codeset" and "@modifier" and use "-" between parts ("C.UTF-8" counts as "C");
// duplicates are dropped.
QStringList preferredLanguagesFromEnvironment(const QString& language, const QString& lcAll,
                                              const QString& lcMessages, const QString& lang);

} // namespace platform
