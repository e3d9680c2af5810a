/*
 * Builds the duplicates screen and keeps its widgets in step with a view model. The constructor
 * creates the widgets up front, connects the model's signals to the sync methods, then runs the
 * syncs once by hand. Clicks do not change the display directly: they call the model, whose
 * signals come back through the sync methods, which read the state afresh and show, hide or
 * relabel what exists. Folder chips and group cards are the exception, being created and dropped
 * as folders and results change. The cards on screen are mirrored in a list of group ids and file
 * counts, which must stay level with them.
 */
#include "screens/duplicates/DuplicatesView.h"

#include "common/Formatters.h"
#include "common/Localized.h"
#include "platform/HomeFolder.h"
#include "screens/duplicates/DuplicateFileRow.h"
#include "screens/duplicates/DuplicateGroupCard.h"
#include "screens/duplicates/DuplicatesReviewSheet.h"
#include "ui/AdaptiveGridLayout.h"
#include "ui/Appearance.h"
#include "ui/Card.h"
#include "ui/CleanOutcomeBanner.h"
#include "ui/ColorScheme.h"
#include "ui/DisplayText.h"
#include "ui/EmptyStateView.h"
#include "ui/FitLabel.h"
#include "ui/IconTile.h"
#include "ui/InfoBanner.h"
#include "ui/PrimaryGradientButton.h"
#include "ui/RevealService.h"
#include "ui/ScreenPage.h"
#include "ui/SectionTitle.h"
#include "ui/SoftCapsuleButton.h"
#include "ui/SoftShadow.h"
#include "ui/StatusEyebrow.h"
#include "ui/Symbols.h"
#include "ui/TextButton.h"
#include "ui/Theme.h"
#include "ui/ThemedLabel.h"
#include "ui/Sheet.h"

#include <QAbstractItemView>
#include <QFileDialog>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QShortcut>
#include <QToolTip>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>

namespace fs = std::filesystem;

namespace {

// The scan's bar: a fill of the brand gradient by the phase's share, or, while files are still
// being collected and no share is known, a short run that travels along the track.
class PhaseBar : public QWidget {
public:
    // The travel runs from 0 to 1 without end, and each step only asks for a repaint; paintEvent
    // reads the current value itself. syncAnimation decides when it runs.
    PhaseBar()
    {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setMaximumWidth(320);
        m_travel = new QVariantAnimation(this);
        m_travel->setStartValue(0.0);
        m_travel->setEndValue(1.0);
        m_travel->setDuration(1400);
        m_travel->setLoopCount(-1);
        connect(m_travel, &QVariantAnimation::valueChanged, this, [this] { update(); });
    }

    // Takes the phase's state and repaints. It hides the inherited show() of no arguments and does
    // not make the bar visible; that is done through the block around it.
    void show(bool indeterminate, double value)
    {
        m_indeterminate = indeterminate;
        m_value = value;
        syncAnimation();
        update();
    }
    bool indeterminate() const { return m_indeterminate; }
    double value() const { return m_value; }

    QSize sizeHint() const override { return QSize(320, 6); }

protected:
    // A bar given its state while hidden has no running animation, so the decision is taken again
    // when it appears.
    void showEvent(QShowEvent*) override { syncAnimation(); }
    void hideEvent(QHideEvent*) override { m_travel->stop(); }

    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF track = QRectF(rect());
        const qreal radius = track.height() / 2;
        QPainterPath trackPath;
        trackPath.addRoundedRect(track, radius, radius);
        p.fillPath(trackPath, Theme::accent().resolve(schemeOf(*this), 0.12));
        QRectF fill;
        if (m_indeterminate) {
            const qreal width = track.width() * 0.3;
            // The run is 30% of the track. On a 320 wide track it is 96 wide, and its left edge
            // travels from 0 to 224. When the animation is not running, as with reduced motion, it
            // rests at 0.35, which puts the edge at 78.4.
            const qreal at = m_travel->state() == QAbstractAnimation::Running ? m_travel->currentValue().toDouble() : 0.35;
            fill = QRectF(track.left() + (track.width() - width) * at, track.top(), width, track.height());
        } else {
            // The fill is never narrower than the bar is high, so a share of 0 still draws a round
            // dot, 6 wide on a 6 high bar, and the rounded ends keep their shape. A share of 0.5
            // on a 320 wide track gives 160.
            fill = QRectF(track.left(), track.top(), std::max(track.height(), track.width() * m_value), track.height());
        }
        // Mirrors the fill: its distance from the left edge becomes its distance from the right
        // one. A run starting at 78.4 on a 320 wide track then ends at 241.6, so it travels from
        // right to left.
        if (layoutDirection() == Qt::RightToLeft)
            fill.moveRight(track.right() - (fill.left() - track.left()));
        QPainterPath fillPath;
        fillPath.addRoundedRect(fill, radius, radius);
        // The gradient is given the track, not the fill, so its colours belong to places on the
        // track and are not squeezed into a short fill.
        p.fillPath(fillPath, Theme::brandGradient().in(track, layoutDirection()));
    }

private:
    void syncAnimation()
    {
        // Three conditions must hold together: no known share, a visible bar and motion allowed.
        // An animation already running is left alone, so frequent progress reports do not send the
        // run back to its start.
        const bool run = m_indeterminate && isVisible() && !Appearance::reduceMotion();
        if (run && m_travel->state() != QAbstractAnimation::Running)
            m_travel->start();
        else if (!run)
            m_travel->stop();
    }

    QVariantAnimation* m_travel = nullptr;
    bool m_indeterminate = true;
    double m_value = 0;
};

// The band the selection bar sits on: the surface, with a hairline along its top.
class BarBand : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const ColorScheme scheme = schemeOf(*this);
        p.fillRect(rect(), Theme::surface().resolve(scheme, 0.92));
        p.setPen(Theme::stroke().resolve(scheme));
        // The half pixel puts the line on the centre of the top pixel row instead of on the edge
        // between two rows.
        p.drawLine(QPointF(0, 0.5), QPointF(width(), 0.5));
    }
};

QFont chipFont() { return Theme::font(12, QFont::Medium); }
QFont chipNoteFont() { return Theme::fontCaption(); }

// These measures are shared by sizeHint, removeRect and paintEvent. The gaps of 6 beside the text
// are written out in both sizeHint and paintEvent, so a change to one needs the same change in the
// other.
constexpr int kChipPadH = 10;
constexpr int kChipPadV = 7;
constexpr qreal kChipSymbol = 14;
constexpr qreal kChipRemove = 16;

} // namespace

// ---- folder chips ----

FolderChip::FolderChip(fs::path root, QString name, QString note, QWidget* parent)
    : PartedControl(parent)
    , m_root(std::move(root))
    , m_name(safeDisplayText(name))
    , m_note(std::move(note))
{
    // Without tracking, move events come only while a button is held, and mouseMoveEvent could not
    // change the cursor on a plain hover.
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAccessibleName(m_name);
    setAccessibleDescription(m_note);
}

void FolderChip::setRemoveEnabled(bool enabled)
{
    // syncState calls this for each chip on each state change, so an unchanged value returns
    // before asking for a repaint.
    if (enabled == m_removeEnabled)
        return;
    m_removeEnabled = enabled;
    update();
}

// Describes the cross as the chip's single part, so its index is 0, the one activatePart answers
// to. The folder's name is its description, which tells one chip's remove button from another's.
std::vector<PartedControl::Part> FolderChip::parts() const
{
    Part remove;
    remove.rect = removeRect();
    remove.name = localized(QStringLiteral("dup.removeFolder"));
    remove.description = m_name;
    remove.enabled = m_removeEnabled;
    remove.ringRadius = remove.rect.height() / 2;
    return {remove};
}

// The way in for the part's activation; a mouse click arrives through mouseReleaseEvent instead.
// Both check the enabled flag and end in the same signal.
void FolderChip::activatePart(int index)
{
    if (index == 0 && m_removeEnabled)
        emit removeClicked();
}

// The name counts for at most 220 of the width, and the rest is fixed at 62: 10 + 14 + 6 before
// it, 6 + 16 + 10 after. A name 100 wide asks for 162, one 300 wide for 282. A note adds its own
// line and a gap of 1 to the height.
QSize FolderChip::sizeHint() const
{
    const QFontMetricsF name(chipFont());
    qreal height = name.height();
    if (!m_note.isEmpty())
        height += 1 + QFontMetricsF(chipNoteFont()).height();
    const qreal width = kChipPadH + kChipSymbol + 6 + std::min<qreal>(name.horizontalAdvance(m_name), 220) + 6 +
        kChipRemove + kChipPadH;
    return QSize(int(std::ceil(width)), int(std::ceil(height)) + 2 * kChipPadV);
}

// The width may shrink to 120, well below the hint, because paintEvent elides the texts. The
// height may not shrink, as the lines would be cut.
QSize FolderChip::minimumSizeHint() const
{
    return QSize(120, sizeHint().height());
}

QRectF FolderChip::removeRect() const
{
    // Worked out for left to right, then mirrored. In a chip 200 wide the cross spans 174 to 190;
    // mirrored, it spans 10 to 26. Painting, hit tests and the part's rectangle all take it from
    // here, so they cannot drift apart.
    const QRectF r(width() - kChipPadH - kChipRemove, (height() - kChipRemove) / 2, kChipRemove, kChipRemove);
    if (layoutDirection() == Qt::RightToLeft)
        return QRectF(width() - r.right(), r.top(), r.width(), r.height());
    return r;
}

void FolderChip::paintEvent(QPaintEvent*)
{
    const ColorScheme scheme = schemeOf(*this);
    const Qt::LayoutDirection direction = layoutDirection();
    const bool rtl = direction == Qt::RightToLeft;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect());
    QPainterPath capsule;
    // A one-line chip gets fully round ends; the cap of 16 keeps a taller chip with a note from
    // becoming rounder than that.
    const qreal radius = std::min<qreal>(r.height() / 2, 16);
    capsule.addRoundedRect(r, radius, radius);
    p.fillPath(capsule, Theme::accent().resolve(scheme, 0.08));

    // Positions below are given as distances from the leading edge, and this turns them into real
    // ones. Only removeRect is used without it, since it mirrors itself.
    const auto place = [&](qreal x, qreal w, qreal y, qreal h) {
        return rtl ? QRectF(r.width() - x - w, y, w, h) : QRectF(x, y, w, h);
    };
    const QFontMetricsF nameMetrics(chipFont());
    const qreal nameHeight = nameMetrics.height();
    Symbols::draw(p, place(kChipPadH, kChipSymbol, kChipPadV, nameHeight), u"folder.fill",
                  Theme::accent().resolve(scheme), 13, direction);
    const qreal textLeft = kChipPadH + kChipSymbol + 6;
    // What is left between the symbol and the cross: a chip 170 wide leaves 170 - 30 - 6 - 16 - 10
    // = 108. The floor of 0 covers a chip squeezed below its fixed parts.
    const qreal textWidth = std::max<qreal>(0, r.width() - textLeft - 6 - kChipRemove - kChipPadH);
    const Qt::Alignment leading = Qt::AlignVCenter | Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft);
    p.setFont(chipFont());
    p.setPen(Theme::textPrimary().resolve(scheme));
    // Cut in the middle, so that names differing only at their start or their end can still be
    // told apart. The note below is a phrase and is cut at its end.
    p.drawText(place(textLeft, textWidth, kChipPadV, nameHeight), leading,
               nameMetrics.elidedText(m_name, Qt::ElideMiddle, textWidth));
    if (!m_note.isEmpty()) {
        const QFontMetricsF noteMetrics(chipNoteFont());
        p.setFont(chipNoteFont());
        p.setPen(Theme::warning().resolve(scheme));
        p.drawText(place(textLeft, textWidth, kChipPadV + nameHeight + 1, noteMetrics.height()), leading,
                   noteMetrics.elidedText(m_note, Qt::ElideRight, textWidth));
    }
    const QColor cross = Theme::textSecondary().resolve(scheme, m_removeEnabled ? 1.0 : 0.4);
    Symbols::draw(p, removeRect(), u"xmark", cross, 10, direction);
    // Drawn last, so that nothing of the chip covers the focus ring.
    paintFocusRing(p);
}

void FolderChip::mouseReleaseEvent(QMouseEvent* event)
{
    // The margin of 4 on each side makes the 16 wide cross a target 24 wide. mouseMoveEvent and
    // the tooltip test use the same margin, so the cursor, the tip and the click agree on where
    // the cross is.
    if (event->button() == Qt::LeftButton && m_removeEnabled && removeRect().adjusted(-4, -4, 4, 4).contains(event->position()))
        emit removeClicked();
    // The chip still exists here even if the signal removed its folder, because syncRoots defers
    // the deletion. Deleting it at once there would leave this call on a dead object.
    PartedControl::mouseReleaseEvent(event);
}

void FolderChip::mouseMoveEvent(QMouseEvent* event)
{
    const bool onRemove = m_removeEnabled && removeRect().adjusted(-4, -4, 4, 4).contains(event->position());
    setCursor(onRemove ? Qt::PointingHandCursor : Qt::ArrowCursor);
    PartedControl::mouseMoveEvent(event);
}

bool FolderChip::event(QEvent* event)
{
    // Answered here and not with one fixed tooltip, because the text depends on what is under the
    // pointer: the action over the cross, the full path and any note elsewhere. The chip itself
    // may show the name cut short.
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        QString tip;
        if (removeRect().adjusted(-4, -4, 4, 4).contains(help->pos()))
            tip = localized(QStringLiteral("dup.removeFolder"));
        else
            tip = plainToolTip(safeDisplayPath(m_root)) + (m_note.isEmpty() ? QString() : QStringLiteral("<br>") + plainToolTip(m_note));
        QToolTip::showText(help->globalPos(), tip, this);
        return true;
    }
    return PartedControl::event(event);
}

// ---- the screen ----

DuplicatesView::DuplicatesView(std::unique_ptr<DuplicatesViewModel> model, RevealService* reveal, QWidget* parent)
    : QWidget(parent)
    , m_model(model ? std::move(model) : std::make_unique<DuplicatesViewModel>(nullptr, platform::homeDirectory()))
    , m_reveal(reveal ? *reveal : RevealService::desktop())
    , m_picker(&DuplicatesView::pickFolders)
{
    setObjectName(QStringLiteral("duplicatesScreen"));

    QVBoxLayout* page = screenPage(this);
    // The page fills the screen above the bar at its foot.
    auto* outer = static_cast<QVBoxLayout*>(layout());
    // The cast relies on screenPage having given this widget a vertical box as its top layout; the
    // page returned is a layout inside it.
    outer->setSpacing(0);

    page->addWidget(buildHero());
    page->addWidget(buildFolders());
    m_outcome = new CleanOutcomeSlot;
    page->addLayout(m_outcome);
    page->addWidget(buildResults());
    page->addStretch(1);
    outer->addWidget(buildBar());

    // Built here so they exist before the window asks for them; hidden until the header
    // takes them over.
    m_headerActions = new QWidget(this);
    auto* actions = new QHBoxLayout(m_headerActions);
    actions->setContentsMargins(0, 0, 0, 0);
    actions->setSpacing(8);
    m_headerScan = new HeaderButton(HeaderFace::scanOrStop(false), this);
    connect(m_headerScan, &HeaderButton::clicked, this, [this] {
        // One button both starts and stops. The model is asked at the moment of the click, so the
        // action does not depend on the face last drawn.
        if (m_model->isScanning())
            m_model->cancelScan();
        else
            m_model->startScan();
    });
    actions->addWidget(m_headerScan->button());
    // The button itself is marked as shown and only its container is hidden, so it appears as soon
    // as the container does.
    m_headerScan->button()->show();
    m_headerActions->hide();

    // Return and Enter review the choice, as the bar's default button.
    for (const QKeySequence& key : {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}) {
        auto* review = new QShortcut(key, this);
        // The keys work only while the focus is on this screen or inside it, so Return elsewhere
        // in the window is left alone.
        review->setContext(Qt::WidgetWithChildrenShortcut);
        connect(review, &QShortcut::activated, this, [this] {
            // Visibility is tested as well because click() also works on a button that is hidden
            // but enabled.
            if (m_review->isEnabled() && m_bar->isVisible())
                m_review->click();
        });
    }

    DuplicatesViewModel* vm = m_model.get();
    // These four signals share one slot because syncState recomputes everything from the model; it
    // does not matter which came, or in what order.
    for (auto signal : {&CleaningViewModel::isScanningChanged, &CleaningViewModel::hasScannedChanged,
                        &CleaningViewModel::wasInterruptedChanged, &CleaningViewModel::isCleaningChanged})
        connect(vm, signal, this, &DuplicatesView::syncState);
    connect(vm, &DuplicatesViewModel::scanProgressChanged, this, &DuplicatesView::syncProgress);
    connect(vm, &DuplicatesViewModel::rootsChanged, this, &DuplicatesView::syncRoots);
    connect(vm, &DuplicatesViewModel::resultsChanged, this, &DuplicatesView::syncResults);
    connect(vm, &DuplicatesViewModel::selectionChanged, this, &DuplicatesView::syncSelection);
    connect(vm, &DuplicatesViewModel::keepersChanged, this, &DuplicatesView::syncKeepers);
    // A larger page only adds cards at the end, so it goes to appendCards and not through the
    // comparison and rebuild in syncResults.
    connect(vm, &DuplicatesViewModel::visibleGroupCountChanged, this, &DuplicatesView::appendCards);
    m_outcome->follow(vm);
    connect(vm, &CleaningViewModel::showConfirmChanged, this, &DuplicatesView::syncSheet);

    // The signals report later changes only, so whatever the model already holds is drawn once by
    // hand. The connections come first, and all widgets must exist by now, since the syncs use
    // them without checking.
    syncRoots();
    m_outcome->setOutcome(m_model->lastOutcome());
    syncResults();
}

DuplicatesView::~DuplicatesView()
{
    // The widgets read the model, so they go first; the model (a member) after them.
    delete m_sheet;
    // Left to the base class, the children would be deleted only after the members, the model
    // included, and the cards hold a reference to that model.
    deleteChildWidgets(this);
}

QWidget* DuplicatesView::headerActions()
{
    return m_headerActions;
}

// The default for m_picker, which addFolders calls. Cancelling gives an empty list, which the
// caller takes as no change.
std::vector<fs::path> DuplicatesView::pickFolders(QWidget* parent, const fs::path& home)
{
    QFileDialog dialog(nullptr, localized(QStringLiteral("dup.panel.message")), safeDisplayPath(home));
    seatOnWindow(&dialog, parent);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    // Qt's own dialog, so several folders can be chosen at once.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setLabelText(QFileDialog::Accept, localized(QStringLiteral("dup.choose")));
    // The two views are found by the object names Qt gives them, and a dialog in directory mode
    // would otherwise select one folder. This has to follow the option above: a native dialog has
    // no such child widgets, and the loops would find nothing.
    for (QAbstractItemView* view : dialog.findChildren<QAbstractItemView*>(QStringLiteral("listView")))
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    for (QAbstractItemView* view : dialog.findChildren<QAbstractItemView*>(QStringLiteral("treeView")))
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    std::vector<fs::path> folders;
    for (const QString& file : dialog.selectedFiles())
        folders.emplace_back(file.toStdString());
    return folders;
}

void DuplicatesView::addFolders()
{
    // Checked here as well as by disabling the button, so the rule holds for any caller. An empty
    // m_picker makes this a no-op.
    if (m_model->isScanning() || !m_picker)
        return;
    const std::vector<fs::path> folders = m_picker(this, m_model->home());
    if (!folders.empty())
        m_model->addFolders(folders);
}

// ---- building ----

QWidget* DuplicatesView::buildHero()
{
    auto* hero = new Card(28, true);
    auto* row = new QHBoxLayout(hero);
    row->setSpacing(24);
    auto* column = new QVBoxLayout;
    column->setSpacing(8);

    // The card holds the widgets of all its states at once, most of them with empty or zero text
    // for now. syncState fills them and picks which are visible.
    m_eyebrow = new StatusEyebrow(QString(), Theme::accent());
    column->addWidget(m_eyebrow, 0, Qt::AlignLeading);
    m_heroLabel = new ThemedLabel(localized(QStringLiteral("dup.hero.label")), Theme::fontCallout(),
                                  Theme::textSecondary());
    column->addWidget(m_heroLabel);
    m_heroFigure = new FitLabel(formatBytes(0), Theme::font(56, QFont::Black), Theme::textPrimary());
    m_heroFigure->setGradient(Theme::heroGradient());
    m_heroFigure->setAnimatesChanges(true);
    column->addWidget(m_heroFigure);
    m_idleHeadline = new FitLabel(localized(QStringLiteral("dup.hero.idle")), Theme::font(34, QFont::Black),
                                  Theme::textPrimary());
    m_idleHeadline->setGradient(Theme::heroGradient());
    m_idleHeadline->setMaximumLines(3);
    m_idleHeadline->setShrinksForWords(true);
    column->addWidget(m_idleHeadline);

    m_progressBlock = new QWidget;
    auto* progress = new QVBoxLayout(m_progressBlock);
    progress->setContentsMargins(0, 0, 0, 0);
    progress->setSpacing(6);
    // PhaseBar is known only in this source file, so the later uses cast the member back to it.
    // Those casts hold as long as nothing else is stored here.
    m_phaseBar = new PhaseBar;
    progress->addWidget(m_phaseBar);
    m_phaseCaption = new ThemedLabel(QString(), Theme::monospaceFont(11, QFont::Medium), Theme::textSecondary());
    progress->addWidget(m_phaseCaption);
    column->addWidget(m_progressBlock);

    m_summary = new ThemedLabel(QString(), Theme::fontCallout(), Theme::textSecondary());
    m_summary->setWordWrap(true);
    column->addWidget(m_summary);
    m_start = new PrimaryGradientButton(localized(QStringLiteral("dup.start")), u"magnifyingglass"_sym);
    connect(m_start, &QAbstractButton::clicked, this, [this] { m_model->startScan(); });
    column->addSpacing(4);
    column->addWidget(m_start, 0, Qt::AlignLeading);
    row->addLayout(column, 1);

    auto* tile = new IconTile(u"square.on.square"_sym, Theme::accent(), 72, Theme::gradientOrange());
    row->addWidget(tile, 0, Qt::AlignVCenter);
    new SoftShadow(tile, [] {
        QColor color(0xB8, 0x5A, 0x12);
        color.setAlphaF(0.25f);
        return ShadowSpec{color, 14, QPointF(0, 8), 16};
    });
    return hero;
}

QWidget* DuplicatesView::buildFolders()
{
    auto* card = new Card(20, false);
    auto* column = new QVBoxLayout(card);
    column->setSpacing(12);
    auto* header = new QHBoxLayout;
    header->addWidget(new ThemedLabel(localized(QStringLiteral("dup.folders")), Theme::fontHeadline(),
                                      Theme::textPrimary()));
    header->addStretch(1);
    m_reset = new TextButton(localized(QStringLiteral("dup.resetFolders")), Theme::textSecondary(),
                             Theme::fontCallout());
    connect(m_reset, &QAbstractButton::clicked, this, [this] { m_model->resetFolders(); });
    header->addWidget(m_reset);
    // Beside Reset, in the card whose folders it changes.
    m_addFolder = new SoftCapsuleButton(localized(QStringLiteral("dup.addFolder")), u"plus"_sym);
    connect(m_addFolder, &QAbstractButton::clicked, this, &DuplicatesView::addFolders);
    header->addWidget(m_addFolder);
    column->addLayout(header);

    m_chipGrid = new QWidget;
    // The grid is installed on its host widget and not kept in a member; syncRoots reaches it
    // through the host's layout().
    new AdaptiveGridLayout(170, 8, 8, m_chipGrid);
    column->addWidget(m_chipGrid);

    // Smaller files are never compared; said here so an empty result is not read as "no copies at all".
    m_minimumNote = new ThemedLabel(
        localizedFormat(QStringLiteral("dup.minimumSize"), {formatBytes(DuplicatesViewModel::kMinimumFileSize)}),
        Theme::fontCallout(), Theme::textSecondary());
    m_minimumNote->setWordWrap(true);
    column->addWidget(m_minimumNote);
    auto* note = new ThemedLabel(localized(QStringLiteral("dup.libraryExcluded")), Theme::fontCallout(),
                                 Theme::textSecondary());
    note->setWordWrap(true);
    column->addWidget(note);
    return card;
}

QWidget* DuplicatesView::buildResults()
{
    auto* results = new QWidget;
    auto* column = new QVBoxLayout(results);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The idle view, the empty view and the results column share one place. syncState shows at
    // most one of them, and none for a state such as a cancelled scan with nothing found.
    m_idle = new EmptyStateView(u"square.on.square"_sym, localized(QStringLiteral("dup.idle.title")),
                                localized(QStringLiteral("dup.idle.message")));
    m_idle->setMinimumHeight(200);
    column->addWidget(m_idle);
    m_empty = new EmptyStateView(u"checkmark.circle"_sym, localized(QStringLiteral("dup.empty.title")),
                                 localizedFormat(QStringLiteral("dup.empty.minimum"),
                                                 {formatBytes(DuplicatesViewModel::kMinimumFileSize)}));
    m_empty->setMinimumHeight(200);
    column->addWidget(m_empty);

    m_resultsColumn = new QWidget;
    auto* list = new QVBoxLayout(m_resultsColumn);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(12);
    auto* trailing = new QWidget;
    auto* trailingRow = new QHBoxLayout(trailing);
    trailingRow->setContentsMargins(0, 0, 0, 0);
    trailingRow->setSpacing(8);
    m_clearSelection = new TextButton(localized(QStringLiteral("dup.clearSelection")), Theme::textSecondary(),
                                      Theme::fontCallout());
    connect(m_clearSelection, &QAbstractButton::clicked, this, [this] { m_model->clearSelection(); });
    trailingRow->addWidget(m_clearSelection);
    m_selectDuplicates = new SoftCapsuleButton(localized(QStringLiteral("dup.selectDuplicates")), u"checklist"_sym);
    connect(m_selectDuplicates, &QAbstractButton::clicked, this, [this] { m_model->selectDuplicates(); });
    trailingRow->addWidget(m_selectDuplicates);
    m_resultsTitle = new SectionTitle(QString(), trailing);
    list->addWidget(m_resultsTitle);
    list->addWidget(new InfoBanner(InfoBanner::Kind::info, localized(QStringLiteral("dup.selectionHint"))));
    m_truncated = new InfoBanner(InfoBanner::Kind::warning,
                                 localizedFormat(QStringLiteral("dup.truncated"),
                                                 {DuplicatesViewModel::kMaximumCandidates}));
    list->addWidget(m_truncated);
    // The cards have a host and layout of their own, so appendCards can hold this layout still
    // without freezing the heading and banners around it.
    auto* cards = new QWidget;
    m_cardsLayout = new QVBoxLayout(cards);
    m_cardsLayout->setContentsMargins(0, 0, 0, 0);
    m_cardsLayout->setSpacing(12);
    list->addWidget(cards);
    m_showMore = new SoftCapsuleButton(localized(QStringLiteral("dup.showMore")));
    m_showMore->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(m_showMore, &QAbstractButton::clicked, this, [this] { m_model->showMore(); });
    list->addWidget(m_showMore);
    column->addWidget(m_resultsColumn);
    return results;
}

QWidget* DuplicatesView::buildBar()
{
    m_bar = new BarBand;
    auto* row = new QHBoxLayout(m_bar);
    row->setContentsMargins(28, 12, 28, 12);
    row->setSpacing(12);
    m_selectionText = new ThemedLabel(QString(), Theme::fontBodyMedium(), Theme::textPrimary());
    row->addWidget(m_selectionText, 1);
    m_review = new PrimaryGradientButton(localized(QStringLiteral("dup.review")), u"trash"_sym);
    connect(m_review, &QAbstractButton::clicked, this, [this] { m_model->requestReview(); });
    row->addWidget(m_review);
    return m_bar;
}

// ---- following the model ----

QString DuplicatesView::heroFigureText() const
{
    return m_heroFigure->text();
}

bool DuplicatesView::showsIdleHeadline() const
{
    // Asks whether the headline was hidden on purpose, not whether it is on screen, so the answer
    // is right even while the window is not shown. showsProgress and minimumSizeNote work the same
    // way.
    return !m_idleHeadline->isHidden();
}

bool DuplicatesView::showsProgress() const
{
    return !m_progressBlock->isHidden();
}

bool DuplicatesView::progressIndeterminate() const
{
    return static_cast<PhaseBar*>(m_phaseBar)->indeterminate();
}

double DuplicatesView::progressValue() const
{
    return static_cast<PhaseBar*>(m_phaseBar)->value();
}

QString DuplicatesView::progressCaption() const
{
    return m_phaseCaption->text();
}

QString DuplicatesView::summaryText() const
{
    return m_summary->text();
}

QString DuplicatesView::selectionText() const
{
    return m_selectionText->text();
}

QString DuplicatesView::minimumSizeNote() const
{
    return m_minimumNote->isHidden() ? QString() : m_minimumNote->text();
}

EmptyStateView* DuplicatesView::emptyState() const
{
    // Answers from the state syncState last applied, not from the model, so it matches what is
    // displayed. Without a default case, a compiler that checks enum switches can point out a
    // state added later.
    switch (m_shownResults) {
    case DuplicatesViewModel::ResultsView::idle:
        return m_idle;
    case DuplicatesViewModel::ResultsView::empty:
        return m_empty;
    case DuplicatesViewModel::ResultsView::nothing:
    case DuplicatesViewModel::ResultsView::results:
    case DuplicatesViewModel::ResultsView::cancelledEmpty:
        return nullptr;
    }
    return nullptr;
}

// Redraws the whole state from the model and keeps no memory of the previous one, so it can be
// called at any time and repeatedly. A new widget that depends on scanning, cleaning or folders
// belongs here.
void DuplicatesView::syncState()
{
    const DuplicatesViewModel& vm = *m_model;
    const bool scanning = vm.isScanning();
    const bool trashing = vm.isCleaning();
    const bool noRoots = vm.roots().empty();

    using Status = DuplicatesViewModel::Status;
    const Status status = vm.status();
    m_eyebrow->setVisible(status != Status::none);
    m_eyebrow->setText(vm.statusText());
    switch (status) {
    case Status::none:
    case Status::scanning:
        m_eyebrow->setColor(Theme::accent());
        break;
    case Status::cancelled:
        m_eyebrow->setColor(Theme::warning());
        break;
    case Status::done:
        m_eyebrow->setColor(Theme::success());
        break;
    }

    // The figure replaces the idle headline as soon as a first scan starts and stays once one has
    // been recorded. The two are never visible together.
    const bool figure = vm.hasScanned() || scanning;
    m_heroLabel->setVisible(figure);
    m_heroFigure->setVisible(figure);
    m_idleHeadline->setVisible(!figure);
    m_heroFigure->setText(formatBytes(vm.wastedBytes()));
    m_progressBlock->setVisible(scanning);
    m_summary->setVisible(!scanning && vm.hasScanned());
    m_summary->setText(localizedFormat(QStringLiteral("dup.summary"),
                                       {qint64(vm.groups().size()), vm.duplicateCount()}));
    // The large start button serves the time before the first scan; after that the header's button
    // starts further ones.
    m_start->setVisible(!scanning && !vm.hasScanned());
    m_start->setEnabled(!noRoots && !trashing);

    m_reset->setEnabled(!scanning);
    for (FolderChip* chip : m_chips)
        chip->setRemoveEnabled(!scanning);
    m_addFolder->setEnabled(!scanning);
    if (m_headerScan) {
        m_headerScan->setFace(HeaderFace::scanOrStop(scanning));
        // While scanning the button means stop, so it must stay enabled whatever the folders.
        // Otherwise it starts a scan, which needs at least one folder and no cleaning under way.
        m_headerScan->setEnabled(scanning || (!noRoots && !trashing));
    }

    m_shownResults = vm.resultsView();
    using RV = DuplicatesViewModel::ResultsView;
    m_idle->setVisible(m_shownResults == RV::idle);
    m_empty->setVisible(m_shownResults == RV::empty);
    m_resultsColumn->setVisible(m_shownResults == RV::results);
    m_truncated->setVisible(vm.truncated());
    m_selectDuplicates->setEnabled(!trashing);
    // With 120 groups and 50 visible the button shows; once the visible count reaches 120 it goes.
    // appendCards repeats this test, as a larger page does not pass through here.
    m_showMore->setVisible(vm.visibleGroupCount() < int(vm.groups().size()));

    m_bar->setVisible(!vm.groups().empty());
    // syncSelection applies the same three conditions when the choice changes; the two must be
    // kept alike, or the button's state would depend on which ran last.
    m_review->setEnabled(vm.selectedCount() > 0 && !trashing && !scanning);
    syncProgress();
}

void DuplicatesView::syncProgress()
{
    // Progress signals come straight here, which spares a full syncState for each step of a scan.
    // A null share is not needed: the display struct says whether the value counts.
    const DuplicatesViewModel::PhaseDisplay shown = DuplicatesViewModel::phaseDisplay(m_model->scanProgress());
    static_cast<PhaseBar*>(m_phaseBar)->show(shown.indeterminate, shown.value);
    m_phaseCaption->setText(shown.caption);
}

void DuplicatesView::syncRoots()
{
    // Later, not now: the change may come from a chip's own remove button, still in its click.
    for (FolderChip* chip : m_chips) {
        m_chipGrid->layout()->removeWidget(chip);
        chip->hide();
        chip->deleteLater();
    }
    // The old chips live until the event loop deletes them, so their pointers are dropped now;
    // syncState, called below, walks this list.
    m_chips.clear();
    QLayout* grid = m_chipGrid->layout();
    for (const fs::path& root : m_model->roots()) {
        auto* chip = new FolderChip(root, DuplicatesViewModel::chipName(root), m_model->chipNote(root));
        // The path is captured by value. The loop variable refers into the model's own list, which
        // changes when the folder is removed.
        connect(chip, &FolderChip::removeClicked, this, [this, root] { m_model->removeFolder(root); });
        grid->addWidget(chip);
        m_chips.push_back(chip);
    }
    m_chipGrid->setVisible(!m_chips.empty());
    // Gives the new chips their remove state and updates the start buttons, which are disabled
    // when no folder is left.
    syncState();
}

void DuplicatesView::syncResults()
{
    const DuplicatesViewModel& vm = *m_model;
    m_resultsTitle->setText(localizedFormat(QStringLiteral("dup.results"), {qint64(vm.groups().size())}));

    // Rebuilt only when the listed groups changed; a new end time or a stop keeps the cards.
    const std::size_t shown = std::min<std::size_t>(vm.groups().size(), std::size_t(std::max(0, vm.visibleGroupCount())));
    // A group is compared by its id and its number of files. For example, a group going from 3
    // files to 2 differs from the noted pair and rebuilds the cards, while an identical list keeps
    // them and the widgets in them.
    std::vector<std::pair<QString, std::size_t>> groups;
    groups.reserve(shown);
    for (std::size_t i = 0; i < shown; ++i)
        groups.emplace_back(vm.groups()[i].id, vm.groups()[i].files.size());
    if (groups != m_shownGroups) {
        // Painting is held so that the emptied list is not seen between dropping the old cards and
        // adding the new ones.
        setUpdatesEnabled(false);
        for (DuplicateGroupCard* card : m_cards) {
            m_cardsLayout->removeWidget(card);
            card->hide();
            card->deleteLater();
        }
        m_cards.clear();
        // Must be emptied together with the cards: appendCards adds to both, and leftovers here
        // would make each later comparison fail and rebuild the list again.
        m_shownGroups.clear();
        appendCards();
        setUpdatesEnabled(true);
    }
    syncSelection();
    syncState();
}

void DuplicatesView::appendCards()
{
    const DuplicatesViewModel& vm = *m_model;
    // The count is raised to 0 before the conversion, as a negative one would become a huge
    // unsigned number and pass for all groups.
    const std::size_t shown = std::min<std::size_t>(vm.groups().size(), std::size_t(std::max(0, vm.visibleGroupCount())));
    // Each card shown on its own would lay out the whole list again, the cards already there
    // (thousands of rows in a large group) included: the page's cards are shown with the list's
    // layout held, then laid out once.
    const bool visible = m_cardsLayout->parentWidget() && m_cardsLayout->parentWidget()->isVisible();
    if (visible)
        m_cardsLayout->setEnabled(false);
    // Continues after the cards already there: with 20 cards and 40 groups to show, it builds 20
    // to 39. This relies on the existing cards matching the first groups in order, which
    // syncResults ensures by clearing them when the list differs.
    for (std::size_t i = m_cards.size(); i < shown; ++i) {
        const DuplicateGroup& group = vm.groups()[i];
        auto* card = new DuplicateGroupCard(*m_model, group.id, m_reveal);
        m_cardsLayout->addWidget(card);
        if (visible)
            card->show();
        m_cards.push_back(card);
        // Noted along with the card, so the next syncResults finds the longer list unchanged and
        // does not rebuild it.
        m_shownGroups.emplace_back(group.id, group.files.size());
    }
    if (visible) {
        // Enabling a layout does not lay it out, so the one pass for all the new cards is asked
        // for explicitly.
        m_cardsLayout->setEnabled(true);
        m_cardsLayout->activate();
    }
    m_showMore->setVisible(vm.visibleGroupCount() < int(vm.groups().size()));
}

void DuplicatesView::syncSelection()
{
    const DuplicatesViewModel& vm = *m_model;
    const int count = vm.selectedCount();
    m_selectionText->setText(localizedFormat(QStringLiteral("dup.selected"), {qint64(count), formatBytes(vm.selectedBytes())}));
    m_clearSelection->setVisible(count > 0);
    m_review->setEnabled(count > 0 && !vm.isCleaning() && !vm.isScanning());
    // Cards already built are told to redraw, whichever group changed, because the signal does not
    // say which file was chosen.
    for (DuplicateGroupCard* card : m_cards)
        card->repaintRows();
}

void DuplicatesView::syncKeepers()
{
    for (DuplicateGroupCard* card : m_cards)
        card->refreshKeeper();
}

CleanOutcomeBanner* DuplicatesView::outcomeBanner() const
{
    return m_outcome->banner();
}

void DuplicatesView::syncSheet()
{
    // Compares the model's wish with the sheet at hand. If both agree nothing happens, so a
    // repeated signal neither opens a second sheet nor closes one twice.
    if (m_model->showConfirm() && !m_sheet) {
        DuplicatesViewModel* vm = m_model.get();
        // The sheet's buttons only call the model and never close the sheet; it goes when the
        // model's flag falls and this method runs again. The callbacks hold the bare model
        // pointer, which is why the destructor deletes the sheet before the model.
        m_sheet = new DuplicatesReviewSheet(
            vm->pending(), vm->groups(), [vm](const DuplicateGroup& group) { return vm->keeper(group); },
            [vm] { vm->moveToTrash(); }, [vm] { vm->cancelReview(); }, this);
        m_sheet->open();
    } else if (!m_model->showConfirm() && m_sheet) {
        DuplicatesReviewSheet* sheet = m_sheet;
        // Cleared before closing, so a call arriving during close() finds no sheet to close again.
        // The deletion is deferred because this may be running inside a click on one of the
        // sheet's own buttons.
        m_sheet = nullptr;
        sheet->close();
        sheet->deleteLater();
    }
}
