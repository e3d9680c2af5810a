/*
 * Paints a one-pixel-high line that widens with its layout and leaves the indent empty.
 */
#include "ui/Divider.h"

#include "ui/Theme.h"

#include <QPainter>

Divider::Divider(qreal opacity, int leadingIndent, QWidget* parent)
    : QWidget(parent)
    , m_opacity(opacity)
    , m_indent(leadingIndent)
{
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void Divider::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // With width 100 and indent 16, pixels 16 to 99 are filled, or 0 to 83 right to left.
    QRect line = rect();
    if (layoutDirection() == Qt::RightToLeft)
        line.setRight(line.right() - m_indent);
    else
        line.setLeft(line.left() + m_indent);
    p.fillRect(line, Theme::stroke().resolve(schemeOf(*this), m_opacity));
}
