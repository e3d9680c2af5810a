#pragma once

#include "screens/monitors/HardwareIdentity.h"

#include <QWidget>

#include <functional>
#include <vector>

class AppServices;
class CPUMonitorViewModel;
class Card;
class CoreLoadRows;
class DangerZone;
class LiveChart;
class PacedLoop;
class ProcessTable;
class QMessageBox;
class QVBoxLayout;
class RingGauge;
class StatCard;
class TelemetryRow;
class TerminateAlertPresenter;
class ThemedLabel;
class UsageBar;

// Where the identity card reads the machine from (readHardwareIdentity on a running machine).
using HardwareIdentityReader = std::function<HardwareIdentity()>;

// The machine's identity in a card: processor, system, uptime and thermal state, read again
// whenever the monitor redraws its figures (there is no loop of its own).
class HardwareIdentityView : public QWidget {
    Q_OBJECT
public:
    explicit HardwareIdentityView(HardwareIdentityReader read, QWidget* parent = nullptr);

    // Reads the identity again.
    void reload();
    const std::vector<TelemetryRow*>& rows() const { return m_rows; }

private:
    HardwareIdentityReader m_read;
    std::vector<TelemetryRow*> m_rows;
};

// The processor monitor: the total load as a ring beside user, system, idle and core count,
// the machine's identity, a live chart of the last minute, one bar per logical processor, the
// busiest processes, and behind a danger zone the same list with a button to end a process of
// the user after a confirmation. While shown it refreshes the load every second and the
// processes every two and a half seconds, each time after the previous sample ended.
class CPUMonitorView : public QWidget {
    Q_OBJECT
public:
    // `automaticallyRefresh` false keeps the loops off and `readIdentity` replaces the machine's
    // own identity (pictures of fixed states).
    explicit CPUMonitorView(AppServices& services, bool automaticallyRefresh = true,
                            HardwareIdentityReader readIdentity = {}, QWidget* parent = nullptr);
    ~CPUMonitorView() override;

    CPUMonitorViewModel* viewModel() const { return m_model; }

    RingGauge* totalGauge() const { return m_gauge; }
    const std::vector<StatCard*>& statCards() const { return m_stats; }
    HardwareIdentityView* identity() const { return m_identity; }
    LiveChart* chart() const { return m_chart; }
    // The per-core rows' labels and bars, in processor order.
    const std::vector<ThemedLabel*>& coreLabels() const;
    const std::vector<UsageBar*>& coreBars() const;
    ProcessTable* processTable() const { return m_table; }
    DangerZone* dangerZone() const { return m_danger; }
    // The table inside the danger zone, once it was opened.
    ProcessTable* terminateTable() const { return m_terminateTable; }
    // The open confirmation, if any.
    QMessageBox* terminateAlert() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void showLoad();
    void showHistory();
    void showProcesses();

    CPUMonitorViewModel* m_model = nullptr;
    bool m_automaticallyRefresh = true;
    PacedLoop* m_refreshLoop = nullptr;
    PacedLoop* m_processLoop = nullptr;
    RingGauge* m_gauge = nullptr;
    std::vector<StatCard*> m_stats;
    HardwareIdentityView* m_identity = nullptr;
    LiveChart* m_chart = nullptr;
    CoreLoadRows* m_coreRows = nullptr;
    ProcessTable* m_table = nullptr;
    DangerZone* m_danger = nullptr;
    ProcessTable* m_terminateTable = nullptr;
    TerminateAlertPresenter* m_alert = nullptr;
};
