#include "app/SidebarRow.h"

#include "common/Localized.h"

#include <QPainter>

SidebarRow::SidebarRow(NavItem item, QWidget* parent)
    : QAbstractButton(parent)
    , m_item(item)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setObjectName(rawValue(item));
    retranslate();
}

void SidebarRow::retranslate()
{
    setText(localized(titleKey(m_item)));
    setAccessibleName(text());
    updateGeometry();
    update();
}

QSize SidebarRow::sizeHint() const
{
    return {200, 32};
}

QSize SidebarRow::minimumSizeHint() const
{
    return {80, 32};
}

void SidebarRow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (isChecked()) {
        p.setPen(Qt::NoPen);
        p.setBrush(palette().base());
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 1, -0.5, -1), 10, 10);
    }
    p.setPen(palette().text().color());
    p.drawText(rect().adjusted(40, 0, -10, 0), Qt::AlignVCenter | Qt::AlignLeading, text());
}
