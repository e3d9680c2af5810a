/*
 * Lays out the smart scan screen: a header card with four panes, a slot for the cleaning outcome
 * and the results with one card per group. Buttons only call the view model, whose signals lead
 * back to three functions: syncState() picks the pane and enables buttons, syncProgress() feeds
 * the orb and phase text, and syncGroups() updates totals and cards. These write straight into the
 * widgets, so the panes have to be built before the first call. The screen owns the view model,
 * and its widgets must be deleted before it.
 */
#include "screens/smartscan/SmartScanView.h"

#include "common/Formatters.h"
#include "common/Localized.h"
#include "screens/common/CleaningPresenter.h"
#include "screens/smartscan/ScanOrb.h"
#include "screens/smartscan/SmartGroupCard.h"
#include "ui/Card.h"
#include "ui/CleanOutcomeBanner.h"
#include "ui/ColorScheme.h"
#include "ui/CountingFigure.h"
#include "ui/EmptyStateView.h"
#include "ui/FixedWidthText.h"
#include "ui/PrimaryGradientButton.h"
#include "ui/ScreenPage.h"
#include "ui/Sheet.h"
#include "ui/SoftCapsuleButton.h"
#include "ui/StatusEyebrow.h"
#include "ui/Symbols.h"
#include "ui/Theme.h"
#include "ui/ThemedLabel.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

// Limits only the header's chips; every group still gets its card below.
constexpr std::size_t kMaxChips = 5;

// The chips, centred in as many rows as the width needs: a long translation wraps onto a new
// row rather than widening the header beyond the window.
class ChipFlow : public QWidget {
public:
    static constexpr int kSpacing = 8;

    ChipFlow()
    {
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        // Without this flag the parent layout would not ask heightForWidth(), and wrapped rows
        // would get no extra height.
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    // Takes ownership of the new chips and deletes the old ones at once, so the caller must not
    // use pointers to the old ones afterwards.
    void setChips(std::vector<QWidget*> chips)
    {
        qDeleteAll(m_chips);
        m_chips = std::move(chips);
        for (QWidget* chip : m_chips) {
            chip->setParent(this);
            // setParent() hides a widget, so each chip has to be shown again.
            chip->show();
        }
        updateGeometry();
        // Placed directly, because no resize event comes if the new chips leave the row's size as
        // it was.
        place(width());
    }

    bool hasHeightForWidth() const override { return true; }
    // Only measures. Layouts may ask for widths that are never used, so the chips must not move
    // here.
    int heightForWidth(int width) const override { return place(width, false); }
    QSize sizeHint() const override
    {
        // The wish is a single row: chips 80, 100 and 60 wide ask for 80 + 8 + 100 + 8 + 60 = 256.
        int width = 0;
        int height = 0;
        for (const QWidget* chip : m_chips) {
            width += chip->sizeHint().width() + (width > 0 ? kSpacing : 0);
            height = std::max(height, chip->sizeHint().height());
        }
        return QSize(width, height);
    }
    QSize minimumSizeHint() const override
    {
        // The flow can shrink to its widest chip, with the rest wrapped below. With no chips the
        // size stays invalid, which sets no minimum.
        QSize widest;
        for (const QWidget* chip : m_chips)
            widest = widest.expandedTo(chip->sizeHint());
        return widest;
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        place(width());
    }

private:
    // Lays the chips out in rows for `width` (moving them when `apply`); returns the height.
    int place(int width, bool apply = true) const
    {
        // With a width of 200 and chips 80, 100 and 60 wide, the first two use 188, and the third
        // would need 256, so it starts a second row. The rows then begin at x = 6 and x = 70. With
        // chips 28 high the result is 28 + 8 + 28 = 64.
        std::vector<std::vector<QWidget*>> rows(1);
        int used = 0;
        for (QWidget* chip : m_chips) {
            const int w = chip->sizeHint().width();
            // A chip wider than the whole width stays in the row it finds empty; without that test
            // an empty row would be left above it.
            if (!rows.back().empty() && used + kSpacing + w > width) {
                rows.emplace_back();
                used = 0;
            }
            used += (rows.back().empty() ? 0 : kSpacing) + w;
            rows.back().push_back(chip);
        }
        int y = 0;
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        for (const std::vector<QWidget*>& row : rows) {
            // Happens only when there are no chips, since a new row gets its chip at once.
            if (row.empty())
                continue;
            int rowWidth = 0;
            int rowHeight = 0;
            for (const QWidget* chip : row) {
                rowWidth += chip->sizeHint().width() + (rowWidth > 0 ? kSpacing : 0);
                rowHeight = std::max(rowHeight, chip->sizeHint().height());
            }
            // A row that is too wide starts at the leading edge instead of at a negative position.
            int x = std::max(0, (width - rowWidth) / 2);
            for (QWidget* chip : row) {
                const QSize size = chip->sizeHint();
                // In a right-to-left layout x counts from the right edge: with width 200 and x =
                // 6, a chip 80 wide is placed at 114.
                if (apply)
                    chip->setGeometry(rtl ? width - x - size.width() : x, y, size.width(), size.height());
                x += size.width() + kSpacing;
            }
            y += rowHeight + kSpacing;
        }
        // Takes off the gap added after the last row. With no chips that would give -8, hence the
        // floor at 0.
        return std::max(0, y - kSpacing);
    }

    std::vector<QWidget*> m_chips;
};

QWidget* centredRow(std::initializer_list<QWidget*> widgets, int spacing)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    // Equal stretches on both sides keep the widgets together in the middle.
    layout->addStretch(1);
    for (QWidget* widget : widgets)
        layout->addWidget(widget);
    layout->addStretch(1);
    return row;
}

QVBoxLayout* paneLayout(QWidget* pane)
{
    auto* column = new QVBoxLayout(pane);
    column->setContentsMargins(0, 12, 0, 12);
    column->setSpacing(16);
    return column;
}

ThemedLabel* centredLabel(const QString& text, const QFont& font, const ThemeColor& color, bool wrap = false)
{
    auto* label = new ThemedLabel(text, font, color);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(wrap);
    return label;
}

} // namespace

// ---- chips ----

SmartGroupChip::SmartGroupChip(const SmartGroup& group, QWidget* parent)
    : QWidget(parent)
    , m_group(group)
    , m_title(localized(group.titleKey))
    , m_size(formatBytes(group.totalBytes()))
{
    // The size text was formatted above from the full group, so the copy can drop its entries. The
    // chip therefore does not follow later changes; a new one has to be built.
    m_group.entries.clear();   // only the look is kept
    setAccessibleName(text());
}

QString SmartGroupChip::text() const
{
    return m_title + QStringLiteral(" ") + m_size;
}

QSize SmartGroupChip::sizeHint() const
{
    const qreal title = QFontMetricsF(Theme::font(11, QFont::Medium)).horizontalAdvance(m_title);
    const qreal size = FixedWidthText::advance(Theme::monospaceFont(10), m_size);
    // In order: margin 10, icon 12, gap 6, title, gap 6, size, margin 10. A title of 50 and a size
    // of 40 give 134. paintEvent() uses the same numbers and fonts, so a change in one needs the
    // same change in the other; rounding up keeps the last glyph from being cut.
    return QSize(int(std::ceil(10 + 12 + 6 + title + 6 + size + 10)), 6 + 16 + 6);
}

void SmartGroupChip::paintEvent(QPaintEvent*)
{
    const ColorScheme scheme = schemeOf(*this);
    const ThemeColor tint = resolveTint(m_group.tint);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF capsule = QRectF(rect());
    p.setPen(Qt::NoPen);
    p.setBrush(tint.resolve(scheme, 0.1));
    p.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);

    // Laid out from the leading edge.
    qreal x = 10;
    // Each call takes the next slot and moves x past it, so the calls must keep the order icon,
    // title, size. In a chip 134 wide with a title of 50, the icon starts at 10, the title at 28
    // and the size at 84; right to left, the icon starts at 134 - 10 - 12 = 112.
    const auto place = [&](qreal width) {
        const QRectF r(rtl ? capsule.width() - x - width : x, 0, width, capsule.height());
        x += width + 6;
        return r;
    };
    Symbols::draw(p, place(12), m_group.icon, tint.resolve(scheme), 10, layoutDirection());
    const QFont titleFont = Theme::font(11, QFont::Medium);
    p.setFont(titleFont);
    p.setPen(Theme::textPrimary().resolve(scheme));
    p.drawText(place(QFontMetricsF(titleFont).horizontalAdvance(m_title)), Qt::AlignCenter, m_title);
    const QFont sizeFont = Theme::monospaceFont(10);
    p.setFont(sizeFont);
    p.setPen(Theme::textSecondary().resolve(scheme));
    FixedWidthText::draw(p, place(FixedWidthText::advance(sizeFont, m_size)), Qt::AlignCenter, m_size);
}

// ---- the screen ----

SmartScanView::SmartScanView(std::unique_ptr<SmartScanViewModel> model, QWidget* parent)
    : QWidget(parent)
    , m_model(model ? std::move(model) : std::make_unique<SmartScanViewModel>())
{
    setObjectName(QStringLiteral("smartScanScreen"));
    CleaningPresenter::Confirm confirm;
    // The view model's address stays the same for the life of the screen, so the raw pointer holds
    // for as long as the presenter, which the destructor deletes first.
    confirm.onConfirm = [model = m_model.get()] { model->performClean(); };
    m_presenter = new CleaningPresenter(*m_model, this, std::move(confirm));

    QVBoxLayout* page = screenPage(this);

    auto* header = new Card(28, true);
    // One pane per state; only the shown one takes part in the layout.
    auto* panes = new QVBoxLayout(header);
    m_scanningPane = buildScanningPane();
    m_introPane = buildIntroductionPane();
    m_resultsPane = buildResultsPane();
    m_interruptedPane = buildInterruptedPane();
    for (QWidget* pane : {m_scanningPane, m_introPane, m_resultsPane, m_interruptedPane})
        panes->addWidget(pane);
    page->addWidget(header);

    m_outcome = new CleanOutcomeSlot;
    page->addLayout(m_outcome);

    m_results = new QWidget;
    m_resultsLayout = new QVBoxLayout(m_results);
    m_resultsLayout->setContentsMargins(0, 0, 0, 0);
    m_resultsLayout->setSpacing(16);
    page->addWidget(m_results);
    page->addStretch(1);

    SmartScanViewModel* vm = m_model.get();
    connect(vm, &CleaningViewModel::isScanningChanged, this, &SmartScanView::syncState);
    connect(vm, &CleaningViewModel::hasScannedChanged, this, &SmartScanView::syncState);
    connect(vm, &CleaningViewModel::wasInterruptedChanged, this, &SmartScanView::syncState);
    connect(vm, &CleaningViewModel::isCleaningChanged, this, &SmartScanView::syncState);
    // Progress has its own slot, so a step of the scan does not go through the panes and buttons.
    connect(vm, &CleaningViewModel::progressChanged, this, &SmartScanView::syncProgress);
    m_outcome->follow(vm);
    connect(vm, &SmartScanViewModel::groupsChanged, this, &SmartScanView::syncGroups);

    // Built here so the buttons exist before the window asks for them.
    // Hidden until the window's header takes it over (and shows it).
    m_headerScan = new HeaderButton({QStringLiteral("smart.start"), u"bolt.fill"_sym}, this);
    // The choice is made from the model's state at the time of the click, not from the face the
    // button shows.
    connect(m_headerScan, &HeaderButton::clicked, this, [vm] {
        if (vm->isScanning())
            vm->stopScan();
        else
            vm->startScan(false);
    });

    // The model passed in may already hold results, and changes from before the connections were
    // not heard, so everything is filled in once by hand.
    m_outcome->setOutcome(m_model->lastOutcome());
    syncGroups();
    syncState();
}

SmartScanView::~SmartScanView()
{
    // The widgets read the model, so they go first; the model (a member) after them.
    delete m_presenter;
    // Members are destroyed before the QWidget base deletes its children. Left to the base, the
    // cards and their lists would outlive the view model they refer to.
    deleteChildWidgets(this);
}

QWidget* SmartScanView::headerActions()
{
    return m_headerScan->button();
}

QWidget* SmartScanView::buildScanningPane()
{
    auto* pane = new QWidget;
    QVBoxLayout* column = paneLayout(pane);
    // Starting with a fraction, even 0, gives this orb the progress arc and percentage; the
    // introduction's orb has none and spins.
    m_progressOrb = new ScanOrb(0.0, 190);
    column->addWidget(m_progressOrb, 0, Qt::AlignHCenter);
    m_phase = centredLabel(QString(), Theme::fontCallout(), Theme::textSecondary());
    column->addWidget(m_phase);
    m_stop = new SoftCapsuleButton(localized(QStringLiteral("common.stop")));
    connect(m_stop, &QAbstractButton::clicked, this, [this] { m_model->stopScan(); });
    column->addWidget(m_stop, 0, Qt::AlignHCenter);
    return pane;
}

QWidget* SmartScanView::buildIntroductionPane()
{
    auto* pane = new QWidget;
    QVBoxLayout* column = paneLayout(pane);
    m_introOrb = new ScanOrb(std::nullopt, 150);
    column->addWidget(m_introOrb, 0, Qt::AlignHCenter);
    column->addWidget(centredLabel(localized(QStringLiteral("nav.smartScan")), Theme::fontDisplay(), Theme::textPrimary()));
    auto* subtitle = centredLabel(localized(QStringLiteral("smart.subtitle")), Theme::fontBody(), Theme::textSecondary(),
                                  true);
    // A fixed measure, so the wrapped lines get the height they need in every language.
    subtitle->setFixedWidth(420);
    // The label wraps at exactly 420, so the height for that width is the height it needs.
    subtitle->setMinimumHeight(subtitle->heightForWidth(420));
    column->addWidget(subtitle, 0, Qt::AlignHCenter);
    m_start = new PrimaryGradientButton(localized(QStringLiteral("smart.start")), u"bolt.fill"_sym);
    connect(m_start, &QAbstractButton::clicked, this, [this] { m_model->startScan(false); });
    column->addWidget(m_start, 0, Qt::AlignHCenter);
    return pane;
}

QWidget* SmartScanView::buildResultsPane()
{
    auto* pane = new QWidget;
    QVBoxLayout* column = paneLayout(pane);
    column->addWidget(new StatusEyebrow(localized(QStringLiteral("smart.recoverable")), Theme::success()), 0,
                      Qt::AlignHCenter);
    // The recoverable total: large heavy tabular digits filled with the brand gradient, counting
    // up to each new sum.
    QFont heavy = Theme::font(60, QFont::ExtraBold);
    heavy.setStyleStrategy(QFont::PreferAntialias);
    m_total = new CountingFigure(heavy, Theme::textPrimary(), [](qint64 bytes) { return formatBytes(bytes); });
    m_total->setGradient(Theme::brandGradient());
    m_total->setAlignment(Qt::AlignHCenter);
    column->addWidget(m_total, 0, Qt::AlignHCenter);
    m_summary = centredLabel(QString(), Theme::fontCallout(), Theme::textSecondary());
    column->addWidget(m_summary);
    m_chipRow = new ChipFlow;
    column->addWidget(m_chipRow);
    m_clean = new PrimaryGradientButton(localized(QStringLiteral("common.clean")), u"sparkles"_sym);
    // Asks through requestClean(); performClean() is called from the onConfirm handler given to
    // the presenter in the constructor.
    connect(m_clean, &QAbstractButton::clicked, this, [this] { m_model->requestClean(); });
    m_rescan = new SoftCapsuleButton(localized(QStringLiteral("smart.rescan")), u"arrow.clockwise"_sym);
    connect(m_rescan, &QAbstractButton::clicked, this, [this] { m_model->startScan(false); });
    column->addWidget(centredRow({m_clean, m_rescan}, 12));
    return pane;
}

QWidget* SmartScanView::buildInterruptedPane()
{
    auto* pane = new QWidget;
    QVBoxLayout* column = paneLayout(pane);
    auto* stopped = new EmptyStateView(u"stop.circle"_sym, localized(QStringLiteral("smart.interrupted.title")),
                                       localized(QStringLiteral("smart.interrupted.message")));
    column->addWidget(stopped);
    m_interruptedRescan = new PrimaryGradientButton(localized(QStringLiteral("smart.rescan")), u"arrow.clockwise"_sym);
    connect(m_interruptedRescan, &QAbstractButton::clicked, this, [this] { m_model->startScan(false); });
    column->addWidget(m_interruptedRescan, 0, Qt::AlignHCenter);
    return pane;
}

ScanOrb* SmartScanView::orb() const
{
    // Only two panes have an orb, so callers must expect null in the other states.
    switch (m_state) {
    case HeaderState::scanning:
        return m_progressOrb;
    case HeaderState::introduction:
        return m_introOrb;
    case HeaderState::results:
    case HeaderState::interrupted:
        return nullptr;
    }
    return nullptr;
}

QString SmartScanView::totalText() const
{
    return m_total->text();
}

QString SmartScanView::summaryText() const
{
    return m_summary->text();
}

QString SmartScanView::phaseText() const
{
    return m_phase->text();
}

void SmartScanView::syncState()
{
    const SmartScanViewModel& vm = *m_model;
    // The order decides. A running scan wins over whatever an earlier one left behind, so a rescan
    // shows progress and not old results. An interruption counts only once hasScanned() is true;
    // before that the introduction stays.
    if (vm.isScanning())
        m_state = HeaderState::scanning;
    else if (!vm.hasScanned())
        m_state = HeaderState::introduction;
    else if (vm.wasInterrupted())
        m_state = HeaderState::interrupted;
    else
        m_state = HeaderState::results;

    m_scanningPane->setVisible(m_state == HeaderState::scanning);
    m_introPane->setVisible(m_state == HeaderState::introduction);
    m_resultsPane->setVisible(m_state == HeaderState::results);
    m_interruptedPane->setVisible(m_state == HeaderState::interrupted);

    // No new scan can be started from the panes while a cleaning runs.
    m_start->setEnabled(!vm.isCleaning());
    m_rescan->setEnabled(!vm.isCleaning());
    m_interruptedRescan->setEnabled(!vm.isCleaning());
    // The same condition stands in syncGroups(), because the selection and the cleaning state
    // change through different signals. Keep the two alike.
    m_clean->setEnabled(vm.selectedCount() > 0 && !vm.isCleaning());
    if (m_headerScan) {
        m_headerScan->setFace({vm.isScanning()   ? QStringLiteral("common.stop")
                               : vm.hasScanned() ? QStringLiteral("smart.rescan")
                                                 : QStringLiteral("smart.start"),
                               vm.isScanning() ? u"stop.fill"_sym : u"arrow.clockwise"_sym});
        // During a scan this is the stop button, so it must stay usable; otherwise it follows the
        // same rule as the other scan buttons.
        m_headerScan->setEnabled(vm.isScanning() || !vm.isCleaning());
    }
    // The findings show only after a scan that ran to its end.
    m_results->setVisible(m_state == HeaderState::results);
    // Brings the orb and phase text up to date with the state just shown, without waiting for the
    // next progress signal.
    syncProgress();
}

void SmartScanView::syncProgress()
{
    const ScanProgress& progress = m_model->progress();
    m_progressOrb->setFraction(progress.fractionCompleted);
    m_phase->setText(progress.phase);
}

CleanOutcomeBanner* SmartScanView::outcomeBanner() const
{
    return m_outcome->banner();
}

void SmartScanView::syncGroups()
{
    const SmartScanViewModel& vm = *m_model;
    m_total->setValue(vm.totalBytes());
    m_summary->setText(localizedFormat(QStringLiteral("smart.selectedSummary"),
                                       {qint64(vm.selectedCount()), formatBytes(vm.selectedBytes())}));
    m_clean->setEnabled(vm.selectedCount() > 0 && !vm.isCleaning());

    // The ids of the entries in display order serve as a fingerprint of what the cards show; ticks
    // and sizes are not part of it.
    std::vector<QUuid> entries;
    for (const SmartGroup& group : vm.groups())
        for (const SmartEntry& entry : group.entries)
            entries.push_back(entry.id);
    // The flag forces the first build: with no groups the ids and counts would already match, and
    // the empty-state view would never appear. The card count catches a group without entries
    // coming or going. A rebuild deletes the cards at once, so a change made from within a card's
    // own handler must leave the ids and the number of groups alone.
    if (!m_resultsBuilt || entries != m_shownEntries || m_cards.size() != vm.groups().size()) {
        m_resultsBuilt = true;
        m_shownEntries = std::move(entries);
        rebuildResults();
    } else {
        for (SmartGroupCard* card : m_cards)
            card->refresh();
    }
}

void SmartScanView::rebuildResults()
{
    const SmartScanViewModel& vm = *m_model;
    // Emptied first, because setChips() below deletes the widgets these pointers refer to.
    m_chips.clear();
    std::vector<QWidget*> chips;
    for (const SmartGroup& group : vm.groups()) {
        if (m_chips.size() == kMaxChips)
            break;
        m_chips.push_back(new SmartGroupChip(group));
        chips.push_back(m_chips.back());
    }
    // The cast relies on buildResultsPane() having created m_chipRow as a ChipFlow, a type known
    // only in this file.
    static_cast<ChipFlow*>(m_chipRow)->setChips(std::move(chips));
    m_chipRow->setVisible(!m_chips.empty());

    // takeAt() hands back the layout item without its widget, so both are deleted here. For an
    // item that holds no widget, widget() is null and the delete does nothing.
    while (QLayoutItem* item = m_resultsLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // These pointers and m_empty refer to widgets deleted just above, so they are reset before
    // anything can read them.
    m_cards.clear();
    m_empty = nullptr;
    if (vm.groups().empty()) {
        m_empty = new EmptyStateView(u"checkmark.seal.fill"_sym, localized(QStringLiteral("smart.empty.title")),
                                     localized(QStringLiteral("smart.empty.message")));
        m_empty->setMinimumHeight(220);
        m_resultsLayout->addWidget(m_empty);
        return;
    }
    auto* note = new ThemedLabel(localized(QStringLiteral("smart.autoNote")), Theme::fontCallout(),
                                 Theme::textSecondary());
    note->setWordWrap(true);
    m_resultsLayout->addWidget(note);
    for (const SmartGroup& group : vm.groups()) {
        // The card gets only the group's id and fills itself from the model in its constructor, so
        // it needs no refresh here.
        auto* card = new SmartGroupCard(*m_model, group.id);
        m_resultsLayout->addWidget(card);
        m_cards.push_back(card);
    }
}
