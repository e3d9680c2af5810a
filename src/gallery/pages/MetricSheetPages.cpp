// The dashboard's metric detail sheet for each of the six metrics, on fixed samples.
#include "gallery/GalleryPage.h"
#include "screens/dashboard/MetricDetailSheet.h"

// Named after the file: the gallery compiles several files as one, where unnamed namespaces meet.
namespace metricsheetpages {
namespace {

// Builds one set of invented readings covering disk, memory, processor, network, battery and
// temperature, and hands a new copy to whichever metric's sheet is being drawn. Static
// initialisation registers six callbacks; each passes its metric to `sheet`, which calls `sample`
// and wraps the result in a view. All six share the same data, so a changed figure can show up on
// more than one page.
MetricDetailData sample()
{
    MetricDetailData data;
    data.values.disk = DiskSnapshot{QStringLiteral("Debian"), 511'000'000'000, 138'400'000'000};
    data.values.reclaimable = 6'420'000'000;
    // A reference into `data`, so the assignments below fill the returned object directly; used,
    // free and cached add up to the total (11.3 + 1.1 + 3.6 = 16 GB).
    MemorySnapshot& memory = data.values.memory;
    memory.totalBytes = 16'000'000'000;
    memory.usedBytes = 11'300'000'000;
    memory.freeBytes = 1'100'000'000;
    memory.appBytes = 8'200'000'000;
    memory.wiredBytes = 1'600'000'000;
    memory.compressedBytes = 0;
    memory.cachedBytes = 3'600'000'000;
    memory.swapUsedBytes = 420'000'000;
    memory.pressure = MemoryPressure::warning;
    CPUSnapshot& cpu = data.values.cpu;
    // The eight loads sum to 3.43, a mean of about 0.43, which is the total given below; user and
    // system (0.31 + 0.12) make the same figure, and idle is the remaining 0.57.
    cpu.coreUsages = {0.62, 0.18, 0.94, 0.33, 0.08, 0.71, 0.45, 0.12};
    cpu.coreCount = 8;
    cpu.totalUsage = 0.43;
    cpu.userUsage = 0.31;
    cpu.systemUsage = 0.12;
    cpu.idle = 0.57;
    NetworkSnapshot& network = data.values.network;
    network.primaryInterface = QStringLiteral("wlp0s20f3");
    network.downBytesPerSec = 2'430'000;
    network.upBytesPerSec = 184'000;
    network.totalDownBytes = 18'437'000'000;
    network.totalUpBytes = 1'204'000'000;
    BatterySnapshot& battery = data.battery;
    battery.isPresent = true;
    battery.percentage = 73;
    battery.cycleCount = 412;
    battery.timeToEmptyMinutes = 214;
    battery.electrical.voltage = 11.87;
    battery.electrical.current = -1.42;
    // Keep in step with the percentage above: 3710 / 5080 is about 0.73.
    battery.electrical.currentCapacity = 3710;
    battery.electrical.maximumCapacity = 5080;
    battery.electrical.designCapacity = 5700;
    auto reading = [](const char* name, double celsius, const char* id) {
        return TemperatureReading{QString::fromUtf8(name), celsius, QString::fromUtf8(id), std::nullopt};
    };
    data.temperature.readings = {reading("acpitz", 27.8, "z0"), reading("CPU Core 0", 52.0, "c0"),
                                 reading("CPU Core 1", 54.5, "c1"), reading("CPU Package id 0", 57.0, "p0"),
                                 reading("nvme Composite", 35.9, "n0")};
    // Matches the number of readings listed above, so adding or dropping one means changing this
    // too.
    data.temperature.sensorCount = 5;
    return data;
}

QWidget* sheet(DashboardMetric metric)
{
    // Both callbacks do nothing, so using the sheet's controls cannot lead out of the picture.
    auto* view = new MetricDetailSheet(metric, sample(), [](NavItem) {}, [] {});
    // Drawn in place, as the sheet it is over the dashboard.
    view->setWindowFlags(Qt::Widget);
    return view;
}

const bool registered = registerGalleryPages({
    {QStringLiteral("metric-sheet-storage"), [] { return sheet(DashboardMetric::storage); }},
    {QStringLiteral("metric-sheet-memory"), [] { return sheet(DashboardMetric::memory); }},
    {QStringLiteral("metric-sheet-cpu"), [] { return sheet(DashboardMetric::cpu); }},
    {QStringLiteral("metric-sheet-battery"), [] { return sheet(DashboardMetric::battery); }},
    {QStringLiteral("metric-sheet-network"), [] { return sheet(DashboardMetric::network); }},
    {QStringLiteral("metric-sheet-temperature"), [] { return sheet(DashboardMetric::temperature); }},
});

} // namespace
} // namespace metricsheetpages
