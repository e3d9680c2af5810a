/*
 * Feeds hand-made temperatures and battery properties to TemperatureService and checks the
 * readings and summary that come back. The helpers build raw inputs for a chip, a thermal zone or
 * a battery, and serviceOver wraps them in two fakes, so most tests run without touching the
 * machine. Two outputs are compared: readSensors, whose list is ordered by sensor id, and
 * snapshot, which sorts by name and adds group averages, the battery value and a count. Two
 * parameterised suites cover how names decide the group and which battery source wins. The last
 * tests use the real sources, first over a built sysfs tree and then over the running machine.
 */
#include "services/TemperatureService.h"

#include "platform/HwmonSensors.h"
#include "platform/PowerSupplies.h"
#include "platform/SensorSource.h"
#include "support/SysfsTree.h"
#include "platform/ThermalZones.h"

#include <gtest/gtest.h>

#include <QUuid>

#include <cmath>
#include <limits>
#include <ostream>

// GoogleTest finds this printer by argument-dependent lookup, so it stands at global scope beside
// TemperatureReading and not in the test namespace below. Without it a failed comparison would
// print raw bytes. A numbered reading comes out like 'GPU edge' 45 [id] ch2.
void PrintTo(const TemperatureReading& r, std::ostream* os)
{
    *os << "'" << r.name.toStdString() << "' " << r.celsius << " [" << r.sensorID.toStdString() << "]";
    if (r.channel)
        *os << " ch" << *r.channel;
}

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace temperatureservicetest {
namespace {

using platform::RawTemperature;

// Hands back the same list on each call, so a test can read twice and expect equal results.
class FakeSensors final : public platform::SensorSource {
public:
    explicit FakeSensors(std::vector<RawTemperature> raws = {}) : raws(std::move(raws)) {}
    std::vector<RawTemperature> temperatures() const override { return raws; }
    std::vector<RawTemperature> raws;
};

// Supplies just the smart battery properties; the other two queries answer empty. A default-made
// one stands for a machine without a battery reading.
class FakeBattery final : public platform::PowerSupplies {
public:
    explicit FakeBattery(QVariantMap properties = {}) : properties(std::move(properties)) {}
    std::vector<QVariantMap> powerSourceDescriptions() const override { return {}; }
    QVariantMap smartBatteryProperties() const override { return properties; }
    QVariantMap externalPowerAdapterDetails() const override { return {}; }
    QVariantMap properties;
};

// The service takes this number as hundredths of a degree: 3050 becomes 30.5 °C. The name given
// here shows up in the reading the service adds, "Battery BAT0".
QVariantMap batteryAt(qint64 hundredths)
{
    return {{QStringLiteral("Name"), QStringLiteral("BAT0")}, {QStringLiteral("Temperature"), QVariant::fromValue(hundredths)}};
}

// An empty location makes a chip that cannot say where it sits, which changes the kind of id it
// gets. When label equals feature, as in "temp1", "temp1", the sensor stands for one without a
// label of its own.
RawTemperature chip(const char* name, const char* location, const char* feature, const char* label, double celsius,
                    bool ofBattery = false)
{
    // The values are matched to the fields by position, so a field added or moved in
    // RawTemperature has to be followed here.
    return RawTemperature{RawTemperature::Origin::chip, QString::fromLatin1(name), QString::fromLatin1(location),
                          QString::fromLatin1(feature), QString::fromLatin1(label), ofBattery, celsius,
                          std::nullopt, std::nullopt};
}

// The number goes into the location, so zones of the same type with different numbers stay
// separate sensors. Zone 0 sits at the same location as a chip made with
// devices/virtual/thermal/thermal_zone0, which the duplicate test relies on. Feature and label
// keep their defaults.
RawTemperature zone(const char* type, int number, double celsius)
{
    RawTemperature r;
    r.origin = RawTemperature::Origin::thermalZone;
    r.chip = QString::fromLatin1(type);
    r.location = QStringLiteral("devices/virtual/thermal/thermal_zone%1").arg(number);
    r.celsius = celsius;
    return r;
}

// With no battery argument the property map is empty, and the service then has no smart battery
// reading to use.
TemperatureService serviceOver(std::vector<RawTemperature> raws, QVariantMap battery = {})
{
    return TemperatureService(std::make_shared<FakeSensors>(std::move(raws)),
                              std::make_shared<FakeBattery>(std::move(battery)));
}

QStringList namesOf(const std::vector<TemperatureReading>& readings)
{
    QStringList names;
    for (const TemperatureReading& r : readings)
        names << r.name;
    return names;
}

// One raw sensor with the name it should get and the groups it should count in. The three flags
// say whether a summary value is present, not what it is.
struct NamingCase {
    // Becomes part of the generated test's name, so it must be unique in the suite and hold only
    // letters, digits and underscores.
    const char* test;
    RawTemperature raw;
    const char* name;
    bool processor;
    bool graphics;
    bool battery;
};

// Exists to tie the parameter type to the suite; GoogleTest runs the body once for each
// NamingCase.
class SensorNaming : public ::testing::TestWithParam<NamingCase> {};

// The name is what puts a reading into the processor, graphics or battery summary.
TEST_P(SensorNaming, NamesTheReadingSoItLandsInItsGroup)
{
    const NamingCase& c = GetParam();
    // A single sensor keeps the case isolated: there is no second reading to share its name or to
    // make a zone redundant.
    const TemperatureSnapshot s = serviceOver({c.raw}).snapshot();
    // Has to be an ASSERT, because front() on an empty list is undefined behaviour.
    ASSERT_EQ(s.readings.size(), 1u);
    EXPECT_EQ(s.readings.front().name, QString::fromLatin1(c.name));
    EXPECT_EQ(s.cpu.has_value(), c.processor);
    EXPECT_EQ(s.gpu.has_value(), c.graphics);
    EXPECT_EQ(s.battery.has_value(), c.battery);
    EXPECT_EQ(s.sensorCount, 1);
}

// The cases come in contrasting kinds. A known processor or graphics driver gets a "CPU" or "GPU"
// prefix, while a labelled sensor of another driver keeps the driver's name, as in "nvme
// Composite". The unlabelled tg3, tc74 and TPS23861 get "Sensor" in front and stay out of the
// groups, although zones named TC1 or TC10 do count as processor in the summary test further down.
// "thinkpad CPU" shows that a label alone can also put a reading in the processor group.
INSTANTIATE_TEST_SUITE_P(TemperatureService, SensorNaming, ::testing::Values(
    NamingCase{"IntelPackage", chip("coretemp", "devices/platform/coretemp.0", "temp1", "Package id 0", 50), "CPU Package id 0", true, false, false},
    NamingCase{"AmdControl", chip("k10temp", "devices/pci0000:00/0000:00:18.3", "temp1", "Tctl", 61), "CPU Tctl", true, false, false},
    NamingCase{"ZenpowerDie", chip("zenpower", "devices/pci0000:00/0000:00:18.3", "temp2", "Tdie", 58), "CPU Tdie", true, false, false},
    NamingCase{"AmdgpuEdge", chip("amdgpu", "devices/pci0000:00/0000:03:00.0", "temp1", "edge", 44), "GPU edge", false, true, false},
    NamingCase{"NouveauUnlabelled", chip("nouveau", "devices/pci0000:00/0000:01:00.0", "temp1", "temp1", 40), "GPU temp1", false, true, false},
    NamingCase{"Radeon", chip("radeon", "devices/pci0000:00/0000:01:00.0", "temp1", "temp1", 40), "GPU temp1", false, true, false},
    NamingCase{"IntelGraphics", chip("i915", "devices/pci0000:00/0000:00:02.0", "temp1", "temp1", 40), "GPU temp1", false, true, false},
    NamingCase{"BatteryChip", chip("BAT0", "devices/LNXSYSTM:00/power_supply/BAT0", "temp1", "temp1", 31, true), "Battery BAT0", false, false, true},
    NamingCase{"DriveKeepsItsName", chip("nvme", "devices/pci0000:00/0000:02:00.0/nvme/nvme0", "temp1", "Composite", 38), "nvme Composite", false, false, false},
    NamingCase{"NetworkCardIsNoGraphics", chip("tg3", "devices/pci0000:00/0000:00:1c.0/0000:02:00.0", "temp1", "temp1", 52), "Sensor tg3 temp1", false, false, false},
    NamingCase{"BoardSensorIsNoProcessor", chip("tc74", "devices/platform/i2c-1/1-0048", "temp1", "temp1", 33), "Sensor tc74 temp1", false, false, false},
    NamingCase{"PowerControllerIsNoProcessor", chip("TPS23861", "devices/platform/i2c-1/1-0020", "temp1", "temp1", 36), "Sensor TPS23861 temp1", false, false, false},
    NamingCase{"EmbeddedControllerLabels", chip("thinkpad", "devices/platform/thinkpad_hwmon", "temp1", "CPU", 55), "thinkpad CPU", true, false, false},
    NamingCase{"BoardZone", zone("acpitz", 0, 27.8), "acpitz", false, false, false},
    NamingCase{"PackageZoneAlone", zone("x86_pkg_temp", 1, 53), "CPU x86_pkg_temp", true, false, false},
    NamingCase{"ArmProcessorZone", zone("cpu-thermal", 0, 47), "cpu-thermal", true, false, false},
    NamingCase{"ArmSocZone", zone("soc_thermal", 0, 47), "soc_thermal", true, false, false},
    NamingCase{"ArmGraphicsZone", zone("gpu0-thermal", 2, 43), "gpu0-thermal", false, true, false},
    NamingCase{"BatteryZone", zone("battery", 5, 29), "battery", false, false, true}),
    [](const auto& info) { return std::string(info.param.test); });

// Numbers follow the id and not the input order: the card at 0000:03:00.0 sorts before the one at
// 0000:41:00.0, so it is "GPU edge" 1 although it arrives later. A name that occurs once, such as
// "nvme Composite", gets no number.
TEST(TemperatureService, NumbersSensorsThatShareANameInIdOrderWhateverOrderTheyArriveIn)
{
    // A two-socket machine with two graphics cards and one drive.
    const std::vector<RawTemperature> raws{
        chip("coretemp", "devices/platform/coretemp.1", "temp2", "Core 0", 61),
        chip("amdgpu", "devices/pci0000:40/0000:41:00.0", "temp1", "edge", 45),
        chip("coretemp", "devices/platform/coretemp.0", "temp2", "Core 0", 60),
        chip("nvme", "devices/pci0000:00/0000:02:00.0/nvme/nvme0", "temp1", "Composite", 38),
        chip("amdgpu", "devices/pci0000:00/0000:03:00.0", "temp1", "edge", 44),
        chip("coretemp", "devices/platform/coretemp.0", "temp1", "Package id 0", 62),
    };
    // Listed by ascending sensor id, the order readSensors returns. That is why the package
    // reading (temp1) precedes the Core 0 readings (temp2), though "CPU Core 0" would come first
    // by name.
    const std::vector<TemperatureReading> expected{
        {QStringLiteral("GPU edge"), 44, QStringLiteral("hwmon:amdgpu:devices/pci0000:00/0000:03:00.0:temp1"), 1},
        {QStringLiteral("GPU edge"), 45, QStringLiteral("hwmon:amdgpu:devices/pci0000:40/0000:41:00.0:temp1"), 2},
        {QStringLiteral("CPU Package id 0"), 62, QStringLiteral("hwmon:coretemp:devices/platform/coretemp.0:temp1"), std::nullopt},
        {QStringLiteral("CPU Core 0"), 60, QStringLiteral("hwmon:coretemp:devices/platform/coretemp.0:temp2"), 1},
        {QStringLiteral("CPU Core 0"), 61, QStringLiteral("hwmon:coretemp:devices/platform/coretemp.1:temp2"), 2},
        {QStringLiteral("nvme Composite"), 38, QStringLiteral("hwmon:nvme:devices/pci0000:00/0000:02:00.0/nvme/nvme0:temp1"), std::nullopt},
    };
    EXPECT_EQ(serviceOver(raws).readSensors(), expected);
    // The same sensors back to front must give the same list, numbers included; otherwise a
    // sensor's number could change when the system lists its folders in another order.
    EXPECT_EQ(serviceOver({raws.rbegin(), raws.rend()}).readSensors(), expected);
}

// Six inputs shrink to three readings. The repeated coretemp input has the same id as the first
// and goes; the acpitz zone goes because a chip has its location; x86_pkg_temp goes because
// coretemp is present. INT3400 Thermal has no chip counterpart and stays. On its own, x86_pkg_temp
// is kept, as the PackageZoneAlone case shows.
TEST(TemperatureService, KeepsOneReadingPerSensorAndDropsZonesTheChipsAlreadyShow)
{
    const std::vector<RawTemperature> raws{
        chip("coretemp", "devices/platform/coretemp.0", "temp1", "Package id 0", 62),
        chip("coretemp", "devices/platform/coretemp.0", "temp1", "Package id 0", 99),   // the same input again
        chip("acpitz", "devices/virtual/thermal/thermal_zone0", "temp1", "temp1", 27.8),
        zone("acpitz", 0, 27.8),          // the zone the acpitz chip was made from
        zone("x86_pkg_temp", 7, 62),      // coretemp's package reading once more
        zone("INT3400 Thermal", 1, 20),
    };
    const std::vector<TemperatureReading> readings = serviceOver(raws).readSensors();
    EXPECT_EQ(namesOf(readings), (QStringList{QStringLiteral("acpitz temp1"), QStringLiteral("CPU Package id 0"),
                                              QStringLiteral("INT3400 Thermal")}));
    // The first of two inputs with the same id wins: 62 stays and the later 99 is ignored.
    EXPECT_EQ(readings[1].celsius, 62);
    EXPECT_EQ(readings[2].sensorID, QStringLiteral("thermal:INT3400 Thermal:devices/virtual/thermal/thermal_zone1"));
}

// The accepted range excludes both ends: 0.0 and 130.0 are dropped, 0.1 and 129.9 are kept. NaN
// and infinity must go too, since either would spoil an average.
TEST(TemperatureService, LeavesOutImplausibleValues)
{
    const double values[] = {0.0, -3.0, 130.0, std::nan(""), std::numeric_limits<double>::infinity(), 129.9, 0.1};
    std::vector<RawTemperature> raws;
    // Each value gets its own zone number, so nothing is dropped as a duplicate and a missing
    // value can be blamed on its temperature. The survivors are zones 5 and 6, hence 129.9 before
    // 0.1.
    for (int i = 0; i < int(std::size(values)); ++i)
        raws.push_back(zone("TZ", i, values[i]));
    std::vector<double> kept;
    for (const TemperatureReading& r : serviceOver(raws).readSensors())
        kept.push_back(r.celsius);
    EXPECT_EQ(kept, (std::vector<double>{129.9, 0.1}));
}

// Without a location the id cannot be built from the place in the device tree. It takes the form
// session:uuid:name:index instead, and the index keeps two sensors of the same name apart.
TEST(TemperatureService, SensorsThatCannotSayWhereTheySitGetIdsForThisRunOfTheProgram)
{
    // The features differ but the labels match, so both readings are named "acpitz temp1" and just
    // the last part of the id separates them, 0 and 1.
    const std::vector<RawTemperature> raws{chip("acpitz", "", "temp1", "temp1", 30), chip("acpitz", "", "temp2", "temp1", 31)};
    const std::vector<TemperatureReading> first = serviceOver(raws).readSensors();
    ASSERT_EQ(first.size(), 2u);
    const QStringList parts = first[0].sensorID.split(QLatin1Char(':'));
    // Guards the indexing below; the split yields four parts because neither the UUID nor this
    // name contains a colon.
    ASSERT_EQ(parts.size(), 4);
    EXPECT_EQ(parts[0], QStringLiteral("session"));
    EXPECT_FALSE(QUuid::fromString(parts[1]).isNull());
    EXPECT_EQ(parts[2], QStringLiteral("acpitz temp1"));
    EXPECT_EQ(QStringList({first[0].sensorID.section(QLatin1Char(':'), 3), first[1].sensorID.section(QLatin1Char(':'), 3)}),
              (QStringList{QStringLiteral("0"), QStringLiteral("1")}));
    // The same in every service of the process, so a chosen sensor survives a new read.
    EXPECT_EQ(serviceOver(raws).readSensors(), first);
}

// Unlike readSensors, snapshot orders by name, ignoring case ("nvme" before "TC1") and comparing
// digits as numbers (TC2 before TC10).
TEST(TemperatureService, SummarisesTheGroupsAndSortsByNameWithNumbersInOrder)
{
    const TemperatureSnapshot s = serviceOver({
        zone("TC10", 3, 70), zone("TC2", 2, 60), zone("TC1", 1, 50),
        chip("amdgpu", "devices/pci0000:00/0000:03:00.0", "temp1", "edge", 40),
        chip("nvme", "devices/pci0000:00/0000:02:00.0/nvme/nvme0", "temp1", "Composite", 30),
    }).snapshot();
    EXPECT_EQ(namesOf(s.readings), (QStringList{QStringLiteral("GPU edge"), QStringLiteral("nvme Composite"),
                                                QStringLiteral("TC1"), QStringLiteral("TC2"), QStringLiteral("TC10")}));
    // The mean of the three TC zones: (70 + 60 + 50) / 3.
    EXPECT_EQ(s.cpu, 60.0);
    EXPECT_EQ(s.gpu, 40.0);
    // The mean over all five readings, (70 + 60 + 50 + 40 + 30) / 5, and not a mean of the group
    // values.
    EXPECT_EQ(s.average, 50.0);
    EXPECT_EQ(s.maxValue, 70.0);
    EXPECT_EQ(s.sensorCount, 5);
    EXPECT_EQ(s.battery, std::nullopt);
}

// One mix of battery sources with the expected outcome. A coretemp sensor is present in each case,
// so sensorCount starts at 1.
struct BatteryCase {
    const char* test;
    std::optional<qint64> smartBattery;   // hundredths of a degree
    bool batteryChip;                     // a "Battery BAT0" reading at 31 °C
    std::optional<double> battery;
    // Whether the service adds a reading of its own, with the id battery:temperature. It does so
    // when the smart battery value is used and no battery chip is already in the list.
    bool appended;
    qint64 sensorCount;
};

class BatteryTemperature : public ::testing::TestWithParam<BatteryCase> {};

// The smart battery value wins over a chip for the summary, but the chip's reading then stays in
// the list and no second battery reading is added.
TEST_P(BatteryTemperature, TakesTheBatteryOwnReadingFirstAndANamedSensorAfter)
{
    const BatteryCase& c = GetParam();
    std::vector<RawTemperature> raws{chip("coretemp", "devices/platform/coretemp.0", "temp1", "Package id 0", 50)};
    if (c.batteryChip)
        raws.push_back(chip("BAT0", "devices/LNXSYSTM:00/power_supply/BAT0", "temp1", "temp1", 31, true));
    const TemperatureSnapshot s = serviceOver(raws, c.smartBattery ? batteryAt(*c.smartBattery) : QVariantMap()).snapshot();

    EXPECT_EQ(s.battery, c.battery);
    EXPECT_EQ(s.sensorCount, c.sensorCount);
    const auto appended = std::find_if(s.readings.begin(), s.readings.end(), [](const TemperatureReading& r) {
        return r.sensorID == QStringLiteral("battery:temperature");
    });
    // Stops the test before the iterator is dereferenced when the reading is missing.
    ASSERT_EQ(appended != s.readings.end(), c.appended);
    if (c.appended) {
        EXPECT_EQ(appended->name, QStringLiteral("Battery BAT0"));
        // The expected battery value is set in each case that has appended true, so it can be
        // dereferenced here.
        EXPECT_EQ(appended->celsius, *c.battery);
    }
}

// 3050 gives 30.5 and, with no chip, a second counted sensor. -500 gives -5.0, which is listed and
// summarised yet leaves the count at 1. 12000 would be 120.0, which is refused for a battery
// although a plain sensor may read up to just under 130, so the chip's 31 is used.
INSTANTIATE_TEST_SUITE_P(TemperatureService, BatteryTemperature, ::testing::Values(
    BatteryCase{"OwnReadingAddsASensor", 3050, false, 30.5, true, 2},
    BatteryCase{"OwnReadingBeatsTheChip", 3050, true, 30.5, false, 2},
    BatteryCase{"BelowFreezingShownButNotCounted", -500, false, -5.0, true, 1},
    BatteryCase{"RejectedReadingFallsBackToTheChip", 12000, true, 31.0, false, 2},
    BatteryCase{"NoReadingFallsBackToTheChip", std::nullopt, true, 31.0, false, 2},
    BatteryCase{"NothingAtAll", std::nullopt, false, std::nullopt, false, 1}),
    [](const auto& info) { return std::string(info.param.test); });

// Null sources are a supported input and must behave like sources that find nothing.
TEST(TemperatureService, NoSensorsAndNoBatteryGiveTheEmptySnapshot)
{
    EXPECT_EQ(serviceOver({}).snapshot(), TemperatureSnapshot::empty());
    EXPECT_EQ(TemperatureService(nullptr, nullptr).snapshot(), TemperatureSnapshot::empty());
    EXPECT_EQ(serviceOver({}).smartBatteryTemperature(), std::nullopt);
}

// Runs the real parsers over written files, so units matter: hwmon and zone files hold thousandths
// of a degree (56000 is 56), while the battery's temp holds tenths (296 is 29.6).
TEST(TemperatureService, ReadsALaptopFromItsSysfsFolders)
{
    SysfsTree sys;
    sys.hwmon(3, "devices/platform/coretemp.0", {
        {"name", "coretemp"},
        {"temp1_input", "56000"}, {"temp1_label", "Package id 0"},
        {"temp2_input", "52000"}, {"temp2_label", "Core 0"},
        {"temp3_input", "54000"}, {"temp3_label", "Core 1"},
    });
    sys.hwmon(1, "devices/pci0000:00/0000:00:1d.0/0000:3c:00.0/nvme/nvme0", {
        {"name", "nvme"}, {"temp1_input", "35850"}, {"temp1_label", "Composite"},
    });
    // The chip and the zone on the next line describe the same sensor at the same location, so one
    // acpitz reading is expected.
    sys.hwmon(0, "devices/virtual/thermal/thermal_zone0", {{"name", "acpitz"}, {"temp1_input", "27800"}});
    sys.thermalZone(0, {{"type", "acpitz"}, {"temp", "27800"}});
    sys.thermalZone(1, {{"type", "x86_pkg_temp"}, {"temp", "56000"}});
    sys.thermalZone(2, {{"type", "iwlwifi_1"}, {"temp", "41000"}});
    SysfsTree::Attributes battery = laptopBattery("Discharging");
    battery["temp"] = "296";
    sys.powerSupply(acpiBatteryParent, "BAT0", battery);

    // The service gets the same kinds of sources it would combine on a real system, all pointed at
    // the temporary tree instead of the system root.
    const TemperatureService service(
        std::make_shared<platform::CombinedSensorSource>(std::vector<std::shared_ptr<const platform::SensorSource>>{
            std::make_shared<platform::HwmonSensorSource>(sys.root()),
            std::make_shared<platform::ThermalZoneSource>(sys.root())}),
        std::make_shared<platform::SysfsPowerSupplies>(sys.root()));
    const TemperatureSnapshot s = service.snapshot();

    EXPECT_EQ(namesOf(s.readings), (QStringList{QStringLiteral("acpitz temp1"), QStringLiteral("Battery BAT0"),
                                                QStringLiteral("CPU Core 0"), QStringLiteral("CPU Core 1"),
                                                QStringLiteral("CPU Package id 0"), QStringLiteral("iwlwifi_1"),
                                                QStringLiteral("nvme Composite")}));
    // (56 + 52 + 54) / 3. If x86_pkg_temp were not dropped, its second 56 would raise the mean to
    // 54.5.
    EXPECT_EQ(s.cpu, 54.0);
    EXPECT_EQ(s.gpu, std::nullopt);
    EXPECT_EQ(s.battery, 29.6);
    // Four hwmon chips give six readings less none for acpitz's zone: three coretemp, nvme and
    // acpitz make five; iwlwifi_1 and the battery make seven.
    EXPECT_EQ(s.sensorCount, 7);
    EXPECT_EQ(s.maxValue, 56.0);
}

// Whatever this machine has (often nothing at all), the real sources read without failing and
// hand back readings the summary can be built from.
TEST(TemperatureService, ReadsThisMachineWhateverItHas)
{
    const TemperatureSnapshot s = TemperatureService().snapshot();
    // Not an equality, because a battery below freezing is listed but not counted.
    EXPECT_LE(s.sensorCount, qint64(s.readings.size()));
    for (const TemperatureReading& r : s.readings)
        EXPECT_FALSE(r.id().isEmpty());
    EXPECT_EQ(s.average.has_value(), s.sensorCount > 0);
}

} // namespace
} // namespace temperatureservicetest
