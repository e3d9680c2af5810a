/*
 * Gathers the facts of the identity card from system statistics and Qt's system information, and
 * words the values that may be unknown.
 */
#include "screens/monitors/HardwareIdentity.h"

#include "common/Localized.h"

#include <QSysInfo>

QString processorName(const platform::SystemStats& stats)
{
    return stats.cpuBrand().value_or(QStringLiteral("—"));
}

std::optional<qint64> uptimeMinutes(const platform::SystemStats& stats)
{
    const std::optional<double> seconds = stats.secondsSinceBoot();
    if (!seconds)
        return std::nullopt;
    // The conversion cuts off the fraction: 119 seconds give 1 minute, 59 give 0.
    return qint64(*seconds / 60.0);
}

QString thermalStateText(std::optional<platform::ThermalState> state)
{
    if (!state)
        return QStringLiteral("—");
    switch (*state) {
    case platform::ThermalState::nominal:
        return localized(QStringLiteral("thermal.nominal"));
    case platform::ThermalState::fair:
        return localized(QStringLiteral("thermal.fair"));
    case platform::ThermalState::serious:
        return localized(QStringLiteral("thermal.serious"));
    case platform::ThermalState::critical:
        return localized(QStringLiteral("thermal.critical"));
    }
    // Reached only for a value outside the four named states. With no default branch, compilers
    // can warn when a new state is not handled above.
    return QStringLiteral("—");
}

HardwareIdentity readHardwareIdentity(const platform::SystemStats& stats, bool withProcessor)
{
    // "Debian GNU/Linux 12 (bookworm) · Linux 6.1.0-18-amd64": names, not words to translate.
    const QString system = QStringLiteral("%1 · Linux %2").arg(QSysInfo::prettyProductName(), QSysInfo::kernelVersion());
    // The thermal state is left unset because it needs a sensor source, which this function does
    // not have; the caller adds it.
    return HardwareIdentity{withProcessor ? processorName(stats) : QString(), system, uptimeMinutes(stats), std::nullopt};
}
