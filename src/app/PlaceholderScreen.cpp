#include "app/PlaceholderScreen.h"

#include "common/Localized.h"

#include <QLabel>
#include <QVBoxLayout>

PlaceholderScreen::PlaceholderScreen(NavItem item, QWidget* parent)
    : QWidget(parent)
    , m_item(item)
{
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(localized(QStringLiteral("ui.placeholder.title")), this);
    auto* message = new QLabel(localized(QStringLiteral("ui.placeholder.message")), this);
    title->setAlignment(Qt::AlignCenter);
    message->setAlignment(Qt::AlignCenter);
    message->setWordWrap(true);
    layout->addStretch();
    layout->addWidget(title);
    layout->addWidget(message);
    layout->addStretch();
}
