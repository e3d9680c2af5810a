#pragma once

#include "models/MemorySnapshot.h"
#include "ui/ThemeColor.h"

#include <QWidget>

#include <vector>

class AppServices;
class IconTile;
class MemoryMonitorViewModel;
class PacedLoop;
class ProcessTable;
class QAbstractButton;
class QMessageBox;
class RingGauge;
class StatCard;
class TelemetryRow;
class TerminateAlertPresenter;
class ThemedLabel;

// The memory monitor: use and pressure as a ring beside five figures, the breakdown (app, wired,
// compressed, cached, free, swap), a suggestion of one of the user's processes to quit, and the
// processes holding the most memory, each of the user's own with a button to end it after a
// confirmation. While shown it refreshes every two seconds after the previous refresh ended.
class MemoryMonitorView : public QWidget {
    Q_OBJECT
public:
    // `automaticallyRefresh` false keeps the loop off (pictures of fixed states).
    explicit MemoryMonitorView(AppServices& services, bool automaticallyRefresh = true, QWidget* parent = nullptr);
    ~MemoryMonitorView() override;

    MemoryMonitorViewModel* viewModel() const { return m_model; }

    // The swap card's tint: a warning once any swap is in use.
    static ThemeColor swapTint(qint64 swapUsedBytes);

    RingGauge* gauge() const { return m_gauge; }
    // Used / total, compressed, cache, swap, pressure.
    const std::vector<StatCard*>& statCards() const { return m_stats; }
    const std::vector<TelemetryRow*>& breakdown() const { return m_breakdown; }
    // The divider and row of the suggestion; hidden without one.
    QWidget* suggestion() const { return m_suggestion; }
    QAbstractButton* suggestButton() const { return m_suggestButton; }
    ProcessTable* processTable() const { return m_table; }
    QMessageBox* terminateAlert() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void showMemory();
    void showProcesses();

    MemoryMonitorViewModel* m_model = nullptr;
    bool m_automaticallyRefresh = true;
    PacedLoop* m_loop = nullptr;
    RingGauge* m_gauge = nullptr;
    std::vector<StatCard*> m_stats;
    std::vector<TelemetryRow*> m_breakdown;
    QWidget* m_suggestion = nullptr;
    ThemedLabel* m_suggestedName = nullptr;
    ThemedLabel* m_suggestedUsage = nullptr;
    QAbstractButton* m_suggestButton = nullptr;
    qint32 m_suggestedPid = 0;   // the process the button names; 0 for none
    ProcessTable* m_table = nullptr;
    TerminateAlertPresenter* m_alert = nullptr;
};
