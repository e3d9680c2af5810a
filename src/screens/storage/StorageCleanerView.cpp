/*
 * Builds the storage cleaner's page and keeps it in step with its view model. The constructor
 * makes the widgets, connects the model's change signals to the sync methods and then runs those
 * once for the starting state. User actions go to the model, and its signals bring the changes
 * back to the widgets. syncState handles the scanning and cleaning flags and ends by refreshing
 * the progress and the results, which fill the header and the cards through the static helpers.
 * The permission banner follows the shared permission manager instead of the model.
 */
#include "screens/storage/StorageCleanerView.h"

#include "common/Formatters.h"
#include "common/Localized.h"
#include "common/PermissionManager.h"
#include "common/SettingsStore.h"
#include "models/CleanCategory.h"
#include "platform/DesktopLocations.h"
#include "screens/common/CleaningPresenter.h"
#include "screens/common/ScanTotalCard.h"
#include "screens/storage/SystemDataSection.h"
#include "services/AppServices.h"
#include "ui/AdaptiveGridLayout.h"
#include "ui/Card.h"
#include "ui/CleanOutcomeBanner.h"
#include "ui/DisplayText.h"
#include "ui/EmptyStateView.h"
#include "ui/InfoBanner.h"
#include "ui/ScreenPage.h"
#include "ui/SectionTitle.h"
#include "ui/Sheet.h"
#include "ui/SoftCapsuleButton.h"
#include "ui/Symbols.h"
#include "ui/Theme.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace fs = std::filesystem;

// ---- what the cards and the header show ----

QString StorageCleanerView::locationText(CleanCategoryID category, const platform::DesktopLocations& locations)
{
    // The folders the scanner reads, which the desktop's settings may have moved.
    std::optional<fs::path> folder;
    if (category == CleanCategoryID::userCache)
        folder = locations.cacheHome();
    else if (category == CleanCategoryID::userLogs)
        folder = locations.userLogs();
    else if (category == CleanCategoryID::trash)
        folder = locations.trashFiles();
    else if (category == CleanCategoryID::downloadsLargeFiles)
        folder = locations.downloads();
    // Still empty for a category that none of the branches names; its card then shows the fixed
    // text of its catalogue entry.
    if (!folder)
        return CleanCategory::lookup(category).locationDescription;
    return abbreviatedPath(*folder, locations.home());
}

StorageCategoryCard::Fields StorageCleanerView::cardFields(CleanCategoryID category, const CategoryScanResult* result,
                                                           bool isScanning, const platform::DesktopLocations& locations,
                                                           std::function<void()> onReview)
{
    const CleanCategory entry = CleanCategory::lookup(category);
    StorageCategoryCard::Fields fields;
    fields.icon = entry.systemImage;
    fields.tint = Theme::tint(entry.group);
    fields.title = localized(titleKey(category));
    fields.description = localized(subtitleKey(category));
    fields.locationDescription = locationText(category, locations);
    fields.level = entry.defaultSafety;
    if (result) {
        // The single result is viewed as a span of one, so the card's size comes from the same sum
        // as the header's total. Without a result, size and count keep the defaults of Fields.
        fields.sizeBytes = CategoryScanResult::totalBytes(std::span(result, 1));
        fields.itemCount = int(result->items.size());
    }
    // The two flags are never both true. In a first scan a card without a result is scanning and
    // not measured; in a rescan a card with a result is measured and not scanning.
    fields.isScanning = isScanning && !result;
    fields.isMeasured = result != nullptr;
    fields.onReview = std::move(onReview);
    return fields;
}

QString StorageCleanerView::totalText(const std::vector<CategoryScanResult>& results)
{
    // No results means nothing was measured, which differs from results that add up to zero bytes:
    // those are formatted as a size.
    if (results.empty())
        return QStringLiteral("\u2014");
    return formatBytes(CategoryScanResult::totalBytes(results));
}

// ---- the screen ----

StorageCleanerView::StorageCleanerView(std::unique_ptr<StorageCleanerViewModel> model, PermissionManager& permissions,
                                       std::unique_ptr<SystemDataViewModel> sectionModel, QWidget* parent)
    : QWidget(parent)
    , m_model(model ? std::move(model) : std::make_unique<StorageCleanerViewModel>())
    , m_permissions(permissions)
{
    setObjectName(QStringLiteral("storageScreen"));
    // The callbacks below keep this raw pointer. It stays good for them because the destructor
    // removes the presenter and the widgets before m_model goes.
    StorageCleanerViewModel* vm = m_model.get();
    SettingsStore& settings = *vm->services().settings;

    CleaningPresenter::Confirm confirm;
    confirm.onConfirm = [vm] { vm->performClean(); };
    // The Trash has nowhere else to send its items: emptying it always deletes for good.
    confirm.allowPermanent = [vm, &settings] { return settings.advancedMode() || vm->isEmptyingTrash(); };
    // Given as functions instead of values, since the category being confirmed changes after the
    // presenter is made; each call answers for that moment.
    confirm.forcePermanent = [vm] { return vm->isEmptyingTrash(); };
    m_presenter = new CleaningPresenter(*vm, this, std::move(confirm));
    CleaningPresenter::Review review;
    // Gives nothing when no category is under review or the reviewed one has no result. Otherwise
    // the result is copied out, so the presenter does not depend on a pointer that the model
    // handed out.
    review.reviewed = [vm]() -> std::optional<CategoryScanResult> {
        const CategoryScanResult* result = vm->reviewing() ? vm->result(*vm->reviewing()) : nullptr;
        if (!result)
            return std::nullopt;
        return *result;
    };
    review.onClean = [vm] { vm->confirmReviewed(); };
    review.onClose = [vm] { vm->closeReview(); };
    m_presenter->setReview(std::move(review));

    QVBoxLayout* page = screenPage(this);

    // The header card, shared with the other cleaners: a faint "—" until a scan has measured.
    m_header = new ScanTotalCard(localized(QStringLiteral("stor.recoverableSpace")));
    page->addWidget(m_header);

    // The section's clean ends: the categories are scanned again once nothing is in the way.
    m_section = new SystemDataSection(sectionModel ? std::move(sectionModel)
                                                   : std::make_unique<SystemDataViewModel>(&vm->services()),
                                      settings, [vm] { vm->scanWhenIdle(); });
    page->addWidget(m_section);
    // And the other way round: what a card's clean removed leaves the section's report.
    connect(vm, &StorageCleanerViewModel::itemsRemoved, &m_section->model(), &SystemDataViewModel::forgetRemoved);

    // Holds the permission banner's place between the section and the outcome while the banner
    // comes and goes. Without margins, the slot adds no border of its own when empty.
    m_permissionSlot = new QVBoxLayout;
    m_permissionSlot->setContentsMargins(0, 0, 0, 0);
    page->addLayout(m_permissionSlot);
    m_outcome = new CleanOutcomeSlot;
    page->addLayout(m_outcome);

    page->addWidget(new SectionTitle(localized(QStringLiteral("stor.categories"))));
    auto* grid = new QWidget;
    auto* gridLayout = new AdaptiveGridLayout(kMinimumColumnWidth, kSpacing, kSpacing, grid);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    // The cards are stored in the order of kCategories, and syncResults pairs the two by index, so
    // nothing else may be added to m_cards. They start without a result or a review callback; the
    // syncState call at the end of the constructor fills those in.
    for (CleanCategoryID category : StorageCleanerViewModel::kCategories) {
        auto* card = new StorageCategoryCard(cardFields(category, nullptr, false, vm->locations()));
        gridLayout->addWidget(card);
        m_cards.push_back(card);
    }
    page->addWidget(grid);

    m_empty = new EmptyStateView(u"magnifyingglass"_sym, localized(QStringLiteral("stor.emptyTitle")),
                                 localized(QStringLiteral("stor.emptyMessage")));
    m_empty->setMinimumHeight(200);
    page->addWidget(m_empty);
    page->addStretch(1);

    // These four share one slot because what it sets, such as the header button's state, depends
    // on several of the flags together.
    connect(vm, &CleaningViewModel::isScanningChanged, this, &StorageCleanerView::syncState);
    connect(vm, &CleaningViewModel::hasScannedChanged, this, &StorageCleanerView::syncState);
    connect(vm, &CleaningViewModel::wasInterruptedChanged, this, &StorageCleanerView::syncState);
    connect(vm, &CleaningViewModel::isCleaningChanged, this, &StorageCleanerView::syncState);
    // Progress has its own slot, so a step of the scan updates the header without refilling every
    // card.
    connect(vm, &CleaningViewModel::progressChanged, this, &StorageCleanerView::syncProgress);
    m_outcome->follow(vm);
    connect(vm, &StorageCleanerViewModel::resultsChanged, this, &StorageCleanerView::syncResults);
    connect(vm, &StorageCleanerViewModel::reviewingChanged, m_presenter, &CleaningPresenter::syncReview);
    connect(&m_permissions, &PermissionManager::downloadsChanged, this, &StorageCleanerView::syncPermission);

    // Hidden until the window's header takes it over (and shows it).
    m_headerScan = new HeaderButton(HeaderFace::scanOrStop(false), this);
    // The choice is made from the model at the moment of the click, so one button serves for both
    // starting and stopping.
    connect(m_headerScan, &HeaderButton::clicked, this, [vm] {
        if (vm->isScanning())
            vm->cancelScan();
        else
            vm->scan();
    });

    // A model passed in by the caller may already hold an outcome, results or a running scan.
    // Signals tell only of later changes, so the present state is read once here, after all the
    // widgets exist.
    m_outcome->setOutcome(m_model->lastOutcome());
    syncPermission();
    syncState();
}

// C++ destroys the members before QWidget's destructor deletes the child widgets. Left to that
// order, the children would outlive m_model and could still call into it.
StorageCleanerView::~StorageCleanerView()
{
    // The widgets read the models, so they go first; the model (a member) after them.
    delete m_presenter;
    deleteChildWidgets(this);
}

QWidget* StorageCleanerView::headerActions()
{
    return m_headerScan->button();
}

QString StorageCleanerView::shownTotal() const
{
    return m_header->totalText();
}

QString StorageCleanerView::hintText() const
{
    // The status text is set on every syncState, shown or not, so its visibility is checked first.
    return m_header->showsStatus() ? m_header->statusText() : QString();
}

bool StorageCleanerView::showsProgress() const
{
    return m_header->showsProgress();
}

void StorageCleanerView::syncState()
{
    const StorageCleanerViewModel& vm = *m_model;
    // Every end of a scan, finished or stopped, looks at the Downloads folder again.
    if (m_wasScanning && !vm.isScanning())
        m_permissions.setDownloads(m_permissions.probe(m_permissions.downloadsFolder()));
    // Several signals lead here, so the previous value is kept to notice the one step from
    // scanning to not scanning. When a scan ends, the Downloads folder is probed once; a clean
    // that starts afterwards finds false here and does not probe again.
    m_wasScanning = vm.isScanning();

    m_header->setStatus(localized(vm.wasInterrupted() ? QStringLiteral("stor.stoppedHint") : QStringLiteral("stor.heroHint")));
    m_empty->setVisible(!vm.hasScanned());
    for (StorageCategoryCard* card : m_cards)
        card->setEnabled(!vm.isCleaning());
    m_section->setControlsEnabled(!vm.isCleaning());
    if (m_headerScan) {
        m_headerScan->setFace(HeaderFace::scanOrStop(vm.isScanning()));
        // Stop stays available whenever a scan runs, while a new scan cannot be started during a
        // clean: cleaning without scanning gives false || false, so the button is disabled.
        m_headerScan->setEnabled(vm.isScanning() || !vm.isCleaning());
    }
    // The header's progress and the cards' scanning flag also depend on isScanning, so they are
    // refreshed here and not only on their own signals.
    syncProgress();
    syncResults();
}

void StorageCleanerView::syncProgress()
{
    const ScanProgress& progress = m_model->progress();
    m_header->setScanning(m_model->isScanning(), progress.fractionCompleted, progress.phase);
}

void StorageCleanerView::syncResults()
{
    StorageCleanerViewModel* vm = m_model.get();
    // The text and the flag rest on the same test, so the dash is never passed as a measured
    // figure.
    m_header->setTotal(totalText(vm->results()), !vm->results().empty());
    const platform::DesktopLocations& locations = vm->locations();
    for (std::size_t i = 0; i < m_cards.size(); ++i) {
        const CleanCategoryID category = StorageCleanerViewModel::kCategories[i];
        // The category is captured by value because the callback runs long after this turn of the
        // loop has ended.
        m_cards[i]->setFields(
            cardFields(category, vm->result(category), vm->isScanning(), locations, [vm, category] { vm->review(category); }));
    }
}

CleanOutcomeBanner* StorageCleanerView::outcomeBanner() const
{
    return m_outcome->banner();
}

void StorageCleanerView::syncPermission()
{
    const bool denied = m_permissions.downloads() == PermissionManager::Access::denied;
    // The banner exists exactly while access is denied. If both sides agree there is nothing to
    // do, so a repeated signal does not rebuild it.
    if (denied == (m_permissionBanner != nullptr))
        return;
    // Serves both directions: when access returns, this removes the banner and the layout drops
    // it; when access is newly denied, the pointer is null and the delete does nothing.
    delete m_permissionBanner;
    m_permissionBanner = nullptr;
    if (denied) {
        // Without a button: a Linux desktop has no privacy pane to open.
        std::optional<QString> action;
        if (PermissionManager::canOpenPrivacySettings())
            action = localized(QStringLiteral("stor.openPermissionSettings"));
        PermissionManager* permissions = &m_permissions;
        m_permissionBanner = new InfoBanner(InfoBanner::Kind::warning, localized(QStringLiteral("stor.permissionBanner")),
                                           action, [permissions] { permissions->openPrivacySettings(); });
        m_permissionSlot->addWidget(m_permissionBanner);
    }
}
