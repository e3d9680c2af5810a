/*
 * Picks fonts for spaced-out text by its script. One joining letter anywhere is enough to drop the
 * extra spacing, so a mixed Latin and Arabic string goes unspaced as a whole.
 */
#include "ui/LetterSpacing.h"

#include "ui/Theme.h"

#include <algorithm>

bool isJoiningLetter(QChar c)
{
    switch (c.joiningType()) {
    case QChar::Joining_Dual:
    case QChar::Joining_Right:
    case QChar::Joining_Left:
        return true;
    case QChar::Joining_None:
    case QChar::Joining_Causing:
    case QChar::Joining_Transparent:
        return false;
    }
    return false;
}

bool usesJoiningScript(const QString& text)
{
    return std::any_of(text.begin(), text.end(), isJoiningLetter);
}

QFont withLetterSpacing(QFont font, qreal spacing, const QString& text)
{
    // For joining text the font comes back as it was passed in, with whatever spacing it already
    // had.
    if (!usesJoiningScript(text))
        font.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    return font;
}

QFont spacedCaptionFont(int pixelSize, QFont::Weight weight, qreal spacing, const QString& text)
{
    if (usesJoiningScript(text))
        return Theme::font(pixelSize, weight);
    QFont font = Theme::monospaceFont(pixelSize, weight);
    font.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    return font;
}
