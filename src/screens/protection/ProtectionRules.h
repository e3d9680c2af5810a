#pragma once

#include "models/ProtectionReport.h"
#include "screens/Tone.h"

#include <QString>

#include <optional>

// What the protection screen draws from a report: every choice of text, colour and symbol, as
// pure functions, so the view only lays them out. Counts are those of the scored checks; the
// informational check never makes a report known or failing.
namespace ProtectionRules {

// The verdict's key: "protect.checking" without a report; "protect.verdict.unknown" when no
// scored check is known; "protect.verdict.good" only when every scored check is known and none
// is off; "protect.verdict.incomplete" when none is off but some could not be read (a machine
// whose checks mostly need root must not read as well protected); with failures
// "protect.verdict.poor" below 70, else "protect.verdict.fair".
QString verdictKey(const std::optional<ProtectionReport>& report);
// The verdict as shown; the incomplete verdict carries the number of unread scored checks.
QString verdictText(const std::optional<ProtectionReport>& report);
// The eyebrow's colour: grey without a verdict or while incomplete, green when good; with
// failures red up to 49, amber from 50 to 79, green from 80.
Tone verdictTone(const std::optional<ProtectionReport>& report);

// Scored checks whose state is unknown.
int unknownCount(const ProtectionReport& report);

// The dial's figure: the score when some scored check is known, else nothing ("–").
std::optional<int> dialScore(const std::optional<ProtectionReport>& report);
// Only the first run spins the dial; a recheck keeps the old figure until the new report.
bool dialLoading(const std::optional<ProtectionReport>& report, bool isLoading);
// "5 of 6 checks passed" when some scored check is known, else nothing.
std::optional<QString> scoreCaption(const std::optional<ProtectionReport>& report);

// The state chip of a row.
QString chipLabelKey(ProtectionCheck::State state, bool informational);
Tone chipTone(ProtectionCheck::State state, bool informational);

// The symbol of a check, by its id (exact, case-sensitive); "shield.fill" for any other.
QString checkIcon(const QString& id);

// The icon tile of a row, by the check's state alone: on is the accent on the indigo gradient,
// off the danger wash, unknown the grey wash.
struct TileLook {
    Tone tint = Tone::secondary;
    bool indigoGradient = false;
    friend bool operator==(const TileLook&, const TileLook&) = default;
};
TileLook tileLook(ProtectionCheck::State state);

} // namespace ProtectionRules
