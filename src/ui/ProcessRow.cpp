#include "ui/ProcessRow.h"

#include "common/Formatters.h"
#include "common/Localized.h"
#include "ui/DisplayText.h"
#include "ui/FitLabel.h"
#include "ui/ProcessTableModel.h"
#include "ui/SymbolView.h"
#include "ui/Symbols.h"
#include "ui/Theme.h"
#include "ui/ThemedLabel.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

ProcessRow::ProcessRow(const ProcessSample& process, Metric metric, bool isAbnormal, std::function<void()> onTerminate,
                       QWidget* parent)
    : ProcessRow(process, metric, isAbnormal, std::move(onTerminate), QCoreApplication::applicationPid(), parent)
{
}

ProcessRow::ProcessRow(const ProcessSample& process, Metric metric, bool isAbnormal, std::function<void()> onTerminate,
                       qint64 ownPid, QWidget* parent)
    : QWidget(parent)
    , m_symbol(isAbnormal ? u"exclamationmark.triangle.fill"_sym : u"app.dashed"_sym)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(12);

    auto* icon = new SymbolView(m_symbol, isAbnormal ? Theme::warning() : Theme::textSecondary(), 16);
    icon->setFixedWidth(20);
    row->addWidget(icon);

    auto* names = new QVBoxLayout;
    names->setSpacing(1);
    m_name = new FitLabel(process.name, Theme::font(13), Theme::textPrimary());
    m_name->setMinimumScale(1);
    m_name->setElideMode(Qt::ElideMiddle);
    setPlainToolTip(*m_name, {process.name});
    names->addWidget(m_name);
    m_detail = new FitLabel(ProcessTableModel::detailLine(process), Theme::font(10), Theme::textSecondary());
    m_detail->setMinimumScale(1);
    names->addWidget(m_detail);
    row->addLayout(names, 1);

    const bool cpuFirst = metric == Metric::cpu;
    auto* values = new QWidget;
    values->setFixedWidth(90);
    auto* valueColumn = new QVBoxLayout(values);
    valueColumn->setContentsMargins(0, 0, 0, 0);
    valueColumn->setSpacing(1);
    QFont callout = Theme::font(13);
    QFont caption2 = Theme::font(10);
    m_cpu = new ThemedLabel(formatPercentTenths(process.cpuPercent), callout,
                            cpuFirst ? Theme::textPrimary() : Theme::textSecondary());
    m_memory = new ThemedLabel(formatBytes(process.memoryBytes), caption2,
                               cpuFirst ? Theme::textSecondary() : Theme::textPrimary());
    for (ThemedLabel* label : {m_cpu, m_memory}) {
        label->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
        label->setTabularDigits(true);   // figures that change every sample keep their place
        valueColumn->addWidget(label);
    }
    row->addWidget(values);

    if (onTerminate && mayTerminate(process, ownPid)) {
        auto* button = new QToolButton;
        button->setAutoRaise(true);
        button->setIconSize(QSize(18, 18));
        button->setToolTip(localized(QStringLiteral("comp.procRow.terminateHelp")));
        button->setAccessibleName(localizedFormat(QStringLiteral("comp.procRow.terminateLabel"), {safeDisplayText(process.name)}));
        button->setCursor(Qt::PointingHandCursor);
        connect(button, &QToolButton::clicked, this, [onTerminate = std::move(onTerminate)] { onTerminate(); });
        m_terminate = button;
        row->addWidget(button);
        paintButtonIcon();
    }
}

bool ProcessRow::setProcess(const ProcessSample& process)
{
    if (m_terminate)
        return false;
    m_name->setText(process.name);
    if (m_name->toolTip() != plainToolTip(process.name))
        setPlainToolTip(*m_name, {process.name});
    m_detail->setText(ProcessTableModel::detailLine(process));
    m_cpu->setText(formatPercentTenths(process.cpuPercent));
    m_memory->setText(formatBytes(process.memoryBytes));
    return true;
}

void ProcessRow::paintButtonIcon()
{
    if (m_terminate)
        m_terminate->setIcon(Symbols::icon(u"stop.circle"_sym, Theme::danger().resolve(schemeOf(*this)), 18));
}

void ProcessRow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The symbol is a picture in one colour: a new scheme needs a new picture.
    if (event->type() == QEvent::PaletteChange)
        paintButtonIcon();
}
