#pragma once

#include "models/ProcessSample.h"

#include <QTableView>

#include <functional>

class ProcessTableModel;

// Running processes in five columns: name with its pid, processor share (red above 80 %),
// memory, threads and, for the processes the user may end, a terminate button that hands the
// row's sample to the caller. No selection and no sorting; rows keep their identity (by pid)
// across refreshes, so the table can be fed a new sample list every few seconds. While the
// pointer is over the table, a refresh keeps the rows' order (see
// ProcessTableModel::setOrderHeld), so a row never moves away from the button a person is aiming
// at; the order catches up when the pointer leaves.
//
// A table with a terminate action takes the keyboard focus: Up and Down (Home, End, the page
// keys) move through its rows, and Return, Enter or Space press the current row's terminate
// button as a click does, on the key's release, once however long the key is held, and only
// when the key went down on that same process. The ring shows on the button, or around the row
// where none is offered. The keyboard holds no order: the rows keep following the samples while
// the current row stays on its process, wherever that process moves.
class ProcessTable : public QTableView {
    Q_OBJECT
public:
    using TerminateAction = std::function<void(const ProcessSample&)>;

    ProcessTable(int height, TerminateAction onTerminate, qint64 ownPid, QWidget* parent = nullptr);
    // This program's own process id guards against ending itself.
    ProcessTable(int height, TerminateAction onTerminate = {}, QWidget* parent = nullptr);

    void setProcesses(const std::vector<ProcessSample>& processes);
    ProcessTableModel* processModel() const { return m_model; }

    // Minimum and ideal widths of each column; the last is fixed.
    static int minimumWidth(int column);
    static int idealWidth(int column);
    // What a column's title needs, padding included. A column is never narrower, so a longer word
    // in another language ("Arbeitsspeicher") widens its column rather than being cut.
    int titleWidth(int column) const;
    // The least a column may be dragged to: its minimum or its title, whichever is wider.
    int leastWidth(int column) const;
    // Where the terminate button of `row` lies, in viewport coordinates.
    QRect terminateRect(int row) const;
    // Where the focus ring is drawn, in viewport coordinates: round the current row (its button,
    // where it offers one), or round the whole table while no row is current; empty without the
    // focus.
    QRectF focusRingRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;

private:
    void holdOrder();
    bool currentRowOffersTerminate() const;
    // The pid of the current row; 0 without one.
    qint32 currentPid() const;
    // Scrolls the current row into view, in the table and in the page around it.
    void revealCurrentRow();

    ProcessTableModel* m_model = nullptr;
    TerminateAction m_onTerminate;
    bool m_pointerInside = false;
    int m_pressedKey = 0;   // the key whose release presses the current row's button
    qint32 m_pressedPid = 0;   // the process of the row it went down on
};
