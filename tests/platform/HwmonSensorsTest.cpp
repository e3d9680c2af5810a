#include "platform/HwmonSensors.h"
#include "platform/ThermalZones.h"

#include "support/SysfsTree.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <ostream>

namespace platform {
void PrintTo(const RawTemperature& r, std::ostream* os)
{
    *os << (r.origin == RawTemperature::Origin::chip ? "chip " : "zone ") << r.chip.toStdString() << " @"
        << r.location.toStdString() << " " << r.feature.toStdString() << " '" << r.label.toStdString() << "' "
        << (r.ofBattery ? "battery " : "") << r.celsius;
}
} // namespace platform

namespace {

using platform::RawTemperature;

constexpr const char* coretempDevice = "devices/platform/coretemp.0";
constexpr const char* gpuDevice = "devices/pci0000:00/0000:00:01.1/0000:01:00.0";

RawTemperature chip(const char* name, const char* location, const char* feature, const char* label, double celsius,
                    bool ofBattery = false)
{
    return RawTemperature{RawTemperature::Origin::chip, QString::fromLatin1(name), QString::fromLatin1(location),
                          QString::fromLatin1(feature), QString::fromLatin1(label), ofBattery, celsius};
}

// A laptop: coretemp with a package and two cores, a discrete graphics card, the battery's own
// sensor, and a thermal zone's chip without a device. `first` numbers the hwmon folders, which the
// kernel hands out in probing order and which may differ on the next boot.
void buildLaptop(const SysfsTree& sys, int first)
{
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
    const std::string battery = sys.powerSupply(acpiBatteryParent, "BAT0", laptopBattery("Discharging")).string();
    sys.hwmon(first + 9, battery, {{"name", "BAT0"}, {"temp1_input", "31200"}});
    sys.hwmon(first + 10, "", {{"name", "acpitz"}, {"temp1_input", "27800"}});
}

TEST(HwmonSensors, ReadsEveryChipInNumberOrderWithLabelsAndDevices)
{
    SysfsTree sys;
    buildLaptop(sys, 2);
    const std::string batteryDevice = "devices/" + acpiBatteryParent + "/power_supply/BAT0";
    const std::vector<RawTemperature> expected{
        chip("coretemp", coretempDevice, "temp1", "Package id 0", 52.0),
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
    const auto located = [](const SysfsTree& sys) {
        QStringList places;
        for (const RawTemperature& r : platform::HwmonSensorSource(sys.root()).temperatures())
            if (r.chip != QStringLiteral("acpitz"))   // no device: only its hwmon folder names it
                places << r.chip + QLatin1Char('@') + r.location + QLatin1Char(':') + r.feature;
        return places;
    };
    EXPECT_EQ(located(firstBoot), located(secondBoot));
    EXPECT_EQ(located(firstBoot).size(), 6);
}

TEST(HwmonSensors, ReadsAnOlderDriverWhoseAttributesSitOnTheDevice)
{
    SysfsTree sys;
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
    sys.thermalZone(10, {{"type", "x86_pkg_temp"}, {"temp", "53000"}});
    sys.thermalZone(0, {{"type", "acpitz"}, {"temp", "27800"}});
    sys.thermalZone(2, {{"type", "INT3400 Thermal"}, {"mode", "disabled"}});
    sys.thermalZone(3, {{"type", "iwlwifi_1"}, {"temp", "-40000"}});
    sys.write("class/thermal/cooling_device0", {{"type", "Processor"}, {"cur_state", "0"}});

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
    SysfsTree bare;
    EXPECT_TRUE(platform::ThermalZoneSource(bare.root()).temperatures().empty());
}

} // namespace
