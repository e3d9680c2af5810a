/*
 * Maps the power source's condition texts onto three localized ones for display: normal, limited
 * and service.
 */
#include "models/BatterySnapshot.h"

#include "common/Localized.h"

std::optional<QString> BatterySnapshot::localizedHealth() const
{
    if (!health)
        return std::nullopt;
    const QString& text = *health;
    if (text == QLatin1String("Good") || text == QLatin1String("Normal"))
        return localized(QStringLiteral("battery.normal"));
    if (text == QLatin1String("Fair"))
        return localized(QStringLiteral("battery.limited"));
    if (text == QLatin1String("Poor") || text == QLatin1String("Check Battery")
        || text == QLatin1String("Permanent Battery Failure"))
        return localized(QStringLiteral("battery.service"));
    // An unlisted text, even an empty one or "good" in lower case, comes back unchanged.
    return text;
}
