#include "app/MainWindow.h"

#include "common/Localized.h"
#include "models/NavItem.h"

#include <QLabel>
#include <QListWidget>
#include <QSplitter>

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Fernsby"));
    auto* splitter = new QSplitter(this);
    m_sidebar = new QListWidget(splitter);
    m_sidebar->setMinimumWidth(200);
    auto* detail = new QLabel(splitter);
    detail->setAlignment(Qt::AlignCenter);
    splitter->addWidget(m_sidebar);
    splitter->addWidget(detail);
    splitter->setStretchFactor(1, 1);
    setCentralWidget(splitter);
    resize(1000, 680);

    connect(m_sidebar, &QListWidget::currentRowChanged, detail, [this, detail](int row) {
        if (auto* item = m_sidebar->item(row))
            detail->setText(item->text());
    });
    retranslate();
    m_sidebar->setCurrentRow(0);
}

void MainWindow::retranslate()
{
    m_sidebar->clear();
    for (NavItem item : allNavItems()) {
        auto* row = new QListWidgetItem(localized(titleKey(item)), m_sidebar);
        row->setData(Qt::UserRole, rawValue(item));
    }
}
