/*
 * Draws the developer-caches screen from its view model and passes the user's actions back to it.
 * The constructor creates the widgets, gives the presenter callbacks for confirming and reviewing,
 * and connects the model's signals. Changes of scan or clean state go to syncState(), which ends
 * in syncCards(); new results or a new Docker size go straight to syncCards(). Both read the model
 * afresh and can run at any time once the constructor has made the widgets. Callbacks hold a raw
 * pointer to the model, so the destructor removes the widgets before the model goes.
 */
#include "screens/developer/DeveloperCleanerView.h"

#include "common/Formatters.h"
#include "common/Localized.h"
#include "common/SettingsStore.h"
#include "models/CleanCategory.h"
#include "screens/common/CleaningPresenter.h"
#include "screens/common/ScanTotalCard.h"
#include "services/AppServices.h"
#include "ui/AdaptiveGridLayout.h"
#include "ui/CleanOutcomeBanner.h"
#include "ui/EmptyStateView.h"
#include "ui/InfoBanner.h"
#include "ui/ScreenPage.h"
#include "ui/SectionTitle.h"
#include "ui/Sheet.h"
#include "ui/SoftCapsuleButton.h"
#include "ui/Symbols.h"

#include <QVBoxLayout>

#include <span>

DeveloperToolCard::Fields DeveloperCleanerView::cardFields(CleanCategoryID category, const CategoryScanResult* result,
                                                           std::optional<QDateTime> lastModified, bool isScanning)
{
    const CleanCategory entry = CleanCategory::lookup(category);
    DeveloperToolCard::Fields fields;
    fields.icon = entry.systemImage;
    fields.title = localized(titleKey(category));
    fields.subtitle = localized(subtitleKey(category));
    // A single result is wrapped as a span of one element to reuse the summing function. With no
    // result the size is 0, and isMeasured tells that apart from a real zero unless a scan is
    // running.
    fields.sizeBytes = result ? CategoryScanResult::totalBytes(std::span(result, 1)) : 0;
    fields.lastModified = std::move(lastModified);
    fields.level = entry.defaultSafety;
    // With a scan running, a cache without a result is scanning and one with a result is not, yet
    // both count as measured. With no scan and no result, both flags are false.
    fields.isScanning = isScanning && !result;
    fields.displayOnly = false;
    fields.isMeasured = isScanning || result;
    return fields;
}

// Neither a modification date nor a review callback is set, and the level is fixed here rather
// than taken from the category's entry as in cardFields(). There is no per-cache result to test
// either, so the scanning flag is passed on as it is.
DeveloperToolCard::Fields DeveloperCleanerView::dockerFields(qint64 dockerSize, bool isScanning, bool hasMeasured)
{
    const CleanCategoryID docker = DeveloperCleanerViewModel::dockerCategory;
    DeveloperToolCard::Fields fields;
    fields.icon = CleanCategory::lookup(docker).systemImage;
    fields.title = localized(titleKey(docker));
    fields.subtitle = localized(subtitleKey(docker));
    fields.sizeBytes = dockerSize;
    fields.level = SafetyLevel::risky;
    fields.isScanning = isScanning;
    fields.displayOnly = true;
    fields.isMeasured = isScanning || hasMeasured;
    return fields;
}

DeveloperCleanerView::DeveloperCleanerView(std::unique_ptr<DeveloperCleanerViewModel> model, QWidget* parent)
    : QWidget(parent)
    , m_model(model ? std::move(model) : std::make_unique<DeveloperCleanerViewModel>())
    , m_categories(DeveloperCleanerViewModel::availableCategories())
{
    setObjectName(QStringLiteral("developerScreen"));
    // The callbacks capture this pointer instead of the unique_ptr, which stays the sole owner.
    DeveloperCleanerViewModel* vm = m_model.get();
    CleaningPresenter::Confirm confirm;
    confirm.onConfirm = [vm] { vm->performClean(); };
    // Given as a function, so the setting is read when the presenter asks and not fixed at the
    // time the screen is built.
    confirm.allowPermanent = [vm] { return vm->services().settings->advancedMode(); };
    m_presenter = new CleaningPresenter(*vm, this, std::move(confirm));
    CleaningPresenter::Review review;
    review.reviewed = [vm] { return vm->reviewedResult(); };
    review.onClean = [vm] { vm->confirmReviewed(); };
    review.onClose = [vm] { vm->closeReview(); };
    m_presenter->setReview(std::move(review));

    QVBoxLayout* page = screenPage(this);

    m_header = new ScanTotalCard(localized(QStringLiteral("dev.recoverable")));
    page->addWidget(m_header);
    page->addWidget(new InfoBanner(InfoBanner::Kind::info, localized(QStringLiteral("dev.infoBanner"))));
    m_outcome = new CleanOutcomeSlot;
    page->addLayout(m_outcome);
    page->addWidget(new SectionTitle(localized(QStringLiteral("dev.tools"))));

    auto* grid = new QWidget;
    auto* cells = new AdaptiveGridLayout(300, 16, 16, grid);
    // Cards are added in the order of m_categories, so index i means the same cache in both
    // vectors. syncCards() relies on that.
    for (CleanCategoryID category : m_categories) {
        DeveloperToolCard::Fields fields = cardFields(category, nullptr, std::nullopt, false);
        fields.onReview = [vm, category] { vm->review(category); };
        m_cards.push_back(new DeveloperToolCard(std::move(fields)));
        cells->addWidget(m_cards.back());
    }
    // Docker's card must stay last, because syncCards() finds it with back().
    m_cards.push_back(new DeveloperToolCard(dockerFields(0, false, false)));
    cells->addWidget(m_cards.back());
    page->addWidget(grid);

    m_empty = new EmptyStateView(u"hammer"_sym, localized(QStringLiteral("dev.empty.title")),
                                 localized(QStringLiteral("dev.empty.message")));
    m_empty->setMinimumHeight(200);
    page->addWidget(m_empty);
    page->addStretch(1);

    // Built here so the button exists before the window asks for it; hidden until the window's
    // header takes it over.
    m_headerScan = new HeaderButton(HeaderFace::scanOrStop(false), this);
    connect(m_headerScan, &HeaderButton::clicked, this, [vm] {
        // The model's state at the moment of the click decides between stopping and starting, not
        // the face the button shows.
        if (vm->isScanning())
            vm->cancelScan();
        else
            vm->startScan();
    });

    // These signals affect the header, the placeholder or the button, and some affect the cards
    // too, so they all take the full refresh.
    connect(vm, &CleaningViewModel::isScanningChanged, this, &DeveloperCleanerView::syncState);
    connect(vm, &CleaningViewModel::hasScannedChanged, this, &DeveloperCleanerView::syncState);
    connect(vm, &CleaningViewModel::wasInterruptedChanged, this, &DeveloperCleanerView::syncState);
    connect(vm, &CleaningViewModel::isCleaningChanged, this, &DeveloperCleanerView::syncState);
    connect(vm, &CleaningViewModel::progressChanged, this, &DeveloperCleanerView::syncState);
    m_outcome->follow(vm);
    connect(vm, &DeveloperCleanerViewModel::resultsChanged, this, &DeveloperCleanerView::syncCards);
    connect(vm, &DeveloperCleanerViewModel::dockerSizeChanged, this, &DeveloperCleanerView::syncCards);
    connect(vm, &DeveloperCleanerViewModel::reviewingChanged, m_presenter, &CleaningPresenter::syncReview);

    // The model may be handed in with an outcome and state it already has, so both are drawn once
    // here without waiting for a signal.
    m_outcome->setOutcome(m_model->lastOutcome());
    syncState();
}

DeveloperCleanerView::~DeveloperCleanerView()
{
    // The widgets read the model, so they go first; the model (a member) after them.
    delete m_presenter;
    // Left to the QWidget base, the children would be deleted after the members, when m_model is
    // already gone.
    deleteChildWidgets(this);
}

QWidget* DeveloperCleanerView::headerActions()
{
    return m_headerScan->button();
}

void DeveloperCleanerView::syncState()
{
    const DeveloperCleanerViewModel& vm = *m_model;
    const ScanProgress& progress = vm.progress();
    m_header->setScanning(vm.isScanning(), progress.fractionCompleted, progress.phase);
    // Starts empty so that a run that wasn't interrupted clears an earlier message. After an
    // interruption the text depends on whether there are measured sizes to keep.
    QString status;
    if (vm.wasInterrupted())
        status = localized(vm.hasMeasured() ? QStringLiteral("dev.stopped.kept") : QStringLiteral("dev.stopped.none"));
    m_header->setStatus(status);
    m_empty->setVisible(!vm.hasScanned());
    if (m_headerScan)
        m_headerScan->setFace(HeaderFace::scanOrStop(vm.isScanning()));
    syncCards();
}

void DeveloperCleanerView::syncCards()
{
    const DeveloperCleanerViewModel& vm = *m_model;
    // Nothing measured yet reads as a dash, not as an empty 0 B.
    m_header->setTotal(vm.hasMeasured() ? formatBytes(vm.totalBytes()) : QStringLiteral("\u2014"), vm.hasMeasured());
    // Runs over the categories, not the cards, as there is one more card: with four caches the
    // loop covers cards 0 to 3 and Docker's is card 4.
    for (std::size_t i = 0; i < m_categories.size(); ++i) {
        const CleanCategoryID category = m_categories[i];
        DeveloperToolCard::Fields fields =
            cardFields(category, vm.result(category), vm.lastModified(category), vm.isScanning());
        // cardFields() builds fresh fields without a callback, and setFields() gets the complete
        // set. Without carrying the callback over, the first refresh would lose the one set in the
        // constructor.
        fields.onReview = m_cards[i]->fields().onReview;
        fields.isCleaning = vm.isCleaning();
        m_cards[i]->setFields(std::move(fields));
    }
    m_cards.back()->setFields(dockerFields(vm.dockerSize(), vm.isScanning(), vm.hasMeasured()));
}

CleanOutcomeBanner* DeveloperCleanerView::outcomeBanner() const
{
    return m_outcome->banner();
}
