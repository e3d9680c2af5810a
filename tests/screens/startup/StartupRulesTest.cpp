// The startup-items screen's rules: a row's look, the metrics, the admin note and the folder path.
#include "common/LanguageState.h"
#include "common/Localized.h"
#include "screens/startup/StartupRules.h"
#include "ui/Symbols.h"

#include <QScopeGuard>

#include <gtest/gtest.h>

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace startuprulestest {
namespace {

using Scope = StartupItem::Scope;
using Kind = StartupToggleError::Kind;
using StartupRules::Tile;
namespace R = StartupRules;

// One row of the table below. Scope, refusal, enabled and busy are what goes into rowLook; tile,
// switchEnabled and toolTipKey are what must come out. A refusal of nullopt means the item may be
// switched.
struct RowCase {
    const char* name;
    Scope scope;
    std::optional<Kind> refusal;
    bool enabled;
    bool busy;
    Tile tile;
    bool switchEnabled;
    const char* toolTipKey;   // empty: no tooltip
};

class Rows : public ::testing::TestWithParam<RowCase> {};

// Builds an item from the case's scope and enabled state alone, so the checks on tags and symbol
// hold for each row of the table.
TEST_P(Rows, TileSwitchAndTooltip)
{
    const RowCase& c = GetParam();
    StartupItem item;
    item.scope = c.scope;
    item.isEnabled = c.enabled;
    // Only the kind of the refusal is filled in, since the table expects tile, switch and tooltip
    // to follow from it alone.
    const std::optional<StartupToggleError> refusal =
        c.refusal ? std::optional(StartupToggleError{*c.refusal, {}}) : std::nullopt;
    const R::RowLook look = R::rowLook(item, refusal, c.busy);
    EXPECT_EQ(look.tile, c.tile);
    EXPECT_EQ(look.switchOn, c.enabled);   // the listed state, whatever else holds
    EXPECT_EQ(look.switchEnabled, c.switchEnabled);
    // A switchable item being switched keeps a focusable switch that asks for nothing.
    EXPECT_EQ(look.switchInert, c.busy && !c.refusal);
    EXPECT_EQ(look.busy, c.busy);
    // Looks at the first character: for "" that is the terminator, so an empty tooltip is
    // expected. The key must never be null, as it is dereferenced here.
    EXPECT_EQ(look.toolTip, *c.toolTipKey ? localized(QString::fromLatin1(c.toolTipKey)) : QString());
    EXPECT_EQ(look.symbol, R::scopeIcon(c.scope));
    // Holds for the linked row too: the refusal alone adds no tag, because the item's own
    // isLinkedOutside is not set here.
    EXPECT_TRUE(look.tags.empty());
}

// A refusal outranks the other inputs. ServiceOffBusy is off and busy, yet its tile is locked
// rather than disabled, it carries the admin note, and its switch is not inert. Without a refusal
// the tile follows enabled, and busy only takes switchEnabled away.
INSTANTIATE_TEST_SUITE_P(Startup, Rows, ::testing::Values(
    RowCase{"UserOn", Scope::userAgent, std::nullopt, true, false, Tile::enabled, true, ""},
    RowCase{"UserOff", Scope::userAgent, std::nullopt, false, false, Tile::disabled, true, ""},
    RowCase{"UserOnBusy", Scope::userAgent, std::nullopt, true, true, Tile::enabled, false, ""},
    RowCase{"UserOffBusy", Scope::userAgent, std::nullopt, false, true, Tile::disabled, false, ""},
    RowCase{"UserLinked", Scope::userAgent, Kind::linkedOutside, true, false, Tile::locked, false, "speed.help.linked"},
    RowCase{"UserBadId", Scope::userAgent, Kind::invalidLabel, false, false, Tile::locked, false, "speed.error.label"},
    RowCase{"UserBroken", Scope::userAgent, Kind::brokenEntry, false, false, Tile::locked, false, "speed.error.broken"},
    RowCase{"SystemEntrySwitchable", Scope::globalAgent, std::nullopt, false, false, Tile::disabled, true, ""},
    RowCase{"SystemEntryBusy", Scope::globalAgent, std::nullopt, true, true, Tile::enabled, false, ""},
    RowCase{"SystemEntryRefused", Scope::globalAgent, Kind::notUserScope, true, false, Tile::locked, false,
            "speed.adminNote"},
    RowCase{"ServiceOn", Scope::globalDaemon, Kind::notUserScope, true, false, Tile::locked, false, "speed.adminNote"},
    RowCase{"ServiceOffBusy", Scope::globalDaemon, Kind::notUserScope, false, true, Tile::locked, false,
            "speed.adminNote"}),
    [](const auto& info) { return std::string(info.param.name); });

// An unknown running state and a known "not running" look the same: neither gets a tag.
TEST(StartupRules, TagsOnlyForAKnownRunningStateAndALinkOut)
{
    StartupItem item;
    // Reduces the tags to their keys, so that one comparison checks both which tags there are and
    // their order.
    const auto keys = [](const R::RowLook& look) {
        std::vector<std::string> result;
        for (const R::Tag& tag : look.tags)
            result.push_back(tag.key.toStdString());
        return result;
    };
    item.isRunning = std::nullopt;
    EXPECT_TRUE(R::rowLook(item, std::nullopt, false).tags.empty());
    item.isRunning = false;
    EXPECT_TRUE(R::rowLook(item, std::nullopt, false).tags.empty());
    item.isRunning = true;
    // The link is set on the item as well as passed as a refusal below: the tag comes from the
    // item, the locked tile from the refusal.
    item.isLinkedOutside = true;
    const R::RowLook look = R::rowLook(item, StartupToggleError{Kind::linkedOutside, {}}, false);
    EXPECT_EQ(keys(look), (std::vector<std::string>{"speed.tag.running", "speed.tag.linked"}));
    EXPECT_EQ(look.tags[0].tone, Tone::success);
    EXPECT_EQ(look.tags[1].tone, Tone::secondary);
}

// A program that is gone, or a start condition that does not hold: the row says which, and
// stays switchable.
TEST(StartupRules, AnEntryThatDoesNotStartSaysWhyAndStaysSwitchable)
{
    // One flag drives both fields below: isConditionUnmet is its opposite, so each pass has
    // exactly one reason not to start and expects exactly one tag.
    const struct {
        bool programMissing;
        const char* tag;
        Tone tone;
    } cases[] = {{true, "speed.tag.programMissing", Tone::warning}, {false, "speed.tag.conditionUnmet", Tone::secondary}};
    for (const auto& c : cases) {
        // A fresh item per pass, so no reason carries over. isEnabled is left alone, and the
        // switchOn check relies on its default being on.
        StartupItem item;
        item.isProgramMissing = c.programMissing;
        item.isConditionUnmet = !c.programMissing;
        const R::RowLook look = R::rowLook(item, std::nullopt, false);
        // Must stop the test on a mismatch, because the lines below index the first tag.
        ASSERT_EQ(look.tags.size(), 1u) << c.tag;
        EXPECT_EQ(look.tags[0].key, QLatin1String(c.tag));
        EXPECT_EQ(look.tags[0].tone, c.tone) << c.tag;
        EXPECT_TRUE(look.switchEnabled) << c.tag;
        // Switched on, yet not started: the switch and the tile say on, the tag alone warns.
        EXPECT_TRUE(look.switchOn) << c.tag;
        EXPECT_EQ(look.tile, R::Tile::enabled) << c.tag;
    }
}

// Each section names where its items live: the user's units are never shown under the
// autostart folder.
TEST(StartupRules, SectionsNameTheFolderTheirItemsLiveIn)
{
    // Sample folders that differ from each other, so a section that picks the wrong source shows
    // up as a wrong path.
    StartupItems::Sources sources;
    sources.userAutostart = "/home/al/.config/autostart";
    sources.userUnits = "/home/al/.config/systemd/user";
    sources.systemAutostart = "/etc/xdg/autostart";
    sources.systemRoot = "/";
    struct Case {
        Scope scope;
        StartupItem::Kind kind;
        R::Section section;
        const char* folder;
        const char* titleKey;
    };
    // userAgent appears twice, with two kinds and two sections: scope alone does not place an
    // item. The list must also stay in the order of allSections, which the last check compares.
    const std::vector<Case> cases{
        {Scope::userAgent, StartupItem::Kind::autostartEntry, R::Section::userEntries, "/home/al/.config/autostart",
         "speed.scope.userAgent"},
        {Scope::userAgent, StartupItem::Kind::systemdUnit, R::Section::userUnits, "/home/al/.config/systemd/user",
         "speed.section.userUnits"},
        {Scope::globalAgent, StartupItem::Kind::autostartEntry, R::Section::systemEntries, "/etc/xdg/autostart",
         "speed.scope.globalAgent"},
        {Scope::globalDaemon, StartupItem::Kind::systemdUnit, R::Section::systemServices, "/etc/systemd/system",
         "speed.scope.globalDaemon"},
    };
    std::vector<R::Section> order;
    for (const Case& c : cases) {
        StartupItem item;
        item.scope = c.scope;
        item.kind = c.kind;
        EXPECT_EQ(R::sectionOf(item), c.section);
        // The way back from section to scope: userEntries and userUnits both give userAgent.
        EXPECT_EQ(R::scopeOf(c.section), c.scope);
        EXPECT_EQ(R::sectionFolder(c.section, sources), std::filesystem::path(c.folder));
        EXPECT_EQ(R::sectionTitleKey(c.section), QString::fromLatin1(c.titleKey));
        // Guards against a title key that has no text.
        EXPECT_FALSE(localized(R::sectionTitleKey(c.section)).isEmpty());
        order.push_back(c.section);
    }
    // Checks completeness as well as order: a section added to allSections fails here until it
    // gets a case above.
    EXPECT_EQ(order, std::vector<R::Section>(R::allSections().begin(), R::allSections().end()));
}

// The dash needs both flags. With a count of 0, (true, true) gives the dash and (true, false)
// gives a plain "0"; with the first flag false the count is shown whatever the second says.
TEST(StartupRules, MetricsShowADashOnlyWhileTheFirstListingRuns)
{
    EXPECT_EQ(R::metricText(0, true, true), QStringLiteral("\u2013"));
    EXPECT_EQ(R::metricText(0, true, false), QStringLiteral("0"));
    EXPECT_EQ(R::metricText(3, false, true), QStringLiteral("3"));   // a refresh keeps the old figure
    EXPECT_EQ(R::metricText(12, false, false), QStringLiteral("12"));

    // Plain digits in every language.
    LanguageState::shared().setValue(Lang::ar);
    // The language is shared by the whole process, so it goes back to English when the test
    // leaves, or later tests would read Arabic texts.
    const auto restore = qScopeGuard([] { LanguageState::shared().setValue(Lang::en); });
    EXPECT_EQ(R::metricText(12, false, false), QStringLiteral("12"));
}

// The list holds one entry per item, nullopt where nothing is refused. One notUserScope among them
// is enough for the note, while a linked item is refused for another reason and does not call for
// it.
TEST(StartupRules, AdminNoteWhenSomeItemIsNotTheUsersOwn)
{
    EXPECT_FALSE(R::showsAdminNote({std::nullopt, std::nullopt}));
    EXPECT_FALSE(R::showsAdminNote({StartupToggleError{Kind::linkedOutside, {}}}));
    EXPECT_TRUE(R::showsAdminNote({std::nullopt, StartupToggleError{Kind::notUserScope, {}}}));
}


// The names are pinned one by one; the loop then checks that each scope's name has a glyph in
// Symbols, which also covers a scope added later.
TEST(StartupRules, ScopeSymbolsExist)
{
    EXPECT_EQ(R::scopeIcon(Scope::userAgent), QStringLiteral("person.crop.circle"));
    EXPECT_EQ(R::scopeIcon(Scope::globalAgent), QStringLiteral("person.2.fill"));
    EXPECT_EQ(R::scopeIcon(Scope::globalDaemon), QStringLiteral("gearshape.2.fill"));
    for (Scope scope : allStartupScopes())
        EXPECT_TRUE(Symbols::codepoint(R::scopeIcon(scope)).has_value());
}

} // namespace
} // namespace startuprulestest
