#pragma once

#include "common/Lang.h"

#include <QString>

#include <memory>

// Finds one text inside others as a language compares letters: at the collator's secondary
// strength, so accents count ("ecrit" does not find "Écrit") while letter case, an accent written
// as one letter or as a letter and a combining mark, ligatures ("ﬁ" for "fi") and "ß" for "ss"
// make no difference. Made once per needle and used on one thread.
class LocalizedSearch {
public:
    // The needle as given (the caller trims it); `lang` is the current language unless told.
    explicit LocalizedSearch(const QString& needle);
    LocalizedSearch(const QString& needle, Lang lang);
    ~LocalizedSearch();
    LocalizedSearch(const LocalizedSearch&) = delete;
    LocalizedSearch& operator=(const LocalizedSearch&) = delete;

    // Whether `text` contains the needle; an empty needle is found in every text.
    bool foundIn(const QString& text) const;

private:
    struct Engine;
    QString m_needle;
    std::unique_ptr<Engine> m_engine;   // null for an empty needle, or where ICU made none
};
