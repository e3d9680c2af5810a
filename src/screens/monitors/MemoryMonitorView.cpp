/*
 * Builds the memory page once and from then on only writes new values into its widgets. Showing
 * the page starts a paced loop that refreshes the model, and hiding it stops the loop; the model's
 * signals lead to `showMemory` and `showProcesses`. Ending a process takes a detour through the
 * model: the table and the suggestion button only set a terminate target, the change of target
 * brings up the alert, and the alert's callbacks terminate or clear it. Cards and breakdown rows
 * are found by position, so the order in which they are built must match the order in which they
 * are filled.
 */
#include "screens/monitors/MemoryMonitorView.h"

#include "common/Formatters.h"
#include "common/Localized.h"
#include "common/PacedLoop.h"
#include "models/UsedShare.h"
#include "screens/ToneColor.h"
#include "screens/UsageTone.h"
#include "screens/monitors/MemoryMonitorViewModel.h"
#include "screens/monitors/TelemetryRow.h"
#include "screens/monitors/TerminateAlert.h"
#include "ui/Card.h"
#include "ui/DisplayText.h"
#include "ui/FitLabel.h"
#include "ui/Divider.h"
#include "ui/IconTile.h"
#include "ui/KeyboardAccess.h"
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
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <utility>

using namespace std::chrono_literals;

// There is no threshold: a single byte in swap is enough for the warning colour, and only zero
// keeps the accent.
ThemeColor MemoryMonitorView::swapTint(qint64 swapUsedBytes)
{
    return swapUsedBytes > 0 ? Theme::warning() : Theme::accent();
}

MemoryMonitorView::MemoryMonitorView(AppServices& services, bool automaticallyRefresh, QWidget* parent)
    : QWidget(parent)
    , m_model(new MemoryMonitorViewModel(services, this))
    , m_automaticallyRefresh(automaticallyRefresh)
{
    QVBoxLayout* page = screenPage(this);

    // Totals: the ring and five figures.
    auto* totals = new Card(20, true);
    auto* totalsRow = new QHBoxLayout(totals);
    totalsRow->setSpacing(24);
    // The fraction and tint given here are placeholders; `showMemory` replaces both at the end of
    // the constructor.
    m_gauge = new RingGauge(0, 6, std::nullopt, localized(QStringLiteral("mem.inUse")), Theme::success());
    m_gauge->setFixedSize(170, 170);
    totalsRow->addWidget(m_gauge, 0, Qt::AlignVCenter);
    auto* grid = new QGridLayout;
    grid->setVerticalSpacing(12);
    // Titles are stored already localized, subtitles as keys that the loop below looks up. The
    // position in this array becomes the index `showMemory` uses, so reordering the entries means
    // reordering the writes there.
    const struct {
        QString title;
        const char* subtitle;
        QString symbol;
    } stats[] = {
        {localized(QStringLiteral("mem.stat.usedTotal")), "mem.stat.usedTotal.subtitle", u"memorychip"_sym},
        {localized(QStringLiteral("mem.stat.compressed")), "mem.stat.compressed.subtitle", u"archivebox"_sym},
        {localized(QStringLiteral("mem.stat.cache")), "mem.stat.cache.subtitle", u"tray.full"_sym},
        // A fixed word, as the system itself names it.
        {QStringLiteral("Swap"), "mem.stat.swap.subtitle", u"internaldrive"_sym},
        {localized(QStringLiteral("mem.stat.pressure")), "mem.stat.pressure.subtitle",
         u"gauge.with.dots.needle.bottom.50percent"_sym},
    };
    // The bound is written out and has to follow the number of entries in `stats`.
    for (int i = 0; i < 5; ++i) {
        auto* card = new StatCard(stats[i].title, QString(), localized(QString::fromLatin1(stats[i].subtitle)),
                                  stats[i].symbol, Theme::accent());
        // "used / total": two sizes, each a run of its own, and a slash with no direction of its
        // own, so the line takes the language's direction and reads the used amount first.
        if (i == 0)
            card->valueLabel()->setReadsInLayoutDirection(true);
        // Two cards to a row: index 3 lands in row 1, column 1, and index 4 in row 2, column 0,
        // which leaves the last cell empty.
        grid->addWidget(card, i / 2, i % 2);
        m_stats.push_back(card);
    }
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    totalsRow->addLayout(grid, 1);
    page->addWidget(totals);

    // Breakdown.
    auto* breakdown = new Card(20, false);
    auto* breakdownColumn = new QVBoxLayout(breakdown);
    breakdownColumn->setSpacing(0);
    // These keys run parallel to `figures` in `showMemory`; a row added or moved here needs the
    // same change there.
    for (const char* key : {"detail.total", "detail.app", "detail.wired", "detail.compressed", "detail.cache",
                            "detail.free", "detail.swap"}) {
        auto* row = new TelemetryRow(localized(QString::fromLatin1(key)), QString());
        breakdownColumn->addWidget(row);
        m_breakdown.push_back(row);
    }
    page->addWidget(breakdown);

    // Cleanup suggestion.
    auto* cleanup = new Card(20, false);
    auto* cleanupColumn = new QVBoxLayout(cleanup);
    cleanupColumn->setSpacing(12);
    cleanupColumn->addWidget(new SectionTitle(localized(QStringLiteral("mem.cleanup.title"))));
    auto* body = new ThemedLabel(localized(QStringLiteral("mem.cleanup.body")), Theme::fontBody(), Theme::textSecondary());
    body->setWordWrap(true);
    body->setEdgeAlignment(Qt::AlignLeading | Qt::AlignTop);
    cleanupColumn->addWidget(body);
    // Divider, icon, texts and button share this one container, so a single visibility switch
    // removes the whole suggestion and leaves the general advice above it in place.
    m_suggestion = new QWidget;
    auto* suggestionColumn = new QVBoxLayout(m_suggestion);
    suggestionColumn->setContentsMargins(0, 0, 0, 0);
    suggestionColumn->setSpacing(12);
    suggestionColumn->addWidget(new Divider);
    auto* suggestionRow = new QHBoxLayout;
    suggestionRow->setSpacing(12);
    suggestionRow->addWidget(new IconTile(u"app.dashed"_sym, Theme::warning(), 36), 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    m_suggestedName = new ThemedLabel(QString(), Theme::fontHeadline(), Theme::textPrimary());
    m_suggestedUsage = new ThemedLabel(QString(), Theme::fontCallout(), Theme::textSecondary());
    m_suggestedName->setEdgeAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    m_suggestedUsage->setEdgeAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    texts->addWidget(m_suggestedName);
    texts->addWidget(m_suggestedUsage);
    suggestionRow->addLayout(texts, 1);
    m_suggestButton = new QPushButton(localized(QStringLiteral("mem.cleanup.suggestQuit")));
    KeyboardAccess::activateOnReturn(*m_suggestButton);
    suggestionRow->addWidget(m_suggestButton, 0, Qt::AlignVCenter);
    suggestionColumn->addLayout(suggestionRow);
    // Hidden until `showProcesses` finds a suggestion, so the empty labels are not seen.
    m_suggestion->setVisible(false);
    cleanupColumn->addWidget(m_suggestion);
    page->addWidget(cleanup);
    // The suggestion is asked for at the moment of the click and may have gone by then, in which
    // case the click does nothing.
    connect(m_suggestButton, &QAbstractButton::clicked, this, [this] {
        // Only opens the confirmation; nothing ends unless the user confirms there.
        if (const std::optional<ProcessSample> suggested = m_model->quitSuggestion())
            m_model->setTerminateTarget(*suggested);
    });

    page->addWidget(new SectionTitle(localized(QStringLiteral("mem.topApps"))));
    auto* tableCard = new Card(8, false);
    auto* tableColumn = new QVBoxLayout(tableCard);
    // A row's request to end its process takes the same path as the suggestion button: it sets the
    // target and leaves the decision to the alert.
    m_table = new ProcessTable(340, [this](const ProcessSample& process) { m_model->setTerminateTarget(process); });
    m_table->setAccessibleName(localized(QStringLiteral("mem.topApps")));
    tableColumn->addWidget(m_table);
    page->addWidget(tableCard);
    page->addStretch(1);

    // The presenter gets three callbacks: one builds the texts for the process in question, one
    // carries out the termination, and one clears the target when the user declines.
    m_alert = new TerminateAlertPresenter(
        this,
        [](const ProcessSample& process) {
            return TerminateAlertText{
                localized(QStringLiteral("mem.terminateAlert.title")),
                localizedFormat(QStringLiteral("mem.terminateAlert.message"),
                                {isolatedName(process.name), qint64(process.pid)}),
                localized(QStringLiteral("mem.terminateAlert.confirm")),
            };
        },
        [this] { m_model->terminate(); }, [this] { m_model->setTerminateTarget(std::nullopt); });

    connect(m_model, &MemoryMonitorViewModel::memoryChanged, this, &MemoryMonitorView::showMemory);
    connect(m_model, &MemoryMonitorViewModel::topByMemoryChanged, this, &MemoryMonitorView::showProcesses);
    // The alert follows the model's target in both directions: a process is passed on to be
    // confirmed, and an empty target is passed on as well once it is cleared.
    connect(m_model, &MemoryMonitorViewModel::terminateTargetChanged, this,
            [this] { m_alert->show(m_model->terminateTarget()); });

    // The loop's `done` travels on to the model, so a round ends when the refresh reports
    // completion and not when the call returns. The loop is only created here; `showEvent` starts
    // it.
    m_loop = new PacedLoop(2000ms, [this](PacedLoop::Done done) { m_model->refresh(std::move(done)); }, this);
    // The connections report changes only, so the model's starting values are drawn by hand. Both
    // calls need every widget above to exist already.
    showMemory();
    showProcesses();
}

MemoryMonitorView::~MemoryMonitorView() = default;

QMessageBox* MemoryMonitorView::terminateAlert() const
{
    return m_alert->alert();
}

void MemoryMonitorView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // With automatic refresh off the page keeps showing what the model holds, because nothing else
    // here asks for a sample.
    if (m_automaticallyRefresh)
        m_loop->start();
}

void MemoryMonitorView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_loop->stop();
}

void MemoryMonitorView::showMemory()
{
    const MemorySnapshot& memory = m_model->memory();
    // The used share sets the ring's fill and the first card's tint, while the ring's colour comes
    // from the memory pressure. A ring that is nearly full can therefore still carry the colour of
    // low pressure.
    const double used = usedFraction(memory);
    m_gauge->setFraction(used);
    m_gauge->setTint(toneColor(pressureTone(memory.pressure)));
    m_stats[0]->setValue(formatBytes(memory.usedBytes) + QStringLiteral(" / ") + formatBytes(memory.totalBytes));
    m_stats[0]->setTint(toneColor(usageTone(used)));
    // The compressed and cache cards get a value only; they keep the accent tint from the
    // constructor.
    m_stats[1]->setValue(formatBytes(memory.compressedBytes));
    m_stats[2]->setValue(formatBytes(memory.cachedBytes));
    m_stats[3]->setValue(formatBytes(memory.swapUsedBytes));
    m_stats[3]->setTint(swapTint(memory.swapUsedBytes));
    m_stats[4]->setValue(title(memory.pressure));
    m_stats[4]->setTint(toneColor(pressureTone(memory.pressure)));
    // Same order as the breakdown keys in the constructor: total, app, wired, compressed, cache,
    // free, swap.
    const qint64 figures[] = {memory.totalBytes,      memory.appBytes,    memory.wiredBytes,   memory.compressedBytes,
                              memory.cachedBytes,     memory.freeBytes,   memory.swapUsedBytes};
    // The count comes from the rows and not from `figures`, so a row without a matching figure
    // would read past the end of the array.
    for (std::size_t i = 0; i < m_breakdown.size(); ++i)
        m_breakdown[i]->setValue(formatBytes(figures[i]));
}

// Table and suggestion are updated together, whenever the model reports a new list, so both
// reflect the same state of the model.
void MemoryMonitorView::showProcesses()
{
    m_table->setProcesses(m_model->topByMemory());
    const std::optional<ProcessSample> suggested = m_model->quitSuggestion();
    // The button now names another process: the keyboard does not stay on it, where the next
    // key would ask to end a process the person never chose.
    const qint32 pid = suggested ? suggested->pid : 0;
    // `exchange` stores the new pid and hands back the old one; 0 stands for no suggestion. Going
    // from 812 to 812 does nothing, 812 to 0 only records the change, and 0 to 945 or 812 to 945
    // counts as a new target.
    if (std::exchange(m_suggestedPid, pid) != pid && pid)
        KeyboardAccess::targetChanged(*m_suggestButton);
    m_suggestion->setVisible(suggested.has_value());
    // Without a suggestion the old texts stay in the labels, which the line above has just hidden.
    if (suggested) {
        m_suggestedName->setText(safeDisplayText(suggested->name));
        // The visible caption is the same for every process, so the accessible name carries the
        // process name for screen readers.
        m_suggestButton->setAccessibleName(
            localizedFormat(QStringLiteral("comp.procRow.terminateLabel"), {safeDisplayText(suggested->name)}));
        m_suggestedUsage->setText(
            localizedFormat(QStringLiteral("mem.cleanup.appUsage"), {formatBytes(suggested->memoryBytes)}));
    }
}
