#include "common/Localized.h"
#include "screens/monitors/CPUMonitorView.h"
#include "screens/monitors/HardwareIdentity.h"
#include "screens/monitors/TelemetryRow.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace {

TEST(HardwareIdentity, ProcessorAndUptimeFromProcWithADashForAnUnknownProcessor)
{
    TempDir root;
    const platform::SystemStats stats{platform::ProcFs{root.path()}};
    EXPECT_EQ(processorName(stats), QStringLiteral("—"));
    EXPECT_FALSE(uptimeMinutes(stats));

    root.writeText("proc/cpuinfo", "processor\t: 0\nmodel name\t: Example CPU @ 2.40GHz\n\n");
    root.writeText("proc/uptime", "7259.93 51234.10\n");
    EXPECT_EQ(processorName(stats), QStringLiteral("Example CPU @ 2.40GHz"));
    EXPECT_EQ(uptimeMinutes(stats), 120);   // whole minutes, truncated

    root.writeText("proc/uptime", "garbage\n");
    EXPECT_FALSE(uptimeMinutes(stats));
}

TEST(HardwareIdentity, TheCardShowsProcessorSystemAndUptimeAndReadsThemAgainOnReload)
{
    qint64 minutes = 61;
    HardwareIdentityView card([&] {
        return HardwareIdentity{QStringLiteral("Example CPU"), QStringLiteral("Example OS · Linux 6.1"), minutes};
    });
    ASSERT_EQ(card.rows().size(), 3u);   // no thermal state on Linux
    EXPECT_EQ(card.rows()[0]->title(), localized(QStringLiteral("hardware.processor")));
    EXPECT_EQ(card.rows()[0]->value(), QStringLiteral("Example CPU"));
    EXPECT_EQ(card.rows()[1]->value(), QStringLiteral("Example OS · Linux 6.1"));
    EXPECT_EQ(card.rows()[2]->value(), localizedFormat(QStringLiteral("detail.minutes"), {qint64(61)}));
    minutes = 62;
    card.reload();
    EXPECT_EQ(card.rows()[2]->value(), localizedFormat(QStringLiteral("detail.minutes"), {qint64(62)}));

    HardwareIdentityView unknown([] { return HardwareIdentity{QStringLiteral("—"), QString(), std::nullopt}; });
    EXPECT_EQ(unknown.rows()[2]->value(), QStringLiteral("—"));
}

} // namespace
