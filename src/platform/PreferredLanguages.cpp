/*
 * Builds an ordered list of language tags, without duplicates, from the locale variables of the
 * process environment. preferredLanguages reads the four variables and passes them on as plain
 * strings; preferredLanguagesFromEnvironment picks one message locale, decides whether LANGUAGE
 * counts, and collects the tags.
 */
#include "platform/PreferredLanguages.h"

#include <QByteArray>

#include <cstdlib>

namespace platform {

namespace {

// "pt_BR.UTF-8@euro" -> "pt-BR"; "C" and "POSIX" -> empty.
QString tagFromLocaleName(QString name)
{
    if (const qsizetype at = name.indexOf(QLatin1Char('@')); at >= 0)
        name.truncate(at);
    if (const qsizetype dot = name.indexOf(QLatin1Char('.')); dot >= 0)
        name.truncate(dot);
    name = name.trimmed();
    if (name == QLatin1String("C") || name == QLatin1String("POSIX"))
        return {};
    name.replace(QLatin1Char('_'), QLatin1Char('-'));
    return name;
}

QString environment(const char* name)
{
    const char* value = std::getenv(name);
    // Unset and empty variables both arrive as an empty string, so the fallback between them needs
    // only isEmpty().
    return value ? QString::fromLocal8Bit(value) : QString();
}

} // namespace

QStringList preferredLanguagesFromEnvironment(const QString& language, const QString& lcAll,
                                              const QString& lcMessages, const QString& lang)
{
    QString locale = lcAll;
    if (locale.isEmpty())
        locale = lcMessages;
    if (locale.isEmpty())
        locale = lang;
    const QString localeTag = tagFromLocaleName(locale);
    // True only when a locale is set but names no language: LC_ALL=C with LANGUAGE=de gives an
    // empty list. With no locale set at all, LANGUAGE still counts.
    const bool plainC = !locale.isEmpty() && localeTag.isEmpty();

    QStringList tags;
    auto add = [&tags](const QString& tag) {
        if (!tag.isEmpty() && !tags.contains(tag))
            tags.append(tag);
    };
    if (!plainC)
        for (const QString& entry : language.split(QLatin1Char(':'), Qt::SkipEmptyParts))
            add(tagFromLocaleName(entry));
    // Comes last, as the fallback: LANGUAGE=de:en with LANG=de_DE.UTF-8 gives de, en, de-DE.
    add(localeTag);
    return tags;
}

QStringList preferredLanguages()
{
    return preferredLanguagesFromEnvironment(environment("LANGUAGE"), environment("LC_ALL"),
                                             environment("LC_MESSAGES"), environment("LANG"));
}

} // namespace platform
