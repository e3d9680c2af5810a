#pragma once

#include "common/LanguageState.h"
#include "ui/LanguageFonts.h"

// For a test that walks several languages: `use` sets a language with its interface fonts, and the
// guard's end puts English and its fonts back, so the next test starts as every test does.
class InterfaceLanguage {
public:
    InterfaceLanguage() = default;
    ~InterfaceLanguage() { use(Lang::en); }
    InterfaceLanguage(const InterfaceLanguage&) = delete;
    InterfaceLanguage& operator=(const InterfaceLanguage&) = delete;

    static void use(Lang lang)
    {
        LanguageState::shared().setValue(lang);
        LanguageFonts::apply(lang);
    }
};
