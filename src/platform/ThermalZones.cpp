/*
 * Reads the thermal zones below a sysfs root and judges how hot the machine runs. Both uses start
 * from zoneFolders(), which fixes the zone order: ThermalZoneSource::temperatures() turns zones
 * into plain readings, while machineThermalState() goes through readThermalZoneTrips() and
 * thermalStateOfZone() and keeps the hottest state. The files are read anew on each call, and an
 * unreadable one costs at most a zone or some of its trips, not the whole result.
 */
#include "platform/ThermalZones.h"

#include <algorithm>

namespace platform {

ThermalZoneSource::ThermalZoneSource(std::filesystem::path sysRoot)
    : m_sysRoot(std::move(sysRoot))
{
}

namespace {

// The thermal_zone<N> folders of <sysRoot>/class/thermal, by number.
std::vector<std::pair<qint64, std::filesystem::path>> zoneFolders(const std::filesystem::path& sysRoot)
{
    std::vector<std::pair<qint64, std::filesystem::path>> zones;
    std::error_code error;
    const std::filesystem::path thermal = sysRoot / "class" / "thermal";
    // With the error_code overloads a missing folder or a failed step ends the loop instead of
    // throwing, and the zones found so far are kept.
    for (std::filesystem::directory_iterator it(thermal, error), end; !error && it != end; it.increment(error)) {
        const QString name = QString::fromStdString(it->path().filename().string());
        static const QString prefix = QStringLiteral("thermal_zone");
        bool ok = false;
        // The whole rest of the name must be a number; a name without the prefix leaves `ok` false
        // and is skipped too.
        const qint64 number = name.startsWith(prefix) ? name.mid(prefix.size()).toLongLong(&ok) : 0;
        if (ok)
            zones.emplace_back(number, it->path());
    }
    // Directory order is arbitrary. Pairs compare by number first, so zone 2 comes before zone 10,
    // which a sort by name would reverse.
    std::sort(zones.begin(), zones.end());
    return zones;
}

std::optional<double> celsiusOf(const std::filesystem::path& file)
{
    const std::optional<QString> text = readSysfsAttribute(file);
    bool ok = false;
    const qint64 millidegrees = text ? text->toLongLong(&ok) : 0;
    // "45500" gives 45.5; `ok` tells a real 0 from a missing or malformed value.
    return ok ? std::optional<double>(double(millidegrees) / 1000.0) : std::nullopt;
}

std::optional<ThermalState> hotter(std::optional<ThermalState> a, std::optional<ThermalState> b)
{
    // An empty side does not count as nominal, so the result stays empty until some input has a
    // state.
    if (!a)
        return b;
    if (!b)
        return a;
    // Compares by the order of the enumerators, so ThermalState must stay listed from coolest to
    // hottest.
    return std::max(*a, *b);
}

// An empty list counts as not reached, so a kind of trip the zone lacks is passed over.
bool reached(double celsius, const std::vector<double>& trips)
{
    return std::any_of(trips.begin(), trips.end(), [&](double trip) { return celsius >= trip; });
}

} // namespace

std::optional<ThermalState> thermalStateOfZone(const ThermalZoneTrips& zone)
{
    if (zone.passive.empty() && zone.hot.empty() && zone.critical.empty())
        return std::nullopt;
    // Tested from the worst down, the first match wins: with passive 80, hot 95 and critical 105,
    // a zone at 97 is serious.
    if (reached(zone.celsius, zone.critical))
        return ThermalState::critical;
    if (reached(zone.celsius, zone.hot))
        return ThermalState::serious;
    if (reached(zone.celsius, zone.passive))
        return ThermalState::fair;
    return ThermalState::nominal;
}

std::optional<ThermalState> thermalStateOfReading(const RawTemperature& reading)
{
    if (!reading.highLimit && !reading.criticalLimit)
        return std::nullopt;
    // A limit at or below 0 °C is one the chip does not really have.
    const auto past = [&](const std::optional<double>& limit) { return limit && *limit > 0 && reading.celsius >= *limit; };
    if (past(reading.criticalLimit))
        return ThermalState::critical;
    if (past(reading.highLimit))
        return ThermalState::serious;
    return ThermalState::nominal;
}

std::vector<ThermalZoneTrips> readThermalZoneTrips(const std::filesystem::path& sysRoot)
{
    std::vector<ThermalZoneTrips> zones;
    // A zone whose mode cannot be read is kept, since an empty optional does not equal "disabled".
    for (const auto& [number, folder] : zoneFolders(sysRoot)) {
        // A disabled zone is one the kernel does not act on.
        if (readSysfsAttribute(folder / "mode") == QStringLiteral("disabled"))
            continue;
        const std::optional<double> celsius = celsiusOf(folder / "temp");
        if (!celsius)
            continue;
        ThermalZoneTrips zone;
        zone.celsius = *celsius;
        // There is no count to go by: trips are tried from 0 upwards, and the first one without a
        // readable type ends the list.
        for (int trip = 0;; ++trip) {
            const std::string prefix = "trip_point_" + std::to_string(trip);
            const std::optional<QString> type = readSysfsAttribute(folder / (prefix + "_type"));
            if (!type)
                break;
            const std::optional<double> at = celsiusOf(folder / (prefix + "_temp"));
            // Skips just this trip; later numbers may still hold usable ones.
            if (!at || *at <= 0)
                continue;
            if (*type == QStringLiteral("passive"))
                zone.passive.push_back(*at);
            else if (*type == QStringLiteral("hot"))
                zone.hot.push_back(*at);
            else if (*type == QStringLiteral("critical"))
                zone.critical.push_back(*at);
        }
        zones.push_back(std::move(zone));
    }
    return zones;
}

std::optional<ThermalState> machineThermalState(const std::filesystem::path& sysRoot, const SensorSource& chips)
{
    std::optional<ThermalState> state;
    for (const ThermalZoneTrips& zone : readThermalZoneTrips(sysRoot))
        state = hotter(state, thermalStateOfZone(zone));
    // Nominal is an answer too: one cool zone with a trip is enough to return here without asking
    // the chips.
    if (state)
        return state;
    for (const RawTemperature& reading : chips.temperatures())
        state = hotter(state, thermalStateOfReading(reading));
    return state;
}

std::vector<RawTemperature> ThermalZoneSource::temperatures() const
{
    std::vector<RawTemperature> readings;
    for (const auto& [number, folder] : zoneFolders(m_sysRoot)) {
        const std::optional<QString> type = readSysfsAttribute(folder / "type");
        const std::optional<QString> temp = readSysfsAttribute(folder / "temp");
        bool ok = false;
        const qint64 millidegrees = temp ? temp->toLongLong(&ok) : 0;
        // `ok` is still false when there was no temperature text, so this covers a missing file as
        // well as a malformed number.
        if (!type || type->isEmpty() || !ok)
            continue;
        RawTemperature reading;
        reading.origin = RawTemperature::Origin::thermalZone;
        reading.chip = *type;
        reading.location = sysfsLocation(m_sysRoot, folder);
        reading.celsius = double(millidegrees) / 1000.0;
        readings.push_back(std::move(reading));
    }
    return readings;
}

} // namespace platform
