/*
 * Tests the navigation destinations: their order, raw texts, icons and title keys.
 */
#include "models/NavItem.h"

#include <gtest/gtest.h>

TEST(NavItem, RawValuesRoundTripAndRejectOtherSpellings)
{
    for (NavItem item : allNavItems())
        EXPECT_EQ(navItemFromRawValue(rawValue(item)), item);
    // Fixes one spelling literally, since the loop above would also pass if a raw text changed in
    // both directions. The capital M matters: "spacemap" is refused.
    EXPECT_EQ(navItemFromRawValue(QStringLiteral("spaceMap")), NavItem::spaceMap);
    EXPECT_FALSE(navItemFromRawValue(QStringLiteral("spacemap")).has_value());
    EXPECT_FALSE(navItemFromRawValue(QString()).has_value());
}

TEST(NavItem, ListsSeventeenDestinationsWithTitlesAndSymbols)
{
    // Checked before front() and back(), which need a list that is not empty.
    ASSERT_EQ(allNavItems().size(), 17u);
    EXPECT_EQ(allNavItems().front(), NavItem::dashboard);
    EXPECT_EQ(allNavItems().back(), NavItem::settings);
    EXPECT_EQ(icon(NavItem::network), QStringLiteral("network"));
    EXPECT_EQ(icon(NavItem::duplicates), QStringLiteral("square.on.square"));
    EXPECT_EQ(titleKey(NavItem::largeFiles), QStringLiteral("nav.largeFiles"));
}
