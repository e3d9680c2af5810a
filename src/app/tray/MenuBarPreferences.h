#pragma once

#include "app/tray/MenuBarMonitorSnapshot.h"
#include "common/MenuBarMetric.h"
#include "models/TemperatureSnapshot.h"

#include <QWidget>

#include <functional>
#include <vector>

class QComboBox;
class QLabel;
class QVBoxLayout;
class SettingsStore;
class TrayStatus;

// The menu-bar section of the settings screen: whether the status item shows, how its text
// looks (with a live preview of a fixed sample), how often it samples, the value formats, the
// temperature sensor, and the ordered list of one to four metrics. Every control writes its
// setting at once; nothing is disabled while the monitor is off. Main thread.
class MenuBarPreferences : public QWidget {
    Q_OBJECT
public:
    // Reads the sensors once (on a worker); the real one asks a new temperature service.
    using SensorReader = std::function<std::vector<TemperatureReading>()>;

    struct SensorRow {
        QString title;
        QString tag;   // what choosing the row stores under the sensor setting
        bool operator==(const SensorRow&) const = default;
    };
    struct MetricButtons {
        bool up = false;
        bool down = false;
        bool remove = false;
        bool operator==(const MetricButtons&) const = default;
    };

    // While `tray` finds no tray to show the item in, a note under the switch says so; none:
    // nothing is known of the tray, and nothing is said.
    MenuBarPreferences(SettingsStore& settings, const TrayStatus* tray, SensorReader readSensors = {},
                       QWidget* parent = nullptr);
    ~MenuBarPreferences() override;

    // The fixed sample the preview renders, the same on every machine: it shows what the
    // formats look like, not a reading.
    static MenuBarMonitorSnapshot previewSample();
    // The sensor picker's rows: the default, every reading but those named for one run of the
    // program only, and the stored choice when no reading has it.
    static std::vector<SensorRow> sensorRows(const std::vector<TemperatureReading>& sensors, const QString& stored);
    // Which of a metric row's buttons work, for row `index` of `count`.
    static MetricButtons metricButtons(int index, int count);
    static bool canAddMetric(const SettingsStore& settings);

    // Reads the sensors on a worker and shows them when they arrive (unless this section has
    // gone by then).
    void loadSensors();
    const std::vector<TemperatureReading>& sensors() const { return m_sensors; }

signals:
    void sensorsLoaded();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refreshPreview();
    void rebuildMetricList();
    void refreshAddMenuIcons();
    void rebuildSensorPicker();

    SettingsStore& m_settings;
    SensorReader m_readSensors;
    std::vector<TemperatureReading> m_sensors;
    bool m_loadedOnShow = false;
    QLabel* m_preview = nullptr;
    QWidget* m_previewBox = nullptr;
    QWidget* m_previewScroller = nullptr;
    QComboBox* m_sensorPicker = nullptr;
    QVBoxLayout* m_metricRows = nullptr;
    QLabel* m_count = nullptr;
    QWidget* m_addMetric = nullptr;
    QList<MenuBarMetric> m_listedMetrics;   // as the list last showed them
};
