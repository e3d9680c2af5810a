/*
 * Checks the few facts that identify the machine, from the fixture files they are read from to the
 * rows that show them. The processor's name and the uptime come from a temporary proc tree, while
 * the card gets its values from a function it calls again on reload. A value that is not known
 * ends up as a dash instead of an empty row or a zero.
 */
#include "common/Localized.h"
#include "screens/monitors/CPUMonitorView.h"
#include "screens/monitors/HardwareIdentity.h"
#include "screens/monitors/TelemetryRow.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace hardwareidentitytest {
namespace {

TEST(HardwareIdentity, ProcessorAndUptimeFromProcWithADashForAnUnknownProcessor)
{
    TempDir root;
    // Made while the tree is still empty and used throughout: the files are read at each call, so
    // text written later is seen.
    const platform::SystemStats stats{platform::ProcFs{root.path()}};
    EXPECT_EQ(processorName(stats), QStringLiteral("—"));
    EXPECT_FALSE(uptimeMinutes(stats));

    root.writeText("proc/cpuinfo", "processor\t: 0\nmodel name\t: Example CPU @ 2.40GHz\n\n");
    root.writeText("proc/uptime", "7259.93 51234.10\n");
    EXPECT_EQ(processorName(stats), QStringLiteral("Example CPU @ 2.40GHz"));
    // 7259.93 seconds are 120.99 minutes, which gives 120 and not 121.
    EXPECT_EQ(uptimeMinutes(stats), 120);   // whole minutes, truncated

    root.writeText("proc/uptime", "garbage\n");
    EXPECT_FALSE(uptimeMinutes(stats));
}

TEST(HardwareIdentity, TheCardShowsProcessorSystemUptimeAndThermalStateAndReadsThemAgainOnReload)
{
    qint64 minutes = 61;
    std::optional<platform::ThermalState> thermal = platform::ThermalState::nominal;
    // The function captures the two variables by reference, so changing them alters what the next
    // reading returns but not the rows already shown.
    HardwareIdentityView card([&] {
        return HardwareIdentity{QStringLiteral("Example CPU"), QStringLiteral("Example OS · Linux 6.1"), minutes, thermal};
    });
    ASSERT_EQ(card.rows().size(), 4u);
    EXPECT_EQ(card.rows()[0]->title(), localized(QStringLiteral("hardware.processor")));
    EXPECT_EQ(card.rows()[0]->value(), QStringLiteral("Example CPU"));
    EXPECT_EQ(card.rows()[1]->value(), QStringLiteral("Example OS · Linux 6.1"));
    EXPECT_EQ(card.rows()[2]->value(), localizedFormat(QStringLiteral("detail.minutes"), {qint64(61)}));
    EXPECT_EQ(card.rows()[3]->title(), localized(QStringLiteral("hardware.thermal")));
    EXPECT_EQ(card.rows()[3]->value(), localized(QStringLiteral("thermal.nominal")));
    minutes = 62;
    thermal = platform::ThermalState::serious;
    // Only this call fetches the values again; the rows keep their places and get new text.
    card.reload();
    EXPECT_EQ(card.rows()[2]->value(), localizedFormat(QStringLiteral("detail.minutes"), {qint64(62)}));
    EXPECT_EQ(card.rows()[3]->value(), localized(QStringLiteral("thermal.serious")));

    // With neither uptime nor thermal state present, both rows still exist and show the dash.
    HardwareIdentityView unknown(
        [] { return HardwareIdentity{QStringLiteral("—"), QString(), std::nullopt, std::nullopt}; });
    EXPECT_EQ(unknown.rows()[2]->value(), QStringLiteral("—"));
    EXPECT_EQ(unknown.rows()[3]->value(), QStringLiteral("—"));
}

TEST(HardwareIdentity, ThermalStatesReadAsTheirKeys)
{
    EXPECT_EQ(thermalStateText(platform::ThermalState::nominal), localized(QStringLiteral("thermal.nominal")));
    EXPECT_EQ(thermalStateText(platform::ThermalState::fair), localized(QStringLiteral("thermal.fair")));
    EXPECT_EQ(thermalStateText(platform::ThermalState::serious), localized(QStringLiteral("thermal.serious")));
    EXPECT_EQ(thermalStateText(platform::ThermalState::critical), localized(QStringLiteral("thermal.critical")));
    // No state at all is a case of its own and must not read as nominal.
    EXPECT_EQ(thermalStateText(std::nullopt), QStringLiteral("—"));
}

} // namespace
} // namespace hardwareidentitytest
