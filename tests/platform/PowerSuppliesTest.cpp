/*
 * Builds small sysfs trees of made-up batteries and chargers and checks what SysfsPowerSupplies
 * derives from them, without reading the real machine, since the root is passed in. One tree feeds
 * three queries: a description of each battery-like supply, the detailed properties of the
 * internal battery, and the details of the connected adapter. The supplies affect each other: an
 * online charger changes the battery's power source state and which telemetry is reported. Sysfs
 * counts in millionths of a volt, ampere or watt and the results in thousandths, so most expected
 * numbers are the inputs divided by 1000.
 */
#include "platform/PowerSupplies.h"

#include "support/SysfsTree.h"

#include <gtest/gtest.h>

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace powersuppliestest {
namespace {

// Holds a qint64 whatever the literal's type, where a bare number would make an int variant.
QVariant n(qint64 value) { return QVariant::fromValue(value); }

// The result points into the vector passed in, so the caller must keep that vector in a variable
// for as long as it uses the pointer. Null means that no internal battery was described.
const QVariantMap* internalBattery(const std::vector<QVariantMap>& descriptions)
{
    for (const QVariantMap& d : descriptions)
        if (d.value(QStringLiteral("Type")).toString() == QStringLiteral("InternalBattery"))
            return &d;
    return nullptr;
}

// An empty optional means that the time must be absent from the description, not zero. The online
// value is ignored when no adapter is named.
struct ChargerCase {
    const char* name;
    const char* adapter;   // "" for a machine that lists no adapter
    const char* online;
    const char* status;
    const char* state;
    bool charging;
    std::optional<qint64> toEmpty;
    std::optional<qint64> toFull;
};

class LaptopCharger : public ::testing::TestWithParam<ChargerCase> {};

// 40 of 50 Wh at 9.5 W: 252 minutes left, 63 to go until full.
TEST_P(LaptopCharger, DescribesTheBatteryWithItsPowerStateAndTimes)
{
    const ChargerCase& c = GetParam();
    SysfsTree sys;
    sys.powerSupply(acpiBatteryParent, "BAT0", laptopBattery(c.status));
    if (*c.adapter)
        sys.powerSupply(acpiAdapterParent, c.adapter, {{"type", "Mains"}, {"online", c.online}});

    const std::vector<QVariantMap> descriptions = platform::SysfsPowerSupplies(sys.root()).powerSourceDescriptions();
    // The adapter gets no description of its own, so one entry is right with or without it. This
    // has to be an ASSERT, as front() below is undefined on an empty vector.
    ASSERT_EQ(descriptions.size(), 1u);
    QVariantMap expected{
        {QStringLiteral("Type"), QStringLiteral("InternalBattery")},
        {QStringLiteral("Name"), QStringLiteral("BAT0")},
        {QStringLiteral("Current Capacity"), n(80)},
        {QStringLiteral("Max Capacity"), n(100)},
        {QStringLiteral("Power Source State"), QString::fromLatin1(c.state)},
        {QStringLiteral("Is Charging"), c.charging},
    };
    if (c.toEmpty)
        expected.insert(QStringLiteral("Time to Empty"), n(*c.toEmpty));
    if (c.toFull)
        expected.insert(QStringLiteral("Time to Full Charge"), n(*c.toFull));
    // The whole map is compared, so an unexpected extra key, such as a time to empty on a full
    // battery, fails as well.
    EXPECT_EQ(descriptions.front(), expected);
}

// The times are cut off, not rounded: 40 / 9.5 hours is 252.6 minutes and gives 252. An online
// adapter means AC power even when the battery isn't charging, and then neither time is given.
// With no adapter listed, the battery's status alone decides the state. The names become part of
// the test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(PowerSupplies, LaptopCharger, ::testing::Values(
    ChargerCase{"UnpluggedAC", "AC", "0", "Discharging", "Battery Power", false, 252, std::nullopt},
    ChargerCase{"ChargingADP1", "ADP1", "1", "Charging", "AC Power", true, std::nullopt, 63},
    ChargerCase{"FullOnCharger", "AC", "1", "Full", "AC Power", false, std::nullopt, std::nullopt},
    ChargerCase{"HeldBelowChargeLimit", "ADP1", "1", "Not charging", "AC Power", false, std::nullopt, std::nullopt},
    ChargerCase{"NoAdapterListedDischarging", "", "", "Discharging", "Battery Power", false, 252, std::nullopt},
    ChargerCase{"NoAdapterListedCharging", "", "", "Charging", "AC Power", true, std::nullopt, 63}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PowerSupplies, ConvertsAnEnergyReportingBatteryToTheBatteryUnits)
{
    SysfsTree sys;
    SysfsTree::Attributes battery = laptopBattery("Discharging");
    // Sysfs gives tenths of a degree and the result has hundredths, so 315 becomes 3150.
    battery["temp"] = "315";
    sys.powerSupply(acpiBatteryParent, "BAT0", battery);
    sys.powerSupply(acpiAdapterParent, "AC", {{"type", "Mains"}, {"online", "0"}});

    // 40 Wh / 11.4 V is 3508.8 mAh and gives 3509, and 50 Wh gives 4386: charges are rounded to
    // the nearest, unlike the times in minutes.
    const platform::SysfsPowerSupplies power(sys.root());
    // Energy becomes charge at the 11.4 V design voltage; the current is power over voltage,
    // 9.5 W / 12.1 V, negative because the battery is being drained.
    const QVariantMap expected{
        {QStringLiteral("Name"), QStringLiteral("BAT0")},
        {QStringLiteral("Voltage"), n(12100)},
        {QStringLiteral("InstantAmperage"), n(-785)},
        {QStringLiteral("Temperature"), n(3150)},
        {QStringLiteral("AppleRawCurrentCapacity"), n(3509)},
        {QStringLiteral("AppleRawMaxCapacity"), n(4386)},
        {QStringLiteral("DesignCapacity"), n(5000)},
        {QStringLiteral("CycleCount"), n(312)},
        {QStringLiteral("PowerTelemetryData"), QVariantMap{{QStringLiteral("SystemLoad"), n(9500)}}},
    };
    EXPECT_EQ(power.smartBatteryProperties(), expected);
    // An adapter that is listed but offline counts as none.
    EXPECT_TRUE(power.externalPowerAdapterDetails().isEmpty());
}

TEST(PowerSupplies, OnAMainsChargerTheBatteryIsNoLongerTheLoad)
{
    SysfsTree sys;
    sys.powerSupply(acpiBatteryParent, "BAT0", laptopBattery("Charging"));
    sys.powerSupply(acpiAdapterParent, "ADP1", {{"type", "Mains"}, {"online", "1"}});

    const platform::SysfsPowerSupplies power(sys.root());
    const QVariantMap properties = power.smartBatteryProperties();
    // The same 9.5 W / 12.1 V as when draining, now positive because the current flows into the
    // battery.
    EXPECT_EQ(properties.value(QStringLiteral("InstantAmperage")), n(785));
    // A plain mains adapter tells nothing about what flows through it.
    EXPECT_FALSE(properties.contains(QStringLiteral("PowerTelemetryData")));
    EXPECT_EQ(power.externalPowerAdapterDetails(), (QVariantMap{{QStringLiteral("Name"), QStringLiteral("ADP1")}}));
}

TEST(PowerSupplies, ConvertsAChargeReportingBatteryAndReadsItsTimesFromTheCurrent)
{
    SysfsTree sys;
    sys.powerSupply("platform/battery", "battery", {
        {"type", "Battery"}, {"status", "Discharging"}, {"present", "1"},
        {"charge_now", "3000000"}, {"charge_full", "4000000"}, {"charge_full_design", "4500000"},
        {"current_now", "1200000"}, {"voltage_now", "7600000"}, {"temp", "305"}, {"health", "Good"},
    });

    const platform::SysfsPowerSupplies power(sys.root());
    const std::vector<QVariantMap> descriptions = power.powerSourceDescriptions();
    const QVariantMap* d = internalBattery(descriptions);
    ASSERT_NE(d, nullptr);
    // Without a percentage file the ratio of the charges stands in for it.
    EXPECT_EQ(d->value(QStringLiteral("Current Capacity")), n(3000000));
    // The pair is passed on as the raw charges and not scaled to 100, so only the quotient means
    // anything: 3000000 / 4000000 is 75 percent.
    EXPECT_EQ(d->value(QStringLiteral("Max Capacity")), n(4000000));
    // 3000000 / 1200000 is 2.5 hours, or 150 minutes.
    EXPECT_EQ(d->value(QStringLiteral("Time to Empty")), n(150));
    EXPECT_EQ(d->value(QStringLiteral("BatteryHealth")), QStringLiteral("Good"));
    EXPECT_EQ(d->value(QStringLiteral("Power Source State")), QStringLiteral("Battery Power"));

    // The load is current times voltage, 1200 mA × 7.6 V = 9120 mW. There is no cycle count key
    // because the tree has no such attribute.
    const QVariantMap expected{
        {QStringLiteral("Name"), QStringLiteral("battery")},
        {QStringLiteral("Voltage"), n(7600)},
        {QStringLiteral("InstantAmperage"), n(-1200)},
        {QStringLiteral("Temperature"), n(3050)},
        {QStringLiteral("AppleRawCurrentCapacity"), n(3000)},
        {QStringLiteral("AppleRawMaxCapacity"), n(4000)},
        {QStringLiteral("DesignCapacity"), n(4500)},
        {QStringLiteral("PowerTelemetryData"), QVariantMap{{QStringLiteral("SystemLoad"), n(9120)}}},
    };
    EXPECT_EQ(power.smartBatteryProperties(), expected);
}

TEST(PowerSupplies, TheStatusDecidesTheSignOfTheCurrent)
{
    // Discharging forces a negative current and charging a positive one, whatever the driver
    // wrote. "Not charging" implies no direction, so there the driver's own sign stays: -5000
    // gives -5.
    struct Case { const char* status; const char* current; qint64 milliamps; };
    // Drivers disagree on the sign; the status is what the battery is actually doing.
    for (const Case& c : {Case{"Discharging", "1200000", -1200}, Case{"Discharging", "-1200000", -1200},
                          Case{"Charging", "-800000", 800}, Case{"Charging", "800000", 800},
                          Case{"Not charging", "-5000", -5}}) {
        SysfsTree sys;
        sys.powerSupply(acpiBatteryParent, "BAT0",
                        {{"type", "Battery"}, {"status", c.status}, {"current_now", c.current}});
        EXPECT_EQ(platform::SysfsPowerSupplies(sys.root()).smartBatteryProperties().value(QStringLiteral("InstantAmperage")),
                  n(c.milliamps))
            << c.status << " " << c.current;
    }
}

TEST(PowerSupplies, ReadsAUsbCChargerRatingAndWhatFlowsIn)
{
    SysfsTree sys;
    sys.powerSupply(acpiBatteryParent, "BAT0", laptopBattery("Charging"));
    // The offline mains adapter must not hide the USB charger that is online.
    sys.powerSupply(acpiAdapterParent, "AC", {{"type", "Mains"}, {"online", "0"}});
    sys.powerSupply("platform/USBC000:00", "ucsi-source-psy-USBC000:001", {
        {"type", "USB"}, {"online", "1"}, {"usb_type", "C [PD] PD_PPS"},
        {"voltage_now", "20000000"}, {"voltage_max", "20000000"}, {"current_now", "1500000"}, {"current_max", "3250000"},
    });

    const platform::SysfsPowerSupplies power(sys.root());
    const std::vector<QVariantMap> descriptions = power.powerSourceDescriptions();
    ASSERT_NE(internalBattery(descriptions), nullptr);
    EXPECT_EQ(internalBattery(descriptions)->value(QStringLiteral("Power Source State")), QStringLiteral("AC Power"));
    // The rating comes from the maximum values: 20 V × 3.25 A = 65 W.
    const QVariantMap adapter{
        {QStringLiteral("Name"), QStringLiteral("ucsi-source-psy-USBC000:001")},
        {QStringLiteral("Watts"), 65.0},
        {QStringLiteral("Current"), n(3250)},
    };
    EXPECT_EQ(power.externalPowerAdapterDetails(), adapter);
    // What flows in comes from the present values instead: 20 V × 1.5 A = 30000 mW. The system
    // load is absent, since the battery is charging and its current no longer shows what the
    // machine uses.
    const QVariantMap telemetry{
        {QStringLiteral("SystemVoltageIn"), n(20000)},
        {QStringLiteral("SystemCurrentIn"), n(1500)},
        {QStringLiteral("SystemPowerIn"), n(30000)},
    };
    EXPECT_EQ(power.smartBatteryProperties().value(QStringLiteral("PowerTelemetryData")).toMap(), telemetry);
}

TEST(PowerSupplies, OnlyThePresentBatteryOfTheMachineIsTheInternalOne)
{
    SysfsTree sys;
    // A wireless mouse's battery, a UPS, an empty second battery bay and the real one.
    sys.powerSupply("pci0000:00/usb1/0003:046D:C52B.0003", "hidpp_battery_0",
                    {{"type", "Battery"}, {"scope", "Device"}, {"capacity", "55"}, {"status", "Discharging"}});
    sys.powerSupply("pci0000:00/usb1/1-2", "ups", {{"type", "UPS"}, {"capacity", "100"}, {"online", "1"}});
    // An empty bay still has its entry in sysfs; only "present" tells it apart, and it must not be
    // described at all.
    sys.powerSupply("LNXSYSTM:00/LNXSYBUS:00/PNP0C0A:01", "BAT1", {{"type", "Battery"}, {"present", "0"}});
    sys.powerSupply(acpiBatteryParent, "BAT2", {{"type", "Battery"}, {"present", "1"}, {"capacity", "42"},
                                                {"status", "Discharging"}, {"health", "Unknown"}});

    const platform::SysfsPowerSupplies power(sys.root());
    const std::vector<QVariantMap> descriptions = power.powerSourceDescriptions();
    QStringList types;
    for (const QVariantMap& d : descriptions)
        types << d.value(QStringLiteral("Type")).toString() + QLatin1Char('/') + d.value(QStringLiteral("Name")).toString();
    // The order counts too: the internal battery comes first although the tree lists it last.
    EXPECT_EQ(types, (QStringList{QStringLiteral("InternalBattery/BAT2"), QStringLiteral("Accessory/hidpp_battery_0"),
                                  QStringLiteral("UPS/ups")}));
    // "Unknown" is no verdict on the battery's health.
    EXPECT_FALSE(descriptions.front().contains(QStringLiteral("BatteryHealth")));
    EXPECT_EQ(power.smartBatteryProperties().value(QStringLiteral("Name")), QStringLiteral("BAT2"));
}

TEST(PowerSupplies, AMachineWithoutBatteriesOrTheFolderDescribesNothing)
{
    SysfsTree desktop;
    desktop.powerSupply(acpiAdapterParent, "AC", {{"type", "Mains"}, {"online", "1"}});
    // Nothing is added to this tree, so it stands for a machine without the power supply folder.
    SysfsTree bare;
    for (const SysfsTree* sys : {&desktop, &bare}) {
        const platform::SysfsPowerSupplies power(sys->root());
        EXPECT_TRUE(power.powerSourceDescriptions().empty());
        EXPECT_TRUE(power.smartBatteryProperties().isEmpty());
    }
    // Adapter details don't depend on there being a battery.
    EXPECT_FALSE(platform::SysfsPowerSupplies(desktop.root()).externalPowerAdapterDetails().isEmpty());
    EXPECT_TRUE(platform::SysfsPowerSupplies(bare.root()).externalPowerAdapterDetails().isEmpty());
}

} // namespace
} // namespace powersuppliestest
