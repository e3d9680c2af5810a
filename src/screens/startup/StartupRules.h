#pragma once

#include "models/StartupItem.h"
#include "screens/Tone.h"
#include "screens/startup/SpeedViewModel.h"

#include <QString>

#include <filesystem>
#include <optional>
#include <vector>

// What the startup-items screen draws from the view model: every choice of look, as pure
// functions, so the view only lays them out.
namespace StartupRules {

// The symbol of every row of a scope.
QString scopeIcon(StartupItem::Scope scope);

// The icon tile of a row: a switchable item on the green gradient while enabled and on the grey
// pair while not; an item that may not be switched on a plain grey wash.
enum class Tile { enabled, disabled, locked };

struct Tag {
    QString key;
    Tone tone = Tone::secondary;
    friend bool operator==(const Tag&, const Tag&) = default;
};

struct RowLook {
    QString symbol;
    Tile tile = Tile::locked;
    bool switchOn = false;        // the listed state; the switch keeps none of its own
    bool switchEnabled = false;   // switchable and not being switched
    bool busy = false;            // shows the small progress indicator
    QString toolTip;              // why the item may not be switched; empty when it may
    std::vector<Tag> tags;        // running (known true only), then linked
    friend bool operator==(const RowLook&, const RowLook&) = default;
};

// `refusal` is SpeedViewModel::validateToggle's answer for the item.
RowLook rowLook(const StartupItem& item, const std::optional<StartupToggleError>& refusal, bool busy);

// A header metric: the count, or "–" only while the first listing runs over an empty list, so a
// later refresh keeps the old figures until the new list arrives.
QString metricText(int count, bool itemsEmpty, bool isLoading);

// Whether a section says that its items need an administrator: when one of them is refused for
// not being the user's own.
bool showsAdminNote(const std::vector<std::optional<StartupToggleError>>& refusals);

} // namespace StartupRules
