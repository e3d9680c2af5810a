#pragma once

#include <QListView>

#include <functional>
#include <optional>

// A list of rows whose heights never depend on their tick. On any change of data QListView lays
// every row out again and measures each changed row to find what to repaint, which over 100,000
// rows costs a tenth of a second per tick; a change that only touches Qt::CheckStateRole
// repaints instead and keeps the layout.
//
// Assistive technology hears a row that carries a tick (Qt::ItemIsUserCheckable with a check
// state) as a check box, ticked or not, and a row without one as a list item: the toolkit's own
// list tells a tick only by a "checked" state that desktops' bridges pass on for ticked rows
// alone, so an unticked row would be heard as nothing to tick. The keyboard coming onto the list
// is heard as coming onto the row the keys act on.
class CheckListView : public QListView {
    Q_OBJECT
public:
    explicit CheckListView(QWidget* parent = nullptr);

    // What ticks or unticks a row when assistive technology asks: by default the model takes the
    // other check state; a list whose model only reads ticks them as its Space does.
    using Toggle = std::function<void(const QModelIndex& index)>;
    void setToggle(Toggle toggle) { m_toggle = std::move(toggle); }
    void toggle(const QModelIndex& index);

protected:
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = QList<int>()) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    // The keys' row ticked or unticked is told to assistive technology as the row's new state,
    // as a check box tells its own; a change that leaves the tick as it was tells nothing.
    void tellTick(const QModelIndex& topLeft, const QModelIndex& bottomRight);

    Toggle m_toggle;
    std::optional<bool> m_knownTick;   // the current row's tick as last told, none without one
};
