/*
 * Shows one hardware metric on a page, with its widgets chosen once at construction: battery,
 * network or temperature. A paced loop asks the model to refresh that metric, and the model's
 * signals lead to slots that copy values, histories and loading state into the widgets. The loop
 * runs only while the page is visible and not paused; the status control for the header reports a
 * click, and the page decides what it means. Stopping also discards reads under way, and starting
 * resets the network baseline.
 */
#include "screens/monitors/HardwareMonitorView.h"

#include "common/Formatters.h"
#include "common/NumberAndUnit.h"
#include "common/Localized.h"
#include "common/PacedLoop.h"
#include "screens/monitors/BatteryInspector.h"
#include "screens/monitors/HardwareMonitorViewModel.h"
#include "ui/ScreenPage.h"
#include "screens/monitors/SensorInspector.h"
#include "screens/monitors/TelemetryChart.h"
#include "screens/monitors/TelemetryRow.h"
#include "ui/Card.h"
#include "ui/DisplayText.h"
#include "ui/SoftCapsuleButton.h"
#include "ui/Spinner.h"
#include "ui/FitLabel.h"
#include "ui/Theme.h"
#include "ui/ThemedLabel.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>

using namespace std::chrono_literals;

namespace {

// Handed to the loop as its pause between refreshes.
constexpr auto kPause = 2500ms;

// One decimal; an absent temperature is passed on to formatMeasurement as absent, not as 0.
QString celsius(std::optional<double> value)
{
    return formatMeasurement(value, QStringLiteral("°C"), 1);
}

QString key(const char* name)
{
    return localized(QString::fromLatin1(name));
}

} // namespace

// ---- the stat card ----

HardwareStatCard::HardwareStatCard(const QString& title, const QString& value, QWidget* parent)
    : Card(20, false, parent)
{
    // The value label is kept so that setValue can change its text without rebuilding the card.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    m_title = new ThemedLabel(title, Theme::fontCallout(), Theme::textSecondary());
    m_title->setEdgeAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    column->addWidget(m_title);
    m_value = new FitLabel(value, Theme::font(28, QFont::Bold), Theme::textPrimary());
    // Lets a long value shrink to 0.6 of its size, from 28 down to 16.8, instead of forcing the
    // card wider.
    m_value->setMinimumScale(0.6);
    column->addWidget(m_value);
}

void HardwareStatCard::setValue(const QString& value)
{
    m_value->setText(value);
}

// ---- the network inspector ----

NetworkInspector::NetworkInspector(const NetworkSnapshot& snapshot, QWidget* parent)
    : QWidget(parent)
    , m_snapshot(snapshot)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    auto* title = new ThemedLabel(key("network.interfaces"), Theme::fontHeadline(), Theme::textPrimary());
    title->setEdgeAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    column->addWidget(title);
    // The interface blocks get a layout of their own, so rebuild can empty it without touching the
    // heading above or the note below.
    m_list = new QVBoxLayout;
    m_list->setSpacing(16);
    column->addLayout(m_list);
    auto* note = new ThemedLabel(key("network.note"), Theme::fontCallout(), Theme::textSecondary());
    note->setWordWrap(true);
    note->setEdgeAlignment(Qt::AlignLeading | Qt::AlignTop);
    column->addWidget(note);
    rebuild();
}

// Updates in two ways. If the interfaces are the same ones in the same order, only the row values
// are replaced; otherwise the whole list is rebuilt.
void NetworkInspector::setSnapshot(const NetworkSnapshot& snapshot)
{
    if (snapshot == m_snapshot)
        return;
    // With both end iterators given, std::equal also returns false for different lengths. A mere
    // change of order counts as different too, because the rows are found by position.
    const bool sameInterfaces =
        std::equal(snapshot.interfaces.begin(), snapshot.interfaces.end(), m_snapshot.interfaces.begin(),
                   m_snapshot.interfaces.end(),
                   [](const NetworkInterfaceSnapshot& a, const NetworkInterfaceSnapshot& b) { return a.id == b.id; });
    // Must come before rebuild, which reads the interfaces from the member.
    m_snapshot = snapshot;
    if (!sameInterfaces) {
        rebuild();
        return;
    }
    // Each interface owns four consecutive rows, so interface 2 uses rows 8 to 11. The offsets
    // follow the order in which rebuild creates them.
    for (std::size_t i = 0; i < m_snapshot.interfaces.size(); ++i) {
        const NetworkInterfaceSnapshot& entry = m_snapshot.interfaces[i];
        m_rows[i * 4]->setValue(formatRate(entry.downBytesPerSec));
        m_rows[i * 4 + 1]->setValue(formatRate(entry.upBytesPerSec));
        m_rows[i * 4 + 2]->setValue(formatDecimalBytes(double(entry.receivedBytes)));
        m_rows[i * 4 + 3]->setValue(formatDecimalBytes(double(entry.sentBytes)));
    }
}

void NetworkInspector::rebuild()
{
    // takeAt only detaches the item, so both the block and its layout item are deleted here.
    // Deleting a block also deletes the name label and rows inside it.
    while (QLayoutItem* item = m_list->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // These vectors still point at the widgets just deleted, so they are emptied before new ones
    // are added.
    m_names.clear();
    m_rows.clear();
    for (const NetworkInterfaceSnapshot& entry : m_snapshot.interfaces) {
        auto* block = new QWidget;
        auto* column = new QVBoxLayout(block);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        // The interface id goes through safeDisplayText for display only; comparisons in
        // setSnapshot use the id itself.
        auto* name = new ThemedLabel(safeDisplayText(entry.id), Theme::monospaceFont(14, QFont::DemiBold),
                                     Theme::textPrimary());
        name->setEdgeAlignment(Qt::AlignLeading | Qt::AlignVCenter);
        name->setContentsMargins(0, 0, 0, 6);
        column->addWidget(name);
        m_names.push_back(name);
        // Download rate, upload rate, bytes received, bytes sent: setSnapshot relies on this order
        // and on there being four entries.
        const std::pair<const char*, QString> lines[] = {
            {"detail.downSpeed", formatRate(entry.downBytesPerSec)},
            {"detail.upSpeed", formatRate(entry.upBytesPerSec)},
            {"detail.totalDown", formatDecimalBytes(double(entry.receivedBytes))},
            {"detail.totalUp", formatDecimalBytes(double(entry.sentBytes))},
        };
        for (const auto& [title, value] : lines) {
            auto* row = new TelemetryRow(key(title), value);
            column->addWidget(row);
            m_rows.push_back(row);
        }
        m_list->addWidget(block);
    }
}

// Returns the names as displayed, that is after safeDisplayText, in list order.
QStringList NetworkInspector::interfaceNames() const
{
    QStringList names;
    for (const ThemedLabel* name : m_names)
        names << name->text();
    return names;
}

// ---- the live indicator ----

class TelemetryStatus::Dot : public QWidget {
public:
    Dot() { setFixedSize(6, 6); }
    void setLive(bool live)
    {
        // Repaints only on a real change, as setState may pass the same value with every refresh.
        if (live != m_live) {
            m_live = live;
            update();
        }
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // The color is resolved at each paint against the widget's current scheme, so no resolved
        // color is stored.
        painter.setBrush((m_live ? Theme::success() : Theme::textSecondary()).resolve(schemeOf(*this)));
        painter.drawEllipse(QRectF(rect()));
    }

private:
    bool m_live = true;
};

TelemetryStatus::TelemetryStatus(QWidget* parent)
    : QWidget(parent)
{
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(12);
    auto* state = new QHBoxLayout;
    state->setSpacing(6);
    m_dot = new Dot;
    state->addWidget(m_dot, 0, Qt::AlignVCenter);
    m_state = new ThemedLabel({}, Theme::fontCallout(), Theme::textPrimary());
    state->addWidget(m_state, 0, Qt::AlignVCenter);
    line->addLayout(state);
    m_time = new ThemedLabel({}, Theme::monospaceFont(11), Theme::textSecondary());
    line->addWidget(m_time, 0, Qt::AlignVCenter);
    m_button = new SoftCapsuleButton(key("telemetry.pause"));
    line->addWidget(m_button, 0, Qt::AlignVCenter);
    // The click is only passed on. Label, dot and button stay as they are until the owner calls
    // setState.
    connect(m_button, &QAbstractButton::clicked, this, &TelemetryStatus::toggled);
    // Starts as live without a time, so the labels have text before the owner reports anything.
    setState(false, {});
}

void TelemetryStatus::setState(bool paused, const QString& time)
{
    m_paused = paused;
    m_dot->setLive(!paused);
    m_state->setText(key(paused ? "telemetry.paused" : "telemetry.live"));
    // The button names the action, the label the state: while paused the label says paused and the
    // button offers to resume.
    m_button->setText(key(paused ? "telemetry.resume" : "telemetry.pause"));
    m_time->setText(time);
    // A hidden widget takes no room in the layout, so no gap is left before the first sample has a
    // time.
    m_time->setVisible(!time.isEmpty());
}

QString TelemetryStatus::stateText() const
{
    return m_state->text();
}

QString TelemetryStatus::timeText() const
{
    return m_time->text();
}

bool TelemetryStatus::timeShown() const
{
    // Asks for the label's own hidden flag. isVisible would also be false whenever a parent is not
    // on screen.
    return !m_time->isHidden();
}

// ---- the screen ----

HardwareMonitorView::HardwareMonitorView(DashboardMetric metric, AppServices& services, bool automaticallyRefresh,
                                         QWidget* parent)
    : HardwareMonitorView(metric, std::make_unique<HardwareMonitorViewModel>(services), automaticallyRefresh, parent)
{
}

// Takes over a model prepared by the caller. Metric and model are set before build, which picks
// the widgets by the one and fills them from the other.
HardwareMonitorView::HardwareMonitorView(DashboardMetric metric, std::unique_ptr<HardwareMonitorViewModel> model,
                                         bool automaticallyRefresh, QWidget* parent)
    : QWidget(parent)
    , m_metric(metric)
    , m_model(model.release())
    , m_automaticallyRefresh(automaticallyRefresh)
{
    // The initializer released the model from its unique_ptr; from here on the view owns it as its
    // QObject parent and deletes it.
    m_model->setParent(this);
    build();

    // The done callback is handed to the model, and the metric limits each refresh to what this
    // page shows.
    m_loop = new PacedLoop(
        kPause, [this](PacedLoop::Done done) { m_model->refresh(m_metric, std::move(done)); }, this);

    // Connected only after build, because the slots use the metric's widgets without checking that
    // they exist.
    connect(m_model, &HardwareMonitorViewModel::updatedChanged, this, &HardwareMonitorView::showState);
    // One slot serves these signals, since it reads the current state from the model and does not
    // care which part changed.
    for (auto signal : {&HardwareMonitorViewModel::temperatureChanged, &HardwareMonitorViewModel::batteryChanged,
                        &HardwareMonitorViewModel::networkChanged, &HardwareMonitorViewModel::rangesChanged})
        connect(m_model, signal, this, &HardwareMonitorView::showValues);
    for (auto signal : {&HardwareMonitorViewModel::historyChanged, &HardwareMonitorViewModel::secondaryHistoryChanged})
        connect(m_model, signal, this, &HardwareMonitorView::showHistories);
    // A model handed in from outside may already hold data, so the page is filled once without
    // waiting for a signal.
    showValues();
    showHistories();
    showState();
}

HardwareMonitorView::~HardwareMonitorView() = default;

void HardwareMonitorView::build()
{
    QVBoxLayout* page = screenPage(this);
    page->setSpacing(20);

    // The loading card and the content both stay on the page; showState makes exactly one of them
    // visible.
    m_loading = new Card(20, false);
    m_loading->setMinimumHeight(200);
    auto* loadingLine = new QHBoxLayout(m_loading);
    loadingLine->setSpacing(12);
    loadingLine->addStretch(1);
    loadingLine->addWidget(new Spinner(18), 0, Qt::AlignVCenter);
    loadingLine->addWidget(new ThemedLabel(key("dash.measuring"), Theme::fontBody(), Theme::textPrimary()), 0,
                           Qt::AlignVCenter);
    loadingLine->addStretch(1);
    page->addWidget(m_loading);

    m_content = new QWidget;
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(20);
    // Only the widgets of this page's metric are created. Later code that uses them must therefore
    // test the metric first, as showValues does.
    switch (m_metric) {
    case DashboardMetric::battery:
        buildBattery(column);
        break;
    case DashboardMetric::network:
        buildNetwork(column);
        break;
    case DashboardMetric::temperature:
        buildTemperature(column);
        break;
    case DashboardMetric::storage:
    case DashboardMetric::memory:
    case DashboardMetric::cpu:
        break;   // only the header shows
    }
    page->addWidget(m_content);
    page->addStretch(1);
}

// Puts cards side by side with equal stretch. The small explicit minimum width keeps a card with
// long text from claiming more than its share when space is short.
QWidget* HardwareMonitorView::row(const std::vector<QWidget*>& cards, Qt::Alignment alignment)
{
    auto* holder = new QWidget;
    auto* line = new QHBoxLayout(holder);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(16);
    for (QWidget* card : cards) {
        card->setMinimumWidth(10);
        line->addWidget(card, 1, alignment);
    }
    return holder;
}

void HardwareMonitorView::buildBattery(QVBoxLayout* column)
{
    auto* card = new Card(20, false);
    auto* inside = new QVBoxLayout(card);
    m_battery = new BatteryInspector(m_model->battery());
    inside->addWidget(m_battery);
    column->addWidget(card);

    m_charts = {new TelemetryCard(key("power.batteryWatts"), QStringLiteral("W"), 1),
                new TelemetryCard(key("power.system"), QStringLiteral("W"), 1)};
    // The two charts share a holder that is remembered, so showValues can hide both together when
    // there is no battery.
    m_powerCharts = row({m_charts[0], m_charts[1]}, Qt::AlignTop);
    column->addWidget(m_powerCharts);
}

void HardwareMonitorView::buildNetwork(QVBoxLayout* column)
{
    // Download before upload, in the cards as in the charts below; showValues and showHistories
    // depend on these positions.
    for (const char* title : {"detail.downSpeed", "detail.upSpeed"})
        m_stats.push_back(new HardwareStatCard(key(title)));
    column->addWidget(row({m_stats[0], m_stats[1]}, Qt::AlignVCenter));

    auto* card = new Card(20, false);
    auto* inside = new QVBoxLayout(card);
    m_network = new NetworkInspector(m_model->network());
    inside->addWidget(m_network);
    column->addWidget(card);

    // The points hold bytes per second; the charts show decimal megabytes per second.
    // The charts' scale is megabytes a second, its unit spelled as the rates beside it spell it.
    const QString megabytesPerSecond = formatRateParts(1'000'000).unit;
    // The last argument brings the points to the chart's unit: 2,500,000 bytes per second appear
    // as 2.5.
    m_charts = {new TelemetryCard(key("detail.downSpeed"), megabytesPerSecond, 1'000'000),
                new TelemetryCard(key("detail.upSpeed"), megabytesPerSecond, 1'000'000)};
    column->addWidget(row({m_charts[0], m_charts[1]}, Qt::AlignTop));
}

void HardwareMonitorView::buildTemperature(QVBoxLayout* column)
{
    // Average, sensor count, maximum: showValues writes to these cards by index.
    for (const char* title : {"temp.src.average", "sensor.name", "temp.src.max"})
        m_stats.push_back(new HardwareStatCard(key(title)));
    column->addWidget(row({m_stats[0], m_stats[1], m_stats[2]}, Qt::AlignVCenter));

    auto* card = new Card(20, false);
    auto* inside = new QVBoxLayout(card);
    m_sensors = new SensorInspector(m_model->temperature(), m_model->ranges());
    inside->addWidget(m_sensors);
    column->addWidget(card);

    // The only page here with a single chart, which is why showHistories checks the count before
    // it uses a second one.
    m_charts = {new TelemetryCard(key("temp.src.max"), QStringLiteral("°C"), 1)};
    column->addWidget(m_charts[0]);
}

// Creates the control at the first request and returns the same one afterwards.
QWidget* HardwareMonitorView::headerActions()
{
    if (!m_status) {
        m_status = new TelemetryStatus;
        connect(m_status, &TelemetryStatus::toggled, this, [this] { setPaused(!m_paused); });
        // Earlier state changes had no control to go to, so the new one is brought up to date
        // here.
        showState();
    }
    return m_status;
}

void HardwareMonitorView::setPaused(bool paused)
{
    if (paused == m_paused)
        return;
    // Set before startLoop is called, because that function refuses to start while the flag is on.
    // On a hidden page only the flag changes, and the next showEvent starts the loop if it is then
    // allowed.
    m_paused = paused;
    if (m_paused)
        stopLoop();
    else if (isVisible())
        startLoop();
    showState();
}

bool HardwareMonitorView::isLoopRunning() const
{
    return m_loop->isRunning();
}

void HardwareMonitorView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A page paused before it was hidden stays paused, since startLoop checks the flag.
    startLoop();
}

void HardwareMonitorView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    stopLoop();
}

void HardwareMonitorView::startLoop()
{
    // The last test keeps a second call from clearing the network baseline in the middle of a run.
    if (!m_automaticallyRefresh || m_paused || m_loop->isRunning())
        return;
    // Rates start afresh: the first network point after a start or a resume is 0.
    m_model->clearNetworkBaseline();
    m_loop->start();
}

void HardwareMonitorView::stopLoop()
{
    m_loop->stop();
    // Stopping the loop prevents new refreshes; this deals with those already under way, so a late
    // result does not change a page that is paused or hidden.
    m_model->dropReadsInFlight();
}

void HardwareMonitorView::showState()
{
    showSensorAvailability();
    // Without automatic refresh there may never be a sample to wait for, so the content is shown
    // at once instead of the spinner.
    const bool loading = !m_model->updated() && m_automaticallyRefresh;
    m_loading->setVisible(loading);
    m_content->setVisible(!loading);
    // The control exists only after headerActions was called. An empty time, before the first
    // sample, hides the time label.
    if (m_status)
        m_status->setState(m_paused, m_model->updated() ? formatTime(*m_model->updated()) : QString());
}

void HardwareMonitorView::showSensorAvailability()
{
    // A sample that found no sensor at all will be followed by more of the same: the chart says
    // there is nothing to read instead of waiting for points that never come.
    if (m_metric != DashboardMetric::temperature)
        return;
    // A completed sample is required: a count of 0 before that means nothing has been read yet,
    // and the chart keeps its waiting text.
    const bool noSensors = m_model->updated() && m_model->temperature().sensorCount == 0;
    m_charts[0]->setWaitingText(key(noSensors ? "telemetry.noSensors" : "telemetry.waiting"));
}

// Copies the model's current values into the widgets of this metric. It holds no state of its own,
// so running it several times for one refresh does no harm.
void HardwareMonitorView::showValues()
{
    switch (m_metric) {
    case DashboardMetric::battery: {
        const BatterySnapshot& battery = m_model->battery();
        m_battery->setBattery(battery);
        // Without a battery the inspector shows its empty state, and the power charts below it
        // disappear.
        m_powerCharts->setVisible(battery.isPresent);
        break;
    }
    case DashboardMetric::network: {
        const NetworkSnapshot& network = m_model->network();
        m_stats[0]->setValue(formatRate(network.downBytesPerSec));
        m_stats[1]->setValue(formatRate(network.upBytesPerSec));
        m_network->setSnapshot(network);
        break;
    }
    case DashboardMetric::temperature: {
        const TemperatureSnapshot& temperature = m_model->temperature();
        m_stats[0]->setValue(celsius(temperature.average));
        m_stats[1]->setValue(QString::number(temperature.sensorCount));
        m_stats[2]->setValue(celsius(temperature.maxValue));
        m_sensors->setSnapshot(temperature);
        // Snapshot and ranges are handed over together, because a change of either leads here.
        m_sensors->setRanges(m_model->ranges());
        // Checked here as well as in showState, since the sensor count and the time of the last
        // sample change through separate signals.
        showSensorAvailability();
        break;
    }
    case DashboardMetric::storage:
    case DashboardMetric::memory:
    case DashboardMetric::cpu:
        break;
    }
}

void HardwareMonitorView::showHistories()
{
    // The first chart takes the main history, the second, on the battery and network pages, the
    // secondary one. Pages with only a header have no charts, and both tests fail.
    if (!m_charts.empty())
        m_charts[0]->setPoints(m_model->history());
    if (m_charts.size() > 1)
        m_charts[1]->setPoints(m_model->secondaryHistory());
}
