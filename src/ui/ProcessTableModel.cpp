/*
 * Keeps a list of process samples, one per pid, and serves it to a view as text, tooltips and
 * roles. New samples go through setProcesses: normally apply reshapes the rows to match the
 * incoming list, but while the order is held only the figures of existing rows change. The newest
 * list is kept in either case, so releasing the hold can bring the rows up to date. Rows are
 * removed, moved and inserted one at a time, so that a view's current index stays with its
 * process.
 */
#include "ui/ProcessTableModel.h"

#include "common/Formatters.h"
#include "common/Localized.h"
#include "ui/DisplayText.h"

#include <QHash>
#include <QSet>

ProcessTableModel::ProcessTableModel(qint64 ownPid, QObject* parent)
    : QAbstractTableModel(parent)
    , m_ownPid(ownPid)
{
}

void ProcessTableModel::setHasTerminateAction(bool hasAction)
{
    if (hasAction == m_hasAction)
        return;
    m_hasAction = hasAction;
    // Only the button column depends on this flag. An empty table has no last row to name, so it
    // sends nothing.
    if (!m_rows.empty())
        emit dataChanged(index(0, Terminate), index(rowCount() - 1, Terminate));
}

void ProcessTableModel::setOrderHeld(bool held)
{
    if (held == m_held)
        return;
    m_held = held;
    // Catches up at once with processes that started, ended or changed place during the hold,
    // without waiting for the next sample.
    if (!held)
        apply(m_latest);
}

void ProcessTableModel::setProcesses(const std::vector<ProcessSample>& incoming)
{
    m_latest = incoming;
    if (!m_held) {
        apply(incoming);
        return;
    }
    // The map points into the incoming list, so it must not outlive this call. The first sample of
    // a repeated pid wins, as in apply.
    QHash<qint32, const ProcessSample*> byPid;
    byPid.reserve(qsizetype(incoming.size()));
    for (const ProcessSample& sample : incoming)
        if (!byPid.contains(sample.pid))
            byPid.insert(sample.pid, &sample);
    // A row whose process is missing from the list keeps its last figures, and a new process gets
    // no row until the hold ends.
    for (ProcessSample& row : m_rows)
        if (const ProcessSample* sample = byPid.value(row.pid))
            row = *sample;
    if (!m_rows.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
}

void ProcessTableModel::apply(const std::vector<ProcessSample>& incoming)
{
    // A pid listed twice keeps its first sample: rows are keyed by pid.
    std::vector<ProcessSample> wanted;
    wanted.reserve(incoming.size());
    QSet<qint32> seen;
    for (const ProcessSample& sample : incoming)
        if (!seen.contains(sample.pid)) {
            seen.insert(sample.pid);
            wanted.push_back(sample);
        }

    // Rows whose process is gone, from the bottom up.
    for (int row = int(m_rows.size()) - 1; row >= 0; --row) {
        // Going upwards, an erase shifts only rows already checked.
        if (seen.contains(m_rows[std::size_t(row)].pid))
            continue;
        beginRemoveRows({}, row, row);
        m_rows.erase(m_rows.begin() + row);
        endRemoveRows();
    }
    // Then each wanted position in turn: the row already there, a row moved up, or a new row.
    for (int target = 0; target < int(wanted.size()); ++target) {
        // Rows above the target already match the wanted list. With rows A, B, C and wanted C, A,
        // D, the removal leaves A, C; C then moves to 0, A matches at 1, and D is inserted at 2.
        const qint32 pid = wanted[std::size_t(target)].pid;
        if (target < int(m_rows.size()) && m_rows[std::size_t(target)].pid == pid) {
            m_rows[std::size_t(target)] = wanted[std::size_t(target)];
            continue;
        }
        int from = -1;
        for (int row = target + 1; row < int(m_rows.size()); ++row)
            if (m_rows[std::size_t(row)].pid == pid) {
                from = row;
                break;
            }
        if (from >= 0) {
            // The source lies below the target, so the target is a valid destination and stays the
            // right insert position after the erase.
            beginMoveRows({}, from, from, {}, target);
            ProcessSample moved = std::move(m_rows[std::size_t(from)]);
            m_rows.erase(m_rows.begin() + from);
            m_rows.insert(m_rows.begin() + target, std::move(moved));
            endMoveRows();
            m_rows[std::size_t(target)] = wanted[std::size_t(target)];
        } else {
            beginInsertRows({}, target, target);
            m_rows.insert(m_rows.begin() + target, wanted[std::size_t(target)]);
            endInsertRows();
        }
    }
    // One signal covers the figures overwritten in the loop, which announce nothing themselves.
    if (!m_rows.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
}

QString ProcessTableModel::detailLine(const ProcessSample& process)
{
    QString line = QStringLiteral("PID ") + QString::number(process.pid);
    if (!process.isOwnedByCurrentUser)
        line += localized(QStringLiteral("comp.procRow.systemTag"));
    return line;
}

QString ProcessTableModel::threadsText(qint64 threadCount)
{
    return threadCount < 1 ? QStringLiteral("—") : QString::number(threadCount);
}

int ProcessTableModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ProcessTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ProcessTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    const ProcessSample& process = m_rows[std::size_t(index.row())];
    switch (role) {
    case SampleRole:
        return QVariant::fromValue(process);
    case CanTerminateRole:
        return m_hasAction && mayTerminate(process, m_ownPid);
    case DetailRole:
        return detailLine(process);
    case Qt::DisplayRole:
        switch (Column(index.column())) {
        case Process:
            return safeDisplayText(process.name);
        case Cpu:
            return formatPercentTenths(process.cpuPercent);
        case Memory:
            return formatBytes(process.memoryBytes);
        case Threads:
            return threadsText(process.threadCount);
        case Terminate:
        case ColumnCount:
            // The button cell has no text; the delegate draws it according to CanTerminateRole.
            return {};
        }
        return {};
    case Qt::ToolTipRole:
        if (index.column() == Process)
            return plainToolTip(process.name);
        if (index.column() == Terminate && m_hasAction && mayTerminate(process, m_ownPid))
            return localizedFormat(QStringLiteral("comp.procTable.terminateHelp"), {safeDisplayText(process.name)});
        return {};
    case Qt::AccessibleTextRole:
        if (index.column() == Terminate && m_hasAction && mayTerminate(process, m_ownPid))
            return localizedFormat(QStringLiteral("comp.procTable.terminateLabel"), {safeDisplayText(process.name)});
        return {};
    default:
        return {};
    }
}

QVariant ProcessTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (Column(section)) {
    case Process:
        return localized(QStringLiteral("comp.procTable.process"));
    case Cpu:
        return QStringLiteral("CPU");
    case Memory:
        return localized(QStringLiteral("comp.procTable.memory"));
    case Threads:
        return localized(QStringLiteral("comp.procTable.threads"));
    case Terminate:
    case ColumnCount:
        return QString();
    }
    return {};
}

Qt::ItemFlags ProcessTableModel::flags(const QModelIndex& index) const
{
    // Enabled but not selectable: a row can still become current for the keyboard.
    return index.isValid() ? Qt::ItemIsEnabled : Qt::NoItemFlags;
}
