/*
 * Builds the system-data card and keeps its widgets in step with a view model. User actions go
 * down as calls on the model (analyze, cancel, review, clean), and the model's signals come back
 * into the sync methods, which read the current state afresh instead of tracking changes. A report
 * is drawn by a results widget that is built once from its own copy and replaced whole when the
 * report changes. Inside it, one row is laid out per group, with the path in a label that re-cuts
 * its text as its width changes. Lambdas hold raw pointers to the model, so the presenter and the
 * child widgets must be destroyed before it.
 */
#include "screens/storage/SystemDataSection.h"

#include "common/Formatters.h"
#include "common/Localized.h"
#include "common/SettingsStore.h"
#include "screens/common/CleaningPresenter.h"
#include "ui/AccessiblePlace.h"
#include "ui/CleanOutcomeBanner.h"
#include "ui/Divider.h"
#include "ui/InfoBanner.h"
#include "ui/KeyboardAccess.h"
#include "ui/Sheet.h"
#include "ui/SoftCapsuleButton.h"
#include "ui/Spinner.h"
#include "ui/SymbolView.h"
#include "ui/Symbols.h"
#include "ui/TextLine.h"
#include "ui/Theme.h"
#include "ui/ThemedLabel.h"
#include "ui/UsageBar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

// The label is created without a parent; the widget whose layout it joins becomes its owner.
ThemedLabel* note(const QString& text, const QFont& font, const ThemeColor& color)
{
    auto* label = new ThemedLabel(text, font, color);
    label->setWordWrap(true);
    label->setEdgeAlignment(Qt::AlignLeading | Qt::AlignTop);
    return label;
}

// The figures of the totals row.
QFont figureFont()
{
    return Theme::font(28, QFont::Bold);
}

// Decodes the path's raw bytes as UTF-8. Bytes that are not valid UTF-8 turn into replacement
// characters, so the result is for display and must not be turned back into a path.
QString pathText(const std::filesystem::path& path)
{
    const std::string& bytes = path.native();
    return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
}

} // namespace

// ---- the path label ----

ElidedPathLabel::ElidedPathLabel(const QString& path, const QFont& font, QWidget* parent)
    : ThemedLabel(QString(), font, Theme::textSecondary(), parent)
    , m_path(path)
{
    // A QLabel guesses the format by default, and a folder name containing something like "<b>"
    // could then be drawn as markup.
    setTextFormat(Qt::PlainText);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A path reads left to right in every language; it still sits at the layout's leading edge.
    setLayoutDirection(Qt::LeftToRight);
    // With the width hint ignored, a long path cannot widen its row: the label accepts whatever
    // width the layout gives it and refit() cuts the text to that.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setToolTip(path);
    refit();
}

// Measures the whole path, not the text shown. A hint taken from an already shortened text would
// shrink with it.
QSize ElidedPathLabel::sizeHint() const
{
    const QFontMetrics metrics(font());
    return QSize(metrics.horizontalAdvance(m_path), textLineHeight(font()));
}

QSize ElidedPathLabel::minimumSizeHint() const
{
    return QSize(0, textLineHeight(font()));
}

void ElidedPathLabel::resizeEvent(QResizeEvent* event)
{
    ThemedLabel::resizeEvent(event);
    refit();
}

void ElidedPathLabel::changeEvent(QEvent* event)
{
    // A new parent can bring another layout direction, which decides the alignment, and a new font
    // changes how much of the path fits.
    ThemedLabel::changeEvent(event);
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::FontChange)
        refit();
}

void ElidedPathLabel::refit()
{
    // The label's own direction is fixed to left to right, so the page's direction has to come
    // from the parent. Without a parent it counts as left to right, until ParentChange runs this
    // again.
    const bool rtl = parentWidget() && parentWidget()->layoutDirection() == Qt::RightToLeft;
    setAlignment(Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    const QString shown = QFontMetrics(font()).elidedText(m_path, Qt::ElideMiddle, std::max(0, width()));
    // This runs from resizeEvent, so the text is set only when it differs; setting it can ask the
    // layout for another pass.
    if (shown != text())
        setText(shown);
}

// ---- the results ----

qint64 SystemDataResults::reviewableBytes(const SystemDataGroup& group)
{
    qint64 sum = 0;
    for (const CleanableItem& item : group.items)
        sum += item.sizeBytes;
    return sum;
}

// Everything below reads m_report, since the `report` argument has been moved from. The click
// handlers keep indexes into m_report.groups, so the groups must not be reordered or removed after
// construction.
SystemDataResults::SystemDataResults(SystemDataReport report, std::function<void(const SystemDataGroup&)> onReview,
                                     QWidget* parent)
    : QWidget(parent)
    , m_report(std::move(report))
    , m_onReview(std::move(onReview))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    // Two groups of 300 and 200 bytes, the second measured in part, give found = 500 and partial =
    // true: one incomplete group is enough for the banner.
    qint64 found = 0;
    bool partial = false;
    for (const SystemDataGroup& group : m_report.groups) {
        found += group.sizeBytes;
        partial = partial || group.isPartial;
    }
    auto* totals = new QHBoxLayout;
    totals->setSpacing(32);
    // Adds one caption-over-value column to the totals row and returns the value label, which
    // foundText() and reviewableText() read later.
    const auto figure = [&](const char* key, qint64 bytes, const ThemeColor& color) {
        auto* stack = new QVBoxLayout;
        stack->setSpacing(4);
        stack->addWidget(note(localized(QString::fromUtf8(key)), Theme::fontCallout(), Theme::textSecondary()));
        auto* value = new ThemedLabel(formatBytes(bytes), figureFont(), color);
        value->setEdgeAlignment(Qt::AlignLeading | Qt::AlignVCenter);
        value->setTabularDigits(true);   // the interface face's Arabic digits differ in width
        stack->addWidget(value);
        totals->addLayout(stack);
        return value;
    };
    m_found = figure("sd.found", found, Theme::textPrimary());
    m_reviewable = figure("sd.reviewable", m_report.totalItemBytes(), Theme::accent());
    totals->addStretch(1);
    column->addLayout(totals);

    // When every group was measured in full, m_partial stays null and partialBanner() returns
    // null.
    if (partial) {
        m_partial = new InfoBanner(InfoBanner::Kind::warning, localized(QStringLiteral("sd.partial")));
        column->addWidget(m_partial);
    }

    // The Review buttons and "Measured only" notes share one width, so every row's size ends at
    // the same place whichever of the two follows it.
    std::vector<QWidget*> trailing;
    for (std::size_t i = 0; i < m_report.groups.size(); ++i) {
        const SystemDataGroup& group = m_report.groups[i];
        auto* stack = new QVBoxLayout;
        stack->setSpacing(6);
        auto* row = new QHBoxLayout;
        row->setSpacing(12);

        auto* names = new QVBoxLayout;
        names->setSpacing(4);
        auto* title = new ThemedLabel(localized(group.titleKey), Theme::fontBodyMedium(), Theme::textPrimary());
        title->setEdgeAlignment(Qt::AlignLeading | Qt::AlignVCenter);
        names->addWidget(title);
        names->addWidget(new ElidedPathLabel(pathText(group.root), Theme::monospaceFont(10)));
        row->addLayout(names, 1);
        row->addSpacing(12);

        auto* sizes = new QVBoxLayout;
        sizes->setSpacing(4);
        auto* size = new ThemedLabel(formatBytes(group.sizeBytes), Theme::monospaceFont(13), Theme::textPrimary());
        size->setEdgeAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
        sizes->addWidget(size);
        // Pushed for every group, with or without items, so an index into m_sizes is also an index
        // into the report's groups.
        m_sizes.push_back(size);
        if (group.isPartial) {
            auto* incomplete =
                new ThemedLabel(localized(QStringLiteral("sd.incomplete")), Theme::fontCaption(), Theme::warning());
            incomplete->setEdgeAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
            sizes->addWidget(incomplete);
            m_notes.push_back(incomplete);
        }
        row->addLayout(sizes);

        // Having items decides between button and note, not their size: a group whose items add up
        // to 0 bytes still gets its Review button.
        if (!group.items.empty()) {
            auto* review = new QPushButton(localized(QStringLiteral("common.review")));
            review->setAutoDefault(false);
            review->setAccessibleName(
                localizedFormat(QStringLiteral("comp.card.reviewLabel"), {localized(group.titleKey)}));
            KeyboardAccess::activateOnReturn(*review);
            // Off while its clean runs: the keyboard waits in the results, not on the next control.
            KeyboardAccess::keepFocusThroughWork(*review);
            review->setMinimumSize(std::max(64, review->sizeHint().width()), 30);
            // The handler captures the index and looks the group up at click time in the copy this
            // widget owns, so it depends neither on the loop's reference nor on the model's
            // report.
            connect(review, &QPushButton::clicked, this, [this, i] {
                if (m_onReview && i < m_report.groups.size())
                    m_onReview(m_report.groups[i]);
            });
            row->addWidget(review);
            m_reviewButtons.push_back(review);
            trailing.push_back(review);
        } else {
            auto* readonly =
                new ThemedLabel(localized(QStringLiteral("sd.readonly")), Theme::fontCaption(), Theme::textSecondary());
            readonly->setAlignment(Qt::AlignCenter);
            row->addWidget(readonly);
            m_notes.push_back(readonly);
            // The null entry holds the group's place, keeping m_reviewButtons aligned with the
            // report's groups. Code that walks the list has to skip nulls.
            m_reviewButtons.push_back(nullptr);
            trailing.push_back(readonly);
        }
        stack->addLayout(row);

        // A group without items sums to 0, so this line never appears together with the "measured
        // only" note.
        if (const qint64 reviewable = reviewableBytes(group); reviewable > 0) {
            auto* line = note(localizedFormat(QStringLiteral("sd.reviewSize"), {formatBytes(reviewable)}),
                              Theme::fontCallout(), Theme::accent());
            stack->addWidget(line);
            m_notes.push_back(line);
        }
        column->addLayout(stack);
        column->addWidget(new Divider);
    }

    // The widest need wins. With a button whose minimum is 64 and hint 60, and a note whose hint
    // is 110, slot goes 64, then 110, and both are fixed at 110. Without groups both loops do
    // nothing.
    int slot = 0;
    for (QWidget* widget : trailing)
        slot = std::max({slot, widget->minimumWidth(), widget->sizeHint().width()});
    for (QWidget* widget : trailing)
        widget->setFixedWidth(slot);

    column->addWidget(note(localized(QStringLiteral("sd.trashNote")), Theme::fontCallout(), Theme::textSecondary()));
}

void SystemDataResults::setReviewEnabled(bool enabled)
{
    for (QPushButton* button : m_reviewButtons)
        if (button)
            button->setEnabled(enabled);
}

QString SystemDataResults::foundText() const
{
    return m_found->text();
}

QString SystemDataResults::reviewableText() const
{
    return m_reviewable->text();
}

// The texts follow the order of creation: within a group "incomplete" comes first, then either
// "measured only" or the "can be cleaned" line.
QStringList SystemDataResults::notes() const
{
    QStringList texts;
    for (const ThemedLabel* label : m_notes)
        texts.push_back(label->text());
    return texts;
}

// ---- the section ----

SystemDataSection::SystemDataSection(std::unique_ptr<SystemDataViewModel> model, SettingsStore& settings,
                                     std::function<void()> onCleaned, QWidget* parent)
    : Card(24, false, parent)
    , m_model(model ? std::move(model) : std::make_unique<SystemDataViewModel>())
    , m_settings(settings)
    , m_onCleaned(std::move(onCleaned))
{
    setObjectName(QStringLiteral("systemDataSection"));
    SystemDataViewModel* vm = m_model.get();
    CleaningPresenter::Confirm confirm;
    confirm.onConfirm = [vm] { vm->performClean(); };
    // The setting is read whenever the presenter asks, not once here, so a later change of mode
    // counts. The settings object is held by reference and must outlive the section.
    confirm.allowPermanent = [this] { return m_settings.advancedMode(); };
    m_presenter = new CleaningPresenter(*vm, this, std::move(confirm));
    // The section measures only when asked.
    m_presenter->setScanOnFirstShow(false);
    CleaningPresenter::Review review;
    review.reviewed = [vm] { return vm->reviewedResult(); };
    review.onClean = [vm] { vm->confirmReviewed(); };
    review.onClose = [vm] { vm->closeReview(); };
    m_presenter->setReview(std::move(review));

    auto* column = new QVBoxLayout(this);
    column->setSpacing(18);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(new SymbolView(u"internaldrive.fill"_sym, Theme::accent(), 20));
    auto* title = new ThemedLabel(localized(QStringLiteral("sd.title")), Theme::fontTitle(), Theme::textPrimary());
    header->addWidget(title);
    // The keyboard resting in the section (its clean ends, its results are built again) is heard
    // here, not in the section titled below it.
    AccessiblePlace::setPlaceName(*this, title->text());
    header->addStretch(1);
    m_spinner = new Spinner(16);
    header->addWidget(m_spinner);
    m_stop = new SoftCapsuleButton(localized(QStringLiteral("common.stop")), u"stop.fill"_sym);
    connect(m_stop, &QAbstractButton::clicked, this, [vm] { vm->cancelAnalysis(); });
    header->addWidget(m_stop);
    m_analyze = new SoftCapsuleButton(localized(QStringLiteral("sd.analyze")), u"magnifyingglass"_sym);
    // Passing false drops the last removal's outcome; the analysis that follows a removal passes
    // true to keep it.
    connect(m_analyze, &QAbstractButton::clicked, this, [vm] { vm->analyze(false); });
    header->addWidget(m_analyze);
    column->addLayout(header);

    column->addWidget(note(localized(QStringLiteral("sd.explain")), Theme::fontCallout(), Theme::textSecondary()));

    m_progress = new UsageBar(0, 6, Theme::accent());
    column->addWidget(m_progress);
    m_phase = note(QString(), Theme::fontCallout(), Theme::textSecondary());
    column->addWidget(m_phase);
    m_cancelled = note(localized(QStringLiteral("sd.cancelled")), Theme::fontCallout(), Theme::textSecondary());
    column->addWidget(m_cancelled);

    m_outcome = new CleanOutcomeSlot;
    column->addLayout(m_outcome);
    // An empty layout reserves the place between the outcome and the closing note, so syncReport()
    // can swap results without working out a position in the column.
    m_resultsSlot = new QVBoxLayout;
    m_resultsSlot->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_resultsSlot);

    column->addWidget(note(localized(QStringLiteral("sd.protected")), Theme::fontCallout(), Theme::textSecondary()));
    // No link to a vendor's page on system data: a Linux desktop has none to point at.

    connect(vm, &CleaningViewModel::isScanningChanged, this, &SystemDataSection::syncState);
    connect(vm, &CleaningViewModel::wasInterruptedChanged, this, &SystemDataSection::syncState);
    connect(vm, &CleaningViewModel::isCleaningChanged, this, &SystemDataSection::syncState);
    connect(vm, &CleaningViewModel::progressChanged, this, &SystemDataSection::syncProgress);
    m_outcome->follow(vm);
    connect(vm, &SystemDataViewModel::reportChanged, this, &SystemDataSection::syncReport);
    connect(vm, &SystemDataViewModel::reviewingChanged, m_presenter, &CleaningPresenter::syncReview);
    connect(vm, &CleaningViewModel::cleanFinished, this, [this] {
        if (m_onCleaned)
            m_onCleaned();
    });

    // The signals carry later changes only. A model handed in may already hold an outcome, a
    // report or a running analysis, so its present state is pulled once here.
    m_outcome->setOutcome(m_model->lastOutcome());
    syncReport();
    syncState();
}

SystemDataSection::~SystemDataSection()
{
    // The widgets read the model, so they go first; the model (a member) after them.
    delete m_presenter;
    // Left to QWidget's destructor, the children would be deleted after this class's members,
    // m_model among them, were already destroyed.
    deleteChildWidgets(this);
}

void SystemDataSection::setControlsEnabled(bool enabled)
{
    if (enabled == m_controlsEnabled)
        return;
    m_controlsEnabled = enabled;
    syncState();
}

// Exactly one of spinner, Stop and Analyze is visible: the spinner while cleaning, otherwise Stop
// while analysing, otherwise Analyze. m_controlsEnabled never hides anything; it only greys out
// the buttons, and cleaning greys out Review as well.
void SystemDataSection::syncState()
{
    const SystemDataViewModel& vm = *m_model;
    m_spinner->setVisible(vm.isCleaning());
    m_stop->setVisible(!vm.isCleaning() && vm.isAnalyzing());
    m_analyze->setVisible(!vm.isCleaning() && !vm.isAnalyzing());
    m_stop->setEnabled(m_controlsEnabled);
    m_analyze->setEnabled(m_controlsEnabled);
    m_progress->setVisible(vm.isAnalyzing());
    m_phase->setVisible(vm.isAnalyzing());
    m_cancelled->setVisible(vm.wasCancelled());
    if (m_results)
        m_results->setReviewEnabled(m_controlsEnabled && !vm.isCleaning());
    // Brings the bar and phase up to date along with their visibility, without waiting for the
    // next progressChanged.
    syncProgress();
}

void SystemDataSection::syncProgress()
{
    const ScanProgress& progress = m_model->progress();
    m_progress->setFraction(progress.fractionCompleted);
    m_phase->setText(progress.phase);
}

CleanOutcomeBanner* SystemDataSection::outcomeBanner() const
{
    return m_outcome->banner();
}

void SystemDataSection::syncReport()
{
    // The new results are shown at once and the old ones go after them: a layout in between (the
    // keyboard coming back to a card lays the page out at once) would otherwise find the section
    // without results, and the page would scroll up by their height for good, leaving what stands
    // below them out of sight.
    SystemDataResults* old = std::exchange(m_results, nullptr);
    if (const std::optional<SystemDataReport>& report = m_model->report()) {
        SystemDataViewModel* vm = m_model.get();
        // The report is copied into the widget. The model may edit its own report in the meantime;
        // the rows show that once reportChanged brings this method round again.
        m_results = new SystemDataResults(*report, [vm](const SystemDataGroup& group) { vm->review(group); });
        m_resultsSlot->addWidget(m_results);
        // New buttons start out enabled, so the current state has to be applied to them here.
        m_results->setReviewEnabled(m_controlsEnabled && !vm->isCleaning());
        // Qt shows a widget added to a visible parent's layout through a queued call, and until
        // then a layout pass would give it no room.
        m_results->show();
    }
    delete old;
}
