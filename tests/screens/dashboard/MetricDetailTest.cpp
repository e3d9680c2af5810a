/*
 * Checks the rows listed for one dashboard metric and the screen each metric leads to. The row
 * tests fill a MetricDetailValues, pass it to metricDetailRows with a DashboardMetric, and compare
 * the titles, values and tones that come back. Expected text comes from localized() and the shared
 * formatters, so most expectations follow those helpers instead of repeating their wording. Rows
 * are read by index where their place matters and by title elsewhere. The core-count test switches
 * the shared language and sets it back to English when it ends.
 */
#include "screens/dashboard/MetricDetail.h"

#include "common/Formatters.h"
#include "common/LanguageState.h"
#include "common/Localized.h"

#include <QScopeGuard>

#include <gtest/gtest.h>

#include <cmath>

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace metricdetailtest {
namespace {

QString text(const char* key)
{
    return localized(QString::fromLatin1(key));
}

// Returns a reference into `rows`, so the vector must outlive its use. A temporary vector is fine
// only while the value is read within the same full expression, as the core-count test does.
const MetricDetailRow& rowTitled(const std::vector<MetricDetailRow>& rows, const char* key)
{
    for (const MetricDetailRow& row : rows) {
        if (row.title == text(key))
            return row;
    }
    // Static, so the reference handed back on a miss stays valid. ADD_FAILURE is not fatal: the
    // test is marked failed but goes on and compares against this empty row.
    static const MetricDetailRow none;
    ADD_FAILURE() << "no row " << key;
    return none;
}

struct DiskCase {
    const char* name;
    qint64 total;
    qint64 free;
    // A share from 0 to 1, not a percentage: 0.25 goes to formatPercent with no decimals.
    double fraction;
    qint64 used;
};

class StorageDetailTable : public ::testing::TestWithParam<DiskCase> {};

TEST_P(StorageDetailTable, UsedAndUsageNeverGoNegativeOrDivideByZero)
{
    const DiskCase& c = GetParam();
    MetricDetailValues values;
    values.disk = DiskSnapshot{QStringLiteral("root"), c.total, c.free};
    values.reclaimable = 3'000'000;
    const std::vector<MetricDetailRow> rows = metricDetailRows(DashboardMetric::storage, values);
    // Fatal on purpose: rows[0] and rows[5] below are read without a bounds check.
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[0], (MetricDetailRow{text("detail.volume"), QStringLiteral("root"), std::nullopt}));
    EXPECT_EQ(rowTitled(rows, "detail.used").value, formatBytes(c.used));
    EXPECT_EQ(rowTitled(rows, "detail.usage").value, formatPercent(c.fraction, 0));
    EXPECT_EQ(rows[5], (MetricDetailRow{text("dash.reclaimable"), formatBytes(3'000'000), Tone::success}));
}

// Quarter is the plain case: 1000 - 750 leaves 250 used, and 250 / 1000 is 0.25. FreeAboveTotal
// would give 100 - 250 = -150, so both used and usage must stop at 0. TotalZero has nothing to
// divide by and must also read 0.
INSTANTIATE_TEST_SUITE_P(Sheet, StorageDetailTable,
                         ::testing::Values(DiskCase{"TotalZero", 0, 0, 0, 0},
                                           DiskCase{"FreeAboveTotal", 100, 250, 0, 0},
                                           DiskCase{"Quarter", 1000, 750, 0.25, 250},
                                           DiskCase{"Full", 1000, 0, 1, 1000}),
                         [](const auto& info) { return std::string(info.param.name); });

// Usage is the same 12,000 of 16,000 bytes in all three rounds, so a change of tone can come only
// from the pressure.
TEST(MemoryDetail, PressureColoursTheValueAsTheGauge)
{
    for (const auto& [pressure, tone] : {std::pair{MemoryPressure::normal, Tone::success},
                                         std::pair{MemoryPressure::warning, Tone::warning},
                                         std::pair{MemoryPressure::critical, Tone::danger}}) {
        MetricDetailValues values;
        values.memory.totalBytes = 16'000;
        values.memory.usedBytes = 12'000;
        values.memory.pressure = pressure;
        const std::vector<MetricDetailRow> rows = metricDetailRows(DashboardMetric::memory, values);
        ASSERT_EQ(rows.size(), 9u);
        EXPECT_EQ(rows.back(), (MetricDetailRow{text("detail.pressure"), title(pressure), tone}));
    }
}

// A count: plain digits, ungrouped, in every language.
TEST(ProcessorDetail, TheCoreCountIsInPlainDigits)
{
    // Runs however the test is left. It sets English, not the language found at the start, so the
    // tests here count on English as the resting state.
    const auto restore = qScopeGuard([] { LanguageState::shared().setValue(Lang::en); });
    const struct {
        Lang lang;
        qint64 cores;
        const char* shown;
    } cases[] = {{Lang::en, 0, "0"}, {Lang::en, 12, "12"}, {Lang::en, 1024, "1024"}, {Lang::ar, 12, "12"},
                 {Lang::zhHans, 12, "12"}};
    for (const auto& c : cases) {
        LanguageState::shared().setValue(c.lang);
        MetricDetailValues values;
        values.cpu = CPUSnapshot::empty();
        values.cpu.coreCount = c.cores;
        EXPECT_EQ(rowTitled(metricDetailRows(DashboardMetric::cpu, values), "cpu.cores").value, QString::fromUtf8(c.shown))
            << rawValue(c.lang).toStdString() << " " << c.cores;
    }
}

// The upload rate is finite in the same snapshot, which shows that one unusable rate turns only
// its own row into a dash.
TEST(NetworkDetail, ANonFiniteRateShowsADashWithoutUnit)
{
    MetricDetailValues values;
    values.network.primaryInterface = QStringLiteral("wlan0");
    values.network.downBytesPerSec = std::nan("");
    values.network.upBytesPerSec = 1500;
    values.network.totalDownBytes = 2'000'000;
    const std::vector<MetricDetailRow> rows = metricDetailRows(DashboardMetric::network, values);
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0].value, QStringLiteral("wlan0"));
    EXPECT_EQ(rows[1].value, QStringLiteral("—"));
    EXPECT_EQ(rows[2].value, formatRate(1500));
    EXPECT_EQ(rows[3].value, formatDecimalBytes(2'000'000));
    // Both metrics get the snapshot filled for the network and still give no rows.
    EXPECT_TRUE(metricDetailRows(DashboardMetric::battery, values).empty());
    EXPECT_TRUE(metricDetailRows(DashboardMetric::temperature, values).empty());
}

TEST(MetricDestination, EachMetricOpensItsOwnScreen)
{
    EXPECT_EQ(metricDestination(DashboardMetric::storage), NavItem::storage);
    EXPECT_EQ(metricDestination(DashboardMetric::memory), NavItem::memory);
    EXPECT_EQ(metricDestination(DashboardMetric::cpu), NavItem::cpu);
    EXPECT_EQ(metricDestination(DashboardMetric::battery), NavItem::battery);
    EXPECT_EQ(metricDestination(DashboardMetric::network), NavItem::network);
    EXPECT_EQ(metricDestination(DashboardMetric::temperature), NavItem::temperature);
}

} // namespace
} // namespace metricdetailtest
