/*
 * Stores the selection before signalling, so a listener that reads destination() sees the new
 * value.
 */
#include "app/NavigationModel.h"

NavigationModel::NavigationModel(QObject* parent)
    : QObject(parent)
{
}

void NavigationModel::setSelection(std::optional<NavItem> item)
{
    m_selection = item;
    emit selectionChanged();
}
