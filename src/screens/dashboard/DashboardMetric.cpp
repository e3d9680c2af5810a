/*
 * Converts dashboard metrics to and from their raw text through one table, so both directions
 * agree, and builds a metric's title key from that same text.
 */
#include "screens/dashboard/DashboardMetric.h"

#include <array>
#include <utility>

namespace {

// A metric without a row here would get an empty raw value, and its title key would then be just
// "dash.card.".
constexpr std::array<std::pair<DashboardMetric, const char*>, 6> kRawValues{{
    {DashboardMetric::storage, "storage"},
    {DashboardMetric::memory, "memory"},
    {DashboardMetric::cpu, "cpu"},
    {DashboardMetric::battery, "battery"},
    {DashboardMetric::network, "network"},
    {DashboardMetric::temperature, "temperature"},
}};

} // namespace

QString rawValue(DashboardMetric metric)
{
    for (const auto& [value, raw] : kRawValues)
        if (value == metric)
            return QString::fromLatin1(raw);
    return {};
}

std::optional<DashboardMetric> dashboardMetricFromRawValue(const QString& raw)
{
    for (const auto& [value, text] : kRawValues)
        if (raw == QLatin1String(text))
            return value;
    return std::nullopt;
}

QString titleKey(DashboardMetric metric)
{
    return QStringLiteral("dash.card.") + rawValue(metric);
}
