/*
 * Builds the large-files screen once, in the constructor, then keeps it in step with its model
 * through signals. A change to the files goes to syncFiles, which updates the copy shown by the
 * rows and ends in syncState; the scan and clean flags go straight to syncState, which refreshes
 * the header, the placeholder, the bar at the foot and the ticked total. A tick travels the other
 * way: the rows change m_shown, sendTicks hands the difference to the model, and the model's
 * filesChanged leads back to syncFiles.
 */
#include "screens/largefiles/LargeFilesView.h"

#include "common/Formatters.h"
#include "common/Localized.h"
#include "common/SettingsStore.h"
#include "screens/common/CleaningPresenter.h"
#include "screens/common/ScanTotalCard.h"
#include "screens/largefiles/LargeFileRow.h"
#include "services/AppServices.h"
#include "ui/Card.h"
#include "ui/CleanOutcomeBanner.h"
#include "ui/CleanableItemModel.h"
#include "ui/ColorScheme.h"
#include "ui/EmptyStateView.h"
#include "ui/InfoBanner.h"
#include "ui/PrimaryGradientButton.h"
#include "ui/RevealService.h"
#include "ui/ScreenPage.h"
#include "ui/SectionTitle.h"
#include "ui/Sheet.h"
#include "ui/SoftCapsuleButton.h"
#include "ui/Symbols.h"
#include "ui/Theme.h"
#include "ui/ThemedLabel.h"

#include <QHBoxLayout>
#include <QKeySequence>
#include <QPainter>
#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The bar at the foot of the screen: the window's surface, nearly opaque, over a hairline.
class BottomBar : public QWidget {
public:
    // The fixed vertical policy holds the bar at its hint's height, so the page above takes the
    // rest of the screen.
    BottomBar() { setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ColorScheme scheme = schemeOf(*this);
        QPainter p(this);
        // The fill covers the top pixel row as well, so the hairline has to be drawn after it.
        p.fillRect(rect(), Theme::surface().resolve(scheme, 0.92));
        p.fillRect(QRect(0, 0, width(), 1), Theme::stroke().resolve(scheme));
    }
};

QString foundText(std::size_t count, qint64 bytes)
{
    return localizedFormat(QStringLiteral("large.found"), {qint64(count), formatBytes(bytes)});
}

} // namespace

// The order of the tests carries the meaning. Files come before the scanning test, so a list
// already there stays up during a rescan: (true, true, true, false) gives files. Scanning comes
// before the interrupted test, so (true, false, true, true) gives nothing rather than stopped.
LargeFilesView::ResultsArea LargeFilesView::resultsArea(bool hasScanned, bool hasFiles, bool isScanning,
                                                        bool wasInterrupted)
{
    if (!hasScanned)
        return ResultsArea::neverScanned;
    if (hasFiles)
        return ResultsArea::files;
    if (isScanning)
        return ResultsArea::nothing;
    // A stopped scan found nothing because it did not finish, not because there is nothing.
    if (wasInterrupted)
        return ResultsArea::stopped;
    return ResultsArea::noneFound;
}

LargeFilesView::LargeFilesView(std::unique_ptr<LargeFilesViewModel> model, RevealService* reveal, QWidget* parent)
    : QWidget(parent)
    , m_model(model ? std::move(model) : std::make_unique<LargeFilesViewModel>())
{
    setObjectName(QStringLiteral("largeFilesScreen"));
    // The lambdas below keep this raw pointer. It stays valid for them because the destructor
    // deletes the presenter and the child widgets while m_model still exists.
    LargeFilesViewModel* vm = m_model.get();
    CleaningPresenter::Confirm confirm;
    confirm.onConfirm = [vm] { vm->performClean(); };
    // Passed as a function, so the setting is read when it is asked for and not fixed when the
    // screen is built.
    confirm.allowPermanent = [vm] { return vm->services().settings->advancedMode(); };
    m_presenter = new CleaningPresenter(*vm, this, std::move(confirm));

    // This must come before layout() is read: the cast below relies on this widget having a
    // QVBoxLayout by then.
    QVBoxLayout* page = screenPage(this);
    // The page fills the screen above the bar at its foot.
    auto* outer = static_cast<QVBoxLayout*>(layout());
    outer->setSpacing(0);

    m_header = new ScanTotalCard(localized(QStringLiteral("nav.largeFiles")));
    page->addWidget(m_header);
    page->addWidget(new InfoBanner(InfoBanner::Kind::info, localized(QStringLiteral("large.subtitle"))));
    m_outcome = new CleanOutcomeSlot;
    page->addLayout(m_outcome);

    // The list, built once and shown whenever there are files.
    m_resultsColumn = new QWidget;
    auto* column = new QVBoxLayout(m_resultsColumn);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    m_sectionTitle = new SectionTitle(QString());
    column->addWidget(m_sectionTitle);
    auto* card = new Card(20, false);
    auto* cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(0, 0, 0, 0);
    m_list = new LargeFileList;
    m_list->setAccessibleName(localized(QStringLiteral("nav.largeFiles")));
    // The rows get m_shown once, here. Later changes to it are announced with refresh() or
    // dataChanged, so m_shown must not change without one of them.
    m_rows = new CleanableItemModel(m_shown, m_list);
    m_list->setModel(m_rows);
    auto* rowDelegate = new LargeFileRow(reveal ? *reveal : RevealService::desktop(), m_list);
    m_list->setItemDelegate(rowDelegate);
    rowDelegate->handleKeysOf(*m_list);
    cardColumn->addWidget(m_list);
    column->addWidget(card);
    connect(m_rows, &CleanableItemModel::selectionChanged, this, &LargeFilesView::sendTicks);

    // The slot holds the list's column for good, and beside it the placeholder that syncState adds
    // and deletes. The column is hidden, not removed, when there are no files.
    m_resultsSlot = new QVBoxLayout;
    m_resultsSlot->setContentsMargins(0, 0, 0, 0);
    m_resultsSlot->addWidget(m_resultsColumn);
    page->addLayout(m_resultsSlot);
    page->addStretch(1);

    m_bar = new BottomBar;
    auto* bar = new QHBoxLayout(m_bar);
    bar->setContentsMargins(28, 12, 28, 12);
    bar->setSpacing(12);
    QFont medium = Theme::fontBody();
    medium.setWeight(QFont::Medium);
    m_selection = new ThemedLabel(QString(), medium, Theme::textPrimary());
    bar->addWidget(m_selection);
    bar->addStretch(1);
    m_clean = new PrimaryGradientButton(localized(QStringLiteral("common.clean")), u"trash"_sym);
    connect(m_clean, &QAbstractButton::clicked, this, [vm] { vm->requestClean(); });
    bar->addWidget(m_clean);
    outer->addWidget(m_bar);
    // Qt tells the main Return key from the keypad's Enter, so each needs its own shortcut. The
    // context limits both to when the focus is on this screen or a widget inside it.
    for (const QKeySequence& key : {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}) {
        auto* shortcut = new QShortcut(key, this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, [this] {
            // click() works on a button that is out of sight too, so the bar's visibility has to
            // be tested here.
            if (m_clean->isEnabled() && m_bar->isVisible())
                m_clean->click();
        });
    }

    m_headerScan = new HeaderButton(HeaderFace::scanOrStop(false), this);
    connect(m_headerScan, &HeaderButton::clicked, this, [vm] {
        // The choice is made from the model's state at the moment of the click, not from the face
        // the button happens to show.
        if (vm->isScanning())
            vm->cancelScan();
        else
            vm->startScan();
    });

    // These signals share one slot because syncState works everything out from the model again, so
    // it does not matter in which order they arrive.
    connect(vm, &CleaningViewModel::isScanningChanged, this, &LargeFilesView::syncState);
    connect(vm, &CleaningViewModel::hasScannedChanged, this, &LargeFilesView::syncState);
    connect(vm, &CleaningViewModel::wasInterruptedChanged, this, &LargeFilesView::syncState);
    connect(vm, &CleaningViewModel::isCleaningChanged, this, &LargeFilesView::syncState);
    connect(vm, &CleaningViewModel::progressChanged, this, &LargeFilesView::syncState);
    m_outcome->follow(vm);
    connect(vm, &LargeFilesViewModel::filesChanged, this, &LargeFilesView::syncFiles);

    // Signals report only later changes, so what the model already holds is fetched here.
    // syncFiles ends in syncState, which fills in the rest of the screen.
    m_outcome->setOutcome(m_model->lastOutcome());
    syncFiles();
}

// C++ destroys the members before the QWidget base deletes its children. Left to Qt, the list and
// the buttons would outlive m_model and m_shown, which they still refer to, so they are deleted
// here first.
LargeFilesView::~LargeFilesView()
{
    delete m_presenter;
    deleteChildWidgets(this);
}

QWidget* LargeFilesView::headerActions()
{
    return m_headerScan->button();
}

QString LargeFilesView::selectionText() const
{
    return m_selection->text();
}

// Rows count as the same only when the ids match in the same order. Two empty lists match as well,
// and then only syncState has work to do.
void LargeFilesView::syncFiles()
{
    const std::vector<CleanableItem>& files = m_model->files();
    // A tick only changes the one row; anything else (a new list, removed files) rebuilds.
    const bool sameRows = files.size() == m_shown.size()
        && std::equal(files.begin(), files.end(), m_shown.begin(),
                      [](const CleanableItem& a, const CleanableItem& b) { return a.id == b.id; });
    if (!sameRows) {
        m_shown = files;
        m_rows->refresh();
        // The heights are taken after refresh(), once the list knows its new rows.
        m_list->fitToRows();
    } else {
        // Ticks from the model repaint their rows; the rows keep their places and heights.
        int first = -1, last = -1;
        // One signal covers the span from the first to the last changed row: with changes at 2 and
        // 5, rows 2 to 5 are repainted. After a tick made in the list itself m_shown already
        // agrees with the model, so first stays -1 and nothing is sent.
        for (std::size_t i = 0; i < files.size(); ++i)
            if (m_shown[i].isSelected != files[i].isSelected) {
                m_shown[i].isSelected = files[i].isSelected;
                first = first < 0 ? int(i) : first;
                last = int(i);
            }
        if (first >= 0)
            emit m_rows->dataChanged(m_rows->index(first), m_rows->index(last), {Qt::CheckStateRole});
    }
    syncState();
}

void LargeFilesView::sendTicks()
{
    // Only the rows the user changed differ from the model's files.
    const std::vector<CleanableItem> shown = m_shown;
    // The loop runs over a copy because each accepted tick emits filesChanged, and syncFiles then
    // sets m_shown back to the model's ticks. If rows A and B were ticked together, sending A
    // would untick B in m_shown; the copy still has B ticked, so it is sent next. A row whose id
    // has left the model is skipped.
    for (const CleanableItem& row : shown) {
        const auto& files = m_model->files();
        const auto found =
            std::find_if(files.begin(), files.end(), [&](const CleanableItem& file) { return file.id == row.id; });
        if (found != files.end() && found->isSelected != row.isSelected)
            m_model->setItemSelected(row.id, row.isSelected);
    }
}

// Safe to call repeatedly: it reads the model afresh, and only the placeholder is kept between
// calls.
void LargeFilesView::syncState()
{
    const LargeFilesViewModel& vm = *m_model;
    const std::vector<CleanableItem>& files = vm.files();
    const ResultsArea area = resultsArea(vm.hasScanned(), !files.empty(), vm.isScanning(), vm.wasInterrupted());
    const bool measured = area == ResultsArea::files || area == ResultsArea::noneFound;

    // Nothing measured yet (never scanned, a first scan under way, or stopped before any list)
    // reads as a dash and says no count, rather than "0 B" and "Files: 0".
    m_header->setTotal(measured ? formatBytes(vm.totalBytes()) : QStringLiteral("\u2014"), measured);
    const ScanProgress& progress = vm.progress();
    // Until the scan names a phase, the general scanning text stands in for the one that includes
    // it.
    m_header->setScanning(vm.isScanning(), progress.fractionCompleted,
                          progress.phase.isEmpty()
                              ? localized(QStringLiteral("common.scanning"))
                              : localizedFormat(QStringLiteral("large.scanningRoot"), {progress.phase}));
    m_header->setStatus(measured ? foundText(files.size(), vm.totalBytes()) : QString());

    // m_area starts as neverScanned, so without m_areaBuilt the first call for an unscanned model
    // would see no change and show no placeholder. Testing for a change also spares rebuilding the
    // placeholder at every progress signal.
    if (!m_areaBuilt || area != m_area) {
        m_areaBuilt = true;
        m_area = area;
        delete m_empty;
        // Two of the areas create no placeholder, so the pointer must be cleared or emptyState()
        // would return a deleted widget.
        m_empty = nullptr;
        const QString title = localized(QStringLiteral("large.empty.title"));
        const QString message = localized(QStringLiteral("large.empty.message"));
        switch (area) {
        case ResultsArea::neverScanned:
            m_empty = new EmptyStateView(u"doc.text.magnifyingglass"_sym, title, message);
            break;
        case ResultsArea::stopped:
            m_empty = new EmptyStateView(u"stop.circle"_sym, localized(QStringLiteral("large.stopped.title")),
                                         localized(QStringLiteral("large.stopped.message")));
            break;
        case ResultsArea::noneFound:
            // The words are those shown before the first scan; only the symbol differs.
            m_empty = new EmptyStateView(u"checkmark.circle"_sym, title, message);
            break;
        case ResultsArea::files:
        case ResultsArea::nothing:
            break;
        }
        if (m_empty) {
            m_empty->setMinimumHeight(220);
            m_resultsSlot->addWidget(m_empty);
        }
    }
    m_resultsColumn->setVisible(area == ResultsArea::files);
    m_sectionTitle->setText(foundText(files.size(), vm.totalBytes()));

    // This is the same condition as the files area, so the bar and the list come and go together.
    // During a rescan the bar stays, with its button disabled.
    m_bar->setVisible(vm.hasScanned() && !files.empty());
    syncSelection();
    if (m_headerScan)
        m_headerScan->setFace(HeaderFace::scanOrStop(vm.isScanning()));
}

// Called from every syncState, so the button follows the scanning and cleaning flags as well as
// the ticks.
void LargeFilesView::syncSelection()
{
    const LargeFilesViewModel& vm = *m_model;
    const std::vector<CleanableItem> selected = vm.selectedFiles();
    m_selection->setText(foundText(selected.size(), vm.selectedBytes()));
    // The model refuses a clean while scanning or cleaning; the button says so too.
    m_clean->setEnabled(!selected.empty() && !vm.isScanning() && !vm.isCleaning());
}

CleanOutcomeBanner* LargeFilesView::outcomeBanner() const
{
    return m_outcome->banner();
}
