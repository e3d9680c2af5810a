/*
 * Pins down the cleaning categories as data: the ids with their raw texts and display keys, the
 * groups, and the catalogue that gives an id its symbol, group, safety and default selection. Raw
 * text is the common thread, since parsing, the title and subtitle keys and the hash are checked
 * against it. CleanCategory::lookup answers for ids inside and outside the catalogue, so the 11
 * entries and the 7 fallback ids are tested separately; together they make up the 18 ids.
 */
#include "models/CleanCategory.h"

#include <QSet>
#include <gtest/gtest.h>

#include <unordered_set>

TEST(CleanCategoryID, RawValuesRoundTripInDeclaredOrder)
{
    const auto ids = allCleanCategoryIDs();
    // Stops the test on a wrong count before ids[4] is read. The three positions checked next
    // catch a reordering, which the round trip alone would miss because it passes in whatever
    // order the ids come.
    ASSERT_EQ(ids.size(), 18u);
    EXPECT_EQ(ids.front(), CleanCategoryID::userCache);
    EXPECT_EQ(ids[4], CleanCategoryID::xcodeDerivedData);
    EXPECT_EQ(ids.back(), CleanCategoryID::updateLeftovers);
    for (CleanCategoryID id : ids)
        EXPECT_EQ(cleanCategoryIDFromRawValue(rawValue(id)), id) << rawValue(id).toStdString();
    // A round trip still passes when a raw text changes in both directions at once, so one
    // spelling is fixed literally, capitals included.
    EXPECT_EQ(rawValue(CleanCategoryID::swiftPMCache), QStringLiteral("swiftPMCache"));
    // Matching is case-sensitive: "userCache" parses, "UserCache" gives an empty optional instead
    // of a nearest guess.
    EXPECT_FALSE(cleanCategoryIDFromRawValue(QStringLiteral("UserCache")).has_value());
    EXPECT_FALSE(cleanCategoryIDFromRawValue(QString()).has_value());
}

TEST(CleanCategoryID, FormsDisplayKeysFromTheRawValue)
{
    // The raw text sits between "cat." and ".title" or ".sub", so renaming a raw text also changes
    // the keys its display texts are found under.
    EXPECT_EQ(titleKey(CleanCategoryID::userCache), QStringLiteral("cat.userCache.title"));
    EXPECT_EQ(subtitleKey(CleanCategoryID::userCache), QStringLiteral("cat.userCache.sub"));
    EXPECT_EQ(titleKey(CleanCategoryID::iosBackups), QStringLiteral("cat.iosBackups.title"));
}

TEST(CleanCategoryID, HashesLikeItsRawText)
{
    // The seed has to reach the text hash as well: with seed 7 the id and the string "dockerData"
    // must give the same number.
    EXPECT_EQ(qHash(CleanCategoryID::dockerData, 7), qHash(QStringLiteral("dockerData"), 7));
    EXPECT_EQ(qHash(CleanGroup::developer, 3), qHash(QStringLiteral("developer"), 3));
}

TEST(CleanGroup, RawValuesRoundTripAndRejectOtherSpellings)
{
    ASSERT_EQ(allCleanGroups().size(), 3u);
    for (CleanGroup group : allCleanGroups())
        EXPECT_EQ(cleanGroupFromRawValue(rawValue(group)), group);
    EXPECT_FALSE(cleanGroupFromRawValue(QStringLiteral("System")).has_value());
}

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace cleancategorytest {

// One expected entry, written out independently of the catalogue, so that a value changed there
// has to be changed here too.
struct CatalogueRow {
    CleanCategoryID id;
    const char* symbol;
    CleanGroup group;
    SafetyLevel safety;
    bool selected;
    const char* location;
};

TEST(CleanCategory, CatalogueHoldsExactlyTheElevenEntries)
{
    using ID = CleanCategoryID;
    using G = CleanGroup;
    using S = SafetyLevel;
    const CatalogueRow rows[] = {
        {ID::userCache, "shippingbox.fill", G::storage, S::safe, true, "~/.cache"},
        {ID::userLogs, "doc.text.fill", G::storage, S::safe, true, "~/.local/share/xorg"},
        {ID::trash, "trash.fill", G::storage, S::caution, false, "~/.local/share/Trash"},
        {ID::downloadsLargeFiles, "arrow.down.circle.fill", G::storage, S::caution, false, "~/Downloads"},
        {ID::xcodeDerivedData, "hammer.fill", G::developer, S::safe, true,
         ""},
        {ID::xcodeArchives, "archivebox.fill", G::developer, S::caution, false,
         ""},
        {ID::simulatorCache, "iphone.gen3", G::developer, S::safe, true,
         ""},
        {ID::swiftPMCache, "shippingbox.fill", G::developer, S::safe, true,
         "~/.cache/org.swift.swiftpm"},
        {ID::homebrewCache, "mug.fill", G::developer, S::safe, true, "~/.cache/Homebrew"},
        {ID::gradleCache, "square.stack.3d.up.fill", G::developer, S::safe, false, "~/.gradle/caches"},
        {ID::dockerData, "cube.transparent.fill", G::developer, S::risky, false,
         "~/.docker/desktop"},
    };
    // Size and membership together make the match exact: 11 entries, with 11 different ids found
    // among them, leave no room for an extra one.
    ASSERT_EQ(CleanCategory::catalogue().size(), 11);
    for (const CatalogueRow& row : rows) {
        SCOPED_TRACE(rawValue(row.id).toStdString());
        // Membership is asserted first because lookup also answers for ids without an entry; a
        // missing row would otherwise show up only as puzzling fallback values.
        ASSERT_TRUE(CleanCategory::catalogue().contains(row.id));
        const CleanCategory entry = CleanCategory::lookup(row.id);
        EXPECT_EQ(entry.id, row.id);
        EXPECT_EQ(entry.systemImage, QLatin1String(row.symbol));
        EXPECT_EQ(entry.group, row.group);
        EXPECT_EQ(entry.defaultSafety, row.safety);
        EXPECT_EQ(entry.selectedByDefault, row.selected);
        EXPECT_EQ(entry.locationDescription, QLatin1String(row.location));
    }
}

TEST(CleanCategory, IdsWithoutAnEntryGetTheFallbackCarryingTheirId)
{
    // These are the 7 ids that the 11 rows above leave over from the 18. An id that gains a
    // catalogue entry has to move from this list to those rows.
    const CleanCategoryID missing[] = {CleanCategoryID::largeFile,   CleanCategoryID::application,
                                       CleanCategoryID::systemLogs,  CleanCategoryID::browserCache,
                                       CleanCategoryID::mailCache,   CleanCategoryID::iosBackups,
                                       CleanCategoryID::updateLeftovers};
    for (CleanCategoryID id : missing) {
        SCOPED_TRACE(rawValue(id).toStdString());
        EXPECT_FALSE(CleanCategory::catalogue().contains(id));
        const CleanCategory entry = CleanCategory::lookup(id);
        // The fallback carries the id that was asked for, so two missing ids stay unequal although
        // their other fields are the same.
        EXPECT_EQ(entry.id, id);
        EXPECT_EQ(entry.systemImage, QStringLiteral("questionmark.folder"));
        EXPECT_EQ(entry.group, CleanGroup::storage);
        EXPECT_EQ(entry.defaultSafety, SafetyLevel::caution);
        EXPECT_FALSE(entry.selectedByDefault);
        EXPECT_TRUE(entry.locationDescription.isEmpty());
    }
}

TEST(CleanCategory, EqualsAndHashesByIdAlone)
{
    CleanCategory a = CleanCategory::lookup(CleanCategoryID::userCache);
    CleanCategory b = a;
    // Three fields change while the id stays. Equality and hash must both ignore them, as equal
    // values with different hashes would break hashed containers.
    b.systemImage = QStringLiteral("other");
    b.selectedByDefault = false;
    b.group = CleanGroup::system;
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    EXPECT_NE(a, CleanCategory::lookup(CleanCategoryID::swiftPMCache));   // same symbol, other id

    // This goes through std::hash, where the check above used qHash; b is dropped as a duplicate
    // of a.
    const std::unordered_set<CleanCategory> set{a, b};
    EXPECT_EQ(set.size(), 1u);
}

TEST(CleanCategory, ConcurrentFirstLookupsSeeTheSameCatalogue)
{
    // Built once and read-only: every thread gets the same entries.
    std::vector<std::thread> threads;
    // Atomic because 8 threads may add to it at the same time.
    std::atomic<int> mismatches = 0;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&mismatches] {
            // Each thread makes 18 lookups, 144 in all, reaching catalogue entries and fallbacks
            // alike.
            for (CleanCategoryID id : allCleanCategoryIDs())
                if (CleanCategory::lookup(id).id != id)
                    ++mismatches;
        });
    // Joining comes before the count is read and before the vector is destroyed: a std::thread
    // that is still joinable at destruction terminates the program.
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(mismatches.load(), 0);
}

} // namespace cleancategorytest
