#pragma once

#include "common/AppLanguage.h"
#include "platform/PreferredLanguages.h"

#include <QLocale>
#include <QObject>
#include <QString>

namespace platform {
class UserDefaults;
}

// Owns the user's language choice. Every assignment (even of the same value) stores the raw
// value under "appLanguage", switches the language of every later lookup and notifies.
// Lives on the main thread; the lookups it steers run anywhere.
class LocalizationManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(AppLanguage language READ language WRITE setLanguage NOTIFY languageChanged)
public:
    static constexpr const char* kDefaultsKey = "appLanguage";

    // The manager of the app, over the standard user defaults and the environment's preferred
    // languages; created on first use.
    static LocalizationManager& shared();

    // Reads the stored choice (missing or unknown means `system`) without writing it back,
    // and makes its resolution the lookup language.
    LocalizationManager(platform::UserDefaults& defaults,
                        platform::PreferredLanguagesProvider preferredLanguages,
                        QObject* parent = nullptr);

    AppLanguage language() const { return m_language; }
    void setLanguage(AppLanguage language);

    // Right-to-left exactly when the choice resolves to Arabic, with the preferred languages
    // of this moment.
    Qt::LayoutDirection layoutDirection() const;
    // The locale of the resolved language, for the shell to apply beside the direction.
    QLocale locale() const;

signals:
    void languageChanged();

private:
    Lang resolved() const;
    void applyLanguage();

    platform::UserDefaults& m_defaults;
    platform::PreferredLanguagesProvider m_preferredLanguages;
    AppLanguage m_language = AppLanguage::system;
};
