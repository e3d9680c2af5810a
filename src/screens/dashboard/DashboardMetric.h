#pragma once

#include <QHashFunctions>
#include <QString>

#include <cstddef>
#include <functional>
#include <optional>

// The six live metrics of the dashboard. A metric names the card that was chosen, the detail
// sheet it opens and the source a hardware monitor shows; raw values are the case names. There
// is deliberately no list of all of them: every user names the metrics it handles.
enum class DashboardMetric {
    storage,
    memory,
    cpu,
    battery,
    network,
    temperature,
};

QString rawValue(DashboardMetric metric);
// An exact, case-sensitive match of one of the six raw values; anything else gives nothing.
std::optional<DashboardMetric> dashboardMetricFromRawValue(const QString& raw);
// "dash.card." followed by the raw value.
QString titleKey(DashboardMetric metric);

inline size_t qHash(DashboardMetric metric, size_t seed = 0) noexcept
{
    return qHash(rawValue(metric), seed);
}

template <>
struct std::hash<DashboardMetric> {
    size_t operator()(DashboardMetric metric) const noexcept { return qHash(metric); }
};
