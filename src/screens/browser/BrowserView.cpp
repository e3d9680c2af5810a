/*
 * Shows each browser's data as a card of tickable rows, with a selection bar at the foot and
 * banners for running browsers and the last outcome. The view holds no selection of its own: a
 * tick goes to the view model, whose signals lead back to the sync methods. syncItems() chooses
 * between cards, spinner and empty state, syncRunning() replaces the running banner, and both end
 * in syncSelection(), which sets the bar and the buttons. The view owns the model, and its
 * destructor removes the widgets first.
 */
#include "screens/browser/BrowserView.h"

#include "common/Formatters.h"
#include "common/Localized.h"
#include "models/BrowserDataKind.h"
#include "screens/common/CleaningPresenter.h"
#include "ui/Card.h"
#include "ui/CheckBox.h"
#include "ui/CleanOutcomeBanner.h"
#include "ui/CountingFigure.h"
#include "ui/Divider.h"
#include "ui/EmptyStateView.h"
#include "ui/IconTile.h"
#include "ui/InfoBanner.h"
#include "ui/LetterSpacing.h"
#include "ui/PrimaryGradientButton.h"
#include "ui/RiskBadge.h"
#include "ui/ScreenPage.h"
#include "ui/Sheet.h"
#include "ui/SoftCapsuleButton.h"
#include "ui/Spinner.h"
#include "ui/Symbols.h"
#include "ui/Theme.h"
#include "ui/ThemedLabel.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QVBoxLayout>

// ---- a row ----

BrowserDataRow::BrowserDataRow(const BrowserDataItem& item, QWidget* parent) : QWidget(parent), m_id(item.id())
{
    const QString title = localized(labelKey(item.kind));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 8, 0, 8);
    row->setSpacing(12);
    // The box has no text of its own, because the title is a separate label; the accessible name
    // supplies it to a screen reader.
    m_check = new CheckBox(QString());
    m_check->setAccessibleName(title);
    // Set before the connection below, so that the starting state is not reported as a tick by the
    // user.
    m_check->setChecked(item.isSelected);
    connect(m_check, &QCheckBox::toggled, this, [this](bool checked) { emit toggled(m_id, checked); });
    row->addWidget(m_check);
    row->addWidget(new ThemedLabel(title, Theme::fontBody(), Theme::textPrimary()));
    row->addWidget(new RiskBadge(safetyLevel(item.kind)));
    row->addStretch(1);
    row->addSpacing(8);
    auto* size = new ThemedLabel(formatBytes(item.sizeBytes), Theme::fontBody(), Theme::textSecondary());
    size->setEdgeAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    size->setTabularDigits(true);   // sizes of as many digits line up, in Arabic's digits too
    row->addWidget(size);
    setCursor(Qt::PointingHandCursor);
}

// For states that come from the model. The box's signals are blocked meanwhile, or each update
// would be sent back to the model as a new tick.
void BrowserDataRow::setChecked(bool checked)
{
    const QSignalBlocker quiet(m_check);
    m_check->setChecked(checked);
}

void BrowserDataRow::mouseReleaseEvent(QMouseEvent* event)
{
    // The whole row takes the click: the name, the badge, the size and the space between.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        m_check->toggle();
    // The toggle above goes through the box's toggled signal, so a click on the row reaches the
    // model the same way as one on the box. A release outside the row changes nothing.
    QWidget::mouseReleaseEvent(event);
}

// ---- the screen ----

BrowserView::BrowserView(std::unique_ptr<BrowserViewModel> model, QWidget* parent)
    : QWidget(parent), m_model(model ? std::move(model) : std::make_unique<BrowserViewModel>())
{
    setObjectName(QStringLiteral("browserScreen"));
    CleaningPresenter::Confirm confirm;
    // The raw pointer stays valid because the destructor deletes the presenter before the model
    // goes.
    confirm.onConfirm = [model = m_model.get()] { model->performClean(); };
    m_presenter = new CleaningPresenter(*m_model, this, std::move(confirm));

    // The page scrolls; the selection bar stays at the foot below it.
    auto* pageHolder = new QWidget;
    QVBoxLayout* page = screenPage(pageHolder);

    auto* subtitle = new ThemedLabel(localized(QStringLiteral("browser.subtitle")), Theme::fontBody(), Theme::textSecondary());
    subtitle->setWordWrap(true);
    page->addWidget(subtitle);
    page->addWidget(new InfoBanner(InfoBanner::Kind::warning, localized(QStringLiteral("browser.warning"))));
    // An empty layout that holds the banner's place between the warning and the outcome;
    // syncRunning() fills and clears it.
    m_runningSlot = new QVBoxLayout;
    m_runningSlot->setContentsMargins(0, 0, 0, 0);
    page->addLayout(m_runningSlot);
    m_outcome = new CleanOutcomeSlot;
    page->addLayout(m_outcome);

    // The spinner row, the card area and the empty state share this part of the page, and
    // syncItems() shows one of them at a time.
    m_loading = new QWidget;
    auto* loadingRow = new QHBoxLayout(m_loading);
    loadingRow->setContentsMargins(0, 32, 0, 32);
    loadingRow->setSpacing(8);
    loadingRow->addStretch(1);
    loadingRow->addWidget(new Spinner(14));
    loadingRow->addWidget(new ThemedLabel(localized(QStringLiteral("common.scanning")), Theme::fontCallout(),
                                          Theme::textSecondary()));
    loadingRow->addStretch(1);
    page->addWidget(m_loading);

    m_cardArea = new QWidget;
    m_cardLayout = new QVBoxLayout(m_cardArea);
    m_cardLayout->setContentsMargins(0, 0, 0, 0);
    m_cardLayout->setSpacing(24);
    page->addWidget(m_cardArea);

    m_empty = new EmptyStateView(u"globe"_sym, localized(QStringLiteral("browser.empty.title")),
                                 localized(QStringLiteral("browser.empty.message")));
    m_empty->setMinimumHeight(240);
    page->addWidget(m_empty);
    // Takes up the spare height, so that short content stays at the top of the page.
    page->addStretch(1);

    // The selection bar, at the foot while something is ticked.
    auto* barHolder = new QWidget;
    auto* barMargins = new QVBoxLayout(barHolder);
    barMargins->setContentsMargins(28, 12, 28, 28);
    auto* bar = new Card(Card::Kind::glass, 12);
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(28, 12, 28, 12);
    barRow->setSpacing(12);
    auto* amount = new QVBoxLayout;
    amount->setSpacing(2);
    const QString selectedSize = localized(QStringLiteral("browser.selectedSize"));
    amount->addWidget(new ThemedLabel(selectedSize, withLetterSpacing(Theme::fontCaptionBold(), 0.2, selectedSize),
                                      Theme::textSecondary()));
    // Tabular digits that count up to each new selection.
    m_selectedSize = new CountingFigure(Theme::font(22, QFont::Bold), Theme::textPrimary(),
                                        [](qint64 bytes) { return formatBytes(bytes); });
    amount->addWidget(m_selectedSize);
    barRow->addLayout(amount);
    barRow->addStretch(1);
    m_clean = new PrimaryGradientButton(localized(QStringLiteral("browser.clean")), u"trash"_sym,
                                        PrimaryGradientButton::ControlSize::large);
    // Opens the confirm step only; the removal starts from the presenter's onConfirm, set above.
    connect(m_clean, &QAbstractButton::clicked, m_model.get(), &BrowserViewModel::requestClean);
    barRow->addWidget(m_clean);
    barMargins->addWidget(bar);
    m_bar = barHolder;
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // The page takes all the height left over, and the bar only what it needs.
    outer->addWidget(pageHolder, 1);
    outer->addWidget(m_bar);

    BrowserViewModel* vm = m_model.get();
    // Which part of the page shows depends on both the items and the scan, so both signals lead to
    // syncItems(). Cleaning affects only the buttons, for which syncSelection() is enough.
    connect(vm, &BrowserViewModel::itemsChanged, this, &BrowserView::syncItems);
    connect(vm, &CleaningViewModel::isScanningChanged, this, &BrowserView::syncItems);
    connect(vm, &CleaningViewModel::isCleaningChanged, this, &BrowserView::syncSelection);
    connect(vm, &BrowserViewModel::runningBrowsersChanged, this, &BrowserView::syncRunning);
    m_outcome->follow(vm);

    m_refresh = new HeaderButton(HeaderFace::refresh(), this);
    connect(m_refresh, &HeaderButton::clicked, vm, &BrowserViewModel::refresh);

    // The model may have been passed in with items, an outcome or running browsers already known,
    // and the signals would not report those again.
    syncRunning();
    m_outcome->setOutcome(m_model->lastOutcome());
    syncItems();
}

// Without this body the child widgets would be deleted by the QWidget base, which is destroyed
// after the members and so after the model.
BrowserView::~BrowserView()
{
    // The widgets read the model, so they go first; the model (a member) after them.
    delete m_presenter;
    deleteChildWidgets(this);
}

QWidget* BrowserView::headerActions()
{
    return m_refresh->button();
}

CapsuleButton* BrowserView::refreshButton() const
{
    return m_refresh->button();
}

QString BrowserView::selectedSizeText() const
{
    return m_selectedSize->text();
}

// Called for a single tick as well as for a new list. Rows are rebuilt only when the ids or their
// order differ; otherwise just the boxes are updated.
void BrowserView::syncItems()
{
    const BrowserViewModel& vm = *m_model;
    std::vector<QString> ids;
    for (const BrowserDataItem& item : vm.items())
        ids.push_back(item.id());
    // A tick changes no id, so the row whose signal is being handled is not deleted under its own
    // feet. The second test rebuilds when there are ids but no cards, or cards but no ids.
    if (ids != m_shownIds || m_cards.empty() != ids.empty())
        rebuildCards();
    else
        for (BrowserDataRow* row : m_rows)
            for (const BrowserDataItem& item : vm.items())
                if (item.id() == row->itemId())
                    row->setChecked(item.isSelected);

    // Items are tested before loading, so a reload leaves the present cards on screen and the
    // spinner appears only when there is nothing to show.
    if (!vm.items().empty())
        m_state = ContentState::cards;
    else if (vm.isLoading())
        m_state = ContentState::loading;
    else
        m_state = ContentState::empty;
    m_loading->setVisible(m_state == ContentState::loading);
    m_cardArea->setVisible(m_state == ContentState::cards);
    m_empty->setVisible(m_state == ContentState::empty);
    // Ticks may have changed even where the cards did not, so the bar and buttons are always
    // brought up to date.
    syncSelection();
}

// Deletes all cards and builds them again from the model, one for each browser that has items.
void BrowserView::rebuildCards()
{
    const BrowserViewModel& vm = *m_model;
    // takeAt() hands the layout item to the caller, and the item does not own its widget, so both
    // are deleted. The rows go with their card, which leaves the pointers in m_rows dangling until
    // it is cleared below.
    while (QLayoutItem* item = m_cardLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_cards.clear();
    m_rows.clear();
    m_shownIds.clear();
    // Taken from the full list in the model's order, as syncItems() does when it compares, and not
    // in the order of the cards.
    for (const BrowserDataItem& item : vm.items())
        m_shownIds.push_back(item.id());

    for (const BrowserKind browser : vm.browsers()) {
        const std::vector<BrowserDataItem> items = vm.items(browser);
        if (items.empty())
            continue;
        auto* card = new Card(20, false);
        auto* column = new QVBoxLayout(card);
        column->setSpacing(12);
        auto* header = new QHBoxLayout;
        header->setSpacing(12);
        header->addWidget(new IconTile(browser == BrowserKind::safari ? u"safari.fill"_sym : u"globe"_sym,
                                       Theme::accent(), 36));
        auto* title = new ThemedLabel(displayName(browser), Theme::fontHeadline(), Theme::textPrimary());
        // The kinds of data repeat in every browser's card: the card around them is heard by name.
        card->setAccessibleName(title->text());
        // A Latin name stays beside its tile in a right-to-left layout.
        title->setEdgeAlignment(Qt::AlignLeading | Qt::AlignVCenter);
        header->addWidget(title, 1);
        column->addLayout(header);
        auto* rows = new QVBoxLayout;
        rows->setSpacing(0);
        // A divider goes before every row but the first, so three rows get two.
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (i > 0)
                rows->addWidget(new Divider(0.6));
            auto* row = new BrowserDataRow(items[i]);
            // setItemSelected is overloaded, so the version that takes a string id has to be named
            // for the connection.
            connect(row, &BrowserDataRow::toggled, m_model.get(),
                    qOverload<const QString&, bool>(&BrowserViewModel::setItemSelected));
            rows->addWidget(row);
            m_rows.push_back(row);
        }
        column->addLayout(rows);
        m_cardLayout->addWidget(card);
        m_cards.emplace_back(browser, card);
    }
}

// The banner is compared by its text: while the names stay the same it is kept, and otherwise it
// is taken down and, if a browser still runs, built anew.
void BrowserView::syncRunning()
{
    const QSet<BrowserKind>& running = m_model->runningBrowsers();
    const QString message = running.isEmpty()
        ? QString()
        : localizedFormat(QStringLiteral("browser.running"), {BrowserViewModel::joinedNames(running)});
    if (m_runningBanner && m_runningBanner->message() == message) {
        // The Clean button depends on the running browsers too, so it is updated even when the
        // banner stays.
        syncSelection();
        return;
    }
    if (m_runningBanner) {
        // Its own button may be what asked for this: hidden now, deleted later.
        m_runningBanner->hide();
        m_runningBanner->deleteLater();
        // Cleared at once, since the old banner lives on until the event loop deletes it and must
        // not be compared or reused by a later call.
        m_runningBanner = nullptr;
    }
    if (!running.isEmpty()) {
        m_runningBanner = new InfoBanner(
            InfoBanner::Kind::warning, message,
            localized(QStringLiteral("common.refresh")), [vm = m_model.get()] { vm->refreshRunning(); });
        m_runningSlot->addWidget(m_runningBanner);
    }
    syncSelection();
}

CleanOutcomeBanner* BrowserView::outcomeBanner() const
{
    return m_outcome->banner();
}

// Sets everything that depends on the ticks, the running browsers or a cleaning under way; the
// other sync methods end here.
void BrowserView::syncSelection()
{
    const BrowserViewModel& vm = *m_model;
    const bool anySelected = !vm.selectedItems().empty();
    m_bar->setVisible(anySelected);
    m_selectedSize->setValue(vm.selectedBytes());
    // Only a running browser with ticked data blocks the clean. If Safari runs but just another,
    // closed browser's data is ticked, the button stays enabled.
    m_clean->setEnabled(anySelected && vm.runningSelectedBrowsers().isEmpty() && !vm.isCleaning());
    // A refresh is not offered while a load or a clean is still running.
    if (m_refresh)
        m_refresh->setEnabled(!vm.isLoading() && !vm.isCleaning());
}
