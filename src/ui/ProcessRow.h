#pragma once

#include "models/ProcessSample.h"

#include <QWidget>

#include <functional>

class QAbstractButton;
class ThemedLabel;
class FitLabel;

// One running process as a compact row: an icon (a warning for an abnormal one), the name
// over its pid, the processor share over the memory with one of them emphasised, and a
// terminate button only for a process the user may end.
class ProcessRow : public QWidget {
    Q_OBJECT
public:
    enum class Metric { cpu, memory };

    ProcessRow(const ProcessSample& process, Metric metric, bool isAbnormal, std::function<void()> onTerminate,
               qint64 ownPid, QWidget* parent = nullptr);
    // This program's own process id guards against ending itself.
    ProcessRow(const ProcessSample& process, Metric metric, bool isAbnormal = false,
               std::function<void()> onTerminate = {}, QWidget* parent = nullptr);

    // Shows another reading in place (a live list sets new figures every sample): only the
    // texts that changed are drawn again, and the row keeps its size. A row that offers to end
    // its process refuses (false) and changes nothing: its action belongs to the process it was
    // made for.
    bool setProcess(const ProcessSample& process);

    // Absent unless the terminate rule holds.
    QAbstractButton* terminateButton() const { return m_terminate; }
    ThemedLabel* cpuLabel() const { return m_cpu; }
    ThemedLabel* memoryLabel() const { return m_memory; }
    QString iconSymbol() const { return m_symbol; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void paintButtonIcon();

    QString m_symbol;
    FitLabel* m_name = nullptr;
    FitLabel* m_detail = nullptr;
    ThemedLabel* m_cpu = nullptr;
    ThemedLabel* m_memory = nullptr;
    QAbstractButton* m_terminate = nullptr;
};
