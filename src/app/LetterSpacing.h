#pragma once

#include <QFont>
#include <QString>

// `font` with extra space between letters, unless `text` is written in a script whose letters
// join (Arabic): spacing would pull its letters apart.
inline QFont withLetterSpacing(QFont font, qreal spacing, const QString& text)
{
    for (const QChar c : text)
        if (c.script() == QChar::Script_Arabic || c.script() == QChar::Script_Syriac)
            return font;
    font.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    return font;
}
