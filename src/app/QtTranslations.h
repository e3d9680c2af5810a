#pragma once

#include "common/Lang.h"

#include <QString>

#include <memory>

class QTranslator;

// Qt's own texts in the app's language: the standard buttons of its dialogs, the context menus
// of text fields and selectable labels, the spin box's menu, the file dialog. They come from the
// qtbase catalogue of each language (Debian's qt6-translations-l10n), which this installs into
// the application and swaps when the language changes. Main thread.
class QtTranslations {
public:
    QtTranslations();
    ~QtTranslations();
    QtTranslations(const QtTranslations&) = delete;
    QtTranslations& operator=(const QtTranslations&) = delete;

    // Puts the catalogue of `lang` in place of the one installed. English needs none; a missing
    // catalogue leaves Qt's English texts. True when a catalogue of `lang` is installed now.
    bool apply(Lang lang);
    Lang applied() const { return m_lang; }

    // The catalogue's file name without extension, "qtbase_zh_CN" for Simplified Chinese; empty
    // for English.
    static QString catalogueName(Lang lang);
    // Where Qt's catalogues are installed.
    static QString folder();

private:
    std::unique_ptr<QTranslator> m_translator;
    Lang m_lang = Lang::en;
};
