#pragma once

#include "models/StartupItem.h"
#include "screens/Tone.h"
#include "screens/startup/SpeedViewModel.h"

#include <QString>

#include <filesystem>
#include <optional>
#include <span>
#include <vector>

// What the startup-items screen draws from the view model: every choice of look, as pure
// functions, so the view only lays them out.
namespace StartupRules {

// The symbol of every row of a scope.
QString scopeIcon(StartupItem::Scope scope);

// The icon tile of a row: a switchable item on the green gradient while it is enabled, even with
// a "Program missing" or "Condition not met" tag, and on the grey pair while not; an item that
// may not be switched on a plain grey wash.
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
    bool switchInert = false;     // switchable and being switched: drawn disabled, keeps the focus
    bool busy = false;            // shows the small progress indicator
    QString toolTip;              // why the item may not be switched; empty when it may
    std::vector<Tag> tags;        // running (known true only), then linked, then program missing
    friend bool operator==(const RowLook&, const RowLook&) = default;
};

// The screen's sections in their order, each named by where its items live: the user's autostart
// entries (the autostart folder), the user's systemd units (the user unit folder), the system's
// autostart entries, system services.
enum class Section { userEntries, userUnits, systemEntries, systemServices };
std::span<const Section> allSections();
Section sectionOf(const StartupItem& item);
StartupItem::Scope scopeOf(Section section);
QString sectionTitleKey(Section section);
QString rawValue(Section section);
// The folder a section shows beside its title.
std::filesystem::path sectionFolder(Section section, const StartupItems::Sources& sources);

// `refusal` is SpeedViewModel::validateToggle's answer for the item.
RowLook rowLook(const StartupItem& item, const std::optional<StartupToggleError>& refusal, bool busy);

// A header metric: the count, or "–" only while the first listing runs over an empty list, so a
// later refresh keeps the old figures until the new list arrives.
QString metricText(int count, bool itemsEmpty, bool isLoading);

// Whether a section says that its items need an administrator: when one of them is refused for
// not being the user's own.
bool showsAdminNote(const std::vector<std::optional<StartupToggleError>>& refusals);

} // namespace StartupRules
