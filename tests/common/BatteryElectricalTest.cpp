/*
 * Checks how raw battery registry values become amperes, volts, degrees, watts and capacities. Two
 * tables feed single QVariants to amperes() and scaledNumber(), and separate tests cover celsius()
 * and the key lookup in capacity(). The later tests pass whole dictionaries to fromRegistry(),
 * most of them starting from fullProperties() and altering a copy. std::nullopt stands for a
 * reading that is absent or refused, and the tests keep it distinct from zero.
 */
#include "models/BatteryElectrical.h"

#include <gtest/gtest.h>

#include <QVariantHash>

#include <cmath>
#include <limits>

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace batteryelectricaltest {
namespace {

const QString kVoltage = QStringLiteral("Voltage");

} // namespace

// One row of the amperes() table. The name becomes part of the test's name, so it must be unique
// and hold only characters GoogleTest accepts there. An empty `amperes` means the reading must be
// refused.
struct AmperesCase {
    const char* name;
    QVariant value;
    std::optional<double> amperes;
};

class BatteryAmperesTable : public ::testing::TestWithParam<AmperesCase> {};

TEST_P(BatteryAmperesTable, ReadsSignedMilliamperes)
{
    // Optionals compare exactly, without a tolerance, so the result must be the same double as the
    // literal in the row.
    EXPECT_EQ(BatteryElectrical::amperes(GetParam().value), GetParam().amperes);
}

INSTANTIATE_TEST_SUITE_P(Battery, BatteryAmperesTable, ::testing::Values(
    AmperesCase{"RegisterReadUnsigned", QVariant(qint64(4294967296LL - 1000)), -1.0},
    AmperesCase{"UnsignedTypeToo", QVariant(quint64(4294967296ULL - 1500)), -1.5},
    AmperesCase{"TopOfRegister", QVariant(qint64(4294967295LL)), -0.001},
    AmperesCase{"BottomOfUpperHalf", QVariant(qint64(2147483648LL)), std::nullopt},   // -2147483.648 A
    AmperesCase{"Negative", QVariant(-1500), -1.5},
    AmperesCase{"Positive", QVariant(2500), 2.5},
    AmperesCase{"Exactly100A", QVariant(100000), 100.0},
    AmperesCase{"Minus100A", QVariant(-100000), -100.0},
    AmperesCase{"Over100A", QVariant(150000), std::nullopt},
    AmperesCase{"JustAbove32Bits", QVariant(qint64(4294967296LL)), std::nullopt},
    AmperesCase{"FractionCutTowardsZero", QVariant(-1500.9), -1.5},
    AmperesCase{"Infinite", QVariant(std::numeric_limits<double>::infinity()), std::nullopt},
    AmperesCase{"HugeUnsigned", QVariant(std::numeric_limits<quint64>::max()), std::nullopt},
    AmperesCase{"Text", QVariant(QStringLiteral("-1500")), std::nullopt},
    AmperesCase{"Missing", QVariant(), std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// One row of the scaledNumber() table. The minimum and maximum apply after the division, in the
// unit of the result: 500 / 1000 gives 0.5, which is below 1 and so refused.
struct ScaledCase {
    const char* name;
    QVariant value;
    double divisor;
    double minimum;
    double maximum;
    std::optional<double> result;
};

class BatteryScaledTable : public ::testing::TestWithParam<ScaledCase> {};

TEST_P(BatteryScaledTable, KeepsFiniteValuesInRange)
{
    const ScaledCase& c = GetParam();
    EXPECT_EQ(BatteryElectrical::scaledNumber(c.value, c.divisor, c.minimum, c.maximum), c.result);
}

// The first five rows turn thousandths into units and test both ends of the range 1 to 60. NaN
// needs its own row because it compares false with every bound, so a plain "too low or too high"
// check would let it through. Text and lists are refused even when they contain a usable number,
// while a boolean counts as 0 or 1.
INSTANTIATE_TEST_SUITE_P(Battery, BatteryScaledTable, ::testing::Values(
    ScaledCase{"Inside", QVariant(12000), 1000, 1, 60, 12.0},
    ScaledCase{"LowerEndIncluded", QVariant(1000), 1000, 1, 60, 1.0},
    ScaledCase{"UpperEndIncluded", QVariant(60000), 1000, 1, 60, 60.0},
    ScaledCase{"Below", QVariant(500), 1000, 1, 60, std::nullopt},
    ScaledCase{"Above", QVariant(65000), 1000, 1, 60, std::nullopt},
    ScaledCase{"BooleanIsANumber", QVariant(true), 1, 0, 50, 1.0},
    ScaledCase{"Double", QVariant(12.5), 1, 0, 50, 12.5},
    ScaledCase{"NaN", QVariant(std::nan("")), 1, 0, 50, std::nullopt},
    ScaledCase{"Text", QVariant(QStringLiteral("12")), 1, 0, 50, std::nullopt},
    ScaledCase{"List", QVariant(QVariantList{12}), 1, 0, 50, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BatteryElectrical, CelsiusFromHundredths)
{
    EXPECT_EQ(BatteryElectrical::celsius(QVariant(3050)), 30.5);
    EXPECT_EQ(BatteryElectrical::celsius(QVariant(-2000)), -20.0);
    EXPECT_EQ(BatteryElectrical::celsius(QVariant(10000)), 100.0);
    EXPECT_EQ(BatteryElectrical::celsius(QVariant(-2500)), std::nullopt);
    EXPECT_EQ(BatteryElectrical::celsius(QVariant(10001)), std::nullopt);
    EXPECT_EQ(BatteryElectrical::celsius(QVariant(QStringLiteral("3050"))), std::nullopt);
    EXPECT_EQ(BatteryElectrical::celsius(QVariant()), std::nullopt);
}

// The search goes through three places in order: the main key in the properties, the main key in
// the battery data, then the fallback key in the battery data. It stops at the first key present,
// whether or not its value is usable.
TEST(BatteryElectrical, CapacityFallsBackOnlyWhenKeysAreMissing)
{
    const QString raw = QStringLiteral("AppleRawMaxCapacity");
    const QString full = QStringLiteral("FullChargeCapacity");
    // Holds the fallback key alone, so a result of 4500 proves that the fallback was used.
    const QVariantMap data{{full, 4500}};

    EXPECT_EQ(BatteryElectrical::capacity(raw, full, {}, data), 4500);
    // Found but rejected: the fallback is not consulted.
    EXPECT_EQ(BatteryElectrical::capacity(raw, full, {{raw, 50}}, data), std::nullopt);
    // The main key is present as text, which ends the search although a valid 4500 sits beside it.
    EXPECT_EQ(BatteryElectrical::capacity(raw, full, {}, {{raw, QStringLiteral("x")}, {full, 4500}}), std::nullopt);
    // The properties win over the battery data.
    EXPECT_EQ(BatteryElectrical::capacity(raw, full, {{raw, 5000}}, {{raw, 4000}}), 5000);
    EXPECT_EQ(BatteryElectrical::capacity(raw, full, {}, {{raw, 4000}, {full, 4500}}), 4000);
    // The fallback key is read from the battery data only.
    EXPECT_EQ(BatteryElectrical::capacity(raw, full, {{full, 4500}}, {}), std::nullopt);
    // Without a fallback key the 4500 in the data is out of reach.
    EXPECT_EQ(BatteryElectrical::capacity(raw, std::nullopt, {}, data), std::nullopt);
    // The lower bound is excluded and the upper one included: 100 is refused, 101 passes, 100000
    // passes and 100001 is refused.
    EXPECT_EQ(BatteryElectrical::capacity(raw, full, {{raw, 100}}, {}), std::nullopt);
    EXPECT_EQ(BatteryElectrical::capacity(raw, full, {{raw, 101}}, {}), 101);
    EXPECT_EQ(BatteryElectrical::capacity(raw, full, {{raw, 100000}}, {}), 100000);
    EXPECT_EQ(BatteryElectrical::capacity(raw, full, {{raw, 100001}}, {}), std::nullopt);
}

namespace {

// A complete registry reading. Values that could stand in for each other differ on purpose, so a
// test can tell which key was read: InstantAmperage decodes to -1.0 A but Amperage to -3.0 A.
QVariantMap fullProperties()
{
    return {
        {QStringLiteral("Voltage"), 12000},
        {QStringLiteral("InstantAmperage"), qint64(4294967296LL - 1000)},
        {QStringLiteral("Amperage"), -3000},
        {QStringLiteral("Temperature"), 3050},
        {QStringLiteral("AppleRawCurrentCapacity"), 3000},
        {QStringLiteral("AppleRawMaxCapacity"), 4800},
        {QStringLiteral("DesignCapacity"), 5000},
        {QStringLiteral("AdapterDetails"), QVariantMap{{QStringLiteral("Watts"), 96}, {QStringLiteral("Current"), 4700}}},
        {QStringLiteral("PowerTelemetryData"), QVariantMap{
            {QStringLiteral("SystemVoltageIn"), 20000},
            {QStringLiteral("SystemCurrentIn"), 3000},
            {QStringLiteral("SystemPowerIn"), 60000},
            {QStringLiteral("SystemLoad"), 15000}}},
    };
}

} // namespace

TEST(BatteryElectrical, ReadsEveryFieldWhilePluggedIn)
{
    // The separate adapter dictionary is empty here, so the adapter figures must come from
    // AdapterDetails inside the properties.
    const BatteryElectrical e = BatteryElectrical::fromRegistry(fullProperties(), {}, true);
    EXPECT_EQ(e.voltage, 12.0);
    EXPECT_EQ(e.current, -1.0);   // InstantAmperage wins over Amperage
    EXPECT_EQ(e.temperature, 30.5);
    EXPECT_EQ(e.currentCapacity, 3000);
    EXPECT_EQ(e.maximumCapacity, 4800);
    EXPECT_EQ(e.designCapacity, 5000);
    EXPECT_EQ(e.adapterRatedWatts, 96.0);
    EXPECT_EQ(e.adapterCurrentLimit, 4.7);
    EXPECT_EQ(e.inputVoltage, 20.0);
    EXPECT_EQ(e.inputCurrent, 3.0);
    EXPECT_EQ(e.inputWatts, 60.0);
    EXPECT_EQ(e.systemWatts, 15.0);
}

TEST(BatteryElectrical, UnpluggedDropsAdapterAndInputButKeepsSystemLoad)
{
    // Both sources offer a wattage, 96 in the registry and 65 in the adapter dictionary, and the
    // unplugged flag must suppress both.
    const BatteryElectrical e = BatteryElectrical::fromRegistry(
        fullProperties(), {{QStringLiteral("Watts"), 65}}, false);
    // An optional in a condition tests for presence, not value, so even a stored 0.0 would fail
    // here.
    EXPECT_FALSE(e.adapterRatedWatts || e.adapterCurrentLimit || e.inputVoltage || e.inputCurrent || e.inputWatts);
    EXPECT_EQ(e.systemWatts, 15.0);
    EXPECT_EQ(e.voltage, 12.0);
}

TEST(BatteryElectrical, FallsBackByPresenceOfKeys)
{
    // Removing the preferred keys sends each lookup to its next source: Amperage for the current,
    // BatteryData for both capacities.
    QVariantMap p = fullProperties();
    p.remove(QStringLiteral("InstantAmperage"));
    p.remove(QStringLiteral("AppleRawCurrentCapacity"));
    p.remove(QStringLiteral("AppleRawMaxCapacity"));
    p.insert(QStringLiteral("BatteryData"), QVariantMap{{QStringLiteral("AppleRawCurrentCapacity"), 0},
                                                         {QStringLiteral("FullChargeCapacity"), 4500}});
    const QVariantMap adapter{{QStringLiteral("Watts"), 140}};
    const BatteryElectrical e = BatteryElectrical::fromRegistry(p, adapter, true);
    // Amperage holds -3000 mA, read now that InstantAmperage is gone.
    EXPECT_EQ(e.current, -3.0);
    EXPECT_EQ(e.currentCapacity, 0);   // the present charge may be zero
    EXPECT_EQ(e.maximumCapacity, 4500);
    EXPECT_EQ(e.adapterRatedWatts, 140.0);       // the adapter's own details first
    EXPECT_EQ(e.adapterCurrentLimit, 4.7);       // missing there: the registry's copy

    // A present but unreadable InstantAmperage does not fall back to Amperage.
    p.insert(QStringLiteral("InstantAmperage"), QStringLiteral("n/a"));
    EXPECT_EQ(BatteryElectrical::fromRegistry(p, adapter, true).current, std::nullopt);
    // Nor does a rejected adapter value.
    EXPECT_EQ(BatteryElectrical::fromRegistry(p, {{QStringLiteral("Watts"), 0}}, true).adapterRatedWatts,
              std::nullopt);
}

TEST(BatteryElectrical, SubDictionariesOfTheWrongKindReadAsEmpty)
{
    // Text, a list and a number take the place of the three nested dictionaries. Each must read as
    // empty without spoiling the rest of the result.
    QVariantMap p = fullProperties();
    p.insert(QStringLiteral("PowerTelemetryData"), QStringLiteral("not a dictionary"));
    p.insert(QStringLiteral("AdapterDetails"), QVariantList{96});
    p.insert(QStringLiteral("BatteryData"), 7);
    // With the main key gone, the maximum capacity can only come from BatteryData, which is now a
    // number.
    p.remove(QStringLiteral("AppleRawMaxCapacity"));
    const BatteryElectrical e = BatteryElectrical::fromRegistry(p, {}, true);
    EXPECT_FALSE(e.inputVoltage || e.inputCurrent || e.inputWatts || e.systemWatts);
    EXPECT_FALSE(e.adapterRatedWatts || e.adapterCurrentLimit);
    EXPECT_EQ(e.maximumCapacity, std::nullopt);
    EXPECT_EQ(e.voltage, 12.0);

    // A hash counts as a dictionary as well as a map.
    p.insert(QStringLiteral("PowerTelemetryData"), QVariantHash{{QStringLiteral("SystemLoad"), 9000}});
    // The reading is unplugged, yet the system load is still reported: 9000 / 1000 = 9.0.
    EXPECT_EQ(BatteryElectrical::fromRegistry(p, {}, false).systemWatts, 9.0);
}

TEST(BatteryElectrical, EmptyDictionariesGiveTheEmptyValue)
{
    // Being plugged in adds nothing by itself; without keys the result equals a
    // default-constructed value.
    EXPECT_EQ(BatteryElectrical::fromRegistry({}, {}, true), BatteryElectrical{});
    BatteryElectrical a;
    BatteryElectrical b;
    b.voltage = 0.0;
    EXPECT_NE(a, b);   // absent differs from zero
}
} // namespace batteryelectricaltest
