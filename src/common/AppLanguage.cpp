/*
 * Maps the user's language choice to its stored text, its picker name and the lookup language, all
 * from one table. A fixed choice reads its lookup language from its row, while `system` is worked
 * out from the caller's list of preferred tags.
 */
#include "common/AppLanguage.h"

#include "common/Localized.h"

#include <array>

namespace {

struct LanguageInfo {
    AppLanguage language;
    const char* raw;
    Lang lang;               // unused for `system`
    const char* nativeName;  // UTF-8; unused for `system`
};

// Rows must stand in the enum's order, since `info` uses the enum value as the index; a swapped
// row would give a language another's name and texts.
constexpr std::array<LanguageInfo, 11> kLanguages{{
    {AppLanguage::system, "system", Lang::en, ""},
    {AppLanguage::korean, "korean", Lang::ko, "한국어"},
    {AppLanguage::english, "english", Lang::en, "English"},
    {AppLanguage::japanese, "japanese", Lang::ja, "日本語"},
    {AppLanguage::chineseSimplified, "chineseSimplified", Lang::zhHans, "简体中文"},
    {AppLanguage::chineseTraditional, "chineseTraditional", Lang::zhHant, "繁體中文"},
    {AppLanguage::spanish, "spanish", Lang::es, "Español"},
    {AppLanguage::french, "french", Lang::fr, "Français"},
    {AppLanguage::german, "german", Lang::de, "Deutsch"},
    {AppLanguage::portuguese, "portuguese", Lang::ptBR, "Português (Brasil)"},
    {AppLanguage::arabic, "arabic", Lang::ar, "العربية"},
}};

constexpr std::array<AppLanguage, 11> kAllLanguages = [] {
    std::array<AppLanguage, 11> all{};
    for (std::size_t i = 0; i < kLanguages.size(); ++i)
        all[i] = kLanguages[i].language;
    return all;
}();

const LanguageInfo& info(AppLanguage language)
{
    return kLanguages[static_cast<std::size_t>(language)];
}

} // namespace

QString rawValue(AppLanguage language)
{
    return QString::fromLatin1(info(language).raw);
}

std::optional<AppLanguage> appLanguageFromRawValue(const QString& raw)
{
    for (const LanguageInfo& entry : kLanguages)
        if (raw == QLatin1String(entry.raw))
            return entry.language;
    return std::nullopt;
}

std::span<const AppLanguage> allAppLanguages()
{
    return kAllLanguages;
}

QString displayName(AppLanguage language)
{
    if (language == AppLanguage::system)
        return localized(QStringLiteral("set.lang.system"));
    return QString::fromUtf8(info(language).nativeName);
}

Lang resolvedLang(AppLanguage language, const QStringList& preferredLanguages)
{
    // Handled before the table, whose `system` row holds English only as a filler.
    if (language == AppLanguage::system)
        return resolveSystemLanguage(preferredLanguages);
    return info(language).lang;
}

Lang resolveSystemLanguage(const QStringList& preferredLanguages)
{
    // The user's order outranks the table's: a later tag is tried only when the earlier ones match
    // nothing.
    for (const QString& entry : preferredLanguages) {
        // Locale names and language tags compare alike after this: "zh_TW" becomes "zh-tw".
        const QString tag = QString(entry).replace(QLatin1Char('_'), QLatin1Char('-')).toLower();
        if (tag.startsWith(QLatin1String("zh"))) {
            // "zh-Hant-HK" gives Traditional by its script; "zh-Hans-TW" and a bare "zh" give
            // Simplified, as the region counts only directly after "zh".
            const bool traditional = tag.contains(QLatin1String("hant")) ||
                                     tag.startsWith(QLatin1String("zh-tw")) ||
                                     tag.startsWith(QLatin1String("zh-hk")) ||
                                     tag.startsWith(QLatin1String("zh-mo"));
            return traditional ? Lang::zhHant : Lang::zhHans;
        }
        if (tag == QLatin1String("pt") || tag.startsWith(QLatin1String("pt-")))
            return Lang::ptBR;
        for (Lang lang : allLangs()) {
            const QString code = rawValue(lang).toLower();
            // The hyphen keeps a short code from claiming a longer one: "es-MX" matches "es",
            // "est" does not.
            if (tag == code || tag.startsWith(code + QLatin1Char('-')))
                return lang;
        }
    }
    return Lang::en;
}
