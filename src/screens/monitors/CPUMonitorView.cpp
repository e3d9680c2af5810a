/*
 * Builds the processor page once and then only refills it from its model. While the page is
 * visible, two paced loops ask the model for samples; the model stores them and signals, and the
 * slots here copy its state into gauge, cards, chart and tables. The identity card has no signal
 * of its own and is read again with each load update. Choosing a process sets the model's target,
 * whose change signal opens or closes the confirmation.
 */
#include "screens/monitors/CPUMonitorView.h"

#include "common/Formatters.h"
#include "common/Localized.h"
#include "common/PacedLoop.h"
#include "screens/monitors/CPUMonitorViewModel.h"
#include "screens/monitors/HardwareIdentity.h"
#include "screens/monitors/TelemetryRow.h"
#include "screens/monitors/TerminateAlert.h"
#include "platform/HwmonSensors.h"
#include "platform/LibSensorsSource.h"
#include "ui/Card.h"
#include "ui/CoreLoadRows.h"
#include "ui/DangerZone.h"
#include "ui/LiveChart.h"
#include "ui/ProcessTable.h"
#include "ui/RingGauge.h"
#include "ui/ScreenPage.h"
#include "ui/SectionTitle.h"
#include "ui/StatCard.h"
#include "ui/Symbols.h"
#include "ui/Theme.h"
#include "ui/ThemedLabel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QVBoxLayout>

#include <chrono>

using namespace std::chrono_literals;

namespace {

// Takes a fraction, not a percentage: 0.42 is shown as 42 percent, without decimals.
QString percent(double fraction)
{
    return formatPercent(fraction, 0);
}

} // namespace

// Keeps the given reader or, when it is empty, installs one that reads the running machine. The
// rows are created with empty values, and the closing reload fills them.
HardwareIdentityView::HardwareIdentityView(HardwareIdentityReader read, QWidget* parent)
    : QWidget(parent)
    , m_read(std::move(read))
{
    if (!m_read) {
        // The processor's name does not change while the screen is up: /proc/cpuinfo is read
        // once, the uptime and the thermal state at every redraw.
        m_read = [processor = std::optional<QString>(),
                  chips = std::shared_ptr<const platform::SensorSource>()]() mutable {
            // Built anew at each call, whereas the processor name and the sensor source live in
            // the lambda's captures. That is why the lambda is mutable.
            const platform::SystemStats stats;
            if (!processor)
                processor = processorName(stats);
            // Created at the first read and reused afterwards. The shared pointer also keeps the
            // lambda copyable, which std::function requires.
            if (!chips)
                chips = std::make_shared<platform::LibSensorsSource>(std::make_shared<platform::HwmonSensorSource>());
            // Passing false skips another processor lookup. The processor comes back empty and the
            // thermal state unset, so the next two lines fill both in.
            HardwareIdentity identity = readHardwareIdentity(stats, false);
            identity.processor = *processor;
            identity.thermal = platform::machineThermalState("/sys", *chips);
            return identity;
        };
    }
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new Card(20, false);
    outer->addWidget(card);
    auto* column = new QVBoxLayout(card);
    column->setSpacing(0);
    // This order fixes the row positions: reload writes to rows 0 to 3 by index, so a key added or
    // moved here needs the same change there.
    for (const char* key : {"hardware.processor", "hardware.os", "hardware.uptime", "hardware.thermal"}) {
        auto* row = new TelemetryRow(localized(QString::fromLatin1(key)), QString());
        column->addWidget(row);
        m_rows.push_back(row);
    }
    reload();
}

void HardwareIdentityView::reload()
{
    const HardwareIdentity identity = m_read();
    m_rows[0]->setValue(identity.processor);
    m_rows[1]->setValue(identity.system);
    // Tests for presence, so a machine up for less than a minute shows 0 minutes and only an
    // unknown uptime shows the dash.
    m_rows[2]->setValue(identity.uptimeMinutes
                            ? localizedFormat(QStringLiteral("detail.minutes"), {*identity.uptimeMinutes})
                            : QStringLiteral("—"));
    m_rows[3]->setValue(thermalStateText(identity.thermal));
}

CPUMonitorView::CPUMonitorView(AppServices& services, bool automaticallyRefresh, HardwareIdentityReader readIdentity,
                               QWidget* parent)
    : QWidget(parent)
    , m_model(new CPUMonitorViewModel(services, this))
    , m_automaticallyRefresh(automaticallyRefresh)
{
    QVBoxLayout* page = screenPage(this);

    // Totals: the ring and four figures.
    auto* totals = new Card(20, true);
    auto* totalsRow = new QHBoxLayout(totals);
    totalsRow->setSpacing(24);
    m_gauge = new RingGauge(0, 6, std::nullopt, localized(QStringLiteral("cpu.total")));
    m_gauge->setFixedSize(170, 170);
    totalsRow->addWidget(m_gauge, 0, Qt::AlignVCenter);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(16);
    // The order ties each card to its index in showLoad: 0 user, 1 system, 2 idle, 3 core count.
    const struct {
        const char* key;
        QString symbol;
        ThemeColor tint;
    } stats[] = {
        {"cpu.user", u"person.fill"_sym, Theme::accent()},
        {"cpu.system", u"gearshape.fill"_sym, Theme::warning()},
        {"cpu.idle", u"moon.zzz.fill"_sym, Theme::success()},
        {"cpu.cores", u"cpu"_sym, Theme::accent()},
    };
    for (int i = 0; i < 4; ++i) {
        auto* card = new StatCard(localized(QString::fromLatin1(stats[i].key)), QString(), std::nullopt,
                                  stats[i].symbol, stats[i].tint);
        // An explicit small minimum replaces the one the layout would take from the card's
        // content, so the cards can shrink with a narrow window.
        card->setMinimumWidth(10);
        // Fills two columns row by row: card 2 goes to row 1, column 0, so user and system stand
        // above idle and cores.
        grid->addWidget(card, i / 2, i % 2);
        m_stats.push_back(card);
    }
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    totalsRow->addLayout(grid, 1);
    page->addWidget(totals);

    // An empty reader is passed on as it is; the identity view then falls back to reading the
    // machine.
    m_identity = new HardwareIdentityView(std::move(readIdentity));
    page->addWidget(m_identity);

    // The live chart.
    auto* live = new Card(20, false);
    auto* liveColumn = new QVBoxLayout(live);
    liveColumn->setSpacing(12);
    liveColumn->addWidget(new ThemedLabel(localized(QStringLiteral("cpu.liveUsage")), Theme::fontHeadline(),
                                          Theme::textPrimary()));
    m_chart = new LiveChart(Theme::accent());
    m_chart->setFixedHeight(180);
    liveColumn->addWidget(m_chart);
    page->addWidget(live);

    // One bar per logical processor.
    auto* cores = new Card(20, false);
    auto* coresColumn = new QVBoxLayout(cores);
    coresColumn->setSpacing(12);
    coresColumn->addWidget(new ThemedLabel(localized(QStringLiteral("cpu.perCore")), Theme::fontHeadline(),
                                           Theme::textPrimary()));
    m_coreRows = new CoreLoadRows({Theme::fontCallout(), 60, 48, 8, 12, 12});
    coresColumn->addLayout(m_coreRows);
    page->addWidget(cores);

    page->addWidget(new SectionTitle(localized(QStringLiteral("cpu.processes"))));
    m_table = new ProcessTable(300);
    m_table->setAccessibleName(localized(QStringLiteral("cpu.processes")));
    page->addWidget(m_table);

    // The callback builds the second table when the danger zone asks for its content. Until then
    // m_terminateTable is null, which showProcesses checks for.
    m_danger = new DangerZone(localized(QStringLiteral("comp.danger.title")),
                              localized(QStringLiteral("cpu.dangerMessage")), [this] {
                                  m_terminateTable = new ProcessTable(240, [this](const ProcessSample& process) {
                                      m_model->setTerminateTarget(process);
                                  });
                                  m_terminateTable->setAccessibleName(
                                      localized(QStringLiteral("comp.danger.title")));
                                  // Filled right away, because the model signals only when the
                                  // list changes and the table could otherwise stay empty until
                                  // then.
                                  m_terminateTable->setProcesses(m_model->topByCPU());
                                  return m_terminateTable;
                              });
    page->addWidget(m_danger);
    page->addStretch(1);

    // The presenter gets its text from the chosen process and reports back through two callbacks:
    // one ends the target, the other clears it. Both lead to a cleared target in the model, so the
    // model alone decides whether a question is open.
    m_alert = new TerminateAlertPresenter(
        this,
        [](const ProcessSample& process) {
            return TerminateAlertText{
                localized(QStringLiteral("cpu.terminateTitle")),
                localizedFormat(QStringLiteral("cpu.terminateMessage"),
                                {isolatedName(process.name), qint64(process.pid)}),
                localized(QStringLiteral("cpu.terminate")),
            };
        },
        [this] { m_model->terminate(); }, [this] { m_model->setTerminateTarget(std::nullopt); });

    // Connected after the widgets exist, since the slots use them without null checks.
    connect(m_model, &CPUMonitorViewModel::cpuChanged, this, &CPUMonitorView::showLoad);
    connect(m_model, &CPUMonitorViewModel::historyChanged, this, &CPUMonitorView::showHistory);
    connect(m_model, &CPUMonitorViewModel::topByCPUChanged, this, &CPUMonitorView::showProcesses);
    // Runs for setting and for clearing: with a process the presenter receives something to ask
    // about, with nullopt it receives none.
    connect(m_model, &CPUMonitorViewModel::terminateTargetChanged, this,
            [this] { m_alert->show(m_model->terminateTarget()); });

    // The loop's done callback travels through the model and is called once the sample is stored,
    // so a slow sample delays the next one instead of overlapping it. The process list has its
    // own, slower loop.
    m_refreshLoop = new PacedLoop(1000ms, [this](PacedLoop::Done done) { m_model->refresh(std::move(done)); }, this);
    m_processLoop = new PacedLoop(2500ms, [this](PacedLoop::Done done) { m_model->sampleProcesses(std::move(done)); },
                                  this);
    // Puts the model's initial empty snapshot on the cards, which were built without values,
    // before any sample has arrived.
    showLoad();
}

CPUMonitorView::~CPUMonitorView() = default;

const std::vector<ThemedLabel*>& CPUMonitorView::coreLabels() const
{
    return m_coreRows->labels();
}

const std::vector<UsageBar*>& CPUMonitorView::coreBars() const
{
    return m_coreRows->bars();
}

QMessageBox* CPUMonitorView::terminateAlert() const
{
    return m_alert->alert();
}

void CPUMonitorView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // With automatic refresh off the loops are never started, and the page changes only when
    // someone drives the model directly.
    if (m_automaticallyRefresh) {
        m_refreshLoop->start();
        m_processLoop->start();
    }
}

void CPUMonitorView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // A hidden page takes no new samples. The stop is unconditional, so it also reaches loops that
    // were never started.
    m_refreshLoop->stop();
    m_processLoop->stop();
}

void CPUMonitorView::showLoad()
{
    // Reads the model's stored snapshot rather than a signal argument, which lets the constructor
    // call this too.
    const CPUSnapshot& cpu = m_model->cpu();
    m_gauge->setFraction(cpu.totalUsage);
    m_stats[0]->setValue(percent(cpu.userUsage));
    m_stats[1]->setValue(percent(cpu.systemUsage));
    m_stats[2]->setValue(percent(cpu.idle));
    m_stats[3]->setValue(QString::number(cpu.coreCount));

    m_coreRows->setLoads(cpu.coreUsages);
    // Ties uptime and thermal state to the pace of the load samples.
    m_identity->reload();
}

void CPUMonitorView::showHistory()
{
    // The model keeps load as a fraction and the chart takes percent: 0.25 becomes 25. The sample
    // ids are carried over, so a point keeps its identity as the window moves on.
    std::vector<LiveChartPoint> points;
    points.reserve(m_model->history().size());
    for (const CPUUsagePoint& point : m_model->history())
        points.push_back(LiveChartPoint{point.id, point.usage * 100.0});
    m_chart->setPoints(std::move(points));
}

void CPUMonitorView::showProcesses()
{
    m_table->setProcesses(m_model->topByCPU());
    // The second table exists only once the danger zone has been opened; from then on both show
    // the same list.
    if (m_terminateTable)
        m_terminateTable->setProcesses(m_model->topByCPU());
}
