#pragma once

#include "models/BatterySnapshot.h"

#include <QWidget>

#include <vector>

class QVBoxLayout;
class TelemetryRow;
class ThemedLabel;
class UsageBar;

// One battery snapshot in full: the charge with its state and a charge bar, three power figures,
// the battery, capacity and adapter tables, and a note on where the readings come from; without
// a battery, only an empty state. It keeps nothing but what it shows and reads no service: its
// owner hands it every new snapshot. Texts come from batteryInspectorText.
class BatteryInspector : public QWidget {
    Q_OBJECT
public:
    explicit BatteryInspector(const BatterySnapshot& battery, QWidget* parent = nullptr);

    void setBattery(const BatterySnapshot& battery);
    const BatterySnapshot& battery() const { return m_battery; }

    // The power tiles' figures in order (adapter input, system, battery); empty without a battery.
    const std::vector<ThemedLabel*>& tileValues() const { return m_tileValues; }
    // The table rows in order (battery, capacity, adapter); empty without a battery.
    const std::vector<TelemetryRow*>& tableRows() const { return m_rows; }

private:
    void build();
    void fill();

    BatterySnapshot m_battery;
    QVBoxLayout* m_layout = nullptr;
    QWidget* m_body = nullptr;
    ThemedLabel* m_charge = nullptr;
    ThemedLabel* m_state = nullptr;
    UsageBar* m_bar = nullptr;
    std::vector<ThemedLabel*> m_tileValues;
    std::vector<ThemedLabel*> m_sectionTitles;
    std::vector<TelemetryRow*> m_rows;
};
