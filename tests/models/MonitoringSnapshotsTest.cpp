/*
 * Tests the snapshot types that hold one round of system readings: CPU, network, temperature,
 * memory pressure, processes, health score and battery. Much of it concerns the line between "no
 * value" and "zero", which has to survive in empty snapshots, sensor channels and battery health.
 * The rest covers equality, hashing and the mapping between enums, raw values and displayed texts.
 * Displayed texts are compared through localized(), so the checks do not depend on the language in
 * use.
 */
#include "models/BatterySnapshot.h"
#include "models/CPUSnapshot.h"
#include "models/DiskSnapshot.h"
#include "models/MemoryPressure.h"
#include "models/MemorySnapshot.h"
#include "models/NetworkSnapshot.h"
#include "models/ProcessSample.h"
#include "models/TemperatureSnapshot.h"
#include "models/TemperatureSource.h"
#include "models/HealthScore.h"

#include "common/Localized.h"

#include <gtest/gtest.h>

#include <QSet>

TEST(MonitoringSnapshots, EmptyValuesShowNothingSampledYet)
{
    const CPUSnapshot& cpu = CPUSnapshot::empty();
    EXPECT_EQ(cpu.totalUsage, 0);
    EXPECT_EQ(cpu.userUsage, 0);
    EXPECT_EQ(cpu.systemUsage, 0);
    // Idle is a full 1.0 while the usages are 0, so the shares still add up to one before the
    // first sample.
    EXPECT_EQ(cpu.idle, 1.0);
    EXPECT_TRUE(cpu.coreUsages.empty());
    EXPECT_EQ(cpu.coreCount, 0);
    // A default-constructed snapshot must equal empty(), so either can stand for "nothing sampled
    // yet".
    EXPECT_EQ(CPUSnapshot{}, cpu);

    const NetworkSnapshot& net = NetworkSnapshot::empty();
    EXPECT_EQ(net.downBytesPerSec, 0);
    EXPECT_EQ(net.totalUpBytes, 0);
    // The length is asserted first because at(0) on an empty string would be out of range. The
    // single character is an em dash, shown in place of an interface name.
    ASSERT_EQ(net.primaryInterface.size(), 1);
    EXPECT_EQ(net.primaryInterface.at(0), QChar(0x2014));
    EXPECT_TRUE(net.interfaces.empty());

    const TemperatureSnapshot& temps = TemperatureSnapshot::empty();
    EXPECT_FALSE(temps.cpu || temps.gpu || temps.battery || temps.average || temps.maxValue);
    EXPECT_EQ(temps.sensorCount, 0);
    EXPECT_TRUE(temps.readings.empty());

    EXPECT_EQ(HealthScore::empty().score, 0);
    EXPECT_TRUE(HealthScore::empty().components.empty());
}

TEST(MonitoringSnapshots, ListsCompareElementByElement)
{
    CPUSnapshot a;
    a.coreUsages = {0.1, 0.2};
    CPUSnapshot b = a;
    EXPECT_EQ(a, b);
    // The same two usages in swapped order make a different snapshot, since a position in the list
    // belongs to a core.
    b.coreUsages = {0.2, 0.1};
    EXPECT_NE(a, b);

    NetworkSnapshot n1;
    n1.interfaces.push_back({QStringLiteral("eth0"), 1, 2, 3, 4});
    NetworkSnapshot n2 = n1;
    EXPECT_EQ(n1, n2);
    // One changed rate inside a list element is enough to make the whole snapshots unequal.
    n2.interfaces[0].upBytesPerSec = 5;
    EXPECT_NE(n1, n2);
}

TEST(MemoryPressure, RawValuesOrderAndTitles)
{
    EXPECT_EQ(rawValue(MemoryPressure::normal), 0);
    EXPECT_EQ(rawValue(MemoryPressure::critical), 2);
    EXPECT_LT(MemoryPressure::normal, MemoryPressure::warning);
    EXPECT_LT(MemoryPressure::warning, MemoryPressure::critical);
    EXPECT_EQ(memoryPressureFromRawValue(1), MemoryPressure::warning);
    // Only 0, 1 and 2 are known; 3 and -1 give no value instead of being rounded to critical or
    // normal.
    EXPECT_EQ(memoryPressureFromRawValue(3), std::nullopt);
    EXPECT_EQ(memoryPressureFromRawValue(-1), std::nullopt);
    EXPECT_EQ(title(MemoryPressure::warning), localized(QStringLiteral("pressure.warning")));
}

TEST(TemperatureSource, RawValuesAndSnapshotFields)
{
    ASSERT_EQ(allTemperatureSources().size(), 5u);
    for (TemperatureSource source : allTemperatureSources())
        EXPECT_EQ(temperatureSourceFromRawValue(rawValue(source)), source);
    EXPECT_EQ(rawValue(TemperatureSource::max), QStringLiteral("max"));
    // The raw text is "max" although the snapshot field is called maxValue, and the field's name
    // is not accepted in its place.
    EXPECT_EQ(temperatureSourceFromRawValue(QStringLiteral("maxValue")), std::nullopt);
    EXPECT_EQ(temperatureSourceFromRawValue(QStringLiteral("CPU")), std::nullopt);

    TemperatureSnapshot s;
    // Five different numbers, so that value() reading the wrong field for a source cannot go
    // unnoticed.
    s.cpu = 1;
    s.gpu = 2;
    s.battery = 3;
    s.average = 4;
    s.maxValue = 5;
    EXPECT_EQ(s.value(TemperatureSource::cpu), 1);
    EXPECT_EQ(s.value(TemperatureSource::gpu), 2);
    EXPECT_EQ(s.value(TemperatureSource::battery), 3);
    EXPECT_EQ(s.value(TemperatureSource::average), 4);
    EXPECT_EQ(s.value(TemperatureSource::max), 5);
}

TEST(TemperatureReading, IdentityFallsBackToNameAndHashMarksChannel)
{
    // The third field, the key, is blank here, so id() falls back to the name. With a key present,
    // as in a and b below, the key alone is the identity.
    const TemperatureReading unnamed{QStringLiteral("CPU Die"), 50, QString(), std::nullopt};
    EXPECT_EQ(unnamed.id(), QStringLiteral("CPU Die"));

    const TemperatureReading a{QStringLiteral("A"), 40, QStringLiteral("hwmon0/temp1"), 1};
    const TemperatureReading b{QStringLiteral("B"), 41, QStringLiteral("hwmon0/temp1"), 2};
    EXPECT_EQ(a.id(), b.id());
    // One sensor can have the same id and still a different reading, so id() answers "which
    // sensor" and == answers "has anything changed".
    EXPECT_NE(a, b);

    // An absent channel and channel 0 are different things, and treating "absent" as 0 would merge
    // them.
    TemperatureReading noChannel = a;
    noChannel.channel.reset();
    TemperatureReading channelZero = a;
    channelZero.channel = 0;
    EXPECT_NE(noChannel, channelZero);
    const QSet<TemperatureReading> set{a, a, noChannel, channelZero};
    // Of the four values given, the repeated a collapses and the other two remain beside it, which
    // makes 3.
    EXPECT_EQ(set.size(), 3);
}

TEST(ProcessSample, IdentityIsPidAndNegativeZeroHashesAlike)
{
    ProcessSample p{42, QStringLiteral("worker"), 0.0, 1024, true, 3};
    EXPECT_EQ(p.id(), 42);
    ProcessSample q = p;
    // 0.0 and -0.0 compare equal but differ in their bits. A hash over the raw bits would give
    // equal samples different hashes, so the sign of zero has to be dropped first.
    q.cpuPercent = -0.0;
    EXPECT_EQ(p, q);
    EXPECT_EQ(qHash(p), qHash(q));
    q.threadCount = 4;
    EXPECT_NE(p, q);
}

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace monitoringsnapshotstest {

// One row of the table: the health text as reported and the key it should translate to. The name
// is kept apart because test names may not contain the spaces found in texts such as "Check
// Battery".
struct HealthCase {
    const char* name;
    const char* health;
    const char* key;   // nullptr: the text comes back unchanged
};

class BatteryHealthTable : public ::testing::TestWithParam<HealthCase> {};

TEST_P(BatteryHealthTable, MapsKnownConditionsExactly)
{
    const HealthCase& c = GetParam();
    BatterySnapshot s;
    s.health = QString::fromUtf8(c.health);
    const QString expected = c.key ? localized(QString::fromUtf8(c.key)) : QString::fromUtf8(c.health);
    EXPECT_EQ(s.localizedHealth(), expected);
}

// Matching is exact: "Good" translates, while "good" comes back as it was. Conditions outside the
// known list also pass through, so the user still sees what was reported.
INSTANTIATE_TEST_SUITE_P(Battery, BatteryHealthTable, ::testing::Values(
    HealthCase{"Good", "Good", "battery.normal"},
    HealthCase{"Normal", "Normal", "battery.normal"},
    HealthCase{"Fair", "Fair", "battery.limited"},
    HealthCase{"Poor", "Poor", "battery.service"},
    HealthCase{"CheckBattery", "Check Battery", "battery.service"},
    HealthCase{"Failure", "Permanent Battery Failure", "battery.service"},
    HealthCase{"OtherCase", "good", nullptr},
    HealthCase{"Unknown", "Service Recommended", nullptr},
    HealthCase{"Empty", "", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BatterySnapshot, AbsentHealthStaysAbsent)
{
    // Absent health gives no text at all, unlike the blank text in the table, which is a present
    // value and returned as one.
    EXPECT_EQ(BatterySnapshot{}.localizedHealth(), std::nullopt);
}

} // namespace monitoringsnapshotstest
