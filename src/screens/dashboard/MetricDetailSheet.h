#pragma once

#include "models/BatterySnapshot.h"
#include "models/NavItem.h"
#include "models/TemperatureSnapshot.h"
#include "screens/dashboard/DashboardMetric.h"
#include "screens/dashboard/MetricDetail.h"
#include "ui/Sheet.h"
#include "ui/ThemeColor.h"

#include <functional>
#include <vector>

class BatteryInspector;
class DashboardViewModel;
class PrimaryGradientButton;
class QAbstractButton;
class QVBoxLayout;
class RingGauge;
class SensorInspector;
class SoftCapsuleButton;
class ThemedLabel;
class CoreLoadRows;

// Everything a detail sheet shows, as the dashboard last sampled it.
struct MetricDetailData {
    MetricDetailValues values;
    BatterySnapshot battery;
    TemperatureSnapshot temperature;
};

// The sheet a dashboard card opens: the metric's symbol and title, its details (a gauge with
// rows, the network's rows, the battery inspector or the sensor inspector) and two buttons, one
// opening the metric's own screen and one closing. It keeps nothing and starts nothing: it shows
// what the dashboard samples, redrawn on every change, and closes only through its owner.
// Escape, the close icon and the close button call `onClose`; the open button calls
// `onOpenScreen` with the metric's destination.
class MetricDetailSheet : public Sheet {
    Q_OBJECT
public:
    static constexpr QSize kSize{620, 650};

    MetricDetailSheet(DashboardMetric metric, MetricDetailData data, std::function<void(NavItem)> onOpenScreen,
                      std::function<void()> onClose, QWidget* parent = nullptr);
    // Follows the dashboard's samples while it is open.
    MetricDetailSheet(DashboardMetric metric, const DashboardViewModel& model,
                      std::function<void(NavItem)> onOpenScreen, std::function<void()> onClose,
                      QWidget* parent = nullptr);
    ~MetricDetailSheet() override;

    static MetricDetailData dataOf(const DashboardViewModel& model);

    void setData(const MetricDetailData& data);
    DashboardMetric metric() const { return m_metric; }

    // The parts, for tests and pictures; absent ones are null or empty.
    QString title() const;
    std::vector<MetricDetailRow> shownRows() const { return m_rows; }
    RingGauge* gauge() const { return m_gauge; }
    const ThemeColor& gaugeTint() const { return m_gaugeTint; }
    QStringList coreLabels() const;
    BatteryInspector* batteryInspector() const { return m_battery; }
    SensorInspector* sensorInspector() const { return m_sensors; }
    QAbstractButton* closeIcon() const { return m_closeIcon; }
    PrimaryGradientButton* openButton() const { return m_open; }
    SoftCapsuleButton* closeButton() const { return m_close; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void build();
    void redraw();
    void rebuildRows();

    DashboardMetric m_metric;
    MetricDetailData m_data;
    std::function<void(NavItem)> m_onOpenScreen;

    QVBoxLayout* m_section = nullptr;
    RingGauge* m_gauge = nullptr;
    ThemeColor m_gaugeTint;
    QVBoxLayout* m_rowsBox = nullptr;
    std::vector<MetricDetailRow> m_rows;
    std::vector<ThemedLabel*> m_rowValues;
    QWidget* m_cores = nullptr;
    CoreLoadRows* m_coreLines = nullptr;
    BatteryInspector* m_battery = nullptr;
    SensorInspector* m_sensors = nullptr;
    ThemedLabel* m_title = nullptr;
    QAbstractButton* m_closeIcon = nullptr;
    PrimaryGradientButton* m_open = nullptr;
    SoftCapsuleButton* m_close = nullptr;
};
