/*
 * Fills the whole page with one empty-state view made of the destination's icon and a localized
 * title and message, looked up once at construction, so another language needs a new screen.
 */
#include "app/PlaceholderScreen.h"

#include "common/Localized.h"
#include "ui/EmptyStateView.h"

#include <QVBoxLayout>

PlaceholderScreen::PlaceholderScreen(NavItem item, QWidget* parent)
    : QWidget(parent)
    , m_item(item)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new EmptyStateView(icon(item), localized(QStringLiteral("ui.placeholder.title")),
                                         localized(QStringLiteral("ui.placeholder.message")), this));
}
