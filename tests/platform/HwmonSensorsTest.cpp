/*
 * Runs the readers for hwmon chips and thermal zones, and the thermal state derived from both, on
 * small sysfs trees built for each test. The attribute files hold thousandths of a degree, as the
 * kernel writes them, while the readings are in degrees. The reader tests compare whole lists, so
 * the order of the readings is checked along with their values. The thermal state tests are rows
 * of a table: each row's zones and chips are written to a fresh tree and judged together.
 */
#include "platform/HwmonSensors.h"
#include "platform/ThermalZones.h"

#include "support/SysfsTree.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <ostream>

namespace platform {
// Stands in the namespace of RawTemperature because GoogleTest finds PrintTo through the type's
// own namespace; elsewhere a failed comparison would print raw bytes.
void PrintTo(const RawTemperature& r, std::ostream* os)
{
    *os << (r.origin == RawTemperature::Origin::chip ? "chip " : "zone ") << r.chip.toStdString() << " @"
        << r.location.toStdString() << " " << r.feature.toStdString() << " '" << r.label.toStdString() << "' "
        << (r.ofBattery ? "battery " : "") << r.celsius;
}
} // namespace platform

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace hwmonsensorstest {
namespace {

using platform::RawTemperature;

constexpr const char* coretempDevice = "devices/platform/coretemp.0";
constexpr const char* gpuDevice = "devices/pci0000:00/0000:00:01.1/0000:01:00.0";

// Leaves the two optional values at the end empty; a test that expects a limit sets it on the
// result.
RawTemperature chip(const char* name, const char* location, const char* feature, const char* label, double celsius,
                    bool ofBattery = false)
{
    return RawTemperature{RawTemperature::Origin::chip, QString::fromLatin1(name), QString::fromLatin1(location),
                          QString::fromLatin1(feature), QString::fromLatin1(label), ofBattery, celsius,
                          std::nullopt, std::nullopt};
}

// A laptop: coretemp with a package and two cores, a discrete graphics card, the battery's own
// sensor, and a thermal zone's chip without a device. `first` numbers the hwmon folders, which the
// kernel hands out in probing order and which may differ on the next boot.
void buildLaptop(const SysfsTree& sys, int first)
{
    // temp10 follows temp2 only when the numbers are compared as numbers; sorted as text it would
    // come first. temp1_crit belongs to temp1 and comes back as that reading's critical limit.
    sys.hwmon(first, coretempDevice, {
        {"name", "coretemp"},
        {"temp1_input", "52000"}, {"temp1_label", "Package id 0"},
        {"temp2_input", "49000"}, {"temp2_label", "Core 0"},
        {"temp10_input", "51500"}, {"temp10_label", "Core 8"},
        {"temp1_crit", "100000"},
    });
    sys.hwmon(first + 1, gpuDevice, {
        {"name", "amdgpu"},
        {"temp1_input", "45000"}, {"temp1_label", "edge"},
        {"temp2_input", "47000"}, {"temp2_label", "junction"},
        // An input the driver marks as broken, and one that cannot be read as a number.
        {"temp3_input", "-273000"}, {"temp3_fault", "1"},
        {"temp4_input", "N/A"},
    });
    // The battery's chip hangs below the power supply's own folder, and its reading is the one
    // expected back with ofBattery set.
    const std::string battery = sys.powerSupply(acpiBatteryParent, "BAT0", laptopBattery("Discharging")).string();
    // The gap in the numbering is deliberate input: with `first` at 2 the folders are hwmon2, 3,
    // 11 and 12, which text order would list as 11, 12, 2, 3.
    sys.hwmon(first + 9, battery, {{"name", "BAT0"}, {"temp1_input", "31200"}});
    sys.hwmon(first + 10, "", {{"name", "acpitz"}, {"temp1_input", "27800"}});
}

TEST(HwmonSensors, ReadsEveryChipInNumberOrderWithLabelsAndDevices)
{
    SysfsTree sys;
    buildLaptop(sys, 2);
    const std::string batteryDevice = "devices/" + acpiBatteryParent + "/power_supply/BAT0";
    RawTemperature package = chip("coretemp", coretempDevice, "temp1", "Package id 0", 52.0);
    package.criticalLimit = 100.0;
    // Seven of the nine inputs remain, as the faulty temp3 and the unreadable temp4 of the
    // graphics card drop out. A sensor without a label file gets its feature's name as label. The
    // chip without a device is located by its own folder, hwmon12 being 2 + 10.
    const std::vector<RawTemperature> expected{
        package,
        chip("coretemp", coretempDevice, "temp2", "Core 0", 49.0),
        chip("coretemp", coretempDevice, "temp10", "Core 8", 51.5),
        chip("amdgpu", gpuDevice, "temp1", "edge", 45.0),
        chip("amdgpu", gpuDevice, "temp2", "junction", 47.0),
        chip("BAT0", batteryDevice.c_str(), "temp1", "temp1", 31.2, true),
        chip("acpitz", "devices/virtual/hwmon/hwmon12", "temp1", "temp1", 27.8),
    };
    EXPECT_EQ(platform::HwmonSensorSource(sys.root()).temperatures(), expected);
}

TEST(HwmonSensors, TheDeviceStaysTheSameWhenTheChipsAreNumberedAnew)
{
    SysfsTree firstBoot;
    buildLaptop(firstBoot, 0);
    SysfsTree secondBoot;
    buildLaptop(secondBoot, 5);
    // Reduces each reading to chip, place and feature, the parts that must survive a restart.
    const auto located = [](const SysfsTree& sys) {
        QStringList places;
        for (const RawTemperature& r : platform::HwmonSensorSource(sys.root()).temperatures())
            if (r.chip != QStringLiteral("acpitz"))   // no device: only its hwmon folder names it
                places << r.chip + QLatin1Char('@') + r.location + QLatin1Char(':') + r.feature;
        return places;
    };
    EXPECT_EQ(located(firstBoot), located(secondBoot));
    // Seven readings less the one left out above. Without this line two empty lists would also
    // pass as equal.
    EXPECT_EQ(located(firstBoot).size(), 6);
}

TEST(HwmonSensors, ReadsAnOlderDriverWhoseAttributesSitOnTheDevice)
{
    SysfsTree sys;
    // The hwmon folder itself is left without attributes, so the name and the temperature can only
    // be found on the device.
    sys.hwmon(0, "devices/platform/it87.656", {});
    sys.write("devices/platform/it87.656", {{"name", "it8728"}, {"temp1_input", "38000"}, {"temp1_label", "SYSTIN"}});
    EXPECT_EQ(platform::HwmonSensorSource(sys.root()).temperatures(),
              (std::vector<RawTemperature>{chip("it8728", "devices/platform/it87.656", "temp1", "SYSTIN", 38.0)}));
}

TEST(HwmonSensors, AMachineWithoutChipsReadsNothing)
{
    SysfsTree sys;
    EXPECT_TRUE(platform::HwmonSensorSource(sys.root()).temperatures().empty());
    sys.hwmon(0, coretempDevice, {{"temp1_input", "50000"}});   // no name: not a chip we can call anything
    EXPECT_TRUE(platform::HwmonSensorSource(sys.root()).temperatures().empty());
}

TEST(ThermalZones, ReadsTheZonesInNumberOrderAndSkipsUnreadableOnes)
{
    SysfsTree sys;
    // Written out of order, and 10 would come before 3 as text. Zone 2 has no temperature and
    // drops out, and the cooling device shares the folder without being a zone, so zones 0, 3 and
    // 10 remain.
    sys.thermalZone(10, {{"type", "x86_pkg_temp"}, {"temp", "53000"}});
    sys.thermalZone(0, {{"type", "acpitz"}, {"temp", "27800"}});
    sys.thermalZone(2, {{"type", "INT3400 Thermal"}, {"mode", "disabled"}});
    sys.thermalZone(3, {{"type", "iwlwifi_1"}, {"temp", "-40000"}});
    sys.write("class/thermal/cooling_device0", {{"type", "Processor"}, {"cur_state", "0"}});

    // Feature, label and battery flag keep their defaults: a zone is told apart by its type and
    // its folder alone.
    const auto zone = [](const char* type, int number, double celsius) {
        RawTemperature r;
        r.origin = RawTemperature::Origin::thermalZone;
        r.chip = QString::fromLatin1(type);
        r.location = QStringLiteral("devices/virtual/thermal/thermal_zone%1").arg(number);
        r.celsius = celsius;
        return r;
    };
    // Implausible values are the temperature service's to judge; the reader passes them on.
    EXPECT_EQ(platform::ThermalZoneSource(sys.root()).temperatures(),
              (std::vector<RawTemperature>{zone("acpitz", 0, 27.8), zone("iwlwifi_1", 3, -40.0),
                                           zone("x86_pkg_temp", 10, 53.0)}));
    // An empty tree gives an empty list, not a failure.
    SysfsTree bare;
    EXPECT_TRUE(platform::ThermalZoneSource(bare.root()).temperatures().empty());
}

// ---- the machine's thermal state ----

using platform::ThermalState;
using Attributes = SysfsTree::Attributes;

// A zone at `celsius` with trips of the given kinds at the given temperatures, as the kernel
// numbers them.
Attributes zoneAt(double celsius, std::vector<std::pair<const char*, double>> trips = {})
{
    // The cast matters: std::to_string on a double would write "40000.000000" where sysfs has
    // "40000".
    Attributes zone{{"type", "acpitz"}, {"temp", std::to_string(qint64(celsius * 1000))}};
    for (std::size_t i = 0; i < trips.size(); ++i) {
        // Trips are numbered by their place in the list, so the first of laptopTrips becomes
        // trip_point_0_type "active" and trip_point_0_temp "50000".
        zone["trip_point_" + std::to_string(i) + "_type"] = trips[i].first;
        zone["trip_point_" + std::to_string(i) + "_temp"] = std::to_string(qint64(trips[i].second * 1000));
    }
    return zone;
}

// A processor package at `celsius` with the given high and critical limits (0: none).
Attributes chipAt(double celsius, double high, double critical)
{
    Attributes chip{{"name", "coretemp"}, {"temp1_input", std::to_string(qint64(celsius * 1000))}};
    // A limit of 0 writes no file at all, which is how a chip without that limit looks.
    if (high > 0)
        chip["temp1_max"] = std::to_string(qint64(high * 1000));
    if (critical > 0)
        chip["temp1_crit"] = std::to_string(qint64(critical * 1000));
    return chip;
}

// Against these trips a zone is fair from 80, serious from 90 and critical from 105 degrees. The
// active trip at 50 only concerns fans and changes nothing.
const std::vector<std::pair<const char*, double>> laptopTrips{{"active", 50}, {"passive", 80}, {"hot", 90},
                                                              {"critical", 105}};

// An empty `expected` means there was nothing to judge by, which differs from nominal: that needs
// at least one usable trip or limit that has not been reached.
struct ThermalCase {
    const char* name;
    std::vector<Attributes> zones;
    std::vector<Attributes> chips;
    std::optional<ThermalState> expected;
};

class ThermalStateTable : public ::testing::TestWithParam<ThermalCase> {};

TEST_P(ThermalStateTable, ZonesAgainstTheirTripsElseChipsAgainstTheirLimits)
{
    const ThermalCase& c = GetParam();
    SysfsTree sys;
    // The place in the list becomes the zone's number, and below, the chip's.
    for (std::size_t i = 0; i < c.zones.size(); ++i)
        sys.thermalZone(int(i), c.zones[i]);
    for (std::size_t i = 0; i < c.chips.size(); ++i)
        sys.hwmon(int(i), "", c.chips[i]);
    EXPECT_EQ(platform::machineThermalState(sys.root(), platform::HwmonSensorSource(sys.root())), c.expected);
}

// Reaching a trip is enough: 80 against a passive trip at 80 is already fair. Among several zones
// the worst verdict holds, so 60, 95 and 30 degrees give serious, wherever the hot one stands. A
// disabled zone is ignored even at 110 against a critical trip at 100. Chips are asked only when
// no zone has a usable trip: at 85 against a high limit of 80 the chip makes the state serious,
// but in the last row a zone at 60 keeps it nominal although the chip is past its critical limit.
INSTANTIATE_TEST_SUITE_P(Thermal, ThermalStateTable, ::testing::Values(
    ThermalCase{"NothingToRead", {}, {}, std::nullopt},
    ThermalCase{"ZoneWithoutTrips", {zoneAt(40)}, {}, std::nullopt},
    ThermalCase{"BelowTheFirstPassiveTrip", {zoneAt(60, laptopTrips)}, {}, ThermalState::nominal},
    ThermalCase{"AtAPassiveTrip", {zoneAt(80, laptopTrips)}, {}, ThermalState::fair},
    ThermalCase{"PastAPassiveTrip", {zoneAt(85, laptopTrips)}, {}, ThermalState::fair},
    ThermalCase{"PastAHotTrip", {zoneAt(95, laptopTrips)}, {}, ThermalState::serious},
    ThermalCase{"PastACriticalTrip", {zoneAt(106, laptopTrips)}, {}, ThermalState::critical},
    ThermalCase{"OnlyACriticalTripBelowIt", {zoneAt(45, {{"critical", 105}})}, {}, ThermalState::nominal},
    ThermalCase{"FansSayNothing", {zoneAt(70, {{"active", 50}})}, {}, std::nullopt},
    ThermalCase{"UnsetTripsAtZero", {zoneAt(53, {{"passive", 0}, {"passive", 0}})}, {}, std::nullopt},
    ThermalCase{"TheHottestZoneCounts", {zoneAt(60, laptopTrips), zoneAt(95, laptopTrips), zoneAt(30, {{"critical", 100}})},
                {}, ThermalState::serious},
    ThermalCase{"ADisabledZoneIsNotActedOn",
                {[] { Attributes z = zoneAt(110, {{"critical", 100}}); z["mode"] = "disabled"; return z; }(),
                 zoneAt(40, laptopTrips)},
                {}, ThermalState::nominal},
    ThermalCase{"ChipsWhereNoZoneHasTrips", {zoneAt(40)}, {chipAt(85, 80, 100)}, ThermalState::serious},
    ThermalCase{"ChipPastItsCriticalLimit", {}, {chipAt(101, 80, 100)}, ThermalState::critical},
    ThermalCase{"ChipBelowItsLimits", {}, {chipAt(50, 80, 100)}, ThermalState::nominal},
    ThermalCase{"ChipWithOnlyACriticalLimit", {}, {chipAt(50, 0, 100)}, ThermalState::nominal},
    ThermalCase{"ChipWithoutLimits", {}, {chipAt(99, 0, 0)}, std::nullopt},
    ThermalCase{"ZonesWinOverChips", {zoneAt(60, laptopTrips)}, {chipAt(101, 80, 100)}, ThermalState::nominal}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace hwmonsensorstest
