/*
 * Presents the caller's vector as rows and writes ticks straight back into it. Reading goes
 * through a bounds-checked lookup that gives null for a bad row. A single tick, from the view or
 * from toggle, ends in setSelected, which writes and signals when the value really changes, while
 * setAllSelected writes the lot at once.
 */
#include "ui/CleanableItemModel.h"

#include "ui/DisplayText.h"

CleanableItemModel::CleanableItemModel(std::vector<CleanableItem>& items, QObject* parent)
    : QAbstractListModel(parent)
    , m_items(items)
{
}

int CleanableItemModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_items.size());
}

QString CleanableItemModel::shownName(const CleanableItem& item)
{
    // A name of nothing but spaces counts as missing, so the row does not look blank.
    if (!item.displayName.trimmed().isEmpty())
        return safeDisplayText(item.displayName);
    return safeDisplayPath(item.url.filename());
}

const CleanableItem* CleanableItemModel::item(int row) const
{
    return row >= 0 && row < int(m_items.size()) ? &m_items[std::size_t(row)] : nullptr;
}

QVariant CleanableItemModel::data(const QModelIndex& index, int role) const
{
    const CleanableItem* entry = index.isValid() ? item(index.row()) : nullptr;
    if (!entry)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return shownName(*entry);
    case Qt::ToolTipRole:
        return plainToolTip(QString::fromUtf8(entry->url.native()));
    // Rows of one name (a program's files under ~/.config and ~/.local/share) are told apart by
    // where they lie, as the row shows it.
    case Qt::AccessibleDescriptionRole:
        return safeDisplayPath(entry->url);
    case Qt::CheckStateRole:
        // An empty value means the row has no check state at all, which differs from unchecked.
        if (!m_tickable)
            return {};
        return entry->isSelected ? Qt::Checked : Qt::Unchecked;
    case ItemRole:
        // The pointer leads into the caller's vector and dies when that reallocates, so fetch it
        // anew instead of keeping it.
        return QVariant::fromValue(entry);
    default:
        return {};
    }
}

bool CleanableItemModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // An unchanged value still returns true: the edit was accepted, though no signal follows.
    if (role != Qt::CheckStateRole || !index.isValid() || !item(index.row()))
        return false;
    setSelected(index.row(), value.toInt() == Qt::Checked);
    return true;
}

Qt::ItemFlags CleanableItemModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Rows are not selectable, which keeps ticks apart from the view's own selection.
    return m_tickable ? Qt::ItemIsEnabled | Qt::ItemIsUserCheckable : Qt::ItemIsEnabled;
}

void CleanableItemModel::setSelected(int row, bool selected)
{
    if (!item(row) || m_items[std::size_t(row)].isSelected == selected)
        return;
    m_items[std::size_t(row)].isSelected = selected;
    const QModelIndex changed = index(row);
    emit dataChanged(changed, changed, {Qt::CheckStateRole});
    emit selectionChanged();
}

void CleanableItemModel::toggle(int row)
{
    if (const CleanableItem* entry = item(row))
        setSelected(row, !entry->isSelected);
}

void CleanableItemModel::setAllSelected(bool selected)
{
    for (CleanableItem& entry : m_items)
        entry.isSelected = selected;
    // An empty list has no first or last row to name, but selectionChanged is still sent.
    if (!m_items.empty())
        emit dataChanged(index(0), index(int(m_items.size()) - 1), {Qt::CheckStateRole});
    emit selectionChanged();
}

void CleanableItemModel::refresh()
{
    // A reset makes views read everything again, and also drops their current row and persistent
    // indexes.
    beginResetModel();
    endResetModel();
}
