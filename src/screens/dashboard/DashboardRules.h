#pragma once

#include "models/BatterySnapshot.h"
#include "models/HealthScore.h"
#include "models/TemperatureSnapshot.h"
#include "models/TemperatureSource.h"
#include "screens/Tone.h"

#include <QDateTime>
#include <QString>

#include <optional>

// What the dashboard draws from its model's fields: every choice of state, text, colour and
// enabled button as a pure function, so the view only lays them out and tests read them
// without a widget. Texts come localized; sizes and temperatures in the language's digits;
// counts, scores and the battery's charge in plain digits in every language.
namespace DashboardRules {

// The colour of a card's tint or icon: a hue of the desktop, or a tone of meaning.
enum class Tint { blue, purple, orange, teal, green, grey, success, warning, danger };
Tint tintOf(Tone tone);

// ---- the home card ----

// The busy flags the card's state and buttons depend on.
struct Flags {
    bool isLoading = false;
    bool isEstimating = false;
    bool isPreparingClean = false;
    bool isCleaning = false;
};

// The value block: the spinner while estimating, else the prompt until a scan completed, else
// the reclaimable figure.
enum class HomeState { estimating, notScanned, ready };
HomeState homeState(bool isEstimating, const std::optional<QDateTime>& lastScan);
// The status row reads the last scan whatever the state.
QString statusText(const std::optional<QDateTime>& lastScan);
Tone statusTone(const std::optional<QDateTime>& lastScan);
// The headline only after a completed scan.
bool showsHeadline(const std::optional<QDateTime>& lastScan);

// The health capsule: shown once a score was computed from data; 80 and above success, 50 to
// 79 warning, below danger. Its text carries the score in the language's digits, as a number
// filled into a localized sentence does (the tiles beside it keep plain digits).
bool showsHealth(const HealthScore& health);
Tone healthTone(qint64 score);
QString healthText(qint64 score);

// Scan now until a scan completed (and none runs), else the row of Clean, Review, Scan again.
bool showsScanNow(const std::optional<QDateTime>& lastScan, bool isEstimating);
bool scanNowEnabled(const Flags& flags);
// Clean stays available while an estimate runs: it shows the last figure.
bool cleanEnabled(const Flags& flags);
bool scanAgainEnabled(const Flags& flags);

// A formatted size cut at its first ordinary space into the figure and its unit (empty parts
// dropped, directional isolates left out).
struct SizeParts {
    std::optional<QString> number;
    std::optional<QString> unit;
    friend bool operator==(const SizeParts&, const SizeParts&) = default;
};
SizeParts splitSize(const QString& formatted);
// The home card's figure: "0" and no unit when the text has no part.
SizeParts heroFigure(qint64 bytes);

// ---- the metric cards ----

// What a battery or temperature card shows, beyond its title and action.
struct CardLook {
    QString icon;
    Tint tint = Tint::grey;
    QString value;
    std::optional<QString> unit;
    std::optional<QString> caption;
    std::optional<double> progress;
    std::optional<QString> statusText;
    std::optional<Tone> statusTone;
    friend bool operator==(const CardLook&, const CardLook&) = default;
};
// A present battery: its charge in plain digits and "%", the charging or plug state, success
// from 20 % up. No battery: "AC" on mains power, in grey.
CardLook batteryCard(const BatterySnapshot& battery);
// The reading the source names, never another: success below 60 °C, warning below 80, else
// danger. Without it, why: no sensors at all, or none for this source.
CardLook temperatureCard(const TemperatureSnapshot& temperature, TemperatureSource source);

// ---- the glance tiles ----

struct TileFigure {
    QString value;
    std::optional<QString> unit;
    friend bool operator==(const TileFigure&, const TileFigure&) = default;
};
// The reclaimable figure once a scan completed; nothing before, whatever the estimate holds.
std::optional<qint64> knownReclaimable(const std::optional<QDateTime>& lastScan, qint64 reclaimable);
// "—" and no unit until knownReclaimable has a figure.
TileFigure cleanupTile(const std::optional<QDateTime>& lastScan, qint64 reclaimable);
// A count or score in plain digits, as in every language, or "—" until known; the unit always.
TileFigure countTile(std::optional<qint64> count, const QString& unit);

} // namespace DashboardRules
