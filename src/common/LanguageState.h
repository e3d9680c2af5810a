#pragma once

#include "common/Lang.h"

#include <mutex>

// The language of every lookup and every formatter in the process. English until the
// language manager is created. The lock guards the one value and is held only to read or
// write it.
class LanguageState {
public:
    static LanguageState& shared();

    Lang value() const;
    void setValue(Lang lang);

    LanguageState(const LanguageState&) = delete;
    LanguageState& operator=(const LanguageState&) = delete;

private:
    LanguageState() = default;

    mutable std::mutex m_lock;
    Lang m_value = Lang::en;
};
