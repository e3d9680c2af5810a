#pragma once

#include <QFont>
#include <QString>

// A letter that joins its neighbours on one side or both (not a mark, joiner or tatweel).
bool isJoiningLetter(QChar c);

// True when `text` holds letters that join their neighbours (Arabic, Syriac, N'Ko, Mongolian…):
// such text takes no extra letter spacing and no fixed-width face, both of which would pull its
// letters apart. Marks and joiners alone do not count.
bool usesJoiningScript(const QString& text);

// `font` with `spacing` pixels between letters, unless `text` is in a joining script.
QFont withLetterSpacing(QFont font, qreal spacing, const QString& text);

// The small spaced-out captions: the fixed-width face with `spacing` between letters, or for
// text in a joining script the interface face without it, since fixed-width faces carry none of
// its letters.
QFont spacedCaptionFont(int pixelSize, QFont::Weight weight, qreal spacing, const QString& text);
