/*
 * Shows a caption and a large total, with either a progress row or a status line beneath.
 * setScanning and setStatus share `m_scanning` and the label's text, so they can be called in
 * either order and the status still stays hidden during a scan. The text getters read back from
 * the labels, which hold the only copy.
 */
#include "screens/common/ScanTotalCard.h"

#include "ui/FitLabel.h"
#include "ui/GradientBar.h"
#include "ui/Theme.h"
#include "ui/ThemedLabel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

ScanTotalCard::ScanTotalCard(const QString& caption, QWidget* parent)
    : Card(28, true, parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* captionLabel = new ThemedLabel(caption, Theme::fontCallout(), Theme::textSecondary());
    captionLabel->setEdgeAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    column->addWidget(captionLabel);

    QFont big = Theme::font(56, QFont::Bold);
    big.setStyleStrategy(QFont::PreferAntialias);
    m_total = new FitLabel(QString(), big, Theme::textPrimary());
    m_total->setAnimatesChanges(true);
    column->addWidget(m_total);

    m_progressRow = new QWidget;
    auto* row = new QHBoxLayout(m_progressRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    m_bar = new GradientBar(6, 0, Theme::heroGradient());
    m_bar->setMaximumWidth(280);
    m_bar->setMinimumWidth(120);
    row->addWidget(m_bar, 1, Qt::AlignVCenter);
    m_phase = new ThemedLabel(QString(), Theme::fontCallout(), Theme::textSecondary());
    row->addWidget(m_phase, 2);
    column->addWidget(m_progressRow);

    m_status = new ThemedLabel(QString(), Theme::fontCallout(), Theme::textSecondary());
    m_status->setWordWrap(true);
    m_status->setEdgeAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    column->addWidget(m_status);
    // Comes last because it touches the progress row, bar, phase and status label, which must all
    // exist.
    setScanning(false);
}

void ScanTotalCard::setTotal(const QString& total, bool measured)
{
    m_total->setText(total);
    m_measured = measured;
    // A total not yet measured is drawn in the secondary colour at half strength.
    m_total->setColor(measured ? Theme::textPrimary() : Theme::textSecondary(), measured ? 1.0 : 0.5);
}

void ScanTotalCard::setScanning(bool scanning, double fraction, const QString& phase)
{
    m_scanning = scanning;
    m_progressRow->setVisible(scanning);
    m_bar->setFraction(fraction);
    // A long folder name is cut at its end rather than widening the card.
    m_phase->setText(m_phase->fontMetrics().elidedText(phase, Qt::ElideMiddle, 420));
    // Keeps the full phase text, which phaseText returns, since the label itself may hold a
    // shortened one.
    m_phase->setToolTip(phase);
    // Brings back a status set during the scan; an empty one stays hidden and takes no room.
    m_status->setVisible(!scanning && !m_status->text().isEmpty());
}

void ScanTotalCard::setStatus(const QString& status)
{
    m_status->setText(status);
    m_status->setVisible(!m_scanning && !status.isEmpty());
}

QString ScanTotalCard::totalText() const
{
    return m_total->text();
}

QString ScanTotalCard::phaseText() const
{
    return m_phase->toolTip();
}

QString ScanTotalCard::statusText() const
{
    return m_status->text();
}

bool ScanTotalCard::showsProgress() const
{
    // Asks isHidden rather than isVisible, so the answer holds even while the card itself is not
    // on screen.
    return !m_progressRow->isHidden();
}

bool ScanTotalCard::showsStatus() const
{
    return !m_status->isHidden();
}
