/*
 * Turns the user's choice, stored or newly set, into a concrete language and publishes it to
 * LanguageState, where lookups and formatters read it. Construction publishes without saving;
 * setting a choice saves, publishes and then notifies.
 */
#include "common/LocalizationManager.h"

#include "common/LanguageState.h"
#include "platform/UserDefaults.h"

LocalizationManager& LocalizationManager::shared()
{
    // Never destroyed: lookups on other threads may outlive the application object.
    static LocalizationManager* manager =
        new LocalizationManager(platform::standardUserDefaults(), &platform::preferredLanguages);
    return *manager;
}

LocalizationManager::LocalizationManager(platform::UserDefaults& defaults,
                                         platform::PreferredLanguagesProvider preferredLanguages,
                                         QObject* parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_preferredLanguages(std::move(preferredLanguages))
{
    const QVariant stored = m_defaults.value(QLatin1String(kDefaultsKey));
    if (stored.typeId() == QMetaType::QString)
        m_language = appLanguageFromRawValue(stored.toString()).value_or(AppLanguage::system);
    LanguageState::shared().setValue(resolved());
}

void LocalizationManager::setLanguage(AppLanguage language)
{
    m_language = language;
    // Applied before the signal, so a slot that looks its texts up again already gets the new
    // language.
    applyLanguage();
    emit languageChanged();
}

void LocalizationManager::applyLanguage()
{
    m_defaults.setValue(QLatin1String(kDefaultsKey), rawValue(m_language));
    LanguageState::shared().setValue(resolved());
}

Lang LocalizationManager::resolved() const
{
    // The provider is asked afresh on each call, so direction and locale follow the preferences of
    // the moment, while LanguageState keeps what was last published. An empty provider counts as
    // no preferred languages.
    return resolvedLang(m_language, m_preferredLanguages ? m_preferredLanguages() : QStringList());
}

Qt::LayoutDirection LocalizationManager::layoutDirection() const
{
    return resolved() == Lang::ar ? Qt::RightToLeft : Qt::LeftToRight;
}

QLocale LocalizationManager::locale() const
{
    return QLocale(rawValue(resolved()));
}
