#pragma once

#include "models/ProcessSample.h"

#include <QAbstractTableModel>

#include <vector>

// Samples of running processes as a table of five columns, one row per pid. A new sample list
// updates the rows in place: a process that stays keeps its row (moved if its rank changed),
// so views keep their hover, scroll position and persistent indexes across refreshes.
class ProcessTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Process, Cpu, Memory, Threads, Terminate, ColumnCount };
    static constexpr int SampleRole = Qt::UserRole + 1;      // ProcessSample
    static constexpr int CanTerminateRole = Qt::UserRole + 2; // bool
    static constexpr int DetailRole = Qt::UserRole + 3;       // "PID 123" and the system tag

    // `ownPid` is this program's process id (injectable for tests).
    explicit ProcessTableModel(qint64 ownPid, QObject* parent = nullptr);

    void setProcesses(const std::vector<ProcessSample>& processes);
    const std::vector<ProcessSample>& processes() const { return m_rows; }
    // While the order is held (the pointer is over the table), a new list only refreshes the
    // figures of the rows shown, where they stand: no row moves, comes or goes under the pointer,
    // and a row whose process ended keeps its last figures. Letting go applies the latest list.
    void setOrderHeld(bool held);
    bool orderHeld() const { return m_held; }
    void setHasTerminateAction(bool hasAction);

    // "PID <pid>" followed directly by the system tag for another user's process.
    static QString detailLine(const ProcessSample& process);
    // The threads column: the count, or "—" below 1.
    static QString threadsText(qint64 threadCount);
    // Processor shares strictly above 80 percent are drawn in the danger colour.
    static bool cpuIsHigh(double cpuPercent) { return cpuPercent > 80; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    void apply(const std::vector<ProcessSample>& incoming);

    qint64 m_ownPid;
    bool m_held = false;
    std::vector<ProcessSample> m_latest;   // the last list given, applied when the order is let go
    bool m_hasAction = false;
    std::vector<ProcessSample> m_rows;
};
