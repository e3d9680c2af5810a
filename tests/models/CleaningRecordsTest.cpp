/*
 * Checks the value types that carry a cleaning run: items, per-category results, failures,
 * progress, the system data report, and the safety and removal enums. The central question is what
 * counts as the same value. Items compare by id alone, results by category, item ids in order and
 * expansion, while failures and progress compare field by field. The sums are checked next to
 * this, with selected bytes, total bytes and report totals each counting a different set of items.
 */
#include "models/CategoryScanResult.h"
#include "models/CleanOutcome.h"
#include "models/CleanableItem.h"
#include "models/DuplicateFile.h"
#include "models/RemovalMode.h"
#include "models/SafetyLevel.h"
#include "models/ScanProgress.h"
#include "models/SystemDataReport.h"

#include <QSet>
#include <gtest/gtest.h>

#include <unordered_set>

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace cleaningrecordstest {
namespace {

// Builds a fresh item, and with it a fresh id, on each call. Two calls with the same arguments
// therefore give unequal items; a test that needs equal ones has to copy.
CleanableItem item(qint64 size, bool selected, const char* path = "/tmp/x")
{
    CleanableItem made;
    made.url = path;
    made.displayName = QString::fromUtf8(path);
    made.sizeBytes = size;
    made.isSelected = selected;
    return made;
}

// Wraps the items in a collapsed userCache result, so results built here differ only through their
// items until a test changes something else.
CategoryScanResult result(std::vector<CleanableItem> items)
{
    return CategoryScanResult{CleanCategory::lookup(CleanCategoryID::userCache), std::move(items), false};
}

} // namespace

TEST(CleanableItem, IdentityIsTheIdAlone)
{
    const CleanableItem a = item(100, false, "/tmp/a");
    CleanableItem remeasured = a;
    // Size, tick and name change while the copied id stays, as when an item is measured again.
    // Both hash functions must follow equality and ignore those fields.
    remeasured.sizeBytes = 5000;
    remeasured.isSelected = true;
    remeasured.displayName = QStringLiteral("renamed");
    EXPECT_EQ(a, remeasured);
    EXPECT_EQ(qHash(a), qHash(remeasured));
    EXPECT_EQ(std::hash<CleanableItem>{}(a), std::hash<CleanableItem>{}(remeasured));

    const CleanableItem samePath = item(100, false, "/tmp/a");
    EXPECT_NE(a, samePath);   // a fresh id each time an item is built

    // The set keeps 2 of the 3: remeasured is a duplicate of a, while samePath has its own id
    // despite the same path.
    QSet<CleanableItem> set{a, remeasured, samePath};
    EXPECT_EQ(set.size(), 2);
}

TEST(CleanableItem, ADuplicateCopyIsATickedFileOfCaution)
{
    DuplicateFile file;
    // The name keeps bytes that are not UTF-8 as the file system gave them, without the folders.
    file.url = std::filesystem::path("/home/u/Pictures") / std::string("copy \xff.jpg");
    file.size = 4096;
    // The two dates differ so that taking the creation date for the modification date would be
    // noticed below.
    file.modified = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000);
    file.created = QDateTime::fromMSecsSinceEpoch(1'600'000'000'000);
    const CleanableItem item = removalItem(file);
    EXPECT_EQ(item.url, file.url);
    // The byte 0xff is not valid UTF-8, so the shown name holds a replacement character and cannot
    // be turned back into the path. Work on the file itself has to use url.
    EXPECT_EQ(item.displayName, QString::fromUtf8("copy \xff.jpg"));
    EXPECT_EQ(item.sizeBytes, 4096);
    EXPECT_EQ(item.modifiedDate, file.modified);
    EXPECT_EQ(item.safety, SafetyLevel::caution);
    EXPECT_EQ(item.categoryID, CleanCategoryID::largeFile);
    EXPECT_FALSE(item.isDirectory);
    EXPECT_TRUE(item.isSelected);
}

TEST(SafetyLevel, OrderedByRawValueAndBuiltOnlyFromKnownIntegers)
{
    EXPECT_LT(SafetyLevel::safe, SafetyLevel::caution);
    EXPECT_LT(SafetyLevel::caution, SafetyLevel::risky);
    // std::max relies on the same ordering, so the strictest of several levels can be picked with
    // it: risky wins over safe.
    EXPECT_EQ(std::max(SafetyLevel::risky, SafetyLevel::safe), SafetyLevel::risky);
    ASSERT_EQ(allSafetyLevels().size(), 3u);
    for (SafetyLevel level : allSafetyLevels())
        EXPECT_EQ(safetyLevelFromRawValue(rawValue(level)), level);
    EXPECT_EQ(rawValue(SafetyLevel::risky), 2);
    // The known integers are 0 to 2, and the neighbours on both sides, 3 and -1, give no value
    // rather than being clamped to the nearest level.
    EXPECT_FALSE(safetyLevelFromRawValue(3).has_value());
    EXPECT_FALSE(safetyLevelFromRawValue(-1).has_value());
}

TEST(RemovalMode, RawValuesAndKeys)
{
    ASSERT_EQ(allRemovalModes().size(), 2u);
    EXPECT_EQ(rawValue(RemovalMode::permanentDelete), QStringLiteral("permanentDelete"));
    EXPECT_EQ(removalModeFromRawValue(QStringLiteral("trash")), RemovalMode::trash);
    EXPECT_FALSE(removalModeFromRawValue(QStringLiteral("Trash")).has_value());
    EXPECT_EQ(titleKey(RemovalMode::trash), QStringLiteral("removal.trash.title"));
    // The key uses the short form "perm", not the raw text permanentDelete, so it cannot be formed
    // by joining strings as the category keys are.
    EXPECT_EQ(titleKey(RemovalMode::permanentDelete), QStringLiteral("removal.perm.title"));
    EXPECT_EQ(explanationKey(RemovalMode::permanentDelete), QStringLiteral("removal.perm.explain"));
}

TEST(CategoryScanResult, SelectionSums)
{
    const CategoryScanResult empty = result({});
    // With no items, a plain "is each one ticked" test would be true; an empty result must
    // nevertheless not count as fully selected.
    EXPECT_FALSE(empty.allSelected());
    EXPECT_EQ(empty.selectedBytes(), 0);
    EXPECT_TRUE(empty.selectedItems().empty());

    const CategoryScanResult noneSelected = result({item(10, false), item(20, false)});
    EXPECT_EQ(noneSelected.selectedBytes(), 0);
    EXPECT_FALSE(noneSelected.allSelected());

    // The unticked item stands in the middle, so the sum is 10 + 40 = 50 and the selected items
    // have to come out as items 0 and 2, in their original order.
    const CategoryScanResult oneUnselected = result({item(10, true), item(20, false), item(40, true)});
    EXPECT_FALSE(oneUnselected.allSelected());
    EXPECT_EQ(oneUnselected.selectedBytes(), 50);
    const auto selected = oneUnselected.selectedItems();
    ASSERT_EQ(selected.size(), 2u);
    EXPECT_EQ(selected[0], oneUnselected.items[0]);
    EXPECT_EQ(selected[1], oneUnselected.items[2]);

    const CategoryScanResult all = result({item(1, true), item(2, true)});
    EXPECT_TRUE(all.allSelected());

    // Sizes past 32 bits must not wrap.
    const qint64 big = qint64(3) << 40;
    // Each size is 3 * 2^40 bytes, so the sum is 6 * 2^40 = 6,597,069,766,656, far beyond what 32
    // bits hold.
    const CategoryScanResult large = result({item(big, true), item(big, true)});
    EXPECT_EQ(large.selectedBytes(), 2 * big);

    EXPECT_EQ(CategoryScanResult::totalBytes({}), 0);
    const std::vector<CategoryScanResult> results{noneSelected, oneUnselected, large};
    // The total ignores ticks: noneSelected adds its full 30 although its selected bytes are 0,
    // and oneUnselected adds 70 rather than 50.
    EXPECT_EQ(CategoryScanResult::totalBytes(results), 30 + 70 + 2 * big);
}

TEST(CategoryScanResult, EqualityFollowsCategoryItemIdsAndExpansion)
{
    const CategoryScanResult a = result({item(10, false), item(20, true)});
    CategoryScanResult remeasured = a;
    // Size and tick are left out of the comparison because items compare by id. Code that waits
    // for a change in these results will not notice a new tick through equality.
    remeasured.items[0].sizeBytes = 99;
    remeasured.items[1].isSelected = false;
    EXPECT_EQ(a, remeasured);
    EXPECT_EQ(qHash(a), qHash(remeasured));
    EXPECT_EQ(a.id(), CleanCategoryID::userCache);

    CategoryScanResult expanded = a;
    expanded.isExpanded = true;
    EXPECT_NE(a, expanded);

    CategoryScanResult reordered = a;
    // The same two ids in another order make a different result, so the items are compared as a
    // sequence and not as a set.
    std::swap(reordered.items[0], reordered.items[1]);
    EXPECT_NE(a, reordered);

    CategoryScanResult shorter = a;
    shorter.items.pop_back();
    EXPECT_NE(a, shorter);

    CategoryScanResult otherCategory = a;
    otherCategory.category = CleanCategory::lookup(CleanCategoryID::trash);
    EXPECT_NE(a, otherCategory);
}

TEST(CleanFailure, ComparesEveryField)
{
    const CleanFailure a{QUuid::createUuid(), "/tmp/a", QStringLiteral("refused")};
    // The copy shares the id, which leaves reason, and then url, as the only difference in the
    // checks below.
    CleanFailure b = a;
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    b.reason = QStringLiteral("other");
    EXPECT_NE(a, b);
    CleanFailure c = a;
    c.url = "/tmp/b";
    EXPECT_NE(a, c);
    // A default-made failure draws its own id, so two otherwise blank ones are still unequal.
    EXPECT_NE(CleanFailure{}.id, CleanFailure{}.id);
}

TEST(ScanProgress, ComparesEveryField)
{
    const ScanProgress a{0.5, QStringLiteral("phase"), QStringLiteral("/tmp")};
    // The extra parentheses are needed: the preprocessor would split the braced list at its commas
    // and hand the macro too many arguments.
    EXPECT_EQ(a, (ScanProgress{0.5, QStringLiteral("phase"), QStringLiteral("/tmp")}));
    EXPECT_NE(a, (ScanProgress{0.5, QStringLiteral("phase"), std::nullopt}));
    EXPECT_NE(a, (ScanProgress{0.6, QStringLiteral("phase"), QStringLiteral("/tmp")}));
}

TEST(SystemDataReport, TotalCountsOnlyItems)
{
    SystemDataReport report;
    EXPECT_EQ(report.totalItemBytes(), 0);
    // This group measures 5000 bytes but lists no items, so it adds nothing to the total.
    report.groups.push_back(SystemDataGroup{QStringLiteral("a"), QStringLiteral("sys.a"), "/a", 5000,
                                            std::nullopt, {}, false});
    EXPECT_EQ(report.totalItemBytes(), 0);   // measured, nothing to review
    // The total takes 30 + 40 = 70 from the items, not the group's measured 100, and counts the
    // unticked item as well.
    report.groups.push_back(SystemDataGroup{QStringLiteral("b"), QStringLiteral("sys.b"), "/b", 100,
                                            CleanCategoryID::systemLogs,
                                            {item(30, false), item(40, true)}, true});
    EXPECT_EQ(report.totalItemBytes(), 70);
}
} // namespace cleaningrecordstest
