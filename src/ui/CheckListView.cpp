/*
 * Shows a list that repaints instead of laying out again when just ticks change, and presents its
 * rows to assistive technology. A factory gives Qt one accessible object for the list, which makes
 * row objects on demand and keeps their ids by row number. A row object stores no model data: it
 * looks its index up again at each question, so its answers follow the model. An action on a row
 * goes through toggle() to the model or the caller's function; the model's change comes back
 * through dataChanged(), and tellTick() then announces it if it concerns the current row. Row
 * numbers under the root index tie these parts together.
 */
#include "ui/CheckListView.h"

#include "ui/AccessibleParts.h"

#include <QAccessibleWidget>

#include <map>

namespace {

// Gives an invalid index without a model or for a negative row; a row past the end is left to the
// model's own index().
QModelIndex indexOfRow(const QAbstractItemView& view, int row)
{
    const QAbstractItemModel* model = view.model();
    return model && row >= 0 ? model->index(row, 0, view.rootIndex()) : QModelIndex();
}

int rowsOf(const QAbstractItemView& view)
{
    const QAbstractItemModel* model = view.model();
    return model ? model->rowCount(view.rootIndex()) : 0;
}

// Both the flag and a stored state are needed, so a checkable row whose model returns no state is
// a plain list item. An invalid index has no flags and gives false, which lets callers pass one
// unchecked.
bool carriesTick(const QModelIndex& index)
{
    return (index.flags() & Qt::ItemIsUserCheckable) && index.data(Qt::CheckStateRole).isValid();
}

// Three answers: none for a row without a tick, true for a ticked one, and false for the rest, a
// partly checked row among them. Keeping none apart from false lets tellTick() notice a row
// gaining or losing its tick.
std::optional<bool> tickOf(const QModelIndex& index)
{
    if (!index.isValid() || !carriesTick(index))
        return std::nullopt;
    return index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
}

// One row of the list: a check box where the row carries a tick, else a list item; named,
// described and placed as the toolkit's own rows are.
class CheckRowAccessible : public AccessiblePart, public QAccessibleTableCellInterface {
public:
    using AccessiblePart::AccessiblePart;

    // The cast holds because child() makes these rows with a CheckListView as their owner. The
    // result can be null, so methods test modelIndex() for validity before they use the view.
    CheckListView* view() const { return static_cast<CheckListView*>(owner()); }
    QModelIndex modelIndex() const { return view() ? indexOfRow(*view(), index()) : QModelIndex(); }

    bool isValid() const override { return modelIndex().isValid(); }

    QString text(QAccessible::Text t) const override
    {
        const QModelIndex at = modelIndex();
        if (!at.isValid())
            return {};
        switch (t) {
        case QAccessible::Name:
            // An accessible text from the model wins over the displayed one; an empty one counts
            // as not given.
            if (const QString name = at.data(Qt::AccessibleTextRole).toString(); !name.isEmpty())
                return name;
            return at.data(Qt::DisplayRole).toString();
        case QAccessible::Description:
            return at.data(Qt::AccessibleDescriptionRole).toString();
        default:
            return {};
        }
    }

    QRect rect() const override
    {
        const QModelIndex at = modelIndex();
        if (!at.isValid())
            return {};
        // visualRect() answers in viewport coordinates while accessibility wants screen ones. A
        // null rectangle is handed on as null, since mapping it would place an empty row at the
        // viewport's corner.
        const QRect local = view()->visualRect(at);
        return local.isNull() ? QRect() : QRect(view()->viewport()->mapToGlobal(local.topLeft()), local.size());
    }

    QAccessible::Role role() const override
    {
        return carriesTick(modelIndex()) ? QAccessible::CheckBox : QAccessible::ListItem;
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        const QModelIndex at = modelIndex();
        if (!at.isValid()) {
            state.invalid = true;
            return state;
        }
        const CheckListView& list = *view();
        const Qt::ItemFlags flags = at.flags();
        // In screen coordinates, like rect(), so the two can be compared. A row scrolled out of
        // the list does not meet this rectangle, nor does a null one, and both are reported as
        // invisible.
        const QRect shown(list.mapToGlobal(QPoint(0, 0)), list.size());
        state.invisible = !list.isVisible() || !shown.intersects(rect());
        state.disabled = !(flags & Qt::ItemIsEnabled);
        state.focusable = !state.disabled;
        // The current row is focused just while the list itself holds the keyboard; the list keeps
        // a current row after losing it.
        state.focused = list.hasFocus() && list.currentIndex() == at;
        if ((flags & Qt::ItemIsSelectable) && list.selectionMode() != QAbstractItemView::NoSelection) {
            state.selectable = true;
            // In single selection both of these stay false, and the row is merely selectable.
            state.multiSelectable = list.selectionMode() == QAbstractItemView::MultiSelection;
            state.extSelectable = list.selectionMode() == QAbstractItemView::ExtendedSelection;
        }
        state.selected = isSelected();
        state.checkable = carriesTick(at);
        state.checked = state.checkable && at.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast must be spelled out: with two base classes the cell interface may lie at
        // another address than the object, and a void pointer cannot be adjusted later.
        if (type == QAccessible::TableCellInterface)
            return static_cast<QAccessibleTableCellInterface*>(this);
        return AccessiblePart::interface_cast(type);
    }

    // A tick is ticked or unticked, as Space does; a row without one offers nothing.
    QStringList actionNames() const override
    {
        const QModelIndex at = modelIndex();
        return carriesTick(at) && (at.flags() & Qt::ItemIsEnabled) ? QStringList{toggleAction()} : QStringList{};
    }
    void doAction(const QString& name) override
    {
        // The name is checked against what the row offers at this moment, so a request for a row
        // since disabled, removed or left without a tick does nothing.
        if (actionNames().contains(name))
            view()->toggle(modelIndex());
    }

    bool isSelected() const override
    {
        const QModelIndex at = modelIndex();
        return at.isValid() && view()->selectionModel() && view()->selectionModel()->isSelected(at);
    }
    QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return 0; }
    int rowIndex() const override { return index(); }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return parent(); }
};

// The list: its rows as its children, one column of a table, each row made on first asking and
// made again once the rows themselves change.
class CheckListAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit CheckListAccessible(CheckListView* view) : QAccessibleWidget(view, QAccessible::List) {}
    // The row objects are registered with Qt's accessibility cache, which owns them, so they have
    // to be deleted through it when the list's object goes.
    ~CheckListAccessible() override { forgetRows(); }

    CheckListView* view() const { return static_cast<CheckListView*>(widget()); }

    // As the toolkit's lists: the name and description the list was given, and nothing found
    // around it.
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return view()->accessibleName();
        if (t == QAccessible::Description)
            return view()->accessibleDescription();
        return QAccessibleWidget::text(t);
    }

    int childCount() const override { return rowsOf(*view()); }
    // Returns the same object for a row until forgetRows() runs. Registering hands the object to
    // Qt's cache, and the map keeps its id rather than a pointer; the map is mutable because this
    // const method fills it.
    QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        auto found = m_rows.find(index);
        if (found == m_rows.end())
            found = m_rows.emplace(index, QAccessible::registerAccessibleInterface(new CheckRowAccessible(view(), index)))
                        .first;
        return QAccessible::accessibleInterface(found->second);
    }
    // Answers only for the object now registered for that row. One kept from before forgetRows()
    // fails the comparison and gives -1, and looking up a row creates none.
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const auto* row = dynamic_cast<const CheckRowAccessible*>(child);
        if (!row || row->view() != view() || !row->isValid())
            return -1;
        const int index = row->rowIndex();
        const auto found = m_rows.find(index);
        return found != m_rows.end() && QAccessible::accessibleInterface(found->second) == child ? index : -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        // Screen coordinates are turned into viewport ones, which indexAt() expects. An index
        // below another parent than the root is refused, because its row number would name a
        // different child.
        const QModelIndex at = view()->indexAt(view()->viewport()->mapFromGlobal(QPoint(x, y)));
        return at.isValid() && at.parent() == view()->rootIndex() ? child(at.row()) : nullptr;
    }
    QAccessibleInterface* focusChild() const override
    {
        const QModelIndex current = view()->currentIndex();
        return view()->hasFocus() && current.isValid() ? child(current.row()) : nullptr;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // Qt delivers model changes through the table interface, so without this answer
        // modelChange() would not be called and old row objects would stay.
        if (type == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    // The list is a table one column wide, so another column has no cell; child() checks the row's
    // range.
    QAccessibleInterface* cellAt(int row, int column) const override { return column == 0 ? child(row) : nullptr; }
    int selectedCellCount() const override { return int(selectedRows().size()); }
    QList<QAccessibleInterface*> selectedCells() const override
    {
        QList<QAccessibleInterface*> cells;
        for (int row : selectedRows())
            cells.append(child(row));
        return cells;
    }
    QString columnDescription(int column) const override
    {
        return view()->model() ? view()->model()->headerData(column, Qt::Horizontal).toString() : QString();
    }
    QString rowDescription(int row) const override
    {
        return view()->model() ? view()->model()->headerData(row, Qt::Vertical).toString() : QString();
    }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return int(selectedRows().size()); }
    int columnCount() const override { return view()->model() ? 1 : 0; }
    int rowCount() const override { return childCount(); }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override
    {
        QList<int> rows;
        // Rows under another parent are left out, since their numbers would be taken for rows
        // under the root. Nothing sorts the result.
        if (const QItemSelectionModel* selection = view()->selectionModel())
            for (const QModelIndex& index : selection->selectedRows())
                if (index.parent() == view()->rootIndex())
                    rows.append(index.row());
        return rows;
    }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int row) const override
    {
        const QModelIndex index = indexOfRow(*view(), row);
        return index.isValid() && view()->selectionModel() && view()->selectionModel()->isSelected(index);
    }
    bool selectRow(int row) override
    {
        const QModelIndex index = indexOfRow(*view(), row);
        if (!index.isValid() || !view()->selectionModel() || view()->selectionMode() == QAbstractItemView::NoSelection)
            return false;
        // Selecting through the selection model adds to what is there, whatever the mode. With row
        // 2 selected, asking for row 5 would leave both in single selection, so the old one is
        // cleared first; in multiple selection 2 and 5 both stay.
        if (view()->selectionMode() == QAbstractItemView::SingleSelection)
            view()->clearSelection();
        view()->selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        return true;
    }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int row) override
    {
        const QModelIndex index = indexOfRow(*view(), row);
        if (!index.isValid() || !view()->selectionModel())
            return false;
        // Deselect takes away this row alone and leaves the others selected; no selection mode is
        // asked for here.
        view()->selectionModel()->select(index, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
        return true;
    }
    bool unselectColumn(int) override { return false; }

    // Rows that came, went or moved are new rows to assistive technology: what it held of the
    // old ones is dropped, and a row is made again when next asked for.
    void modelChange(QAccessibleTableModelChangeEvent* event) override
    {
        // A row object knows its place by number. After a row is inserted above row 3, the object
        // for 3 would speak for another item, so it is dropped. Changed data moves nothing, and
        // the objects read it afresh, so they stay.
        if (event->modelChangeType() != QAccessibleTableModelChangeEvent::DataChanged)
            forgetRows();
    }

private:
    void forgetRows()
    {
        for (const auto& [row, id] : m_rows)
            QAccessible::deleteAccessibleInterface(id);
        // The ids are dead once their objects are deleted; with the map empty, child() registers
        // new ones.
        m_rows.clear();
    }

    mutable std::map<int, QAccessible::Id> m_rows;
};

// Returning null lets Qt go on to other factories and then to the next base class. The object
// returned belongs to Qt.
QAccessibleInterface* checkListFactory(const QString& className, QObject* object)
{
    // Asked with each class name from the object's own up; a list derived from this one that
    // has an interface of its own is answered before.
    if (className == QLatin1String("CheckListView"))
        if (auto* view = qobject_cast<CheckListView*>(object))
            return new CheckListAccessible(view);
    return nullptr;
}

} // namespace

CheckListView::CheckListView(QWidget* parent) : QListView(parent)
{
    // A static's initialiser runs once, with the first view made, so further views install
    // nothing. The comma expression supplies a value because installFactory() returns none.
    static const bool factoryInstalled = (QAccessible::installFactory(&checkListFactory), true);
    Q_UNUSED(factoryInstalled);
}

// The index must come from the model the view shows: one from the source model behind a proxy is
// ignored. With a function set, that function does the whole job and the model is not written
// here.
void CheckListView::toggle(const QModelIndex& index)
{
    if (!index.isValid() || index.model() != model())
        return;
    if (m_toggle) {
        m_toggle(index);
        return;
    }
    // A partly checked row counts as not ticked, so it becomes checked, and a further toggle
    // unchecks it.
    const bool ticked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    model()->setData(index, ticked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

void CheckListView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles)
{
    // The short way is for a change naming the check state and nothing else. An empty role list
    // means anything may have changed, so it takes the full layout and the tick is compared as
    // well; the display role alone takes the layout without that comparison.
    if (roles.size() != 1 || roles.front() != Qt::CheckStateRole) {
        QListView::dataChanged(topLeft, bottomRight, roles);
        if (roles.isEmpty() || roles.contains(Qt::CheckStateRole))
            tellTick(topLeft, bottomRight);
        return;
    }
    // The rows hold no editors, so repainting is all a tick asks; one row repaints itself, a
    // range the visible rows, which is all painting ever touches.
    if (topLeft == bottomRight)
        QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
    else
        viewport()->update();
    // Comes last, when the view has dealt with the change, since a listener may ask for the row's
    // state as soon as it is told.
    tellTick(topLeft, bottomRight);
}

// The queued call reads the current row when it runs, so a row chosen in the meantime is the one
// told. Having the view as its context drops the call if the view is destroyed first.
void CheckListView::focusInEvent(QFocusEvent* event)
{
    QListView::focusInEvent(event);
    // After the toolkit has told of the list itself taking the keyboard, so the row the keys act
    // on is what a screen reader goes on with.
    QMetaObject::invokeMethod(
        this, [this] { AccessibleParts::tellFocus(*this, currentIndex().row()); }, Qt::QueuedConnection);
}

void CheckListView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QListView::currentChanged(current, previous);
    // Moving to a row records its tick without telling it. Otherwise the next change of data there
    // would be compared with the previous row's tick and could be announced as a change that never
    // happened.
    m_knownTick = tickOf(current);
}

void CheckListView::tellTick(const QModelIndex& topLeft, const QModelIndex& bottomRight)
{
    const QModelIndex current = currentIndex();
    // A change to rows 10 to 20 concerns a current row of 15 but not one of 21; row numbers can be
    // compared only under the same parent.
    if (!current.isValid() || current.parent() != topLeft.parent() || current.row() < topLeft.row()
        || current.row() > bottomRight.row())
        return;
    const std::optional<bool> tick = tickOf(current);
    if (tick == m_knownTick)
        return;
    // Stored before the focus test, so a tick changed while the keyboard is elsewhere is known and
    // is not announced late, on some later change that leaves it as it is.
    m_knownTick = tick;
    if (!tick || !hasFocus())
        return;
    QAccessible::State changed;
    // Marks which state changed, not its new value: it is true for unticking too, and the listener
    // reads the value from the row's state().
    changed.checked = true;
    QAccessibleStateChangeEvent event(this, changed);
    // The child number is the row number, the same one child() takes, so the event reaches the
    // row's object and not the list's.
    event.setChild(current.row());
    AccessibleParts::tell(event);
}
