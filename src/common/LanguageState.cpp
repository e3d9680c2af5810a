/*
 * Holds the process-wide lookup language behind a mutex, in one instance created on first use.
 */
#include "common/LanguageState.h"

LanguageState& LanguageState::shared()
{
    static LanguageState state;
    return state;
}

Lang LanguageState::value() const
{
    std::lock_guard guard(m_lock);
    return m_value;
}

void LanguageState::setValue(Lang lang)
{
    std::lock_guard guard(m_lock);
    m_value = lang;
}
