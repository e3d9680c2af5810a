#include "app/SidebarStatusBar.h"

#include "app/SidebarStatusViewModel.h"
#include "common/Formatters.h"

#include <QPainter>

SidebarStatusBar::SidebarStatusBar(SidebarStatusViewModel* model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
{
    m_model->setParent(this);
    const auto repaint = [this] { update(); };
    connect(m_model, &SidebarStatusViewModel::cpuChanged, this, repaint);
    connect(m_model, &SidebarStatusViewModel::memFractionChanged, this, repaint);
    connect(m_model, &SidebarStatusViewModel::tempTextChanged, this, repaint);
}

QSize SidebarStatusBar::sizeHint() const
{
    return {220, 44};
}

void SidebarStatusBar::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_model->start();
}

void SidebarStatusBar::hideEvent(QHideEvent* event)
{
    m_model->stop();
    QWidget::hideEvent(event);
}

void SidebarStatusBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QString text = QStringLiteral("CPU %1  RAM %2").arg(formatPercent(m_model->cpu()), formatPercent(m_model->memFraction()));
    if (m_model->tempText())
        text += QStringLiteral("  ") + *m_model->tempText();
    p.drawText(rect(), Qt::AlignCenter, text);
}
