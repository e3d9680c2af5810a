#pragma once

#include "models/ProcessSample.h"

#include <QTableView>

#include <functional>

class ProcessTableModel;

// Running processes in five columns: name with its pid, processor share (red above 80 %),
// memory, threads and, for the processes the user may end, a terminate button that hands the
// row's sample to the caller. No selection and no sorting; rows keep their identity (by pid)
// across refreshes, so the table can be fed a new sample list every few seconds. While the
// pointer is over the table, or the table has the keyboard focus, a refresh keeps the rows'
// order (see ProcessTableModel::setOrderHeld), so a row never moves away from the button a
// person is aiming at; the order catches up when the pointer leaves.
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

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void holdOrder();

    ProcessTableModel* m_model = nullptr;
    bool m_pointerInside = false;
};
