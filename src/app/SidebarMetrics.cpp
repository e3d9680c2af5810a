/*
 * Turns disk and temperature samples into the texts and the bar width the sidebar draws, keeping
 * no state between calls.
 */
#include "app/SidebarMetrics.h"

#include "common/Formatters.h"
#include "common/Localized.h"

#include <algorithm>
#include <cmath>

namespace sidebar {

QString diskUsageText(const DiskSnapshot& disk)
{
    if (disk.totalBytes < 1)
        return QStringLiteral("—");
    return formatBytes(disk.totalBytes - disk.freeBytes) + QStringLiteral(" / ") + formatBytes(disk.totalBytes);
}

QString diskFreeText(const DiskSnapshot& disk)
{
    return localizedFormat(QStringLiteral("sidebar.diskFree"), {formatBytes(disk.freeBytes)});
}

double usageFillWidth(double fraction, double width)
{
    if (std::isnan(fraction))
        return kMinimumFill;
    // Only the upper end is capped here; the minimum below lifts small and negative results. At
    // width 200, 0.01 gives 2 and draws 6, while 1.3 draws 200.
    const double filled = width * std::min(fraction, 1.0);
    return std::max(kMinimumFill, filled);
}

std::optional<QString> temperatureText(const TemperatureSnapshot& snapshot, TemperatureSource source)
{
    const std::optional<double> value = snapshot.value(source);
    if (!value)
        return std::nullopt;
    return formatCelsius(*value);
}

} // namespace sidebar
