/*
 * Keeps at most one Qt catalogue installed in the application. apply() takes the old one out,
 * records the language, turns it into a file name and installs that file if it loads; the
 * destructor takes out whatever is still installed.
 */
#include "app/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

QtTranslations::QtTranslations() = default;

QtTranslations::~QtTranslations()
{
    if (m_translator)
        QCoreApplication::removeTranslator(m_translator.get());
}

QString QtTranslations::catalogueName(Lang lang)
{
    switch (lang) {
    case Lang::en:
        return {};
    case Lang::ko:
        return QStringLiteral("qtbase_ko");
    case Lang::ja:
        return QStringLiteral("qtbase_ja");
    case Lang::zhHans:
        return QStringLiteral("qtbase_zh_CN");
    case Lang::zhHant:
        return QStringLiteral("qtbase_zh_TW");
    case Lang::es:
        return QStringLiteral("qtbase_es");
    case Lang::fr:
        return QStringLiteral("qtbase_fr");
    case Lang::de:
        return QStringLiteral("qtbase_de");
    case Lang::ptBR:
        return QStringLiteral("qtbase_pt_BR");
    case Lang::ar:
        return QStringLiteral("qtbase_ar");
    }
    return {};
}

QString QtTranslations::folder()
{
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

bool QtTranslations::apply(Lang lang)
{
    // Only an installed catalogue ends the call early: after a failed load m_translator is null,
    // so asking for the same language tries the file again.
    if (m_translator && lang == m_lang)
        return true;
    // The old catalogue goes first, so Qt's texts never mix two languages.
    if (m_translator) {
        QCoreApplication::removeTranslator(m_translator.get());
        m_translator.reset();
    }
    // Recorded before loading, so applied() gives the language last asked for even when the result
    // is false.
    m_lang = lang;
    const QString name = catalogueName(lang);
    if (name.isEmpty())
        return false;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(name, folder()))
        return false;
    QCoreApplication::installTranslator(translator.get());
    // Installing does not hand ownership to Qt, so the member keeps the translator alive until it
    // is removed.
    m_translator = std::move(translator);
    return true;
}
