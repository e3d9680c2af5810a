/*
 * Turns the dashboard model's fields into what the home card, the battery and temperature cards
 * and the glance tiles show. Nothing is kept between calls: a result depends on the arguments and,
 * for texts and sizes, on the language helpers. A missing last scan selects the not-scanned
 * wording, the warning tone and a dash for the cleanup figure. Sizes pass through formatBytes and
 * then splitSize, so heroFigure and cleanupTile cut the figure from its unit in the same way.
 */
#include "screens/dashboard/DashboardRules.h"

#include "common/Formatters.h"
#include "common/Localized.h"

#include <cmath>

namespace DashboardRules {

namespace {

const QString kDash = QStringLiteral("\u2014");

} // namespace

Tint tintOf(Tone tone)
{
    switch (tone) {
    case Tone::success:
        return Tint::success;
    case Tone::warning:
        return Tint::warning;
    case Tone::danger:
        return Tint::danger;
    case Tone::accent:
        return Tint::purple;
    case Tone::secondary:
        return Tint::grey;
    }
    // Reached by a value outside the enumerators; the switch has no default, so a compiler can
    // warn when a new tone lacks its case.
    return Tint::grey;
}

// ---- the home card ----

HomeState homeState(bool isEstimating, const std::optional<QDateTime>& lastScan)
{
    // Estimating is tested first, so a repeated scan shows the spinner although the date of an
    // earlier one is present.
    if (isEstimating)
        return HomeState::estimating;
    return lastScan ? HomeState::ready : HomeState::notScanned;
}

QString statusText(const std::optional<QDateTime>& lastScan)
{
    if (!lastScan)
        return localized(QStringLiteral("home.notScanned"));
    return localizedFormat(QStringLiteral("home.scanComplete"), {formatTime(*lastScan)});
}

Tone statusTone(const std::optional<QDateTime>& lastScan)
{
    return lastScan ? Tone::success : Tone::warning;
}

bool showsHeadline(const std::optional<QDateTime>& lastScan)
{
    return lastScan.has_value();
}

bool showsHealth(const HealthScore& health)
{
    return !health.components.empty();
}

QString healthText(qint64 score)
{
    // A number, so it reads in the language's digits as the sentence around it does.
    return localizedFormat(QStringLiteral("home.health"), {score});
}

Tone healthTone(qint64 score)
{
    if (score >= 80)
        return Tone::success;
    if (score >= 50)
        return Tone::warning;
    return Tone::danger;
}

bool showsScanNow(const std::optional<QDateTime>& lastScan, bool isEstimating)
{
    return !lastScan && !isEstimating;
}

bool scanNowEnabled(const Flags& flags)
{
    return !flags.isLoading && !flags.isCleaning;
}

bool cleanEnabled(const Flags& flags)
{
    return !flags.isLoading && !flags.isPreparingClean && !flags.isCleaning;
}

bool scanAgainEnabled(const Flags& flags)
{
    return !flags.isLoading && !flags.isEstimating && !flags.isPreparingClean && !flags.isCleaning;
}

SizeParts splitSize(const QString& text)
{
    // The isolate that keeps a right-to-left size in one piece has no place in either part: each
    // is drawn on its own, in the layout's direction.
    QString formatted = text;
    formatted.removeIf([](QChar c) { return c.unicode() >= 0x2066 && c.unicode() <= 0x2069; });
    SizeParts parts;
    // The ordinary space alone marks the cut: "1.5 GB" becomes "1.5" and "GB", while a text joined
    // by a no-break space stays whole as the number.
    const qsizetype space = formatted.indexOf(u' ');
    const QString first = space < 0 ? formatted : formatted.left(space);
    const QString rest = space < 0 ? QString() : formatted.mid(space + 1);
    // Empty parts are dropped, so a lone unit after a leading space becomes the first part.
    for (const QString& part : {first, rest}) {
        if (part.isEmpty())
            continue;
        if (!parts.number)
            parts.number = part;
        else
            parts.unit = part;
    }
    return parts;
}

SizeParts heroFigure(qint64 bytes)
{
    SizeParts parts = splitSize(formatBytes(bytes));
    if (!parts.number)
        parts.number = QStringLiteral("0");
    return parts;
}

// ---- the metric cards ----

CardLook batteryCard(const BatterySnapshot& battery)
{
    CardLook look;
    if (!battery.isPresent) {
        look.icon = QStringLiteral("powerplug.fill");
        look.tint = Tint::grey;
        look.value = QStringLiteral("AC");
        look.caption = localized(QStringLiteral("dash.battery.noBattery"));
        return look;
    }
    look.icon = battery.isCharging ? QStringLiteral("battery.100.bolt") : QStringLiteral("battery.75");
    look.tint = Tint::green;
    look.value = QString::number(battery.percentage);
    look.unit = QStringLiteral("%");
    // The bar takes a fraction, so a charge of 45 becomes 0.45.
    look.progress = double(battery.percentage) / 100.0;
    // Charging wins over plugged in: a battery that is both reads as charging, and the plugged-in
    // text is left for one on mains power that is not charging.
    look.statusText = localized(battery.isCharging     ? QStringLiteral("dash.battery.charging")
                                : battery.isPluggedIn ? QStringLiteral("dash.battery.pluggedIn")
                                                      : QStringLiteral("dash.battery.onBattery"));
    look.statusTone = battery.percentage > 19 ? Tone::success : Tone::danger;
    return look;
}

CardLook temperatureCard(const TemperatureSnapshot& temperature, TemperatureSource source)
{
    CardLook look;
    look.icon = QStringLiteral("thermometer.medium");
    const std::optional<double> reading = temperature.value(source);
    // NaN and infinity count as no reading. Comparisons with NaN are false, so it would otherwise
    // fall through both limits below and be tinted as danger.
    if (!reading || !std::isfinite(*reading)) {
        look.tint = Tint::grey;
        look.value = localized(QStringLiteral("dash.temp.unavailable"));
        look.caption = localized(!temperature.battery && !temperature.average ? QStringLiteral("dash.temp.unsupported")
                                                                              : QStringLiteral("sensor.sourceUnavailable"));
        return look;
    }
    // The tint follows the reading before it is formatted: 59.9 is still success, 60 is warning
    // and 80 is danger.
    look.tint = *reading < 60 ? Tint::success : *reading < 80 ? Tint::warning : Tint::danger;
    look.value = formatInteger(*reading);
    look.caption = localized(QStringLiteral("temp.src.") + rawValue(source));
    return look;
}

// ---- the glance tiles ----

std::optional<qint64> knownReclaimable(const std::optional<QDateTime>& lastScan, qint64 reclaimable)
{
    return lastScan ? std::optional<qint64>(reclaimable) : std::nullopt;
}

TileFigure cleanupTile(const std::optional<QDateTime>& lastScan, qint64 reclaimable)
{
    // After a scan a reclaimable amount of 0 is a known figure and goes through formatBytes; the
    // dash stands for "not scanned yet".
    const std::optional<qint64> known = knownReclaimable(lastScan, reclaimable);
    if (!known)
        return {kDash, std::nullopt};
    const SizeParts parts = splitSize(formatBytes(*known));
    return {parts.number.value_or(kDash), parts.unit};
}

TileFigure countTile(std::optional<qint64> count, const QString& unit)
{
    // A count of 0 is known and shows as "0"; an absent one gives the dash.
    return {count ? QString::number(*count) : kDash, unit};
}

} // namespace DashboardRules
