#pragma once

#include "ui/ThemeColor.h"

#include <QLabel>

// A label drawn in a theme colour, which it resolves again whenever the scheme changes.
class ThemedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ThemedLabel(const QString& text = {}, QWidget* parent = nullptr);
    ThemedLabel(const QString& text, const QFont& font, const ThemeColor& color, QWidget* parent = nullptr);

    void setColor(const ThemeColor& color);
    const ThemeColor& color() const { return m_color; }

    // Keeps the text at the layout's leading or trailing edge (Qt::AlignLeading or
    // Qt::AlignTrailing, with any vertical flags) whatever direction the text is written in: a
    // plain label places a figure or "—" by the text's own direction, so in a right-to-left
    // layout it would stray to the wrong side.
    void setEdgeAlignment(Qt::Alignment alignment);

    // Draws every digit in a slot of one width (a figure that changes in place keeps its
    // place), for one-line figures; off by default.
    void setTabularDigits(bool tabular);

    // In the fixed-width face, the room Arabic words take with their letters joined.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void applyColor();

    void applyEdgeAlignment();
    QSize withJoinedLetters(QSize size) const;

    ThemeColor m_color;
    bool m_applying = false;
    Qt::Alignment m_edge;   // empty: the plain label's own alignment
    bool m_tabular = false;
};
