#include "services/TemperatureService.h"

#include "common/Localized.h"
#include "models/BatteryElectrical.h"
#include "platform/PowerSupplies.h"
#include "platform/SensorSource.h"

#include <QCollator>
#include <QSet>
#include <QUuid>

#include <algorithm>
#include <cmath>

namespace {

using platform::RawTemperature;

// Readings outside (0, 130) °C come from unconnected inputs or broken sensors.
bool plausible(double celsius) { return std::isfinite(celsius) && celsius > 0 && celsius < 130; }

// Driver names compare without regard to case, '-' and '_' alike: thermal zones and the hwmon
// chips the kernel makes of them do not always spell the name the same way.
QString normalisedChip(const QString& chip)
{
    QString n = chip.toLower();
    n.replace(QLatin1Char('-'), QLatin1Char('_'));
    return n;
}

bool isProcessorDriver(const QString& chip)
{
    static const QSet<QString> drivers{QStringLiteral("coretemp"), QStringLiteral("k10temp"), QStringLiteral("k8temp"),
                                       QStringLiteral("zenpower"), QStringLiteral("via_cputemp")};
    return drivers.contains(normalisedChip(chip));
}

bool isGraphicsDriver(const QString& chip)
{
    static const QSet<QString> drivers{QStringLiteral("amdgpu"), QStringLiteral("radeon"), QStringLiteral("nouveau"),
                                       QStringLiteral("i915"), QStringLiteral("xe")};
    return drivers.contains(normalisedChip(chip));
}

// The package temperature coretemp reports as well.
const QString packageZone = QStringLiteral("x86_pkg_temp");

// The summary also reads a name starting "TP", "TC" or "TE" as the processor's and "TG" as the
// graphics'. Chips that are neither yet start so by chance ("tg3" network cards, "tc74" or
// "tps…" sensors) are set behind a neutral word so they stay out of both groups.
QString otherChipName(const RawTemperature& raw)
{
    const QString name = QStringLiteral("%1 %2").arg(raw.chip, raw.label);
    const QString lead = name.left(2).toUpper();
    if (lead == QLatin1String("TP") || lead == QLatin1String("TC") || lead == QLatin1String("TE")
        || lead == QLatin1String("TG"))
        return QStringLiteral("Sensor %1").arg(name);
    return name;
}

// Names decide the grouping of the summary: "CPU" and "GPU" in a name put a reading into the
// processor or graphics group, "battery" makes it the battery's. Drivers whose names say neither
// get the word added; everything else keeps the name the kernel gives it.
QString nameOf(const RawTemperature& raw)
{
    switch (raw.origin) {
    case RawTemperature::Origin::chip:
        if (raw.ofBattery)
            return raw.label == raw.feature ? QStringLiteral("Battery %1").arg(raw.chip)
                                            : QStringLiteral("Battery %1 %2").arg(raw.chip, raw.label);
        if (isProcessorDriver(raw.chip))
            return QStringLiteral("CPU %1").arg(raw.label);
        if (isGraphicsDriver(raw.chip))
            return QStringLiteral("GPU %1").arg(raw.label);
        return otherChipName(raw);
    case RawTemperature::Origin::thermalZone:
        if (normalisedChip(raw.chip) == packageZone)
            return QStringLiteral("CPU %1").arg(raw.chip);
        return raw.chip;
    }
    return raw.chip;
}

// Identifies this run of the program in the ids of sensors that cannot say where they sit.
const QString& sessionIdentifier()
{
    static const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    return id;
}

QString idOf(const RawTemperature& raw, const QString& name, qint64 occurrence)
{
    if (raw.location.isEmpty())
        return QStringLiteral("session:%1:%2:%3").arg(sessionIdentifier(), name).arg(occurrence);
    switch (raw.origin) {
    case RawTemperature::Origin::chip:
        return QStringLiteral("hwmon:%1:%2:%3").arg(raw.chip, raw.location, raw.feature);
    case RawTemperature::Origin::thermalZone:
        return QStringLiteral("thermal:%1:%2").arg(raw.chip, raw.location);
    }
    return {};
}

// Most zones are also chips (the kernel registers a hwmon chip named after the zone's type), and
// the package zone repeats coretemp's package reading; such zones would count twice.
bool repeatsAChip(const RawTemperature& zone, const QSet<QString>& chips)
{
    const QString type = normalisedChip(zone.chip);
    return chips.contains(type) || (type == packageZone && chips.contains(QStringLiteral("coretemp")));
}

bool namesBattery(const TemperatureReading& r) { return r.name.contains(QLatin1String("battery"), Qt::CaseInsensitive); }

std::optional<double> mean(const std::vector<double>& values)
{
    if (values.empty())
        return std::nullopt;
    double sum = 0;
    for (double v : values)
        sum += v;
    return sum / double(values.size());
}

// Digits inside names compare by value and letter case is ignored, in the language of the interface.
QCollator nameCollator()
{
    QCollator collator = localizedCollator();
    collator.setNumericMode(true);
    return collator;
}

} // namespace

TemperatureService::TemperatureService()
    : TemperatureService(platform::systemSensorSource(), std::make_shared<platform::SysfsPowerSupplies>())
{
}

TemperatureService::TemperatureService(std::shared_ptr<const platform::SensorSource> sensors,
                                       std::shared_ptr<const platform::PowerSupplies> power)
    : m_sensors(std::move(sensors))
    , m_power(std::move(power))
{
}

TemperatureService::~TemperatureService() = default;

std::vector<TemperatureReading> TemperatureService::readSensors() const
{
    const std::vector<RawTemperature> raws = m_sensors ? m_sensors->temperatures() : std::vector<RawTemperature>{};

    QSet<QString> chips;
    for (const RawTemperature& raw : raws)
        if (raw.origin == RawTemperature::Origin::chip)
            chips.insert(normalisedChip(raw.chip));

    std::vector<TemperatureReading> readings;
    QHash<QString, qint64> occurrences;
    for (const RawTemperature& raw : raws) {
        if (!plausible(raw.celsius))
            continue;
        if (raw.origin == RawTemperature::Origin::thermalZone && repeatsAChip(raw, chips))
            continue;
        const QString name = nameOf(raw);
        const qint64 occurrence = occurrences.value(name, 0);
        occurrences.insert(name, occurrence + 1);
        readings.push_back(TemperatureReading{name, raw.celsius, idOf(raw, name, occurrence), std::nullopt});
    }

    // One reading per sensor, the first one read.
    QSet<QString> seen;
    std::vector<TemperatureReading> unique;
    for (TemperatureReading& r : readings)
        if (!seen.contains(r.id())) {
            seen.insert(r.id());
            unique.push_back(std::move(r));
        }
    std::sort(unique.begin(), unique.end(),
              [](const TemperatureReading& a, const TemperatureReading& b) { return a.id() < b.id(); });

    // Sensors that share a name are told apart by a channel, numbered in id order.
    QHash<QString, qint64> perName;
    for (const TemperatureReading& r : unique)
        perName[r.name] += 1;
    QHash<QString, qint64> next;
    for (TemperatureReading& r : unique)
        if (perName.value(r.name) > 1)
            r.channel = ++next[r.name];
    return unique;
}

std::optional<double> TemperatureService::smartBatteryTemperature() const
{
    if (!m_power)
        return std::nullopt;
    return BatteryElectrical::celsius(m_power->smartBatteryProperties().value(QStringLiteral("Temperature")));
}

TemperatureSnapshot TemperatureService::snapshot() const
{
    std::vector<TemperatureReading> readings = readSensors();
    std::erase_if(readings, [](const TemperatureReading& r) { return !plausible(r.celsius); });

    const QVariantMap smartBattery = m_power ? m_power->smartBatteryProperties() : QVariantMap();
    std::optional<double> battery = BatteryElectrical::celsius(smartBattery.value(QStringLiteral("Temperature")));
    const auto batteryNamed = std::find_if(readings.begin(), readings.end(), namesBattery);
    if (!battery) {
        if (batteryNamed != readings.end())
            battery = batteryNamed->celsius;
    } else if (batteryNamed == readings.end()) {
        // Named like the battery's hwmon chip, which newer kernels make of the same reading.
        const QString supply = smartBattery.value(QStringLiteral("Name")).toString();
        readings.push_back(TemperatureReading{
            supply.isEmpty() ? QStringLiteral("Battery") : QStringLiteral("Battery %1").arg(supply),
            *battery, QStringLiteral("battery:temperature"), std::nullopt});
    }

    TemperatureSnapshot s;
    std::vector<double> all;
    std::vector<double> processor;
    std::vector<double> graphics;
    for (const TemperatureReading& r : readings) {
        if (!plausible(r.celsius))
            continue;
        all.push_back(r.celsius);
        const QString upper = r.name.toUpper();
        if (upper.startsWith(QLatin1String("TP")) || upper.startsWith(QLatin1String("TC"))
            || upper.startsWith(QLatin1String("TE")) || upper.contains(QLatin1String("CPU"))
            || upper.contains(QLatin1String("SOC")))
            processor.push_back(r.celsius);
        if (upper.startsWith(QLatin1String("TG")) || upper.contains(QLatin1String("GPU")))
            graphics.push_back(r.celsius);
    }
    s.average = mean(all);
    if (!all.empty())
        s.maxValue = *std::max_element(all.begin(), all.end());
    s.sensorCount = qint64(all.size());
    s.cpu = mean(processor);
    s.gpu = mean(graphics);
    s.battery = battery;

    const QCollator collator = nameCollator();
    std::stable_sort(readings.begin(), readings.end(), [&](const TemperatureReading& a, const TemperatureReading& b) {
        return collator.compare(a.name, b.name) < 0;
    });
    s.readings = std::move(readings);
    return s;
}
