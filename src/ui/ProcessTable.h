#pragma once

#include "models/ProcessSample.h"

#include <QTableView>

#include <functional>

class ProcessTableModel;

// Running processes in five columns: name with its pid, processor share (red above 80 %),
// memory, threads and, for the processes the user may end, a terminate button that hands the
// row's sample to the caller. No selection and no sorting; rows keep their identity (by pid)
// across refreshes, so the table can be fed a new sample list every few seconds.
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
    // Where the terminate button of `row` lies, in viewport coordinates.
    QRect terminateRect(int row) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    ProcessTableModel* m_model = nullptr;
};
