/*
 * Turns startup items and the reasons they may not be switched into the plain values that rows,
 * sections and header metrics show. An item is sorted into a section by scope and, for the user's
 * own items, by kind; a section's title and folder are then found through its scope, except for
 * the user's systemd units, which share a scope with the autostart entries. No function keeps
 * state between calls, so they may run in any order.
 */
#include "screens/startup/StartupRules.h"

#include <algorithm>

namespace fs = std::filesystem;

namespace StartupRules {

QString scopeIcon(StartupItem::Scope scope)
{
    switch (scope) {
    case StartupItem::Scope::userAgent:
        return QStringLiteral("person.crop.circle");
    case StartupItem::Scope::globalAgent:
        return QStringLiteral("person.2.fill");
    case StartupItem::Scope::globalDaemon:
        return QStringLiteral("gearshape.2.fill");
    }
    return QStringLiteral("person.crop.circle");
}

std::span<const Section> allSections()
{
    // Static, so the returned span still points at live storage after the call.
    static constexpr Section sections[] = {Section::userEntries, Section::userUnits, Section::systemEntries,
                                           Section::systemServices};
    return sections;
}

Section sectionOf(const StartupItem& item)
{
    switch (item.scope) {
    case StartupItem::Scope::userAgent:
        // Only the user scope is split by kind; in the other two scopes the kind plays no part.
        return item.kind == StartupItem::Kind::systemdUnit ? Section::userUnits : Section::userEntries;
    case StartupItem::Scope::globalAgent:
        return Section::systemEntries;
    case StartupItem::Scope::globalDaemon:
        return Section::systemServices;
    }
    return Section::userEntries;
}

// Not a full inverse of sectionOf: userEntries and userUnits both give userAgent, so a section
// cannot be recovered from its scope.
StartupItem::Scope scopeOf(Section section)
{
    switch (section) {
    case Section::userEntries:
    case Section::userUnits:
        return StartupItem::Scope::userAgent;
    case Section::systemEntries:
        return StartupItem::Scope::globalAgent;
    case Section::systemServices:
        return StartupItem::Scope::globalDaemon;
    }
    return StartupItem::Scope::userAgent;
}

QString sectionTitleKey(Section section)
{
    switch (section) {
    case Section::userEntries:
        return titleKey(StartupItem::Scope::userAgent);
    case Section::userUnits:
        return QStringLiteral("speed.section.userUnits");
    case Section::systemEntries:
        return titleKey(StartupItem::Scope::globalAgent);
    case Section::systemServices:
        return titleKey(StartupItem::Scope::globalDaemon);
    }
    return {};
}

QString rawValue(Section section)
{
    switch (section) {
    case Section::userEntries:
        return QStringLiteral("userEntries");
    case Section::userUnits:
        return QStringLiteral("userUnits");
    case Section::systemEntries:
        return QStringLiteral("systemEntries");
    case Section::systemServices:
        return QStringLiteral("systemServices");
    }
    return {};
}

fs::path sectionFolder(Section section, const StartupItems::Sources& sources)
{
    // Tested before the scope lookup, which would give userUnits the same folder as userEntries.
    if (section == Section::userUnits)
        return sources.userUnits;
    return sources.directory(scopeOf(section));
}

RowLook rowLook(const StartupItem& item, const std::optional<StartupToggleError>& refusal, bool busy)
{
    RowLook look;
    look.symbol = scopeIcon(item.scope);
    const bool switchable = !refusal;
    // The tile follows the switch alone; a missing program or an unmet condition is the tag's
    // to say.
    look.tile = !switchable ? Tile::locked : item.isEnabled ? Tile::enabled : Tile::disabled;
    look.switchOn = item.isEnabled;
    // At most one of the two flags is true: a switchable item has enabled when idle and inert when
    // busy, and a refused item has neither, busy or not.
    look.switchEnabled = switchable && !busy;
    look.switchInert = switchable && busy;
    look.busy = busy;
    if (refusal)
        look.toolTip = refusal->message();
    // Tags are pushed in the order they are shown, and comparing two RowLooks depends on that
    // order too.
    if (item.isRunning == true)
        look.tags.push_back({QStringLiteral("speed.tag.running"), Tone::success});
    if (item.isLinkedOutside)
        look.tags.push_back({QStringLiteral("speed.tag.linked"), Tone::secondary});
    if (item.isProgramMissing)
        look.tags.push_back({QStringLiteral("speed.tag.programMissing"), Tone::warning});
    if (item.isConditionUnmet)
        look.tags.push_back({QStringLiteral("speed.tag.conditionUnmet"), Tone::secondary});
    return look;
}

QString metricText(int count, bool itemsEmpty, bool isLoading)
{
    // Both conditions matter: an empty list with no listing under way shows "0", and five items
    // during a refresh still show their count.
    if (itemsEmpty && isLoading)
        return QStringLiteral("\u2013");
    return QString::number(count);
}

bool showsAdminNote(const std::vector<std::optional<StartupToggleError>>& refusals)
{
    // An empty list gives false, and a refusal of another kind does not count.
    return std::any_of(refusals.begin(), refusals.end(), [](const std::optional<StartupToggleError>& refusal) {
        return refusal && refusal->kind == StartupToggleError::Kind::notUserScope;
    });
}

} // namespace StartupRules
