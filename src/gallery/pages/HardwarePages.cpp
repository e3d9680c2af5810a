// The temperature, battery and network monitors under their header, on fixed samples:
// temperatures with their ranges, a search that finds nothing and a machine without sensors; a
// machine without a battery and a battery with partial readings (one chart waiting, one drawn);
// two interfaces, none, and a rate that is not a number; a paused screen and one still measuring.
#include "gallery/GalleryPage.h"
#include "screens/monitors/HardwareMonitorView.h"
#include "screens/monitors/HardwareMonitorViewModel.h"
#include "screens/monitors/SensorInspector.h"
#include "services/BatteryMonitoring.h"
#include "services/NetworkMonitoring.h"
#include "services/TemperatureMonitoring.h"
#include "ui/ScreenHeader.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QVBoxLayout>

#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <thread>

// Named after the file: the gallery compiles several files as one, where unnamed namespaces meet.
namespace hardwarepages {
namespace {

// Feeds the hardware monitor view from made-up sources and a clock moved by hand, then puts it
// under a screen header. A Sample describes one page; screen() builds the sources from it,
// refreshes the model a set number of times and applies the search and the pause last. The sources
// compute their values from a count of their own reads, not from the time, so the number of
// refreshes shapes the charts. The loading page takes another path: its temperature read blocks
// until the view is destroyed.
const QDateTime kStart = QDateTime(QDate(2026, 3, 14), QTime(9, 41, 0));
// Goes with the 2500 ms step in screen(): 48 × 2.5 s = 120 s. Change one and the span changes.
constexpr int kSamples = 48;   // two minutes at the screen's pace

// Temperatures that drift a little from one read to the next, so ranges and the chart have a
// shape. With `none`, a machine without readable sensors.
class SampleTemperatures final : public TemperatureMonitoring {
public:
    explicit SampleTemperatures(bool none) : m_none(none) {}

    TemperatureSnapshot snapshot() const override
    {
        if (m_none)
            return {};
        // The count before the increment is used, so the first read has n = 0 and a load of 0.
        const double n = m_reads++;
        // Two sines of different pace, together always within ±11, so CPU Core 0 stays between 41
        // and 63.
        const double load = 8 * std::sin(n / 6.0) + 3 * std::sin(n / 1.7);
        // Values are rounded to a tenth: 53.234 becomes 532.34, then 532, then 53.2.
        auto reading = [](const char* name, double celsius, const char* id, std::optional<qint64> channel = {}) {
            return TemperatureReading{QString::fromUtf8(name), std::round(celsius * 10) / 10, QString::fromUtf8(id),
                                      channel};
        };
        TemperatureSnapshot s;
        // The order matters, because the summary below picks readings by index. The two nvme
        // entries share a name and differ only in id and channel.
        s.readings = {
            reading("acpitz", 27.8, "thermal:acpitz:devices/virtual/thermal/thermal_zone0"),
            reading("Battery BAT0", 31.2 + load / 20, "hwmon:BAT0:PNP0C0A:00:temp1"),
            reading("CPU Core 0", 52 + load, "hwmon:coretemp:coretemp.0:temp2"),
            reading("CPU Core 1", 54 + load * 1.1, "hwmon:coretemp:coretemp.0:temp3"),
            reading("CPU Package id 0", 57 + load * 1.2, "hwmon:coretemp:coretemp.0:temp1"),
            reading("iwlwifi_1", 41, "thermal:iwlwifi_1:devices/virtual/thermal/thermal_zone2"),
            reading("nvme Composite", 35.9 + load / 10, "hwmon:nvme:nvme0:temp1", 1),
            reading("nvme Composite", 33.4 + load / 12, "hwmon:nvme:nvme1:temp1", 2),
        };
        // The first read sums to 332.3 over eight sensors, an average of about 41.5, with a
        // maximum of 57. The maximum starts at 0, which is enough because every sample is above
        // zero.
        double sum = 0, max = 0;
        for (const TemperatureReading& r : s.readings) {
            sum += r.celsius;
            max = std::max(max, r.celsius);
        }
        // Index 4 is the CPU package and index 1 the battery; a reading inserted before them would
        // shift both.
        s.cpu = s.readings[4].celsius;
        s.battery = s.readings[1].celsius;
        s.average = sum / double(s.readings.size());
        s.maxValue = max;
        s.sensorCount = qint64(s.readings.size());
        return s;
    }

private:
    bool m_none;
    // Mutable because snapshot() is const, and atomic so the count holds when reads come from
    // several threads.
    mutable std::atomic<int> m_reads = 0;
};

// A read that waits until the picture is thrown away: the screen is still measuring.
class HeldTemperatures final : public TemperatureMonitoring {
public:
    TemperatureSnapshot snapshot() const override
    {
        // This blocks the thread that asks, so the read must not run on the GUI thread: that
        // thread destroys the view, and only then is the flag set.
        while (!released)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return {};
    }
    // Written by one thread while another polls it, hence atomic.
    std::atomic<bool> released = false;
};

// What a laptop's power supply typically tells Linux, discharging with the load moving; with
// `partial` the current is missing, so the battery's own power is unknown.
class SampleBattery final : public BatteryMonitoring {
public:
    SampleBattery(bool present, bool partial) : m_present(present), m_partial(partial) {}

    BatterySnapshot snapshot() const override
    {
        BatterySnapshot s;
        // Set before the early return, so a machine without a battery still reports that it is
        // plugged in.
        s.isPluggedIn = !m_present;
        if (!m_present)
            return s;
        const double n = m_reads++;
        s.isPresent = true;
        s.percentage = 73;
        s.cycleCount = 412;
        s.timeToEmptyMinutes = 214;
        s.electrical.voltage = 11.87;
        // Stays between -1.55 and -0.65, always negative, so the battery never seems to charge.
        // The first read gives -1.1.
        if (!m_partial)
            s.electrical.current = -1.1 - 0.35 * std::sin(n / 5.0) - 0.1 * std::sin(n / 1.3);
        // Filled in even when the current is missing, so a partial battery still has one power
        // figure, between 8.5 and 14.5.
        s.electrical.systemWatts = 11.5 + 3 * std::sin(n / 5.0);
        // The capacities agree with the percentage above: 3710 / 5080 is 73 %. Against the design
        // capacity, 5080 / 5700 is about 89 %.
        s.electrical.currentCapacity = 3710;
        s.electrical.maximumCapacity = 5080;
        s.electrical.designCapacity = 5700;
        return s;
    }

private:
    bool m_present;
    bool m_partial;
    mutable std::atomic<int> m_reads = 0;
};

enum class Interfaces { two, none, notANumber };

// Two busy interfaces, none at all, or one whose rate is not a number.
class SampleNetwork final : public NetworkMonitoring {
public:
    explicit SampleNetwork(Interfaces kind) : m_kind(kind) {}

    NetworkSnapshot snapshot() override
    {
        NetworkSnapshot s;
        if (m_kind == Interfaces::none)
            return s;
        const double n = m_reads++;
        // The first read has no earlier one to compare with, so both rates start at 0. The
        // download sines can reach 2.4 - 1.9 - 0.6 = -0.1 million, which the lower bound cuts to
        // 0.
        const double down = n == 0 ? 0 : std::max(0.0, 2'400'000 + 1'900'000 * std::sin(n / 4.0) + 600'000 * std::sin(n / 1.3));
        const double up = n == 0 ? 0 : std::max(0.0, 310'000 + 220'000 * std::sin(n / 3.0 + 1));
        // The totals grow evenly and fit the rates: 6,000,000 bytes per 2.5 s step is 2,400,000 a
        // second, the middle of the download curve.
        const qint64 received = 18'437'000'000 + qint64(n * 6'000'000);
        const qint64 sent = 1'204'000'000 + qint64(n * 800'000);
        s.primaryInterface = QStringLiteral("wlp0s20f3");
        // The wireless interface must stay second, as the lines below reach it by index, and its
        // name must match primaryInterface.
        s.interfaces = {
            {QStringLiteral("enp0s31f6"), 2'104'551'000, 88'213'000, 0, 0},
            {QStringLiteral("wlp0s20f3"), received, sent, down, up},
        };
        // Replaced before the overall rate is copied from it, so the NaN reaches both the
        // interface and the summary. The byte totals stay finite.
        if (m_kind == Interfaces::notANumber)
            s.interfaces[1].downBytesPerSec = std::numeric_limits<double>::quiet_NaN();
        s.downBytesPerSec = s.interfaces[1].downBytesPerSec;
        s.upBytesPerSec = up;
        s.totalDownBytes = received + s.interfaces[0].receivedBytes;
        s.totalUpBytes = sent + s.interfaces[0].sentBytes;
        return s;
    }

private:
    Interfaces m_kind;
    int m_reads = 0;
};

// The pages fill this with designated initialisers, which must follow the order of declaration, so
// reordering the fields breaks them. Only metric has no default.
struct Sample {
    DashboardMetric metric;
    bool noSensors = false;
    bool battery = true;
    bool partialBattery = false;
    Interfaces interfaces = Interfaces::two;
    QString query = {};
    bool paused = false;
    bool loading = false;
};

// Events have to be processed while waiting, since the refresh reports back through the event
// loop. It gives up after ten seconds, and a condition already true returns at once.
void waitFor(const std::function<bool()>& done)
{
    QDeadlineTimer deadline(10'000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Releases a held read when the picture goes.
struct Release : QObject {
    explicit Release(std::shared_ptr<HeldTemperatures> held) : held(std::move(held)) {}
    // Runs when the view deletes its children. Without it the blocked read would loop forever.
    ~Release() override { held->released = true; }
    std::shared_ptr<HeldTemperatures> held;
};

QWidget* screen(const Sample& sample)
{
    // Shared between this function and the model's clock callback: moving the value here changes
    // what the model reads next.
    auto now = std::make_shared<QDateTime>(kStart);
    auto held = std::make_shared<HeldTemperatures>();
    // The held source is converted to the base pointer so that both branches of the choice have a
    // common type. The network entry is a factory, but it hands out the same object each time, so
    // its read count carries on.
    HardwareMonitorViewModel::Sources sources{
        std::make_shared<SampleBattery>(sample.battery, sample.partialBattery),
        sample.loading ? std::shared_ptr<TemperatureMonitoring>(held)
                       : std::make_shared<SampleTemperatures>(sample.noSensors),
        [shared = std::make_shared<SampleNetwork>(sample.interfaces)] { return shared; },
        [now] { return *now; },
    };
    auto* view = new HardwareMonitorView(sample.metric, std::make_unique<HardwareMonitorViewModel>(sources),
                                         sample.loading);
    if (sample.loading) {
        (new Release(held))->setParent(view);
    } else {
        HardwareMonitorViewModel* model = view->viewModel();
        // A page without sensors or without a battery has nothing to chart, so one read will do.
        // Without network interfaces the full 48 are still made.
        const int samples = sample.noSensors || !sample.battery ? 1 : kSamples;
        for (int i = 0; i < samples; ++i) {
            // Each refresh is waited for before the clock moves, so read i happens at kStart + i ×
            // 2.5 s; the last, i = 47, at 09:42:57.5.
            bool done = false;
            model->refresh(sample.metric, [&] { done = true; });
            waitFor([&] { return done; });
            *now = now->addMSecs(2500);
        }
    }
    // The inspector can be null, so it is checked first. The sample query "gpu" occurs in no
    // sensor name or id, which gives the empty search.
    if (view->sensorInspector() && !sample.query.isEmpty())
        view->sensorInspector()->setQuery(sample.query);

    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Any metric other than temperature or battery falls through to the network item.
    const NavItem item = sample.metric == DashboardMetric::temperature ? NavItem::temperature
                         : sample.metric == DashboardMetric::battery   ? NavItem::battery
                                                                       : NavItem::network;
    auto* header = new ScreenHeader(item);
    header->setActions(view->headerActions(), view);
    column->addWidget(header);
    column->addWidget(view, 1);
    // Paused only after the samples are in, so the page shows a filled screen that has been
    // halted, not an empty one.
    if (sample.paused)
        view->setPaused(true);
    return page;
}

// Registered before main() runs; the lambdas delay the widgets, and the refreshes with them, until
// a page is drawn.
const bool registered = registerGalleryPages({
    {QStringLiteral("hardware-temperature"), [] { return screen({DashboardMetric::temperature}); }, 960, 1100},
    {QStringLiteral("hardware-temperature-no-match"),
     [] { return screen({.metric = DashboardMetric::temperature, .query = QStringLiteral("gpu")}); }, 960, 1000},
    {QStringLiteral("hardware-temperature-none"),
     [] { return screen({.metric = DashboardMetric::temperature, .noSensors = true}); }, 960, 1000},
    {QStringLiteral("hardware-battery"), [] { return screen({DashboardMetric::battery}); }, 960, 1320},
    {QStringLiteral("hardware-battery-partial"),
     [] { return screen({.metric = DashboardMetric::battery, .partialBattery = true}); }, 960, 1320},
    {QStringLiteral("hardware-battery-none"),
     [] { return screen({.metric = DashboardMetric::battery, .battery = false}); }, 960, 480},
    {QStringLiteral("hardware-network"), [] { return screen({DashboardMetric::network}); }, 960, 1320},
    {QStringLiteral("hardware-network-none"),
     [] { return screen({.metric = DashboardMetric::network, .interfaces = Interfaces::none}); }, 960, 820},
    {QStringLiteral("hardware-network-not-a-number"),
     [] { return screen({.metric = DashboardMetric::network, .interfaces = Interfaces::notANumber}); }, 960, 1320},
    {QStringLiteral("hardware-paused"),
     [] { return screen({.metric = DashboardMetric::network, .paused = true}); }, 960, 520},
    {QStringLiteral("hardware-loading"),
     [] { return screen({.metric = DashboardMetric::temperature, .loading = true}); }, 960, 420},
});

} // namespace
} // namespace hardwarepages
