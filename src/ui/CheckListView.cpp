#include "ui/CheckListView.h"

void CheckListView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles)
{
    if (roles.size() != 1 || roles.front() != Qt::CheckStateRole) {
        QListView::dataChanged(topLeft, bottomRight, roles);
        return;
    }
    // The rows hold no editors, so repainting is all a tick asks; one row repaints itself, a
    // range the visible rows, which is all painting ever touches.
    if (topLeft == bottomRight)
        QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
    else
        viewport()->update();
}
