#include "app/SidebarMetrics.h"

#include "common/Formatters.h"
#include "common/Localized.h"

#include <algorithm>
#include <cmath>

namespace sidebar {

double diskUsedFraction(const DiskSnapshot& disk)
{
    if (disk.totalBytes < 1)
        return 0;
    const qint64 used = std::max<qint64>(0, disk.totalBytes - disk.freeBytes);
    return static_cast<double>(used) / static_cast<double>(disk.totalBytes);
}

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
    const double filled = width * std::min(fraction, 1.0);
    return std::max(kMinimumFill, filled);
}

double memoryFraction(const MemorySnapshot& memory)
{
    if (memory.totalBytes < 1)
        return 0;
    return std::clamp(static_cast<double>(memory.usedBytes) / static_cast<double>(memory.totalBytes), 0.0, 1.0);
}

std::optional<QString> temperatureText(const TemperatureSnapshot& snapshot, TemperatureSource source)
{
    const std::optional<double> value = snapshot.value(source);
    if (!value)
        return std::nullopt;
    return formatCelsius(*value);
}

} // namespace sidebar
