/*
 * Builds the uninstaller page and keeps its widgets in step with the view model it owns. User
 * input goes down as calls on the model (search text, filter, review, load), and the model's
 * change signals come back to the sync functions, which read its state afresh. Which of the
 * progress, list and empty faces shows is settled in syncList, whichever signal led there. The
 * related-files sheet and the popover are held in guarded pointers, since either can be deleted
 * while the screen lives on. Polling for running apps follows the screen's visibility. On teardown
 * the widgets go before the model, because they hold references to it.
 */
#include "screens/applications/ApplicationsView.h"

#include "common/Localized.h"
#include "common/PacedLoop.h"
#include "platform/DesktopLocations.h"
#include "screens/applications/ApplicationsList.h"
#include "screens/applications/RelatedFilesSheet.h"
#include "screens/common/CleaningPresenter.h"
#include "services/AppServices.h"
#include "ui/AccessiblePlace.h"
#include "ui/Card.h"
#include "ui/CleanOutcomeBanner.h"
#include "ui/ColorScheme.h"
#include "ui/EmptyStateView.h"
#include "ui/KeyboardAccess.h"
#include "ui/RevealService.h"
#include "ui/ScreenPage.h"
#include "ui/SearchField.h"
#include "ui/SegmentedControl.h"
#include "ui/Sheet.h"
#include "ui/SoftCapsuleButton.h"
#include "ui/Spinner.h"
#include "ui/SymbolView.h"
#include "ui/Symbols.h"
#include "ui/Theme.h"
#include "ui/ThemedLabel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QScrollArea>
#include <QWheelEvent>
#include <QVBoxLayout>

namespace {

// Ends a sheet that may be the sender of the click being handled: hidden now, deleted later.
void dismiss(QDialog* sheet)
{
    if (!sheet)
        return;
    // Closing goes through done, so the dialog ends as rejected; the object itself must outlive
    // the current event, hence deleteLater rather than delete.
    sheet->done(QDialog::Rejected);
    sheet->deleteLater();
}

// The order of these titles is a contract: the constructor maps segment 0, 1 and 2 to the all,
// unused and largest filters by position. Only the middle title carries a number.
QStringList filterTitles(int unused)
{
    return {localized(QStringLiteral("apps.filter.all")),
            localizedFormat(QStringLiteral("apps.filter.unused"), {qint64(unused)}),
            localized(QStringLiteral("apps.filter.largest"))};
}

// The list shows every row and never scrolls itself: the wheel passes through to the page.
class WholeList : public QListView {
public:
    using QListView::QListView;

protected:
    // An ignored wheel event is offered to the parent widget, and so climbs to the page's scroll
    // area. Accepting it here would stop the page from scrolling while the pointer is over the
    // list.
    void wheelEvent(QWheelEvent* event) override { event->ignore(); }
};

} // namespace

// ---- the popover ----

HowToRemovePopover::HowToRemovePopover(const QString& title, const QString& text, QWidget* parent)
    : QFrame(parent, Qt::Popup)
{
    // Closing also deletes the popover, which is why the screen keeps it in a QPointer that turns
    // null by itself.
    setAttribute(Qt::WA_DeleteOnClose);
    // paintEvent fills only a rounded rectangle, so the corners outside it have to stay
    // see-through.
    setAttribute(Qt::WA_TranslucentBackground);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(6);
    column->addWidget(new ThemedLabel(title, Theme::fontBodyMedium(), Theme::textPrimary()));
    m_text = new ThemedLabel(text, Theme::fontCallout(), Theme::textSecondary());
    m_text->setWordWrap(true);
    // Plain text keeps characters such as < and & in the instructions literal, so what the user
    // copies is exactly what was passed in.
    m_text->setTextFormat(Qt::PlainText);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_text->setCursor(Qt::IBeamCursor);
    // A wrapped label's height depends on its width; fixing the width lets adjustSize arrive at
    // one definite height before the popover is placed.
    m_text->setFixedWidth(340);
    column->addWidget(m_text);
    // The popover takes the keyboard on its text, where a screen reader reads it (and the arrow
    // keys select it to copy a package's name); Escape closes it, giving the keyboard back.
    m_text->setFocusPolicy(Qt::StrongFocus);
    // Focus given to the frame lands on the text label, the widget that handles selection and
    // copying.
    setFocusProxy(m_text);
    setAccessibleName(title);
    setAccessibleDescription(text);
    AccessiblePlace::setRole(*this, QAccessible::Dialog);
}

void HowToRemovePopover::showEvent(QShowEvent* event)
{
    QFrame::showEvent(event);
    m_text->setFocus(Qt::PopupFocusReason);
}

QString HowToRemovePopover::text() const
{
    return m_text->text();
}

void HowToRemovePopover::paintEvent(QPaintEvent*)
{
    const ColorScheme scheme = schemeOf(*this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Theme::stroke().resolve(scheme), 1));
    p.setBrush(Theme::surface().resolve(scheme));
    // A 1-pixel pen is centred on its path, so the half-pixel inset keeps the whole stroke inside
    // the widget. At a width of 372 the path runs from 0.5 to 371.5 and the stroke covers 0 to
    // 372.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

// ---- the screen ----

ApplicationsView::ApplicationsView(std::unique_ptr<ApplicationsViewModel> model, QWidget* parent)
    : ApplicationsView(std::move(model), RevealService::desktop(), parent)
{
}

// A null model is replaced by a default one, so m_model is set from here on and the rest of the
// class uses it unchecked. The order of the body matters: widgets first, then the connections,
// then one round of sync calls that shows whatever state the model already has.
ApplicationsView::ApplicationsView(std::unique_ptr<ApplicationsViewModel> model, RevealService& reveal, QWidget* parent)
    : QWidget(parent)
    , m_model(model ? std::move(model) : std::make_unique<ApplicationsViewModel>())
    , m_reveal(reveal)
{
    setObjectName(QStringLiteral("applicationsScreen"));
    AppIcons::addFlatpakSearchPaths(
        QString::fromStdString(m_model->services().safety.locations().dataHome().native()));
    CleaningPresenter::Confirm confirm;
    // The raw pointer is enough here: the presenter holding this callback is deleted in the
    // destructor, while the model is still alive.
    confirm.onConfirm = [model = m_model.get()] { model->performUninstall(); };
    m_presenter = new CleaningPresenter(*m_model, this, std::move(confirm));

    // One page that scrolls as a whole; the list inside it is as tall as its rows.
    QVBoxLayout* page = screenPage(this);

    auto* intro = new QVBoxLayout;
    intro->setSpacing(8);
    auto* subtitle = new ThemedLabel(localized(QStringLiteral("apps.subtitle")), Theme::fontBody(), Theme::textSecondary());
    subtitle->setWordWrap(true);
    intro->addWidget(subtitle);
    m_count = new ThemedLabel(QString(), Theme::fontCallout(), Theme::textSecondary());
    intro->addWidget(m_count);
    page->addLayout(intro);

    m_outcome = new CleanOutcomeSlot;
    page->addLayout(m_outcome);

    auto* searchRow = new QHBoxLayout;
    searchRow->setSpacing(8);
    searchRow->addWidget(new SymbolView(u"magnifyingglass"_sym, Theme::textSecondary(), 18));
    m_search = new SearchField(localized(QStringLiteral("apps.searchPlaceholder")));
    m_search->setFont(Theme::fontBody());
    searchRow->addWidget(m_search, 1);
    // The zero is a placeholder; syncHeader at the end of the constructor puts in the real count
    // of unused apps.
    m_filter = new SegmentedControl(filterTitles(0));
    searchRow->addWidget(m_filter);
    page->addLayout(searchRow);

    m_loading = new QWidget;
    m_loading->setMinimumHeight(240);
    auto* loadingColumn = new QVBoxLayout(m_loading);
    loadingColumn->setSpacing(12);
    loadingColumn->addStretch(1);
    loadingColumn->addWidget(new Spinner(22), 0, Qt::AlignHCenter);
    auto* scanning = new ThemedLabel(localized(QStringLiteral("common.scanning")), Theme::fontBody(), Theme::textSecondary());
    scanning->setAlignment(Qt::AlignCenter);
    loadingColumn->addWidget(scanning);
    loadingColumn->addStretch(1);
    page->addWidget(m_loading);

    m_listCard = new Card(12, false);
    auto* cardColumn = new QVBoxLayout(m_listCard);
    m_listModel = new AppListModel(this);
    m_list = new WholeList;
    m_list->setAccessibleName(localized(QStringLiteral("nav.applications")));
    m_list->setModel(m_listModel);
    // The delegate works on references to the model and to the icon store, both members of this
    // screen, so the list that owns it must be gone before those members are.
    m_delegate = new AppRowDelegate(*m_model, m_icons, m_list);
    m_list->setItemDelegate(m_delegate);
    m_delegate->handleKeysOf(*m_list);
    // All rows share one height. The fixed height computed in syncList, row count times row
    // height, relies on the same assumption.
    m_list->setUniformItemSizes(true);
    // Nothing is ever selected; the current index alone marks the row the keyboard is on, and
    // syncList moves it with NoUpdate for the same reason.
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Without tracking, the list would get mouse moves only while a button is held down.
    m_list->setMouseTracking(true);
    m_list->setAutoFillBackground(false);
    m_list->viewport()->setAutoFillBackground(false);
    cardColumn->addWidget(m_list);
    page->addWidget(m_listCard);
    // The arrows move through the rows; the page brings the current one into view.
    connect(m_list->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
        // m_scroller is looked up further down in the constructor, so it is still null if the
        // current row changes before that.
        if (!current.isValid() || !m_scroller)
            return;
        const QRect row = m_list->visualRect(current);
        const QPoint middle = m_list->viewport()->mapTo(m_scroller->widget(), row.center());
        // The vertical margin is counted from the row's centre: half the row plus 4 pixels. For a
        // row 60 high that is 34 each way, so the whole row comes into view with a little air
        // around it.
        m_scroller->ensureVisible(middle.x(), middle.y(), 0, row.height() / 2 + 4);
    });

    m_empty = new EmptyStateView(u"app.dashed"_sym, localized(QStringLiteral("apps.empty.title")),
                                 localized(QStringLiteral("apps.empty.message")));
    page->addWidget(m_empty);
    page->addStretch(1);   // room to spare goes below the list
    // The list does not get in the way of this search: QListView derives from QAbstractScrollArea,
    // not from QScrollArea.
    m_scroller = findChild<QScrollArea*>();

    ApplicationsViewModel* vm = m_model.get();
    connect(m_search, &QLineEdit::textChanged, vm, &ApplicationsViewModel::setSearchText);
    connect(m_filter, &SegmentedControl::currentChanged, this, [vm](int index) {
        // Listed in the order of filterTitles; the two must change together. The bounds check also
        // drops an index of -1.
        static constexpr ApplicationsViewModel::Filter filters[] = {
            ApplicationsViewModel::Filter::all, ApplicationsViewModel::Filter::unused, ApplicationsViewModel::Filter::largest};
        if (index >= 0 && index < 3)
            vm->setFilter(filters[index]);
    });
    connect(m_delegate, &AppRowDelegate::uninstallClicked, this, [this](const QString& id) {
        // The click carries an id, not a row, because rows move when the list is refilled. An id
        // that is no longer listed gives a negative row and the click is dropped.
        if (const int row = m_listModel->rowOf(id); row >= 0)
            m_model->review(*m_listModel->app(row));
    });
    connect(m_delegate, &AppRowDelegate::howToRemoveClicked, this, &ApplicationsView::showHowToRemove);

    // A new set of apps changes the total and the unused count as well as the rows. A change of
    // search or filter, connected below, touches only the rows.
    connect(vm, &ApplicationsViewModel::appsChanged, this, [this] {
        syncHeader();
        syncList();
    });
    connect(vm, &ApplicationsViewModel::searchTextChanged, this, &ApplicationsView::syncList);
    connect(vm, &ApplicationsViewModel::filterChanged, this, &ApplicationsView::syncList);
    // The end of a scan has to reach syncList too: a load that found no apps leaves the progress
    // face only once the model stops loading.
    connect(vm, &CleaningViewModel::isScanningChanged, this, [this] {
        syncList();
        syncButtons();
    });
    // canUninstall turns false for every app while a removal runs, so all rows are redrawn at both
    // its start and its end.
    connect(vm, &CleaningViewModel::isCleaningChanged, this, [this] {
        syncButtons();
        m_listModel->repaintAll();
    });
    connect(vm, &ApplicationsViewModel::runningChanged, this, [this] { m_listModel->repaintAll(); });
    // The loop learns that a read has ended through done, which refreshRunning calls on each of
    // its paths, even without a process reader. It is started and stopped by showEvent and
    // hideEvent.
    m_runningPoll = new PacedLoop(
        runningPollPause, [vm](PacedLoop::Done done) { vm->refreshRunning(std::move(done)); }, this);
    m_outcome->follow(vm);
    connect(vm, &ApplicationsViewModel::reviewingChanged, this, &ApplicationsView::syncReview);

    m_refresh = new HeaderButton(HeaderFace::refresh(), this);
    connect(m_refresh, &HeaderButton::clicked, vm, &ApplicationsViewModel::load);

    // The echo of this call is harmless: setSearchText returns early when the text equals what the
    // model already holds.
    m_search->setText(vm->searchText());
    syncHeader();
    m_outcome->setOutcome(m_model->lastOutcome());
    syncList();
    syncButtons();
    syncReview();
}

ApplicationsView::~ApplicationsView()
{
    // The widgets read the model, so they go first; the model (a member) after them.
    delete m_popover.data();
    delete m_sheet.data();
    // The presenter is built on the model and its confirm callback calls into it, so it is removed
    // explicitly, before the remaining child widgets.
    delete m_presenter;
    deleteChildWidgets(this);
}

QWidget* ApplicationsView::headerActions()
{
    return m_refresh->button();
}

RelatedFilesSheet* ApplicationsView::relatedFilesSheet() const
{
    return m_sheet;
}

CapsuleButton* ApplicationsView::refreshButton() const
{
    return m_refresh->button();
}

ApplicationsView::ListState ApplicationsView::listState() const
{
    return m_listState;
}

QScrollArea* ApplicationsView::scroller() const
{
    return m_scroller;
}

QString ApplicationsView::countText() const
{
    // isHidden asks whether the label itself was hidden, not whether it is on screen, so the text
    // is available even before the window is shown.
    return m_count->isHidden() ? QString() : m_count->text();
}

// Both numbers come from the full set of apps, not the filtered one, so they hold still while the
// user types a search.
void ApplicationsView::syncHeader()
{
    const ApplicationsViewModel& vm = *m_model;
    m_count->setText(localizedFormat(QStringLiteral("apps.count"), {qint64(vm.apps().size())}));
    m_count->setVisible(!vm.apps().empty());
    m_filter->setTitles(filterTitles(vm.unusedCount()));
}

void ApplicationsView::syncList()
{
    const ApplicationsViewModel& vm = *m_model;
    // The app the keyboard is on: rows filled afresh lose the current row, and the row where it
    // stood may now be another app's.
    const QString current = m_list->currentIndex().data(AppListModel::IdRole).toString();
    // The progress face is for a load with nothing to show yet. On a refresh with 40 apps already
    // known, the first condition holds but the second does not, so those rows stay up until the
    // new ones arrive.
    if (vm.isLoading() && vm.apps().empty()) {
        m_listModel->setApps({});
        m_listState = ListState::loading;
    } else {
        m_listModel->setApps(vm.filteredApps());
        // Empty covers two cases: no apps at all, and a search or filter that matches none.
        m_listState = m_listModel->apps().empty() ? ListState::empty : ListState::list;
    }
    if (!current.isEmpty()) {
        // The keyboard stays on that app wherever its row now stands; when it left the list
        // (uninstalled, filtered out), the keyboard leaves the list too rather than resting on
        // the Uninstall of the app that took its row.
        if (const int row = m_listModel->rowOf(current); row >= 0)
            m_list->selectionModel()->setCurrentIndex(m_listModel->index(row), QItemSelectionModel::NoUpdate);
        else
            KeyboardAccess::targetChanged(*m_list);
    }
    // The list has no scroll bars and passes the wheel on, so any row beyond its height would be
    // out of reach. With 12 rows of 56 pixels it must be 672 high.
    m_list->setFixedHeight(m_listModel->rowCount() * AppRowDelegate::rowHeight());
    m_loading->setVisible(m_listState == ListState::loading);
    m_listCard->setVisible(m_listState == ListState::list);
    m_empty->setVisible(m_listState == ListState::empty);
}

CleanOutcomeBanner* ApplicationsView::outcomeBanner() const
{
    return m_outcome->banner();
}

void ApplicationsView::syncButtons()
{
    if (m_refresh)
        m_refresh->setEnabled(!m_model->isLoading() && !m_model->isCleaning());
}

// Brings the sheet in line with the app under review. Same app: the open sheet is kept. Another
// app: the old sheet is dismissed and a new one opened. No app: the sheet is dismissed and nothing
// follows.
void ApplicationsView::syncReview()
{
    const std::optional<InstalledApp>& reviewing = m_model->reviewing();
    if (m_sheet && (!reviewing || m_sheet->app().id != reviewing->id)) {
        dismiss(m_sheet);
        m_sheet = nullptr;
    }
    // A sheet still set at this point already shows the right app.
    if (!reviewing || m_sheet)
        return;
    m_sheet = new RelatedFilesSheet(*m_model, *reviewing, m_icons, m_reveal, this);
    m_sheet->open();
}

void ApplicationsView::showHowToRemove(const QString& appId, const QRect& anchor)
{
    const int row = m_listModel->rowOf(appId);
    if (row < 0)
        return;
    const InstalledApp& app = *m_listModel->app(row);
    // Having no refusal means there are no instructions to show, so no popover opens.
    const std::optional<QString> refusal = m_model->removalRefusal(app);
    if (!refusal)
        return;
    if (m_popover)
        m_popover->close();
    m_popover = new HowToRemovePopover(localized(QStringLiteral("apps.howToRemove")), *refusal, this);
    // Qt does not pass the layout direction on to a child that is a window of its own, and a popup
    // is one.
    m_popover->setLayoutDirection(layoutDirection());
    // The size must be final before the position is worked out, because the left edge is derived
    // from the width.
    m_popover->adjustSize();
    // Below the button, its trailing edges lined up with the button's.
    const QPoint below = m_list->viewport()->mapToGlobal(
        layoutDirection() == Qt::RightToLeft ? anchor.bottomLeft() : QPoint(anchor.right() - m_popover->width(), anchor.bottom()));
    // Left to right, a button whose right edge is at 500 and a popover 372 wide give a left edge
    // of 128. Right to left, the button's left edge is used as it is. The 6 pixels leave a gap
    // below the button.
    m_popover->move(below + QPoint(0, 6));
    m_popover->show();
}

void ApplicationsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_runningPoll->start();
}

// A hidden screen has no badges to keep current, so the reads stop until showEvent starts them
// again.
void ApplicationsView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_runningPoll->stop();
}

// ActivationChange arrives both when the window gains and when it loses activation; the
// isActiveWindow test keeps only the first. The check on m_list covers a font change before the
// list has been built.
void ApplicationsView::changeEvent(QEvent* event)
{
    // Apps started or quit while the window was in the background show when it comes back.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        m_model->refreshRunning();
    // Another language's face makes the rows taller or shorter.
    if (event->type() == QEvent::FontChange && m_list)
        m_list->setFixedHeight(m_listModel->rowCount() * AppRowDelegate::rowHeight());
    QWidget::changeEvent(event);
}
