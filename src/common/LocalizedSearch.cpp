#include "common/LocalizedSearch.h"

#include "common/LanguageState.h"

#include <unicode/coll.h>
#include <unicode/stsearch.h>
#include <unicode/uchar.h>
#include <unicode/tblcoll.h>
#include <unicode/unistr.h>

namespace {

// The text with its case fully folded. Folding takes "ß" to "ss", which the collator tells
// apart at the secondary strength, while accents stay as they are.
icu::UnicodeString folded(const QString& text)
{
    icu::UnicodeString unicode(reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()));
    unicode.foldCase(U_FOLD_CASE_DEFAULT);
    return unicode;
}

} // namespace

struct LocalizedSearch::Engine {
    std::unique_ptr<icu::RuleBasedCollator> collator;
    std::unique_ptr<icu::StringSearch> search;
};

LocalizedSearch::LocalizedSearch(const QString& needle) : LocalizedSearch(needle, LanguageState::shared().value())
{
}

LocalizedSearch::LocalizedSearch(const QString& needle, Lang lang) : m_needle(needle)
{
    if (needle.isEmpty())
        return;
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale locale = icu::Locale::forLanguageTag(rawValue(lang).toStdString(), status);
    if (U_FAILURE(status)) {
        status = U_ZERO_ERROR;
        locale = icu::Locale::getEnglish();
    }
    std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(locale, status));
    auto* ruleBased = dynamic_cast<icu::RuleBasedCollator*>(collator.get());
    if (U_FAILURE(status) || !ruleBased)
        return;
    collator.release();
    auto engine = std::make_unique<Engine>();
    engine->collator.reset(ruleBased);
    // Accents are a secondary difference and case a tertiary one: a search that ignores case
    // by the language's rules keeps every accent significant.
    engine->collator->setStrength(icu::Collator::SECONDARY);
    // A letter and its combining mark compare as the composed letter, whatever the locale's default.
    engine->collator->setAttribute(UCOL_NORMALIZATION_MODE, UCOL_ON, status);
    // The search needs a text to start with; each look gives it the one to search.
    engine->search = std::make_unique<icu::StringSearch>(folded(needle), icu::UnicodeString(u" "),
                                                         engine->collator.get(), nullptr, status);
    if (U_FAILURE(status))
        return;
    m_engine = std::move(engine);
}

LocalizedSearch::~LocalizedSearch() = default;

bool LocalizedSearch::foundIn(const QString& text) const
{
    if (m_needle.isEmpty())
        return true;
    if (text.isEmpty())
        return false;
    if (!m_engine)
        return text.contains(m_needle, Qt::CaseInsensitive);
    UErrorCode status = U_ZERO_ERROR;
    m_engine->search->setText(folded(text), status);
    if (U_FAILURE(status))
        return text.contains(m_needle, Qt::CaseInsensitive);
    return m_engine->search->first(status) != USEARCH_DONE && U_SUCCESS(status);
}
