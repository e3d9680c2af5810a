/*
 * Turns a battery's property dictionary into readings in fixed units, leaving out whatever is not
 * a number or falls outside its range. fromRegistry chooses the dictionary and key for each
 * reading, and scaledNumber then divides and checks the range, also on behalf of celsius and
 * capacity. Currents go through amperes instead, which works on whole numbers because it may have
 * to restore a lost sign. No state is shared, and a rejected reading leaves the others as they
 * are.
 */
#include "models/BatteryElectrical.h"
#include "platform/PropertyListValue.h"

#include <QVariantHash>

#include <cmath>
#include <limits>

namespace {

// Only numbers count: a text that happens to hold digits is as good as a missing value.
std::optional<double> doubleOf(const QVariant& value)
{
    if (!platform::isPropertyListNumber(value))
        return std::nullopt;
    return value.toDouble();
}

// The value as a signed 64-bit integer, fractions cut towards zero. Values that do not fit
// (non-finite, or beyond the signed range) give nothing rather than a wrapped number.
std::optional<qint64> integerOf(const QVariant& value)
{
    if (!platform::isPropertyListNumber(value))
        return std::nullopt;
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = std::trunc(value.toDouble());
        // The limit sits just under 2^63 (about 9.223e18), so the cast below can't overflow; the
        // few doubles in between are refused as well.
        if (!std::isfinite(d) || d < -9.2e18 || d > 9.2e18)
            return std::nullopt;
        return static_cast<qint64>(d);
    }
    case QMetaType::ULongLong:
    case QMetaType::ULong: {
        const qulonglong u = value.toULongLong();
        // From 2^63 upwards the cast would turn the value negative.
        if (u > static_cast<qulonglong>(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return static_cast<qint64>(u);
    }
    default:
        return value.toLongLong();
    }
}

// A sub-dictionary counts only when it is one; anything else reads as empty.
QVariantMap dictionaryOf(const QVariantMap& properties, const QString& key)
{
    const QVariant value = properties.value(key);
    switch (value.typeId()) {
    case QMetaType::QVariantMap:
        return value.toMap();
    case QMetaType::QVariantHash: {
        QVariantMap map;
        const QVariantHash hash = value.toHash();
        for (auto it = hash.constBegin(); it != hash.constEnd(); ++it)
            map.insert(it.key(), it.value());
        return map;
    }
    default:
        return {};
    }
}

// The value under `key` in `first` when the key is there (whatever it holds), else in `second`.
QVariant firstPresent(const QString& key, const QVariantMap& first, const QVariantMap& second)
{
    if (auto it = first.constFind(key); it != first.constEnd())
        return *it;
    return second.value(key);
}

// The cast has no range check of its own, so callers must pass a bounded value; here scaledNumber
// has capped it at 100000. Fractions are cut: 4382.9 gives 4382.
std::optional<qint64> toInteger(std::optional<double> value)
{
    if (!value)
        return std::nullopt;
    return static_cast<qint64>(*value);
}

} // namespace

std::optional<double> BatteryElectrical::scaledNumber(const QVariant& value, double divisor, double minimum,
                                                      double maximum)
{
    const std::optional<double> number = doubleOf(value);
    if (!number)
        return std::nullopt;
    const double result = *number / divisor;
    // The limits apply to the divided value, in the result's unit: a voltage of 12600 becomes 12.6
    // and is kept, 500 becomes 0.5 and is dropped. NaN needs the finite test, as both comparisons
    // are false for it.
    if (!std::isfinite(result) || result < minimum || result > maximum)
        return std::nullopt;
    return result;
}

std::optional<double> BatteryElectrical::amperes(const QVariant& value)
{
    std::optional<qint64> raw = integerOf(value);
    if (!raw)
        return std::nullopt;
    // For example 4294965696 lies in the upper half of the 32-bit range, so 2^32 is taken off,
    // leaving -1600, or -1.6 A. A value that arrives as -1600 is below that half and passes
    // unchanged.
    constexpr qint64 k2to31 = qint64(1) << 31;
    constexpr qint64 k2to32 = qint64(1) << 32;
    // A negative 32-bit current that was read back as unsigned.
    if (*raw >= k2to31 && *raw <= k2to32 - 1)
        *raw -= k2to32;
    const double result = static_cast<double>(*raw) / 1000.0;
    // Checked after the sign is restored; before that, the example above would read as some 4.29
    // million amperes and be lost.
    if (std::abs(result) > 100)
        return std::nullopt;
    return result;
}

std::optional<double> BatteryElectrical::celsius(const QVariant& value)
{
    // 2985 becomes 29.85 °C.
    return scaledNumber(value, 100, -20, 100);
}

std::optional<qint64> BatteryElectrical::capacity(const QString& key, const std::optional<QString>& fallbackKey,
                                                  const QVariantMap& properties, const QVariantMap& batteryData)
{
    QVariant found;
    if (properties.contains(key))
        found = properties.value(key);
    else if (batteryData.contains(key))
        found = batteryData.value(key);
    else if (fallbackKey && batteryData.contains(*fallbackKey))
        found = batteryData.value(*fallbackKey);
    else
        return std::nullopt;
    // The range is tested before the fraction is cut, so 100.5 is dropped.
    return toInteger(scaledNumber(found, 1, 101, 100000));
}

BatteryElectrical BatteryElectrical::fromRegistry(const QVariantMap& properties, const QVariantMap& adapterDetails,
                                                  bool pluggedIn)
{
    // A missing sub-dictionary reads as empty, so its lookups give invalid values and the readings
    // end up absent.
    const QVariantMap batteryData = dictionaryOf(properties, QStringLiteral("BatteryData"));
    const QVariantMap telemetry = dictionaryOf(properties, QStringLiteral("PowerTelemetryData"));
    const QVariantMap registryAdapter = dictionaryOf(properties, QStringLiteral("AdapterDetails"));

    BatteryElectrical e;
    e.voltage = scaledNumber(properties.value(QStringLiteral("Voltage")), 1000, 1, 60);
    const QString instant = QStringLiteral("InstantAmperage");
    // Presence alone decides: an InstantAmperage that is rejected leaves the current absent,
    // without trying Amperage.
    e.current = amperes(properties.contains(instant) ? properties.value(instant)
                                                     : properties.value(QStringLiteral("Amperage")));
    e.temperature = celsius(properties.value(QStringLiteral("Temperature")));
    // The lower limit is 0, unlike the 101 in capacity(), so that a fully drained battery still
    // has a reading.
    e.currentCapacity = toInteger(scaledNumber(
        firstPresent(QStringLiteral("AppleRawCurrentCapacity"), properties, batteryData), 1, 0, 100000));
    e.maximumCapacity = capacity(QStringLiteral("AppleRawMaxCapacity"), QStringLiteral("FullChargeCapacity"),
                                 properties, batteryData);
    e.designCapacity = capacity(QStringLiteral("DesignCapacity"), std::nullopt, properties, batteryData);

    if (pluggedIn) {
        // The choice is made key by key, so the watts may come from adapterDetails and the current
        // limit from the registry's own dictionary.
        e.adapterRatedWatts = scaledNumber(firstPresent(QStringLiteral("Watts"), adapterDetails, registryAdapter),
                                           1, 1, 1000);
        e.adapterCurrentLimit = scaledNumber(
            firstPresent(QStringLiteral("Current"), adapterDetails, registryAdapter), 1000, 0, 50);
        e.inputVoltage = scaledNumber(telemetry.value(QStringLiteral("SystemVoltageIn")), 1000, 1, 60);
        e.inputCurrent = scaledNumber(telemetry.value(QStringLiteral("SystemCurrentIn")), 1000, 0, 50);
        e.inputWatts = scaledNumber(telemetry.value(QStringLiteral("SystemPowerIn")), 1000, 0, 1000);
    }
    // Outside the branch above, since the machine draws power on battery too.
    e.systemWatts = scaledNumber(telemetry.value(QStringLiteral("SystemLoad")), 1000, 0, 1000);
    return e;
}
