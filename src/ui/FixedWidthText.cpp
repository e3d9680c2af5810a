#include "ui/FixedWidthText.h"

#include "ui/LanguageFonts.h"
#include "ui/LetterSpacing.h"
#include "ui/Theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>
#include <QTextOption>

#include <algorithm>

namespace FixedWidthText {

namespace {

// Letters, and the marks, tatweel and joiners that sit within a word: a run of these holding at
// least one joining letter is shaped as one word.
bool partOfWord(QChar c)
{
    return c.joiningType() != QChar::Joining_None;
}

// No line is wider than this: lines break only where the text does.
constexpr qreal kUnbounded = 1e6;

} // namespace

bool joinsLetters(const QFont& font, const QString& text)
{
    return font.families().value(0) == Theme::monospaceFamily() && usesJoiningScript(text);
}

QList<QTextLayout::FormatRange> joiningRuns(const QString& text, const QFont& font)
{
    QList<QTextLayout::FormatRange> runs;
    if (!joinsLetters(font, text))
        return runs;
    // The Arabic face first; what it lacks falls back through the fixed-width font's own list.
    QFont joined = font;
    joined.setFamilies(LanguageFonts::families(Lang::ar, QString()) + font.families());
    // Spacing would pull joined letters apart again.
    joined.setLetterSpacing(QFont::AbsoluteSpacing, 0);
    for (qsizetype start = 0; start < text.size();) {
        if (!partOfWord(text[start])) {
            ++start;
            continue;
        }
        qsizetype end = start;
        bool letters = false;
        while (end < text.size() && partOfWord(text[end]))
            letters = isJoiningLetter(text[end++]) || letters;
        if (letters) {
            QTextLayout::FormatRange run;
            run.start = int(start);
            run.length = int(end - start);
            run.format.setFont(joined);
            runs << run;
        }
        start = end;
    }
    return runs;
}

namespace {

void layOut(QTextLayout& layout, Qt::LayoutDirection direction, qreal wrapWidth)
{
    QTextOption option;
    option.setTextDirection(direction);
    // Lines start at their left edge whatever the direction; callers place them.
    option.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    option.setWrapMode(wrapWidth < kUnbounded ? QTextOption::WordWrap : QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.setFormats(joiningRuns(layout.text(), layout.font()));
    // The Arabic face stands taller than the fixed-width one; the lines keep the fixed-width
    // face's baselines so mixed text sits where plain figures do.
    const QFontMetricsF metrics(layout.font());
    layout.beginLayout();
    for (int index = 0;; ++index) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(wrapWidth);
        line.setPosition(QPointF(0, index * metrics.lineSpacing() + metrics.ascent() - line.ascent()));
    }
    layout.endLayout();
}

QString withLineSeparators(QString text)
{
    return text.replace(QLatin1Char('\n'), QChar::LineSeparator);
}

} // namespace

void layOut(QTextLayout& layout, Qt::LayoutDirection direction)
{
    layOut(layout, direction, kUnbounded);
}

qreal advance(const QFont& font, const QString& text)
{
    if (!joinsLetters(font, text))
        return QFontMetricsF(font).horizontalAdvance(text);
    QTextLayout layout(withLineSeparators(text), font);
    layOut(layout, Qt::LeftToRight);
    qreal widest = 0;
    for (int i = 0; i < layout.lineCount(); ++i)
        widest = std::max(widest, layout.lineAt(i).naturalTextWidth());
    return widest;
}

QString elided(const QFont& font, const QString& text, Qt::TextElideMode mode, qreal width)
{
    return advance(font, text) <= width ? text : QFontMetricsF(font).elidedText(text, mode, width);
}

void draw(QPainter& painter, const QRectF& rect, int flags, const QString& text)
{
    const QFont font = painter.font();
    // Mnemonic ampersands are the plain path's to interpret.
    if (!joinsLetters(font, text) || (text.contains(QLatin1Char('&')) && (flags & (Qt::TextShowMnemonic | Qt::TextHideMnemonic)))) {
        painter.drawText(rect, flags, text);
        return;
    }
    // The direction as QPainter::drawText picks it.
    Qt::LayoutDirection direction = painter.layoutDirection();
    if (flags & Qt::TextForceLeftToRight)
        direction = Qt::LeftToRight;
    else if (flags & Qt::TextForceRightToLeft)
        direction = Qt::RightToLeft;
    const Qt::Alignment alignment = QStyle::visualAlignment(direction, Qt::Alignment(flags & (Qt::AlignHorizontal_Mask | Qt::AlignVertical_Mask)));

    QTextLayout layout(withLineSeparators(text), font);
    layOut(layout, direction, (flags & Qt::TextWordWrap) ? rect.width() : kUnbounded);
    const QFontMetricsF metrics(font);
    const qreal height = (layout.lineCount() - 1) * metrics.lineSpacing() + metrics.height();
    qreal top = rect.top();
    if (alignment & Qt::AlignBottom)
        top = rect.bottom() - height;
    else if (alignment & Qt::AlignVCenter)
        top = rect.top() + (rect.height() - height) / 2;

    // Like the plain path, cut only what overflows the width; the Arabic face's letters may reach
    // below the fixed-width face's descent and are never cut there.
    qreal widest = 0;
    for (int i = 0; i < layout.lineCount(); ++i)
        widest = std::max(widest, layout.lineAt(i).naturalTextWidth());
    painter.save();
    if (!(flags & Qt::TextDontClip) && widest > rect.width())
        painter.setClipRect(QRectF(rect.left(), top - height, rect.width(), 3 * height), Qt::IntersectClip);
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        const qreal width = line.naturalTextWidth();
        qreal left = rect.left();
        if (alignment & Qt::AlignRight)
            left = rect.right() - width;
        else if (alignment & Qt::AlignHCenter)
            left = rect.left() + (rect.width() - width) / 2;
        line.draw(&painter, QPointF(left, top));
    }
    painter.restore();
}

} // namespace FixedWidthText
