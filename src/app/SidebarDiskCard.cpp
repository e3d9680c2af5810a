#include "app/SidebarDiskCard.h"

#include "app/SidebarMetrics.h"
#include "common/Localized.h"
#include "services/StorageAnalyzing.h"

#include <QPainter>

SidebarDiskCard::SidebarDiskCard(std::shared_ptr<StorageAnalyzing> storage, QWidget* parent)
    : QWidget(parent)
    , m_storage(std::move(storage))
{
    m_timer.setInterval(kIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &SidebarDiskCard::refresh);
    setAccessibleName(localized(QStringLiteral("sidebar.disk")));
}

void SidebarDiskCard::setDisk(const DiskSnapshot& disk)
{
    if (disk == m_disk)
        return;
    m_disk = disk;
    setAccessibleDescription(sidebar::diskUsageText(m_disk) + QStringLiteral(", ") + sidebar::diskFreeText(m_disk));
    update();
}

QSize SidebarDiskCard::sizeHint() const
{
    return {220, 76};
}

void SidebarDiskCard::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    refresh();
    m_timer.start();
}

void SidebarDiskCard::hideEvent(QHideEvent* event)
{
    m_timer.stop();
    QWidget::hideEvent(event);
}

void SidebarDiskCard::refresh()
{
    // One attribute read of "/": cheap enough for the main thread.
    setDisk(m_storage->diskSnapshot());
}

void SidebarDiskCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawText(rect(), Qt::AlignTop | Qt::AlignLeading, localized(QStringLiteral("sidebar.disk")));
    p.drawText(rect(), Qt::AlignTop | Qt::AlignTrailing, sidebar::diskUsageText(m_disk));
    p.drawText(rect(), Qt::AlignBottom | Qt::AlignLeading, sidebar::diskFreeText(m_disk));
}
