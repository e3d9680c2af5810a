#include "app/Sidebar.h"

#include "app/NavigationModel.h"
#include "app/SidebarDiskCard.h"
#include "app/SidebarRow.h"
#include "app/SidebarSection.h"
#include "app/SidebarStatusBar.h"
#include "app/SidebarStatusViewModel.h"
#include "common/Localized.h"
#include "services/AppServices.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

Sidebar::Sidebar(AppServices& services, NavigationModel& navigation, QWidget* parent)
    : QWidget(parent)
    , m_navigation(navigation)
{
    setMinimumWidth(kMinimumWidth);
    setMaximumWidth(kMaximumWidth);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* brand = new QWidget(this);
    auto* brandLayout = new QVBoxLayout(brand);
    brandLayout->setContentsMargins(18, 14, 18, 10);
    brandLayout->addWidget(new QLabel(QStringLiteral("FERNSBY"), brand));
    m_localMode = new QLabel(brand);
    brandLayout->addWidget(m_localMode);
    column->addWidget(brand);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* list = new QWidget(scroll);
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(12, 4, 12, 8);
    rows->setSpacing(2);
    for (const SidebarSection& section : sidebarSections()) {
        if (!section.titleKey.isEmpty()) {
            auto* title = new QLabel(list);
            m_sectionTitles.emplace_back(title, section.titleKey);
            rows->addSpacing(10);
            rows->addWidget(title);
        }
        for (NavItem item : section.items) {
            auto* row = new SidebarRow(item, list);
            m_rows[item] = row;
            rows->addWidget(row);
        }
    }
    rows->addStretch();
    scroll->setWidget(list);
    column->addWidget(scroll, 1);

    auto* footer = new QWidget(this);
    auto* footerLayout = new QVBoxLayout(footer);
    footerLayout->setContentsMargins(12, 8, 12, 8);
    footerLayout->setSpacing(8);
    m_diskCard = new SidebarDiskCard(services.storage, footer);
    footerLayout->addWidget(m_diskCard);
    auto* settingsRow = new SidebarRow(NavItem::settings, footer);
    m_rows[NavItem::settings] = settingsRow;
    footerLayout->addWidget(settingsRow);
    m_statusBar = new SidebarStatusBar(new SidebarStatusViewModel(&services), footer);
    footerLayout->addWidget(m_statusBar);
    column->addWidget(footer);

    for (const auto& [item, row] : m_rows)
        connect(row, &SidebarRow::clicked, this, [this, item = item] { m_navigation.setSelection(item); });
    connect(&m_navigation, &NavigationModel::selectionChanged, this, &Sidebar::showSelection);
    retranslate();
    showSelection();
}

SidebarRow* Sidebar::row(NavItem item) const
{
    const auto found = m_rows.find(item);
    return found == m_rows.end() ? nullptr : found->second;
}

void Sidebar::retranslate()
{
    // Section titles are upper-cased in every language, by the language's own rules.
    for (const auto& [label, key] : m_sectionTitles)
        label->setText(locale().toUpper(localized(key)));
    m_localMode->setText(localized(QStringLiteral("sidebar.localMode")));
    for (const auto& [item, row] : m_rows)
        row->retranslate();
    update();
}

void Sidebar::showSelection()
{
    const NavItem shown = m_navigation.destination();
    for (const auto& [item, row] : m_rows)
        row->setChecked(item == shown);
}
