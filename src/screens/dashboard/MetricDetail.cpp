/*
 * Turns one dashboard metric and its samples into the text rows of its detail sheet, and says
 * which screen shows that metric in full. Both functions are plain mappings that keep no state.
 * Numbers are formatted and titles localized here, so the caller gets finished strings plus an
 * optional tone and decides the actual colours itself.
 */
#include "screens/dashboard/MetricDetail.h"

#include "common/Formatters.h"
#include "common/Localized.h"
#include "models/UsedShare.h"
#include "screens/UsageTone.h"

namespace {

// Takes the localization key as a Latin-1 literal and a value that is already formatted text.
// Leaving the tone out hands the choice of colour to the sheet.
MetricDetailRow row(const char* key, QString value, std::optional<Tone> tone = std::nullopt)
{
    return MetricDetailRow{localized(QString::fromLatin1(key)), std::move(value), tone};
}

} // namespace

NavItem metricDestination(DashboardMetric metric)
{
    // There is no default label, so a compiler that checks enum switches can point out a metric
    // added later. The return below the switch covers a value outside the enumerators.
    switch (metric) {
    case DashboardMetric::storage:
        return NavItem::storage;
    case DashboardMetric::memory:
        return NavItem::memory;
    case DashboardMetric::cpu:
        return NavItem::cpu;
    case DashboardMetric::battery:
        return NavItem::battery;
    case DashboardMetric::network:
        return NavItem::network;
    case DashboardMetric::temperature:
        return NavItem::temperature;
    }
    return NavItem::dashboard;
}

std::vector<MetricDetailRow> metricDetailRows(DashboardMetric metric, const MetricDetailValues& values)
{
    switch (metric) {
    case DashboardMetric::storage: {
        const DiskSnapshot& disk = values.disk;
        // Storage has six rows whether or not the reclaimable size is known: an unknown size
        // becomes a dash without a tone. The steady count matters, because the sheet recreates its
        // labels whenever the number of rows changes.
        return {
            row("detail.volume", disk.volumeName),
            row("detail.total", formatBytes(disk.totalBytes)),
            row("detail.used", formatBytes(usedBytes(disk))),
            row("detail.free", formatBytes(disk.freeBytes)),
            row("detail.usage", formatPercent(usedFraction(disk), 0)),
            values.reclaimable ? row("dash.reclaimable", formatBytes(*values.reclaimable), Tone::success)
                               : row("dash.reclaimable", QStringLiteral("\u2014")),
        };
    }
    case DashboardMetric::memory: {
        const MemorySnapshot& memory = values.memory;
        // The pressure row takes both its text and its tone from the same sample field, so the
        // wording and the colour can't disagree.
        return {
            row("detail.used", formatBytes(memory.usedBytes)),
            row("detail.total", formatBytes(memory.totalBytes)),
            row("detail.free", formatBytes(memory.freeBytes)),
            row("detail.app", formatBytes(memory.appBytes)),
            row("detail.wired", formatBytes(memory.wiredBytes)),
            row("detail.compressed", formatBytes(memory.compressedBytes)),
            row("detail.cache", formatBytes(memory.cachedBytes)),
            row("detail.swap", formatBytes(memory.swapUsedBytes)),
            row("detail.pressure", title(memory.pressure), pressureTone(memory.pressure)),
        };
    }
    case DashboardMetric::cpu: {
        const CPUSnapshot& cpu = values.cpu;
        return {
            row("cpu.user", formatPercent(cpu.userUsage, 0)),
            row("cpu.system", formatPercent(cpu.systemUsage, 0)),
            row("cpu.idle", formatPercent(cpu.idle, 0)),
            row("cpu.cores", QString::number(cpu.coreCount)),
        };
    }
    case DashboardMetric::network: {
        const NetworkSnapshot& network = values.network;
        return {
            row("detail.interface", network.primaryInterface),
            row("detail.downSpeed", formatRate(network.downBytesPerSec)),
            row("detail.upSpeed", formatRate(network.upBytesPerSec)),
            row("detail.totalDown", formatDecimalBytes(double(network.totalDownBytes))),
            row("detail.totalUp", formatDecimalBytes(double(network.totalUpBytes))),
        };
    }
    // These two metrics give no rows. The sheet hands their snapshots to an inspector and returns
    // before it would ask for rows.
    case DashboardMetric::battery:
    case DashboardMetric::temperature:
        return {};
    }
    return {};
}
