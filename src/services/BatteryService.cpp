/*
 * Turns the property maps reported for the power supplies into one battery snapshot. snapshot()
 * takes the first source that calls itself an internal battery and reads its charge, state and
 * estimates through helpers that treat an entry of the wrong kind as missing. A second map then
 * supplies the cycle count and feeds the electrical figures, and a temperature service is made
 * only if those figures lack a temperature. Without such a source the result is a fixed snapshot
 * for a machine on mains power.
 */
#include "services/BatteryService.h"

#include "platform/PowerSupplies.h"
#include "services/TemperatureService.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// An integer entry; other kinds (text, a fraction) count as missing.
std::optional<qint64> integerEntry(const QVariantMap& d, const QString& key)
{
    // A missing key gives an invalid QVariant, which matches no case and ends as nullopt. The
    // stored type is tested because toLongLong() alone would also accept the text "42" as 42.
    const QVariant v = d.value(key);
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return v.toLongLong();
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        // Unsigned values beyond the signed range would come out negative, so they count as
        // missing.
        if (v.toULongLong() > qulonglong(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return v.toLongLong();
    default:
        return std::nullopt;
    }
}

std::optional<QString> textEntry(const QVariantMap& d, const QString& key)
{
    const QVariant v = d.value(key);
    if (v.typeId() != QMetaType::QString)
        return std::nullopt;
    return v.toString();
}

bool boolEntry(const QVariantMap& d, const QString& key)
{
    const QVariant v = d.value(key);
    // The number 1, the text "true" and a missing key all read as false; only a stored Bool can be
    // true.
    return v.typeId() == QMetaType::Bool && v.toBool();
}

// The estimates use 0 for "not yet known" and 65535 for "still calculating".
std::optional<qint64> minutes(std::optional<qint64> value)
{
    // Negative values and those above 65535 are dropped too, so a result that is present lies
    // between 1 and 65534.
    return value && *value >= 1 && *value <= 65534 ? value : std::nullopt;
}

BatterySnapshot noBattery()
{
    BatterySnapshot s;
    s.isPresent = false;
    s.percentage = 0;
    s.isCharging = false;
    s.isPluggedIn = true;
    return s;
}

// current × 100 ÷ maximum, truncated, in integers: in floating point 29 ÷ 100 × 100 comes out
// as 28.999… and truncates to 28.
qint64 batteryPercentage(qint64 current, qint64 maximum)
{
    // With no usable maximum the current figure is taken as a percentage already, which also
    // avoids dividing by zero: 57 stays 57 and 130 becomes 100.
    if (maximum <= 0)
        return std::clamp<qint64>(current, 0, 100);
    if (current <= 0)
        return 0;
    // A charge above the stated maximum is capped: 5200 of 5000 gives 100, not 104.
    if (current >= maximum)
        return 100;
    // Here 0 < current < maximum; only absurd capacities would overflow the product.
    if (current <= std::numeric_limits<qint64>::max() / 100)
        return current * 100 / maximum;
    // Dividing the maximum first avoids the overflow. The divisor cannot be zero, since the
    // maximum is larger than a current that already exceeds a hundredth of the qint64 range.
    return current / (maximum / 100);
}

} // namespace

BatteryService::BatteryService()
    : BatteryService(std::make_shared<platform::SysfsPowerSupplies>(),
                     [] { return std::make_unique<TemperatureService>(); })
{
}

BatteryService::BatteryService(std::shared_ptr<const platform::PowerSupplies> power,
                               TemperatureServiceFactory makeTemperatureService)
    : m_power(std::move(power))
    , m_makeTemperatureService(std::move(makeTemperatureService))
{
}

BatteryService::~BatteryService() = default;

QVariantMap BatteryService::smartBatteryProperties() const
{
    return m_power ? m_power->smartBatteryProperties() : QVariantMap();
}

BatterySnapshot BatteryService::snapshot() const
{
    if (!m_power)
        return noBattery();
    const std::vector<QVariantMap> sources = m_power->powerSourceDescriptions();
    const auto internal = std::find_if(sources.begin(), sources.end(), [](const QVariantMap& d) {
        return textEntry(d, QStringLiteral("Type")) == QStringLiteral("InternalBattery");
    });
    if (internal == sources.end())
        return noBattery();
    // Refers into sources, which therefore has to stay alive and unchanged until the last read
    // from d.
    const QVariantMap& d = *internal;

    BatterySnapshot s;
    const qint64 current = integerEntry(d, QStringLiteral("Current Capacity")).value_or(0);
    // Without a stated maximum, 100 lets the current figure pass through as a percentage: 57 × 100
    // ÷ 100 is 57.
    const qint64 maximum = integerEntry(d, QStringLiteral("Max Capacity")).value_or(100);
    s.percentage = batteryPercentage(current, maximum);
    // Any other text, or none, counts as running on battery, and that in turn lets the time to
    // empty be read below.
    s.isPluggedIn = textEntry(d, QStringLiteral("Power Source State")) == QStringLiteral("AC Power");
    s.isCharging = boolEntry(d, QStringLiteral("Is Charging"));
    s.health = textEntry(d, QStringLiteral("BatteryHealthCondition"));
    if (!s.health)
        s.health = textEntry(d, QStringLiteral("BatteryHealth"));
    // Each estimate is read only in the state it describes. On mains power without charging,
    // neither is set.
    if (!s.isPluggedIn)
        s.timeToEmptyMinutes = minutes(integerEntry(d, QStringLiteral("Time to Empty")));
    if (s.isCharging)
        s.timeToFullMinutes = minutes(integerEntry(d, QStringLiteral("Time to Full Charge")));

    const QVariantMap properties = m_power->smartBatteryProperties();
    s.electrical = BatteryElectrical::fromRegistry(properties, m_power->externalPowerAdapterDetails(), s.isPluggedIn);
    // Tried only after fromRegistry() has left the temperature empty. Both the factory and what it
    // returns may be null, and then the temperature stays empty. The service made here lives only
    // for this one reading.
    if (!s.electrical.temperature && m_makeTemperatureService)
        if (const std::unique_ptr<TemperatureMonitoring> temperatures = m_makeTemperatureService())
            s.electrical.temperature = temperatures->snapshot().battery;
    s.cycleCount = integerEntry(properties, QStringLiteral("CycleCount"));
    s.isPresent = true;
    return s;
}
