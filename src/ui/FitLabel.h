#pragma once

#include "ui/Theme.h"
#include "ui/ThemeColor.h"

#include <QFont>
#include <QStringList>
#include <QWidget>

#include <optional>

class QTimeLine;

// One text that must fit the width it is given. On one line it first shrinks, down to a
// minimum share of its font size (60 % unless told otherwise), then elides; with more lines
// allowed it wraps and elides the last one. The text is made safe for display first (line
// breaks and direction overrides shown as marks), so a caller's string cannot break a layout.
class FitLabel : public QWidget {
    Q_OBJECT
public:
    FitLabel(const QString& text, const QFont& font, const ThemeColor& color, QWidget* parent = nullptr);

    // What one line shows in a width: the pixel size used and the text, elided if need be.
    struct Fit {
        int pixelSize = 0;
        QString text;
    };
    static Fit fit(const QString& text, const QFont& font, qreal width, qreal minimumScale,
                   Qt::TextElideMode elide = Qt::ElideRight);
    // Lines of `text` wrapped into `width`, at most `maxLines`, the last elided when more follows.
    static QStringList wrap(const QString& text, const QFont& font, qreal width, int maxLines);
    // Wrapped lines at the pixel size they are drawn in: with `shrinkForWords`, a word (or any run
    // that cannot be broken, by the line-breaking rules of its script) wider than the line first
    // shrinks the whole text, down to `minimumScale`; only then is it broken or elided.
    struct Lines {
        int pixelSize = 0;
        QStringList lines;
    };
    static Lines wrapFitted(const QString& text, const QFont& font, qreal width, int maxLines, qreal minimumScale,
                            bool shrinkForWords);

    void setText(const QString& text);
    QString text() const { return m_text; }
    void setColor(const ThemeColor& color, qreal opacity = 1.0);
    // Fills the letters with a gradient across the label (mirrored right to left) instead of
    // the colour, for large figures; nothing goes back to the colour.
    void setGradient(std::optional<ThemeGradient> gradient);
    void setMinimumScale(qreal scale);            // 1 turns shrinking off
    void setElideMode(Qt::TextElideMode mode);
    void setMaximumLines(int lines);              // 1 by default
    // With more than one line: a word too wide for the line shrinks the text before it is broken
    // (titles, whose words should stay whole). Off by default.
    void setShrinksForWords(bool shrinks);
    void setAlignment(Qt::Alignment alignment);   // leading by default
    // The text's own reading direction: detected from its letters unless set (paths are
    // always left to right).
    void setTextDirection(Qt::LayoutDirection direction);
    // A unit beside a figure reads in the layout's direction whatever its letters: "/ 100" has
    // none to tell, and in a right-to-left layout its slash must stay beside the figure.
    void setReadsInLayoutDirection(bool follows);
    // A new text rolls in from below while the old one leaves upwards (0.3 s), for figures
    // that change in place. Off by default, never while motion is reduced, and only in the
    // active window: one the user is not working in takes its new figures without motion.
    void setAnimatesChanges(bool animates);
    // Whether a change is rolling in now.
    bool isRolling() const { return m_roll < 1; }
    // What is drawn at the current width (one line).
    Fit currentFit() const;
    // What is drawn at the current width, line by line.
    Lines currentLines() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return m_maxLines > 1; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // With more than one line, the lines the current width needs are the least height.
    void holdLinesHeight();
    void drawLine(QPainter& painter, const QString& text, qreal offset) const;
    QFont drawnFont() const;

private:
    QString m_text;       // as shown: made safe
    QFont m_font;
    ThemeColor m_color;
    qreal m_opacity = 1.0;
    std::optional<ThemeGradient> m_gradient;
    qreal m_minimumScale = 0.6;
    Qt::TextElideMode m_elide = Qt::ElideRight;
    int m_maxLines = 1;
    bool m_shrinksForWords = false;
    Qt::Alignment m_alignment = Qt::AlignLeading | Qt::AlignVCenter;
    Qt::LayoutDirection m_textDirection = Qt::LayoutDirectionAuto;
    bool m_readsInLayoutDirection = false;
    bool m_animates = false;
    QString m_previous;                 // the text rolling out
    qreal m_roll = 1;                   // 0 just changed … 1 settled
    QTimeLine* m_rollAnimation = nullptr;
    // The measured size hint and what it was measured for.
    mutable std::optional<QSize> m_hint;
    mutable QString m_hintText;
    mutable QFont m_hintFont;
};
