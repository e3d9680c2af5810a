/*
 * Reads battery and adapter attributes from sysfs and turns them into dictionaries with fixed keys
 * and units. Each public method lists the supply folders anew through supplies(), picks the ones
 * it needs with the classification methods of Supply and converts their numbers; no reading is
 * kept between calls. Attributes are read one at a time when asked for, so two values in one
 * dictionary can come from slightly different moments. A missing or non-numeric attribute becomes
 * an empty optional, which leads the code to try another source, assume a default or leave a key
 * out.
 */
#include "platform/PowerSupplies.h"

#include "platform/SensorSource.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace platform {

namespace {

// One folder of class/power_supply.
struct Supply {
    QString name;
    std::filesystem::path folder;

    std::optional<QString> text(const char* attribute) const { return readSysfsAttribute(folder / attribute); }

    // Text that is not a whole number, or does not fit in 64 bits, leaves `ok` false and counts as
    // missing, not as 0. The same goes for an unreadable attribute, since `ok` starts out false.
    std::optional<qint64> number(const char* attribute) const
    {
        const std::optional<QString> value = text(attribute);
        bool ok = false;
        const qint64 n = value ? value->toLongLong(&ok) : 0;
        return ok ? std::optional<qint64>(n) : std::nullopt;
    }

    // A strictly positive reading; zero is what many drivers report for "not measured".
    std::optional<qint64> positive(const char* attribute) const
    {
        const std::optional<qint64> n = number(attribute);
        return n && *n > 0 ? n : std::nullopt;
    }

    QString type() const { return text("type").value_or(QString()); }
    QString status() const { return text("status").value_or(QString()); }
    // "Device" marks a peripheral's battery or charger (a mouse, a headset), not the machine's.
    bool ofPeripheral() const { return text("scope") == QStringLiteral("Device"); }
    bool isBattery() const { return type() == QStringLiteral("Battery"); }
    // A battery without a readable `present` attribute is taken to be there; an explicit 0, as for
    // an empty bay, rules it out.
    bool isInternalBattery() const { return isBattery() && !ofPeripheral() && number("present").value_or(1) != 0; }
    // Any type other than battery or UPS counts as an adapter, so mains and the USB kinds need no
    // list of their own. The test for empty matters because an unreadable type would otherwise
    // pass both comparisons.
    bool isAdapter() const
    {
        const QString t = type();
        return !t.isEmpty() && t != QStringLiteral("Battery") && t != QStringLiteral("UPS") && !ofPeripheral();
    }
    // Compared with > 0 rather than == 1, because the kernel also reports 2, for a supply with
    // programmable voltage.
    bool isOnline() const { return number("online").value_or(0) > 0; }
};

std::vector<Supply> supplies(const std::filesystem::path& sysRoot)
{
    std::vector<Supply> all;
    std::error_code error;
    const std::filesystem::path folder = sysRoot / "class" / "power_supply";
    // The error_code forms report failure instead of throwing: a missing folder gives an empty
    // list, and a failure midway ends the loop with the entries found so far.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        all.push_back(Supply{QString::fromStdString(it->path().filename().string()), it->path()});
    // Directory order is unspecified, so sorting is what makes "first battery" and "first adapter"
    // mean the same supply on each call. The names compare as text: BAT0 precedes BAT1, but BAT10
    // precedes BAT2.
    std::sort(all.begin(), all.end(), [](const Supply& a, const Supply& b) { return a.name < b.name; });
    return all;
}

// The result points into `all` and holds only while that vector lives unchanged; null means there
// is no such battery.
const Supply* firstInternalBattery(const std::vector<Supply>& all)
{
    const auto it = std::find_if(all.begin(), all.end(), [](const Supply& s) { return s.isInternalBattery(); });
    return it == all.end() ? nullptr : &*it;
}

const Supply* firstOnlineAdapter(const std::vector<Supply>& all)
{
    const auto it = std::find_if(all.begin(), all.end(), [](const Supply& s) { return s.isAdapter() && s.isOnline(); });
    return it == all.end() ? nullptr : &*it;
}

// On external power when an adapter says it is online. A machine whose adapters are not listed
// is judged by its battery: anything but discharging means something else feeds it.
bool pluggedIn(const std::vector<Supply>& all, const Supply& battery)
{
    // One listed adapter is enough to settle the answer. If it is offline the result is false,
    // even when the battery reads "Full".
    if (std::any_of(all.begin(), all.end(), [](const Supply& s) { return s.isAdapter(); }))
        return firstOnlineAdapter(all) != nullptr;
    const QString status = battery.status();
    // These three readings alone count as external power; "Unknown" or an unreadable status gives
    // false.
    return status == QStringLiteral("Charging") || status == QStringLiteral("Full")
           || status == QStringLiteral("Not charging");
}

QVariant integer(qint64 value) { return QVariant::fromValue(value); }

// Halves go away from zero, so 2.5 becomes 3 and -2.5 becomes -3, and both directions of current
// round alike.
qint64 rounded(double value) { return qint64(std::llround(value)); }

// µAh, or µWh turned into µAh with the design voltage (else the present one).
std::optional<double> chargeMicroampHours(const Supply& battery, const char* charge, const char* energy)
{
    // A direct charge reading wins and needs no voltage.
    if (const std::optional<qint64> c = battery.number(charge))
        return double(*c);
    const std::optional<qint64> e = battery.number(energy);
    // The voltage is the divisor below, so a reading of 0 must count as missing.
    std::optional<qint64> volts = battery.positive("voltage_min_design");
    if (!volts)
        volts = battery.positive("voltage_now");
    if (!e || !volts)
        return std::nullopt;
    // µWh divided by µV gives Ah, and the factor 1e6 brings that to µAh: 50000000 µWh at 11400000
    // µV is about 4385965 µAh, or 4386 mAh once rounded.
    return double(*e) * 1e6 / double(*volts);
}

// The battery's current in µA, negative while it discharges. Drivers disagree on the sign they
// report, so the status decides it; a battery that only reports power has it divided by voltage.
std::optional<double> signedCurrentMicroamps(const Supply& battery)
{
    std::optional<double> current;
    // A current of 0 is accepted as a real reading, unlike a voltage of 0, which could not be
    // divided by.
    if (const std::optional<qint64> c = battery.number("current_now"))
        current = double(*c);
    else if (const std::optional<qint64> p = battery.number("power_now"))
        if (const std::optional<qint64> v = battery.positive("voltage_now"))
            current = double(*p) * 1e6 / double(*v);
    if (!current)
        return std::nullopt;
    const QString status = battery.status();
    // The magnitude is taken first, so 1500000 and -1500000 both come out as -1500000 here.
    if (status == QStringLiteral("Discharging"))
        return -std::abs(*current);
    if (status == QStringLiteral("Charging"))
        return std::abs(*current);
    // With any other status, such as "Full", the driver's own sign stands.
    return current;
}

// Power in µW: the reported one, else voltage × current.
std::optional<double> powerMicrowatts(const Supply& supply)
{
    if (const std::optional<qint64> p = supply.number("power_now"))
        return std::abs(double(*p));
    const std::optional<qint64> v = supply.number("voltage_now");
    const std::optional<qint64> c = supply.number("current_now");
    // µV times µA is a millionth of a µW, hence the division: 12000000 µV * 2000000 µA / 1e6 =
    // 24000000 µW, which is 24 W.
    if (v && c)
        return std::abs(double(*v) * double(*c) / 1e6);
    return std::nullopt;
}

// Minutes until empty (or full, with `toFull`): the driver's own estimate when it gives one,
// else the charge left to go divided by the present rate of flow.
std::optional<qint64> minutesLeft(const Supply& battery, bool toFull)
{
    // Whole minutes only: 3599 seconds give 59. The estimate is taken before the status is looked
    // at.
    if (const std::optional<qint64> seconds = battery.number(toFull ? "time_to_full_now" : "time_to_empty_now"))
        return *seconds / 60;
    if (battery.status() != (toFull ? QStringLiteral("Charging") : QStringLiteral("Discharging")))
        return std::nullopt;

    // Emptying has the whole present amount to go, filling only the gap: with 30 Wh now and 50 Wh
    // when full, that is 30 or 20 Wh.
    const auto remaining = [&](const char* now, const char* full) -> std::optional<double> {
        const std::optional<qint64> n = battery.number(now);
        if (!n)
            return std::nullopt;
        if (!toFull)
            return double(*n);
        const std::optional<qint64> f = battery.number(full);
        return f ? std::optional<double>(double(*f - *n)) : std::nullopt;
    };
    std::optional<double> left;
    std::optional<double> rate;
    // Amount and rate have to be of one kind for the quotient to be hours: µWh goes with µW, µAh
    // with µA. Once the energy amount is known the charge attributes are not tried, even if no
    // power can be told.
    if ((left = remaining("energy_now", "energy_full")))
        rate = powerMicrowatts(battery);
    else if ((left = remaining("charge_now", "charge_full")))
        if (const std::optional<qint64> c = battery.number("current_now"))
            rate = std::abs(double(*c));
    // A rate of 0 would divide by zero, and the amount is negative when the present charge exceeds
    // the full one; neither gives a time.
    if (!left || !rate || *rate <= 0 || *left < 0)
        return std::nullopt;
    // 30000000 µWh at 12000000 µW is 2.5 hours, so 150 minutes; the cast drops any fraction.
    return qint64(*left / *rate * 60.0);
}

// Expects a battery or a UPS, which is what powerSourceDescriptions() lets through; whatever is
// not a battery is labelled "UPS". `all` is needed because external power is judged by the
// adapters first, not by `source` alone.
QVariantMap description(const std::vector<Supply>& all, const Supply& source)
{
    QVariantMap d;
    if (source.isBattery())
        d.insert(QStringLiteral("Type"),
                 source.ofPeripheral() ? QStringLiteral("Accessory") : QStringLiteral("InternalBattery"));
    else
        d.insert(QStringLiteral("Type"), QStringLiteral("UPS"));
    d.insert(QStringLiteral("Name"), source.name);

    // The charge as now against full, in whatever unit the driver offers; the percentage comes
    // from their ratio.
    if (const std::optional<qint64> percent = source.number("capacity")) {
        // The kernel's `capacity` is already a percentage, so the matching maximum is 100.
        d.insert(QStringLiteral("Current Capacity"), integer(*percent));
        d.insert(QStringLiteral("Max Capacity"), integer(100));
    } else {
        // Both numbers must come from the same pair, since µWh against µAh would make no ratio.
        // The first complete pair wins, and with none both keys stay out.
        for (const auto& [now, full] : {std::pair{"energy_now", "energy_full"}, std::pair{"charge_now", "charge_full"}}) {
            const std::optional<qint64> n = source.number(now);
            const std::optional<qint64> f = source.number(full);
            if (n && f) {
                d.insert(QStringLiteral("Current Capacity"), integer(*n));
                d.insert(QStringLiteral("Max Capacity"), integer(*f));
                break;
            }
        }
    }

    const bool external = pluggedIn(all, source);
    d.insert(QStringLiteral("Power Source State"), external ? QStringLiteral("AC Power") : QStringLiteral("Battery Power"));
    d.insert(QStringLiteral("Is Charging"), source.status() == QStringLiteral("Charging"));

    // "Unknown" is the kernel's way of saying it has no verdict.
    const QString health = source.text("health").value_or(QString());
    if (!health.isEmpty() && health != QStringLiteral("Unknown"))
        d.insert(QStringLiteral("BatteryHealth"), health);

    // Both directions are asked for. Where the driver gives no estimate, the status check in
    // minutesLeft() lets at most one of them through.
    if (const std::optional<qint64> m = minutesLeft(source, false))
        d.insert(QStringLiteral("Time to Empty"), integer(*m));
    if (const std::optional<qint64> m = minutesLeft(source, true))
        d.insert(QStringLiteral("Time to Full Charge"), integer(*m));
    return d;
}

} // namespace

SysfsPowerSupplies::SysfsPowerSupplies(std::filesystem::path sysRoot)
    : m_sysRoot(std::move(sysRoot))
{
}

std::vector<QVariantMap> SysfsPowerSupplies::powerSourceDescriptions() const
{
    const std::vector<Supply> all = supplies(m_sysRoot);
    std::vector<QVariantMap> descriptions;
    for (const Supply& s : all) {
        // An internal battery marked as not present matches none of the three tests and drops out.
        // Adapters are not described either, but remain in `all` for pluggedIn().
        if (s.isInternalBattery() || (s.isBattery() && s.ofPeripheral()) || s.type() == QStringLiteral("UPS"))
            descriptions.push_back(description(all, s));
    }
    // The machine's own battery first, as a caller looking for it expects.
    std::stable_partition(descriptions.begin(), descriptions.end(), [](const QVariantMap& d) {
        // The partition is stable, so the name order from supplies() holds within each of the two
        // groups.
        return d.value(QStringLiteral("Type")).toString() == QStringLiteral("InternalBattery");
    });
    return descriptions;
}

QVariantMap SysfsPowerSupplies::smartBatteryProperties() const
{
    const std::vector<Supply> all = supplies(m_sysRoot);
    const Supply* battery = firstInternalBattery(all);
    if (!battery)
        return {};

    QVariantMap p;
    p.insert(QStringLiteral("Name"), battery->name);
    if (const std::optional<qint64> v = battery->number("voltage_now"))
        p.insert(QStringLiteral("Voltage"), integer(rounded(double(*v) / 1000.0)));
    if (const std::optional<double> c = signedCurrentMicroamps(*battery))
        p.insert(QStringLiteral("InstantAmperage"), integer(rounded(*c / 1000.0)));
    // The kernel gives tenths of a degree and the dictionary wants hundredths: 298, or 29.8 °C,
    // becomes 2980.
    if (const std::optional<qint64> t = battery->number("temp"))
        p.insert(QStringLiteral("Temperature"), integer(*t * 10));
    // Takes µAh from chargeMicroampHours() and stores mAh. The key is left out when there is
    // neither a charge reading nor an energy reading with a usable voltage.
    const auto insertCharge = [&](const char* key, const char* charge, const char* energy) {
        if (const std::optional<double> uah = chargeMicroampHours(*battery, charge, energy))
            p.insert(QLatin1String(key), integer(rounded(*uah / 1000.0)));
    };
    insertCharge("AppleRawCurrentCapacity", "charge_now", "energy_now");
    insertCharge("AppleRawMaxCapacity", "charge_full", "energy_full");
    insertCharge("DesignCapacity", "charge_full_design", "energy_full_design");
    // A negative count cannot be real and is left out, while 0 is kept.
    if (const std::optional<qint64> cycles = battery->number("cycle_count"); cycles && *cycles >= 0)
        p.insert(QStringLiteral("CycleCount"), integer(*cycles));

    QVariantMap telemetry;
    // Without external power the battery alone feeds the machine, so what it gives is the load.
    if (battery->status() == QStringLiteral("Discharging"))
        if (const std::optional<double> uw = powerMicrowatts(*battery))
            telemetry.insert(QStringLiteral("SystemLoad"), integer(rounded(*uw / 1000.0)));
    // Not an alternative to the branch above: a battery can discharge while an adapter is online,
    // and then the load and the input figures both appear.
    if (const Supply* adapter = firstOnlineAdapter(all)) {
        if (const std::optional<qint64> v = adapter->number("voltage_now"))
            telemetry.insert(QStringLiteral("SystemVoltageIn"), integer(rounded(double(*v) / 1000.0)));
        if (const std::optional<qint64> c = adapter->number("current_now"))
            telemetry.insert(QStringLiteral("SystemCurrentIn"), integer(rounded(double(*c) / 1000.0)));
        if (const std::optional<double> uw = powerMicrowatts(*adapter))
            telemetry.insert(QStringLiteral("SystemPowerIn"), integer(rounded(*uw / 1000.0)));
    }
    // Leaving out an empty dictionary means that the key, when present, holds at least one figure.
    if (!telemetry.isEmpty())
        p.insert(QStringLiteral("PowerTelemetryData"), telemetry);
    return p;
}

QVariantMap SysfsPowerSupplies::externalPowerAdapterDetails() const
{
    const std::vector<Supply> all = supplies(m_sysRoot);
    const Supply* adapter = firstOnlineAdapter(all);
    if (!adapter)
        return {};
    QVariantMap details;
    details.insert(QStringLiteral("Name"), adapter->name);
    const std::optional<qint64> volts = adapter->positive("voltage_max");
    const std::optional<qint64> amps = adapter->positive("current_max");
    // µV times µA is 1e-12 W, so 20000000 µV and 3250000 µA give 65.0 W. Both limits must be known
    // and above zero; the current alone still yields "Current" below.
    if (volts && amps)
        details.insert(QStringLiteral("Watts"), double(*volts) * double(*amps) / 1e12);
    if (amps)
        details.insert(QStringLiteral("Current"), integer(rounded(double(*amps) / 1000.0)));
    return details;
}

} // namespace platform
