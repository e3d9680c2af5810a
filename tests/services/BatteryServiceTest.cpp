/*
 * Checks how BatteryService turns power supply readings into a BatterySnapshot. Most tests fill a
 * Harness, whose fake supplies and fixed temperature stand in for the machine, then call
 * snapshot() and compare fields or the whole result. The harness also counts registry reads and
 * temperature fallbacks, so tests can assert that a source was left alone as well as what was
 * returned. The later tests swap the fakes for a sysfs tree built in a temporary layout, and the
 * last one reads the real machine. Inputs have to be set before snapshot(), which builds a new
 * service from them.
 */
#include "services/BatteryService.h"

#include "platform/HwmonSensors.h"
#include "platform/PowerSupplies.h"
#include "platform/SensorSource.h"
#include "support/SysfsTree.h"
#include "platform/ThermalZones.h"
#include "services/TemperatureService.h"

#include <gtest/gtest.h>

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace batteryservicetest {
namespace {

// Fixes the stored type at 64 bits, so a plain int literal in a table reaches the service as the
// same type as a large capacity.
QVariant n(qint64 value) { return QVariant::fromValue(value); }

// In-memory supplies whose maps a test fills directly. An entry left out of a map is how a test
// expresses a reading the hardware does not give.
class FakePowerSupplies final : public platform::PowerSupplies {
public:
    std::vector<QVariantMap> powerSourceDescriptions() const override { return descriptions; }
    QVariantMap smartBatteryProperties() const override
    {
        ++registryReads;
        return properties;
    }
    QVariantMap externalPowerAdapterDetails() const override
    {
        ++registryReads;
        return adapter;
    }

    std::vector<QVariantMap> descriptions;
    QVariantMap properties;
    QVariantMap adapter;
    // Counts calls for the battery properties and the adapter details together, but not for the
    // descriptions, which are needed to find a battery at all. It is mutable because the counted
    // overrides are const.
    mutable int registryReads = 0;
};

// Fills in the battery temperature alone and leaves the rest of the snapshot at its defaults. An
// empty optional plays sensors that know no battery temperature.
class FixedTemperatures final : public TemperatureMonitoring {
public:
    explicit FixedTemperatures(std::optional<double> battery) { m_snapshot.battery = battery; }
    TemperatureSnapshot snapshot() const override { return m_snapshot; }

private:
    TemperatureSnapshot m_snapshot;
};

// The type is inserted last, so it replaces a Type entry the caller may have passed and the result
// always describes an internal battery.
QVariantMap internalBattery(QVariantMap entries = {})
{
    entries.insert(QStringLiteral("Type"), QStringLiteral("InternalBattery"));
    return entries;
}

// A service over `power` whose temperature fallback reports `battery` and counts its uses.
struct Harness {
    std::shared_ptr<FakePowerSupplies> power = std::make_shared<FakePowerSupplies>();
    std::optional<double> fallbackBattery;
    // Shared rather than a plain int because the factory lambda holds its own copy of the pointer;
    // both copies must reach the same count for the test to see the uses.
    std::shared_ptr<int> fallbacks = std::make_shared<int>(0);

    BatterySnapshot snapshot() const
    {
        // The fallback value is copied into the lambda here, so a change to fallbackBattery counts
        // from the next snapshot() on. The counter rises when the service calls the factory, not
        // when the service is built.
        const BatteryService service(power, [battery = fallbackBattery, count = fallbacks] {
            ++*count;
            return std::make_unique<FixedTemperatures>(battery);
        });
        return service.snapshot();
    }
};

struct PercentCase {
    const char* name;
    // An invalid value means the entry is missing here too.
    QVariant current;
    QVariant maximum;   // invalid: the entry is missing
    qint64 percentage;
};

class BatteryPercentage : public ::testing::TestWithParam<PercentCase> {};

// Invalid values are kept out of the map instead of being inserted, so the service meets a truly
// absent key. A text value is valid and does go in, which separates a wrong type from a missing
// entry.
TEST_P(BatteryPercentage, DropsTheFractionAndStaysWithinZeroToHundred)
{
    const PercentCase& c = GetParam();
    QVariantMap d;
    if (c.current.isValid())
        d.insert(QStringLiteral("Current Capacity"), c.current);
    if (c.maximum.isValid())
        d.insert(QStringLiteral("Max Capacity"), c.maximum);
    Harness h;
    h.power->descriptions = {internalBattery(d)};
    EXPECT_EQ(h.snapshot().percentage, c.percentage);
}

// The steps combine: a current of 250 with a maximum of -5 is first taken as 250 percent, then cut
// to 100. Two of three is 66.67 and gives 66, not 67. In the last row the current times 100 does
// not fit in 64 bits, so multiplying first in qint64 would overflow. The name strings become test
// names, so they must be unique and hold no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(BatteryService, BatteryPercentage, ::testing::Values(
    PercentCase{"NinetyPercent", n(4500), n(5000), 90},
    PercentCase{"OneThirdRoundsDown", n(1), n(3), 33},
    PercentCase{"TwoThirdsRoundsDown", n(2), n(3), 66},
    PercentCase{"ZeroMaximumTakesTheCurrent", n(87), n(0), 87},
    PercentCase{"NegativeMaximumTakesTheCurrent", n(250), n(-5), 100},
    PercentCase{"AboveFullIsFull", n(150), n(100), 100},
    PercentCase{"NegativeIsEmpty", n(-20), n(100), 0},
    PercentCase{"MissingMaximumIsAHundred", n(64), QVariant(), 64},
    PercentCase{"TextMaximumIsAHundred", n(64), QVariant(QStringLiteral("5000")), 64},
    PercentCase{"MissingCurrentIsEmpty", QVariant(), n(5000), 0},
    PercentCase{"MicrowattHoursOfADriver", n(40000000), n(50000000), 80},
    // Whole percentages out of a hundred that floating point used to put one lower.
    PercentCase{"TwentyNine", n(29), n(100), 29},
    PercentCase{"FiftySeven", n(57), n(100), 57},
    PercentCase{"FiftyEight", n(58), n(100), 58},
    PercentCase{"HugeCapacitiesDoNotOverflow", n(INT64_MAX / 2), n(INT64_MAX), 50}),
    [](const auto& info) { return std::string(info.param.name); });

// Both time entries get the same minutes, so the power state alone decides which one survives. On
// battery, 1 to 65534 is kept as time to empty, while zero, negatives and 65535 upward are
// dropped. Plugged in, 95 minutes is kept as time to full while charging, and neither time is kept
// when not charging.
TEST(BatteryService, KeepsRemainingTimesOnlyWhenTheyMeanSomething)
{
    struct Case { bool pluggedIn; bool charging; qint64 minutes; bool toEmpty; bool toFull; };
    const Case cases[] = {
        {false, false, 1, true, false},      {false, false, 65534, true, false},
        {false, false, 0, false, false},     {false, false, -1, false, false},
        {false, false, 65535, false, false}, {false, false, 70000, false, false},
        {true, true, 95, false, true},       {true, false, 95, false, false},
        {true, true, 65535, false, false},
    };
    for (const Case& c : cases) {
        Harness h;
        h.power->descriptions = {internalBattery({
            {QStringLiteral("Power Source State"), c.pluggedIn ? QStringLiteral("AC Power") : QStringLiteral("Battery Power")},
            {QStringLiteral("Is Charging"), c.charging},
            {QStringLiteral("Time to Empty"), n(c.minutes)},
            {QStringLiteral("Time to Full Charge"), n(c.minutes)},
        })};
        const BatterySnapshot s = h.snapshot();
        EXPECT_EQ(s.isPluggedIn, c.pluggedIn);
        EXPECT_EQ(s.isCharging, c.charging);
        EXPECT_EQ(s.timeToEmptyMinutes, c.toEmpty ? std::optional<qint64>(c.minutes) : std::nullopt) << c.minutes;
        EXPECT_EQ(s.timeToFullMinutes, c.toFull ? std::optional<qint64>(c.minutes) : std::nullopt) << c.minutes;
    }
}

// The third row gives the condition as a number: a value that is not text counts as absent, so the
// health entry is used. With neither entry the result is empty, not a default text.
TEST(BatteryService, PrefersTheHealthConditionOverTheHealth)
{
    const QString condition = QStringLiteral("BatteryHealthCondition");
    const QString health = QStringLiteral("BatteryHealth");
    struct Case { QVariantMap entries; std::optional<QString> expected; };
    const Case cases[] = {
        {{{condition, QStringLiteral("Check Battery")}, {health, QStringLiteral("Good")}}, QStringLiteral("Check Battery")},
        {{{health, QStringLiteral("Good")}}, QStringLiteral("Good")},
        {{{condition, n(3)}, {health, QStringLiteral("Fair")}}, QStringLiteral("Fair")},
        {{}, std::nullopt},
    };
    for (const Case& c : cases) {
        Harness h;
        h.power->descriptions = {internalBattery(c.entries)};
        EXPECT_EQ(h.snapshot().health, c.expected);
    }
}

TEST(BatteryService, WithoutAnInternalBatteryReportsMainsPowerAndReadsNothingElse)
{
    BatterySnapshot expected;
    expected.isPresent = false;
    expected.isPluggedIn = true;
    // A UPS with a full charge must not pass for the battery, so its capacity must not show up in
    // the snapshot.
    const QVariantMap ups{{QStringLiteral("Type"), QStringLiteral("UPS")}, {QStringLiteral("Current Capacity"), n(100)}};
    for (const std::vector<QVariantMap>& descriptions : {std::vector<QVariantMap>{}, std::vector<QVariantMap>{ups}}) {
        Harness h;
        h.power->descriptions = descriptions;
        // A cycle count is on offer so that reading the properties would show in the snapshot as
        // well as in the counter.
        h.power->properties = {{QStringLiteral("CycleCount"), n(5)}};
        EXPECT_EQ(h.snapshot(), expected);
        EXPECT_EQ(h.power->registryReads, 0);
        EXPECT_EQ(*h.fallbacks, 0);
    }
    // With no supplies object and an empty factory the result must be the same mains snapshot, so
    // neither may be used unchecked.
    EXPECT_EQ(BatteryService(nullptr, {}).snapshot(), expected);
}

// The three capacities differ, so the 70 identifies the source that was picked: not the UPS in
// front, nor the second battery behind.
TEST(BatteryService, UsesTheFirstInternalBatteryPastOtherSources)
{
    Harness h;
    h.power->descriptions = {
        {{QStringLiteral("Type"), QStringLiteral("UPS")}, {QStringLiteral("Current Capacity"), n(10)}},
        internalBattery({{QStringLiteral("Current Capacity"), n(70)}}),
        internalBattery({{QStringLiteral("Current Capacity"), n(20)}}),
    };
    const BatterySnapshot s = h.snapshot();
    EXPECT_TRUE(s.isPresent);
    EXPECT_EQ(s.percentage, 70);
}

// The registry value is in hundredths of a degree, so 3050 becomes 30.5. The first row also offers
// 40.0 from the sensors, which must neither win nor be asked for. A fallback without a value still
// counts as one use and leaves the temperature empty.
TEST(BatteryService, AsksTheSensorsForTheTemperatureOnlyWhenTheBatteryGivesNone)
{
    struct Case { QVariant registry; std::optional<double> sensors; std::optional<double> expected; int fallbacks; };
    const Case cases[] = {
        {n(3050), 40.0, 30.5, 0},
        {QVariant(), 33.0, 33.0, 1},
        {n(-2500), 33.0, 33.0, 1},   // rejected by the battery readings, so the sensors are asked
        {QVariant(), std::nullopt, std::nullopt, 1},
    };
    for (const Case& c : cases) {
        Harness h;
        h.power->descriptions = {internalBattery()};
        if (c.registry.isValid())
            h.power->properties.insert(QStringLiteral("Temperature"), c.registry);
        h.fallbackBattery = c.sensors;
        EXPECT_EQ(h.snapshot().electrical.temperature, c.expected);
        EXPECT_EQ(*h.fallbacks, c.fallbacks);
    }
}

// The adapter map is filled in both rounds, so on battery the empty fields come from the power
// state and not from missing data. The current limit is scaled from 3250 to 3.25, the watts pass
// unchanged, and the cycle count does not depend on the adapter.
TEST(BatteryService, GivesTheAdapterReadingsOnlyWhilePluggedIn)
{
    for (const bool plugged : {false, true}) {
        Harness h;
        h.power->descriptions = {internalBattery({
            {QStringLiteral("Power Source State"), plugged ? QStringLiteral("AC Power") : QStringLiteral("Battery Power")},
        })};
        h.power->properties = {{QStringLiteral("CycleCount"), n(77)}, {QStringLiteral("Temperature"), n(3000)}};
        h.power->adapter = {{QStringLiteral("Watts"), 65.0}, {QStringLiteral("Current"), n(3250)}};
        const BatterySnapshot s = h.snapshot();
        EXPECT_EQ(s.cycleCount, 77);
        EXPECT_EQ(s.electrical.adapterRatedWatts, plugged ? std::optional<double>(65.0) : std::nullopt);
        EXPECT_EQ(s.electrical.adapterCurrentLimit, plugged ? std::optional<double>(3.25) : std::nullopt);
    }
}

// The values are file contents, which is why online is the text 0 or 1. It has to agree with
// status, since the test derives every expected difference from online.
struct LaptopCase {
    const char* name;
    const char* adapter;
    const char* online;
    const char* status;
};

class LaptopBattery : public ::testing::TestWithParam<LaptopCase> {};

// The whole road from the kernel's folders to the snapshot, with the battery's temperature coming
// from its hwmon chip because the battery folder has none.
TEST_P(LaptopBattery, ReadsTheSnapshotFromSysfs)
{
    const LaptopCase& c = GetParam();
    // Converted to std::string because comparing two char pointers would compare addresses, not
    // text.
    const bool plugged = std::string(c.online) == "1";
    SysfsTree sys;
    // The folder returned here becomes the parent of the hwmon chip below, which is what ties that
    // chip's temperature to this battery.
    const std::string battery = sys.powerSupply(acpiBatteryParent, "BAT0", laptopBattery(c.status)).string();
    sys.powerSupply(acpiAdapterParent, c.adapter, {{"type", "Mains"}, {"online", c.online}});
    sys.hwmon(4, battery, {{"name", "BAT0"}, {"temp1_input", "31200"}});

    const auto power = std::make_shared<platform::SysfsPowerSupplies>(sys.root());
    // The factory captures sys and power by reference, so both must outlive the service; declaring
    // them earlier in the test ensures that.
    const BatteryService service(power, [&] {
        return std::make_unique<TemperatureService>(
            std::make_shared<platform::CombinedSensorSource>(std::vector<std::shared_ptr<const platform::SensorSource>>{
                std::make_shared<platform::HwmonSensorSource>(sys.root()),
                std::make_shared<platform::ThermalZoneSource>(sys.root())}),
            power);
    });

    // Whole snapshots are compared, so a field not set here is expected to keep its default. A new
    // BatterySnapshot field that sysfs fills needs a value here too.
    BatterySnapshot expected;
    expected.isPresent = true;
    expected.percentage = 80;
    expected.isCharging = plugged;
    expected.isPluggedIn = plugged;
    expected.cycleCount = 312;
    if (plugged)
        expected.timeToFullMinutes = 63;
    else
        expected.timeToEmptyMinutes = 252;
    expected.electrical.voltage = 12.1;
    // The sign gives the direction: positive into the battery, negative out of it. The size fits
    // the other readings, as 9.5 W at 12.1 V is 0.785 A.
    expected.electrical.current = plugged ? 0.785 : -0.785;
    expected.electrical.temperature = 31.2;
    expected.electrical.currentCapacity = 3509;
    expected.electrical.maximumCapacity = 4386;
    expected.electrical.designCapacity = 5000;
    // The battery's own draw stands for the whole system just while nothing else feeds it, so the
    // plugged-in cases expect no value.
    if (!plugged)
        expected.electrical.systemWatts = 9.5;
    EXPECT_EQ(service.snapshot(), expected);
}

// Each adapter folder name is paired with each power state and the expectations ignore the name,
// so the supply has to be recognised by its contents.
INSTANTIATE_TEST_SUITE_P(BatteryService, LaptopBattery, ::testing::Values(
    LaptopCase{"OnBatteryAC", "AC", "0", "Discharging"},
    LaptopCase{"OnBatteryADP1", "ADP1", "0", "Discharging"},
    LaptopCase{"ChargingAC", "AC", "1", "Charging"},
    LaptopCase{"ChargingADP1", "ADP1", "1", "Charging"}),
    [](const auto& info) { return std::string(info.param.name); });

// The other fields stay at their defaults, and the empty factory shows that a machine without a
// battery needs no temperature source.
TEST(BatteryService, ADesktopFromSysfsHasNoBatteryAndRunsOnMains)
{
    SysfsTree sys;
    sys.powerSupply(acpiAdapterParent, "AC", {{"type", "Mains"}, {"online", "1"}});
    BatterySnapshot expected;
    expected.isPluggedIn = true;
    EXPECT_EQ(BatteryService(std::make_shared<platform::SysfsPowerSupplies>(sys.root()), {}).snapshot(), expected);
}

// Whatever this machine has, its real supplies read without failing, and a machine without a
// battery says it runs on mains power.
TEST(BatteryService, ReadsThisMachineWhateverItHas)
{
    // The default constructor uses the real sources, so the checks are limited to what holds on
    // every machine and no exact reading is expected.
    const BatterySnapshot s = BatteryService().snapshot();
    EXPECT_TRUE(s.isPresent || s.isPluggedIn);
    EXPECT_GE(s.percentage, 0);
    EXPECT_LE(s.percentage, 100);
}

} // namespace
} // namespace batteryservicetest
