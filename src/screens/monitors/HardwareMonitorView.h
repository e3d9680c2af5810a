#pragma once

#include "models/NetworkSnapshot.h"
#include "screens/dashboard/DashboardMetric.h"
#include "ui/Card.h"
#include "ui/ScreenHeader.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

class AppServices;
class BatteryInspector;
class FitLabel;
class HardwareMonitorViewModel;
class PacedLoop;
class QVBoxLayout;
class SensorInspector;
class SoftCapsuleButton;
class TelemetryCard;
class TelemetryRow;
class ThemedLabel;

// The interfaces of one network snapshot, each with its rates and totals, and a note on how
// rates are measured.
class NetworkInspector : public QWidget {
    Q_OBJECT
public:
    explicit NetworkInspector(const NetworkSnapshot& snapshot, QWidget* parent = nullptr);

    void setSnapshot(const NetworkSnapshot& snapshot);
    const NetworkSnapshot& snapshot() const { return m_snapshot; }
    // The interface names shown, in order, and every row under them.
    QStringList interfaceNames() const;
    const std::vector<TelemetryRow*>& rows() const { return m_rows; }

private:
    void rebuild();

    NetworkSnapshot m_snapshot;
    QVBoxLayout* m_list = nullptr;
    std::vector<ThemedLabel*> m_names;
    std::vector<TelemetryRow*> m_rows;   // four per interface
};

// One current figure of the monitor in a standard card: the title in the secondary text colour
// over the value in large bold figures, on one line, shrinking to 60 % before it is cut.
class HardwareStatCard : public Card {
    Q_OBJECT
public:
    explicit HardwareStatCard(const QString& title, const QString& value = {}, QWidget* parent = nullptr);

    void setValue(const QString& value);
    ThemedLabel* titleLabel() const { return m_title; }
    FitLabel* valueLabel() const { return m_value; }

private:
    ThemedLabel* m_title = nullptr;
    FitLabel* m_value = nullptr;
};

// The live indicator in the window header: a dot and "live" or "paused", the time of the last
// sample, and the pause/resume button.
class TelemetryStatus : public QWidget {
    Q_OBJECT
public:
    explicit TelemetryStatus(QWidget* parent = nullptr);

    void setState(bool paused, const QString& time);
    QString stateText() const;
    QString timeText() const;
    bool timeShown() const;
    bool paused() const { return m_paused; }
    SoftCapsuleButton* button() const { return m_button; }

signals:
    void toggled();

private:
    class Dot;
    Dot* m_dot = nullptr;
    ThemedLabel* m_state = nullptr;
    ThemedLabel* m_time = nullptr;
    SoftCapsuleButton* m_button = nullptr;
    bool m_paused = false;
};

// The temperature, battery and network monitor: one screen type, made for one metric. It shows
// the metric's current values in cards, its inspector and charts of the last five minutes; the
// header holds the live indicator with the pause button. While shown and not paused it asks its
// model for a sample at once and then 2.5 s after each sample ends, starting the network rates
// afresh every time it starts; hiding or pausing stops it and drops a read under way.
class HardwareMonitorView : public QWidget, public HeaderActions {
    Q_OBJECT
public:
    // With the container's services and a model of its own.
    HardwareMonitorView(DashboardMetric metric, AppServices& services, bool automaticallyRefresh = true,
                        QWidget* parent = nullptr);
    // With a model handed in (kept for the screen's life); `automaticallyRefresh` false keeps
    // the loop off (pictures of fixed states).
    HardwareMonitorView(DashboardMetric metric, std::unique_ptr<HardwareMonitorViewModel> model,
                        bool automaticallyRefresh, QWidget* parent = nullptr);
    ~HardwareMonitorView() override;

    QWidget* headerActions() override;

    DashboardMetric metric() const { return m_metric; }
    HardwareMonitorViewModel* viewModel() const { return m_model; }
    bool isPaused() const { return m_paused; }
    void setPaused(bool paused);
    bool isLoopRunning() const;

    // The parts, for tests and pictures; absent ones for another metric are null or empty.
    Card* loadingCard() const { return m_loading; }
    QWidget* content() const { return m_content; }
    TelemetryStatus* status() const { return m_status; }
    const std::vector<HardwareStatCard*>& statCards() const { return m_stats; }
    const std::vector<TelemetryCard*>& telemetryCards() const { return m_charts; }
    QWidget* powerCharts() const { return m_powerCharts; }
    BatteryInspector* batteryInspector() const { return m_battery; }
    SensorInspector* sensorInspector() const { return m_sensors; }
    NetworkInspector* networkInspector() const { return m_network; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void build();
    void buildBattery(QVBoxLayout* column);
    void buildNetwork(QVBoxLayout* column);
    void buildTemperature(QVBoxLayout* column);
    QWidget* row(const std::vector<QWidget*>& cards, Qt::Alignment alignment);
    void startLoop();
    void stopLoop();
    void showState();
    void showValues();
    void showSensorAvailability();
    void showHistories();

    DashboardMetric m_metric;
    HardwareMonitorViewModel* m_model = nullptr;
    bool m_automaticallyRefresh = true;
    bool m_paused = false;
    PacedLoop* m_loop = nullptr;

    QPointer<TelemetryStatus> m_status;
    Card* m_loading = nullptr;
    QWidget* m_content = nullptr;
    std::vector<HardwareStatCard*> m_stats;
    std::vector<TelemetryCard*> m_charts;
    QWidget* m_powerCharts = nullptr;
    BatteryInspector* m_battery = nullptr;
    SensorInspector* m_sensors = nullptr;
    NetworkInspector* m_network = nullptr;
};
