#pragma once

#include <QListView>

// A list of rows whose heights never depend on their tick. On any change of data QListView lays
// every row out again and measures each changed row to find what to repaint, which over 100,000
// rows costs a tenth of a second per tick; a change that only touches Qt::CheckStateRole
// repaints instead and keeps the layout.
class CheckListView : public QListView {
    Q_OBJECT
public:
    using QListView::QListView;

protected:
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = QList<int>()) override;
};
