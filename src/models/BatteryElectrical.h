#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

// Electrical details of the internal battery and the power adapter, each converted to a fixed
// unit and kept only inside its plausible range; anything missing, of the wrong kind or out of
// range is absent. A default-constructed value (all absent) is the empty one.
struct BatteryElectrical {
    std::optional<double> voltage;               // V, battery terminal
    std::optional<double> current;               // A, with the battery's sign
    std::optional<double> temperature;           // °C
    std::optional<qint64> currentCapacity;       // mAh, present charge
    std::optional<qint64> maximumCapacity;       // mAh, full charge
    std::optional<qint64> designCapacity;        // mAh, when new
    std::optional<double> adapterRatedWatts;     // W
    std::optional<double> adapterCurrentLimit;   // A
    std::optional<double> inputVoltage;          // V from external power
    std::optional<double> inputCurrent;          // A from external power
    std::optional<double> inputWatts;            // W from external power
    std::optional<double> systemWatts;           // W drawn by the whole machine

    bool operator==(const BatteryElectrical&) const = default;

    // Reads the battery's property dictionary (with its "BatteryData", "PowerTelemetryData" and
    // "AdapterDetails" sub-dictionaries) and the adapter's details (empty when unknown). The
    // adapter and input readings are kept only while plugged in. Never fails.
    static BatteryElectrical fromRegistry(const QVariantMap& properties, const QVariantMap& adapterDetails,
                                          bool pluggedIn);

    // Hundredths of a degree to degrees, kept within −20…100 °C. An invalid QVariant is a missing
    // value. Also used for the battery's temperature sensor.
    static std::optional<double> celsius(const QVariant& value);

    // value / divisor, kept when finite and within minimum…maximum (both ends included).
    static std::optional<double> scaledNumber(const QVariant& value, double divisor, double minimum, double maximum);

    // Milliamperes to amperes; a 32-bit register read as unsigned is taken as its signed value.
    // Kept when the magnitude is at most 100 A.
    static std::optional<double> amperes(const QVariant& value);

    // A capacity in mAh within 101…100000: the key in `properties`, else in `batteryData`, else
    // the fallback key in `batteryData`. Later places are tried only when the key is missing,
    // not when its value is rejected.
    static std::optional<qint64> capacity(const QString& key, const std::optional<QString>& fallbackKey,
                                          const QVariantMap& properties, const QVariantMap& batteryData);
};
