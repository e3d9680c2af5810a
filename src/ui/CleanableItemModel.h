#pragma once

#include "models/CleanableItem.h"

#include <QAbstractListModel>

#include <vector>

Q_DECLARE_METATYPE(const CleanableItem*)

// A list of removable items owned by the caller (a view model's list, or the items of a
// category result), one row per item in order. Ticking a row writes `isSelected` straight into
// the caller's item. Delegates read the whole item through ItemRole.
class CleanableItemModel : public QAbstractListModel {
    Q_OBJECT
public:
    static constexpr int ItemRole = Qt::UserRole + 1;   // const CleanableItem*

    // `items` must outlive the model; the model never adds or removes items.
    explicit CleanableItemModel(std::vector<CleanableItem>& items, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The name to show: the item's display name made safe, or its file name when it has none.
    static QString shownName(const CleanableItem& item);

    const CleanableItem* item(int row) const;
    void setSelected(int row, bool selected);
    void toggle(int row);
    // Every item takes `selected`, in order; one change notice for the lot.
    void setAllSelected(bool selected);
    // Call after changing the items behind the model's back (the caller's own select-all).
    void refresh();
    // Rows with a tick (the default) are checkable; a list that shows none (what a confirmation
    // will remove) has rows a screen reader must not hear as ticked or not.
    void setTickable(bool tickable) { m_tickable = tickable; }

signals:
    // Some item's `isSelected` changed through the model.
    void selectionChanged();

private:
    std::vector<CleanableItem>& m_items;
    bool m_tickable = true;
};
