/*
 * Turns one battery snapshot into the display strings of the inspector. Small helpers attach unit
 * and decimals to readings that may be absent and pass the absence on, while power and capacity
 * ratio are derived from the electrical readings. The main function either stops at an empty-state
 * title or puts the strings into tiles and sections in a fixed order. Nothing is kept between
 * calls.
 */
#include "screens/monitors/BatteryInspectorText.h"

#include "common/Formatters.h"
#include "common/Localized.h"

namespace {

// Used where a value is formatted here: minutes, cycle count and condition. Measurements with a
// unit leave an absent value to formatMeasurement.
const QString kDash = QStringLiteral("—");

TelemetryLine line(const char* key, QString value)
{
    return TelemetryLine{localized(QString::fromLatin1(key)), std::move(value)};
}

QString watts(std::optional<double> value, int digits = 1)
{
    return formatMeasurement(value, QStringLiteral("W"), digits);
}

QString volts(std::optional<double> value)
{
    return formatMeasurement(value, QStringLiteral("V"), 2);
}

QString amperes(std::optional<double> value)
{
    return formatMeasurement(value, QStringLiteral("A"), 2);
}

QString milliampereHours(std::optional<qint64> value)
{
    // The whole number is widened to double while absence stays nullopt, so an unknown capacity is
    // not turned into 0 mAh.
    return formatMeasurement(value ? std::optional<double>(double(*value)) : std::nullopt, QStringLiteral("mAh"), 0);
}

QString minutes(std::optional<qint64> value)
{
    // Tests whether a value is there, not whether it is above zero: 0 minutes is formatted as a
    // number, and only an unknown time becomes the dash.
    return value ? localizedFormat(QStringLiteral("detail.minutes"), {*value}) : kDash;
}

} // namespace

std::optional<double> batteryPower(const BatteryElectrical& electrical)
{
    // A current of 0 A counts as known and gives 0 W. With 12.0 V and -1.5 A the result is -18 W.
    if (!electrical.voltage || !electrical.current)
        return std::nullopt;
    return *electrical.voltage * *electrical.current;
}

std::optional<double> capacityRatio(const BatteryElectrical& electrical)
{
    if (!electrical.maximumCapacity || !electrical.designCapacity || *electrical.designCapacity <= 0)
        return std::nullopt;
    // Converted before dividing, since whole-number division would lose the fraction: 4500 of 5000
    // mAh gives 0.9 and so 90, not 0.
    return double(*electrical.maximumCapacity) / double(*electrical.designCapacity) * 100.0;
}

BatteryInspectorText batteryInspectorText(const BatterySnapshot& battery)
{
    BatteryInspectorText text;
    if (!battery.isPresent) {
        text.emptyTitle = localized(QStringLiteral("dash.battery.noBattery"));
        return text;
    }
    const BatteryElectrical& e = battery.electrical;
    // Worked out once and shown twice, on the third tile and in the battery table, so both carry
    // the same figure.
    const std::optional<double> power = batteryPower(e);

    text.isPresent = true;
    text.chargeFraction = double(battery.percentage) / 100.0;
    text.charge = formatPercent(text.chargeFraction, 0);
    // The order of the tests matters: charging wins over plugged in, so a battery on mains that is
    // not charging reads as plugged in, and one with neither flag as on battery.
    text.chargeState = localized(battery.isCharging    ? QStringLiteral("dash.battery.charging")
                                 : battery.isPluggedIn ? QStringLiteral("dash.battery.pluggedIn")
                                                       : QStringLiteral("dash.battery.onBattery"));
    text.powerTiles = {
        line("power.input", watts(e.inputWatts)),
        line("power.system", watts(e.systemWatts)),
        line("power.batteryWatts", watts(power)),
    };
    const std::optional<QString> health = battery.localizedHealth();
    // The voltage and current titles serve two tables: the first takes the battery's own readings,
    // the last the adapter's input readings.
    text.sections = {
        TelemetrySection{localized(QStringLiteral("power.battery")),
                         {
                             line("power.voltage", volts(e.voltage)),
                             line("power.current", amperes(e.current)),
                             line("power.batteryWatts", watts(power)),
                             line("dash.card.temperature", formatMeasurement(e.temperature, QStringLiteral("°C"), 1)),
                             line("power.chargeTime", minutes(battery.timeToFullMinutes)),
                             line("detail.timeLeft", minutes(battery.timeToEmptyMinutes)),
                         }},
        TelemetrySection{localized(QStringLiteral("power.capacity")),
                         {
                             line("power.remaining", milliampereHours(e.currentCapacity)),
                             line("power.maximum", milliampereHours(e.maximumCapacity)),
                             line("power.design", milliampereHours(e.designCapacity)),
                             line("power.ratio", formatMeasurement(capacityRatio(e), QStringLiteral("%"), 0)),
                             line("detail.cycles", battery.cycleCount ? QString::number(*battery.cycleCount) : kDash),
                             line("detail.condition", health.value_or(kDash)),
                         }},
        TelemetrySection{localized(QStringLiteral("power.adapter")),
                         {
                             line("power.rated", watts(e.adapterRatedWatts, 0)),
                             line("power.input", watts(e.inputWatts)),
                             line("power.voltage", volts(e.inputVoltage)),
                             line("power.current", amperes(e.inputCurrent)),
                             line("power.currentLimit", amperes(e.adapterCurrentLimit)),
                             line("power.system", watts(e.systemWatts)),
                         }},
    };
    text.note = localized(QStringLiteral("power.note"));
    return text;
}
