#pragma once

#include <QVariantMap>

#include <filesystem>
#include <vector>

namespace platform {

// The machine's batteries and power adapters, described in the dictionaries the battery readings
// are built from. Every call reads afresh. Numbers are qint64 in the dictionaries' units: mV, mA,
// mW, mAh, hundredths of a degree Celsius, minutes.
class PowerSupplies {
public:
    virtual ~PowerSupplies() = default;

    // One description per battery or UPS: "Type" ("InternalBattery" for the machine's own battery,
    // "Accessory" for a device's, "UPS"), "Name", "Current Capacity" and "Max Capacity",
    // "Power Source State" ("AC Power" or "Battery Power"), "Is Charging" (bool), "BatteryHealth"
    // (text), "Time to Empty" and "Time to Full Charge". Entries that are unknown are left out.
    virtual std::vector<QVariantMap> powerSourceDescriptions() const = 0;

    // The first internal battery's electrical properties: "Name", "Voltage", "InstantAmperage"
    // (negative while discharging), "Temperature", "AppleRawCurrentCapacity",
    // "AppleRawMaxCapacity", "DesignCapacity", "CycleCount" and "PowerTelemetryData" (a dictionary
    // with "SystemLoad", "SystemVoltageIn", "SystemCurrentIn", "SystemPowerIn"). Empty when there
    // is no battery.
    virtual QVariantMap smartBatteryProperties() const = 0;

    // The connected adapter: "Name", "Watts" (what it is rated for, as a double) and "Current" (the
    // most it may deliver), each when the adapter tells it. Empty when none is connected.
    virtual QVariantMap externalPowerAdapterDetails() const = 0;
};

// Reads <sysRoot>/class/power_supply. The kernel reports µV, µA, µW, µWh or µAh, tenths of a
// degree and seconds; they are converted to the units above. Capacities a battery gives as energy
// are turned into charge with its design voltage (else its present voltage).
class SysfsPowerSupplies final : public PowerSupplies {
public:
    explicit SysfsPowerSupplies(std::filesystem::path sysRoot = "/sys");

    std::vector<QVariantMap> powerSourceDescriptions() const override;
    QVariantMap smartBatteryProperties() const override;
    QVariantMap externalPowerAdapterDetails() const override;

private:
    std::filesystem::path m_sysRoot;
};

} // namespace platform
