#include "app/MainWindow.h"

#include "common/LocalizationManager.h"
#include "common/Localized.h"
#include "models/NavItem.h"

#include <QLabel>
#include <QListWidget>
#include <QSignalBlocker>
#include <QSplitter>

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Fernsby"));
    auto* splitter = new QSplitter(this);
    m_sidebar = new QListWidget(splitter);
    m_sidebar->setMinimumWidth(200);
    m_detail = new QLabel(splitter);
    m_detail->setAlignment(Qt::AlignCenter);
    splitter->addWidget(m_sidebar);
    splitter->addWidget(m_detail);
    splitter->setStretchFactor(1, 1);
    setCentralWidget(splitter);
    resize(1000, 680);

    connect(m_sidebar, &QListWidget::currentRowChanged, m_detail, [this](int row) {
        if (auto* item = m_sidebar->item(row))
            m_detail->setText(item->text());
    });
    applyLanguage();
    m_sidebar->setCurrentRow(0);
    connect(&LocalizationManager::shared(), &LocalizationManager::languageChanged, this,
            &MainWindow::applyLanguage);
}

void MainWindow::applyLanguage()
{
    const LocalizationManager& manager = LocalizationManager::shared();
    setLayoutDirection(manager.layoutDirection());
    setLocale(manager.locale());
    retranslate();
}

void MainWindow::retranslate()
{
    // Rows are rebuilt in place so the selection survives a change of language.
    const int row = m_sidebar->currentRow();
    {
        const QSignalBlocker blocker(m_sidebar);
        m_sidebar->clear();
        for (NavItem item : allNavItems()) {
            auto* entry = new QListWidgetItem(localized(titleKey(item)), m_sidebar);
            entry->setData(Qt::UserRole, rawValue(item));
        }
        if (row >= 0)
            m_sidebar->setCurrentRow(row);
    }
    if (auto* item = m_sidebar->currentItem())
        m_detail->setText(item->text());
}
