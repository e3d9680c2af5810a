#pragma once

#include "common/AppearanceMode.h"
#include "common/MenuBarDisplayStyle.h"
#include "common/MenuBarMetric.h"
#include "common/MenuBarRefreshRate.h"
#include "models/RemovalMode.h"
#include "models/TemperatureSource.h"

#include <QList>
#include <QObject>
#include <QString>

namespace platform {
class UserDefaults;
}

// The application's whole configuration. Each setting is loaded from user defaults when the
// store is created and written back, under the setting's own name, on every assignment (even of
// an equal value). Load corrections (an unknown name, an out-of-range number, a permanent removal
// mode without advanced mode) change only the loaded value, never what is stored; assignments are
// not validated. Main thread only.
//
// Each assignment emits aboutToChange() first, then stores and writes the value, then emits the
// setting's own change signal with the new value.
class SettingsStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(AppearanceMode appearance READ appearance WRITE setAppearance NOTIFY appearanceChanged)
    Q_PROPERTY(bool autoScanOnLaunch READ autoScanOnLaunch WRITE setAutoScanOnLaunch NOTIFY autoScanOnLaunchChanged)
    Q_PROPERTY(RemovalMode removalMode READ removalMode WRITE setRemovalMode NOTIFY removalModeChanged)
    Q_PROPERTY(bool advancedMode READ advancedMode WRITE setAdvancedMode NOTIFY advancedModeChanged)
    Q_PROPERTY(bool showRiskyItems READ showRiskyItems WRITE setShowRiskyItems NOTIFY showRiskyItemsChanged)
    Q_PROPERTY(bool menuBarMonitor READ menuBarMonitor WRITE setMenuBarMonitor NOTIFY menuBarMonitorChanged)
    Q_PROPERTY(QList<MenuBarMetric> menuBarMetrics READ menuBarMetrics WRITE setMenuBarMetrics NOTIFY menuBarMetricsChanged)
    Q_PROPERTY(MenuBarDisplayStyle menuBarDisplayStyle READ menuBarDisplayStyle WRITE setMenuBarDisplayStyle NOTIFY menuBarDisplayStyleChanged)
    Q_PROPERTY(MenuBarRefreshRate menuBarRefreshRate READ menuBarRefreshRate WRITE setMenuBarRefreshRate NOTIFY menuBarRefreshRateChanged)
    Q_PROPERTY(bool menuBarShowIcon READ menuBarShowIcon WRITE setMenuBarShowIcon NOTIFY menuBarShowIconChanged)
    Q_PROPERTY(bool menuBarMemoryBytes READ menuBarMemoryBytes WRITE setMenuBarMemoryBytes NOTIFY menuBarMemoryBytesChanged)
    Q_PROPERTY(bool menuBarDiskPercent READ menuBarDiskPercent WRITE setMenuBarDiskPercent NOTIFY menuBarDiskPercentChanged)
    Q_PROPERTY(bool menuBarFahrenheit READ menuBarFahrenheit WRITE setMenuBarFahrenheit NOTIFY menuBarFahrenheitChanged)
    Q_PROPERTY(bool menuBarSeparators READ menuBarSeparators WRITE setMenuBarSeparators NOTIFY menuBarSeparatorsChanged)
    Q_PROPERTY(QString menuBarSensorID READ menuBarSensorID WRITE setMenuBarSensorID NOTIFY menuBarSensorIDChanged)
    Q_PROPERTY(double menuBarFontSize READ menuBarFontSize WRITE setMenuBarFontSize NOTIFY menuBarFontSizeChanged)
    Q_PROPERTY(bool menuBarExpandedDetails READ menuBarExpandedDetails WRITE setMenuBarExpandedDetails NOTIFY menuBarExpandedDetailsChanged)
    Q_PROPERTY(qint64 downloadsThresholdMB READ downloadsThresholdMB WRITE setDownloadsThresholdMB NOTIFY downloadsThresholdMBChanged)
    Q_PROPERTY(TemperatureSource temperatureSource READ temperatureSource WRITE setTemperatureSource NOTIFY temperatureSourceChanged)

public:
    // Registers the defaults (in memory only) and loads every setting; writes nothing.
    explicit SettingsStore(platform::UserDefaults& defaults, QObject* parent = nullptr);

    platform::UserDefaults& defaults() const { return m_defaults; }

    AppearanceMode appearance() const { return m_appearance; }
    bool autoScanOnLaunch() const { return m_autoScanOnLaunch; }
    RemovalMode removalMode() const { return m_removalMode; }
    bool advancedMode() const { return m_advancedMode; }
    bool showRiskyItems() const { return m_showRiskyItems; }
    bool menuBarMonitor() const { return m_menuBarMonitor; }
    QList<MenuBarMetric> menuBarMetrics() const { return m_menuBarMetrics; }
    MenuBarDisplayStyle menuBarDisplayStyle() const { return m_menuBarDisplayStyle; }
    MenuBarRefreshRate menuBarRefreshRate() const { return m_menuBarRefreshRate; }
    bool menuBarShowIcon() const { return m_menuBarShowIcon; }
    bool menuBarMemoryBytes() const { return m_menuBarMemoryBytes; }
    bool menuBarDiskPercent() const { return m_menuBarDiskPercent; }
    bool menuBarFahrenheit() const { return m_menuBarFahrenheit; }
    bool menuBarSeparators() const { return m_menuBarSeparators; }
    QString menuBarSensorID() const { return m_menuBarSensorID; }
    double menuBarFontSize() const { return m_menuBarFontSize; }   // points
    bool menuBarExpandedDetails() const { return m_menuBarExpandedDetails; }
    qint64 downloadsThresholdMB() const { return m_downloadsThresholdMB; }
    TemperatureSource temperatureSource() const { return m_temperatureSource; }

    void setAppearance(AppearanceMode value);
    void setAutoScanOnLaunch(bool value);
    void setRemovalMode(RemovalMode value);
    // Turning advanced mode off leaves removalMode as it is; usesPermanentDelete() turns false.
    void setAdvancedMode(bool value);
    void setShowRiskyItems(bool value);
    void setMenuBarMonitor(bool value);
    void setMenuBarMetrics(const QList<MenuBarMetric>& value);
    void setMenuBarDisplayStyle(MenuBarDisplayStyle value);
    void setMenuBarRefreshRate(MenuBarRefreshRate value);
    void setMenuBarShowIcon(bool value);
    void setMenuBarMemoryBytes(bool value);
    void setMenuBarDiskPercent(bool value);
    void setMenuBarFahrenheit(bool value);
    void setMenuBarSeparators(bool value);
    void setMenuBarSensorID(const QString& value);
    void setMenuBarFontSize(double value);
    void setMenuBarExpandedDetails(bool value);
    void setDownloadsThresholdMB(qint64 value);
    void setTemperatureSource(TemperatureSource value);

    // Permanent deletion is proposed only while advanced mode is on.
    bool usesPermanentDelete() const;

    // Swaps the metric with its neighbour `offset` places away (-1 up, +1 down); nothing happens
    // when the metric is not shown or the neighbour would fall outside the list.
    Q_INVOKABLE void moveMenuBarMetric(MenuBarMetric metric, int offset);
    // Adds at the end, unless it is shown already or four are shown; or removes every occurrence,
    // unless fewer than two metrics are shown, so the list never empties.
    Q_INVOKABLE void setMenuBarMetricEnabled(MenuBarMetric metric, bool enabled);
    // The metrics not shown, in case order.
    QList<MenuBarMetric> availableMenuBarMetrics() const;

    static constexpr qsizetype kMaxMenuBarMetrics = 4;

signals:
    void aboutToChange();
    void appearanceChanged(AppearanceMode value);
    void autoScanOnLaunchChanged(bool value);
    void removalModeChanged(RemovalMode value);
    void advancedModeChanged(bool value);
    void showRiskyItemsChanged(bool value);
    void menuBarMonitorChanged(bool value);
    void menuBarMetricsChanged(const QList<MenuBarMetric>& value);
    void menuBarDisplayStyleChanged(MenuBarDisplayStyle value);
    void menuBarRefreshRateChanged(MenuBarRefreshRate value);
    void menuBarShowIconChanged(bool value);
    void menuBarMemoryBytesChanged(bool value);
    void menuBarDiskPercentChanged(bool value);
    void menuBarFahrenheitChanged(bool value);
    void menuBarSeparatorsChanged(bool value);
    void menuBarSensorIDChanged(const QString& value);
    void menuBarFontSizeChanged(double value);
    void menuBarExpandedDetailsChanged(bool value);
    void downloadsThresholdMBChanged(qint64 value);
    void temperatureSourceChanged(TemperatureSource value);

private:
    template <typename T, typename... SignalArgs>
    void assign(T& field, T value, const QString& key, const QVariant& stored,
                void (SettingsStore::*changed)(SignalArgs...));

    platform::UserDefaults& m_defaults;
    AppearanceMode m_appearance = AppearanceMode::system;
    bool m_autoScanOnLaunch = false;
    RemovalMode m_removalMode = RemovalMode::trash;
    bool m_advancedMode = false;
    bool m_showRiskyItems = false;
    bool m_menuBarMonitor = false;
    QList<MenuBarMetric> m_menuBarMetrics;
    MenuBarDisplayStyle m_menuBarDisplayStyle = MenuBarDisplayStyle::detailed;
    MenuBarRefreshRate m_menuBarRefreshRate = MenuBarRefreshRate::balanced;
    bool m_menuBarShowIcon = true;
    bool m_menuBarMemoryBytes = false;
    bool m_menuBarDiskPercent = false;
    bool m_menuBarFahrenheit = false;
    bool m_menuBarSeparators = false;
    QString m_menuBarSensorID;
    double m_menuBarFontSize = 12;
    bool m_menuBarExpandedDetails = true;
    qint64 m_downloadsThresholdMB = 100;
    TemperatureSource m_temperatureSource = TemperatureSource::average;
};
