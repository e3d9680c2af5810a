#pragma once

#include <QFont>
#include <QString>

// True when `text` is written in a script whose letters join (Arabic, Syriac): such text takes
// no extra letter spacing and no fixed-width face, both of which would pull its letters apart.
inline bool usesJoiningScript(const QString& text)
{
    for (const QChar c : text)
        if (c.script() == QChar::Script_Arabic || c.script() == QChar::Script_Syriac)
            return true;
    return false;
}

// `font` with extra space between letters, unless `text` is in a joining script.
inline QFont withLetterSpacing(QFont font, qreal spacing, const QString& text)
{
    if (!usesJoiningScript(text))
        font.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    return font;
}
