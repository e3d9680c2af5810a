#include "ui/CoreLoadRows.h"

#include "common/Formatters.h"
#include "common/Localized.h"
#include "ui/Appearance.h"
#include "ui/ThemedLabel.h"
#include "ui/UsageBar.h"

#include <QWidget>
#include <gtest/gtest.h>

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace coreloadrowstest {
namespace {

QString core(qint64 number)
{
    return localizedFormat(QStringLiteral("cpu.core"), {number});
}

TEST(CoreLoadLines, NumberedFromOneAndAbsentWithoutLoads)
{
    EXPECT_TRUE(coreLoadLines({}).empty());
    const std::vector<CoreLoadLine> lines = coreLoadLines({0.1, 0.25, 1.2});
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], (CoreLoadLine{core(1), 0.1, formatPercent(0.1, 0)}));
    EXPECT_EQ(lines[1], (CoreLoadLine{core(2), 0.25, formatPercent(0.25, 0)}));
    // The text is limited, the fraction is not.
    EXPECT_EQ(lines[2], (CoreLoadLine{core(3), 1.2, formatPercent(1.0, 0)}));
}

TEST(CoreLoadRows, RowsFollowTheCountAndShowEachLoad)
{
    Appearance::setReduceMotion(true);
    QWidget host;
    auto* rows = new CoreLoadRows({QFont(), 52, 40, 5, 6, 8});
    host.setLayout(rows);

    rows->setLoads({0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8});
    ASSERT_EQ(rows->labels().size(), 8u);
    ASSERT_EQ(rows->bars().size(), 8u);
    ASSERT_EQ(rows->percents().size(), 8u);
    EXPECT_EQ(rows->count(), 8);
    EXPECT_EQ(rows->labels()[7]->text(), core(8));
    EXPECT_EQ(rows->percents()[7]->text(), formatPercent(0.8, 0));

    // The same count keeps the rows and shows the new loads.
    const UsageBar* first = rows->bars()[0];
    rows->setLoads({0.9, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(rows->bars()[0], first);
    EXPECT_DOUBLE_EQ(rows->bars()[0]->fraction(), 0.9);
    EXPECT_EQ(rows->percents()[0]->text(), formatPercent(0.9, 0));

    // Another count makes them again, and none is left over.
    rows->setLoads({0.5, 0.25});
    EXPECT_EQ(rows->count(), 2);
    EXPECT_EQ(host.findChildren<UsageBar*>().size(), 2);
    ASSERT_EQ(rows->labels().size(), 2u);
    EXPECT_EQ(rows->labels()[1]->text(), core(2));
    EXPECT_DOUBLE_EQ(rows->bars()[1]->fraction(), 0.25);
    rows->setLoads({});
    EXPECT_EQ(rows->count(), 0);
    EXPECT_TRUE(rows->bars().empty());
    Appearance::setReduceMotion(false);
}

} // namespace
} // namespace coreloadrowstest
