/*
 * Fills the widget's whole rectangle, resolving the colour at each paint so that a repaint follows
 * the current scheme.
 */
#include "ui/FaintBox.h"

#include "ui/Theme.h"

#include <QPainter>
#include <QPainterPath>

void FaintBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    box.addRoundedRect(QRectF(rect()), 10, 10);
    p.fillPath(box, Theme::textSecondary().resolve(schemeOf(*this), 0.06));
}
