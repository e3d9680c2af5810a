/*
 * Checks the small value types that describe installed apps and browser data: what makes two of
 * them equal, how they hash, and how enum cases map to raw values, names and safety levels.
 * InstalledApp is compared by its id alone, whereas BrowserDataItem compares its contents and
 * offers an id apart from that. The enum tests walk the list of all cases, so that conversions are
 * checked for each one.
 */
#include "models/BrowserDataItem.h"
#include "models/BrowserDataKind.h"
#include "models/BrowserKind.h"
#include "models/InstalledApp.h"

#include <gtest/gtest.h>

#include <QSet>

#include <iterator>
#include <utility>
#include <vector>

// Records of the same app taken at different times, with another size or date, count as one. Both
// hash functions must agree with that, or hashed containers would keep the two as separate
// entries.
TEST(InstalledApp, IdentityIsTheIdAlone)
{
    InstalledApp a{QStringLiteral("app-1"), QStringLiteral("Editor"), QStringLiteral("1.0"), "/Applications/Editor.app",
                   QStringLiteral("com.example.editor"), 1000, std::nullopt, false, std::nullopt};
    InstalledApp b = a;
    b.sizeBytes = 5000;
    b.lastUsedDate = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000);
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    EXPECT_EQ(std::hash<InstalledApp>{}(a), std::hash<InstalledApp>{}(b));
    b.id = QStringLiteral("app-2");
    // Only inequality is checked after the id changes; different ids may still share a hash.
    EXPECT_NE(a, b);
}

TEST(BrowserKind, RawValuesNamesAndIdentifiers)
{
    // Copied into vectors so that one comparison covers the number of kinds and their order.
    EXPECT_EQ(std::vector<BrowserKind>(allBrowserKinds().begin(), allBrowserKinds().end()),
              (std::vector<BrowserKind>{BrowserKind::safari, BrowserKind::chrome, BrowserKind::chromium,
                                        BrowserKind::edge, BrowserKind::firefox}));
    for (BrowserKind kind : allBrowserKinds())
        EXPECT_EQ(browserKindFromRawValue(rawValue(kind)), kind);
    EXPECT_EQ(browserKindFromRawValue(QStringLiteral("chrome")), BrowserKind::chrome);
    EXPECT_FALSE(browserKindFromRawValue(QStringLiteral("Chrome")).has_value());
    // A kind hashes as its raw value does, so changing the raw value changes the hash too.
    EXPECT_EQ(qHash(BrowserKind::edge), qHash(QStringLiteral("edge")));

    EXPECT_EQ(displayName(BrowserKind::safari), QStringLiteral("Safari"));
    EXPECT_EQ(displayName(BrowserKind::chrome), QStringLiteral("Google Chrome"));
    EXPECT_EQ(displayName(BrowserKind::chromium), QStringLiteral("Chromium"));
    EXPECT_EQ(displayName(BrowserKind::edge), QStringLiteral("Microsoft Edge"));
    EXPECT_EQ(displayName(BrowserKind::firefox), QStringLiteral("Firefox"));

    EXPECT_EQ(bundleIdentifiers(BrowserKind::chrome).size(), 3);
    EXPECT_TRUE(bundleIdentifiers(BrowserKind::chrome).contains(QStringLiteral("com.google.Chrome.canary")));
    // Identifiers keep their exact case: the lower-case spelling is not a member of the set.
    EXPECT_FALSE(bundleIdentifiers(BrowserKind::chrome).contains(QStringLiteral("com.google.chrome")));
    // Compared as a whole set, so an additional identifier would fail here, unlike the membership
    // checks around it.
    EXPECT_EQ(bundleIdentifiers(BrowserKind::safari), QSet<QString>{QStringLiteral("com.apple.Safari")});
    // Chromium runs apart from Chrome: neither counts as the other running.
    EXPECT_EQ(bundleIdentifiers(BrowserKind::chromium), QSet<QString>{QStringLiteral("org.chromium.Chromium")});
    EXPECT_FALSE(bundleIdentifiers(BrowserKind::chrome).intersects(bundleIdentifiers(BrowserKind::chromium)));
    EXPECT_TRUE(bundleIdentifiers(BrowserKind::edge).contains(QStringLiteral("com.microsoft.edgemac.Dev")));
    EXPECT_TRUE(bundleIdentifiers(BrowserKind::firefox).contains(QStringLiteral("org.mozilla.firefoxdeveloperedition")));
}

// Pins the level of each kind: cache and downloads are safe, login data is risky and the other
// three ask for caution.
TEST(BrowserDataKind, SafetyOfEachKind)
{
    const std::pair<BrowserDataKind, SafetyLevel> expected[] = {
        {BrowserDataKind::cache, SafetyLevel::safe},         {BrowserDataKind::downloads, SafetyLevel::safe},
        {BrowserDataKind::cookies, SafetyLevel::caution},    {BrowserDataKind::history, SafetyLevel::caution},
        {BrowserDataKind::session, SafetyLevel::caution},    {BrowserDataKind::loginData, SafetyLevel::risky},
    };
    // A kind added without a row in the table makes the sizes differ, so it cannot go without an
    // expected level.
    ASSERT_EQ(std::size(expected), allBrowserDataKinds().size());
    for (const auto& [kind, level] : expected)
        EXPECT_EQ(safetyLevel(kind), level) << rawValue(kind).toStdString();
}

TEST(BrowserDataKind, RawValuesAndLabelKeys)
{
    // Asserted before the fixed positions 0 and 5 are read, which would be out of range in a
    // shorter list.
    ASSERT_EQ(allBrowserDataKinds().size(), 6u);
    EXPECT_EQ(allBrowserDataKinds()[0], BrowserDataKind::cache);
    EXPECT_EQ(allBrowserDataKinds()[5], BrowserDataKind::loginData);
    for (BrowserDataKind kind : allBrowserDataKinds())
        EXPECT_EQ(browserDataKindFromRawValue(rawValue(kind)), kind);
    // Raw values match by exact case, so the capital L gives no kind.
    EXPECT_FALSE(browserDataKindFromRawValue(QStringLiteral("LoginData")).has_value());
    EXPECT_EQ(labelKey(BrowserDataKind::loginData), QStringLiteral("browser.kind.loginData"));
}

// The id joins the two raw values with a dot, here edge and downloads, and ignores size, paths and
// selection. Two items can therefore share an id and still be unequal, which lets a changed item
// be recognised as the same entry.
TEST(BrowserDataItem, IdNamesBrowserAndKindWhileEqualityCoversEveryField)
{
    BrowserDataItem item{BrowserKind::edge, BrowserDataKind::downloads, 42, {"/h/a", "/h/b"}, true};
    EXPECT_EQ(item.id(), QStringLiteral("edge.downloads"));

    BrowserDataItem unselected = item;
    unselected.isSelected = false;
    EXPECT_EQ(unselected.id(), item.id());
    EXPECT_NE(unselected, item);

    BrowserDataItem same = item;
    EXPECT_EQ(same, item);
    EXPECT_EQ(qHash(same), qHash(item));

    // The standard path comparison works by elements and would treat /h//b and /h/b as equal, so
    // the item has to compare the text of its paths.
    BrowserDataItem respelled = item;
    respelled.paths[1] = "/h//b";
    EXPECT_NE(respelled, item) << "paths compare by their exact spelling";

    BrowserDataItem reordered = item;
    std::swap(reordered.paths[0], reordered.paths[1]);
    EXPECT_NE(reordered, item);
    // The hash takes in the order of the paths as well; one that merely summed them would give
    // both items the same value.
    EXPECT_NE(qHash(reordered), qHash(item));

    // A list that is only the beginning of the other must not count as equal, so the lengths have
    // to be compared too.
    BrowserDataItem fewer = item;
    fewer.paths.pop_back();
    EXPECT_NE(fewer, item);
}
