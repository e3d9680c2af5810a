/*
 * Builds the confirmation sheet and keeps its widgets in step with the removal mode and the
 * acknowledgement. The constructor lays out the column once, and refresh() then fills in what
 * depends on the mode. A mode from the picker, setMode() or showEvent() passes through
 * changeMode(), which settles the acknowledgement, refreshes the widgets and then emits
 * modeChanged. ConfirmSheetLogic decides from the mode and the acknowledgement whether Confirm is
 * enabled. The item rows are painted by a delegate that reads CleanableItem pointers from the
 * model.
 */
#include "ui/ConfirmCleanSheet.h"

#include "common/Formatters.h"
#include "common/Localized.h"
#include "ui/CheckBox.h"
#include "ui/CheckListView.h"
#include "ui/CleanableItemModel.h"
#include "ui/FaintBox.h"
#include "ui/DisplayText.h"
#include "ui/InfoBanner.h"
#include "ui/PrimaryGradientButton.h"
#include "ui/SafetyBadge.h"
#include "ui/SegmentedControl.h"
#include "ui/SymbolView.h"
#include "ui/Symbols.h"
#include "ui/Theme.h"
#include "ui/ThemedLabel.h"

#include <QCheckBox>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Used twice: as the fixed width of the sheet and as the width refit() measures the height for.
// The two must agree, or wrapped text would be cut off or leave a gap.
constexpr int kWidth = 560;
constexpr int kListHeight = 180;
constexpr int kRowSpacing = 6;

QFont nameFont() { return Theme::font(11); }
QFont pathFont() { return Theme::font(10); }
QFont sizeFont()
{
    QFont font = Theme::font(11);
    return font;
}

// One line per item: compact safety badge, the name over its path (middle elided, the path
// always left to right), and the size at the trailing edge.
class ConfirmItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The height must not depend on the index, because the list is set to uniform item sizes. The
    // taller of the text block and the badge counts, rounded up: a 25.2 text block beside an 18
    // badge would give 26 + 6 = 32.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        const qreal text = QFontMetricsF(nameFont()).height() + 1 + QFontMetricsF(pathFont()).height();
        const qreal badge = SafetyBadge::sizeFor(SafetyLevel::safe, true).height();
        return QSize(200, int(std::ceil(std::max(text, badge))) + kRowSpacing);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The model hands out a pointer to the item; a row without one is left blank.
        const auto* item = index.data(CleanableItemModel::ItemRole).value<const CleanableItem*>();
        if (!item)
            return;
        const ColorScheme scheme = option.widget ? schemeOf(*option.widget) : ColorScheme::light;
        const Qt::LayoutDirection direction = option.direction;
        const QRect area = option.rect.adjusted(6, kRowSpacing / 2, -10, -kRowSpacing / 2);
        // The rectangles below are worked out as if for left-to-right, and this mirrors each
        // within the area at the moment of drawing. Mirror only here, since later parts are
        // measured from the unmirrored ones. toRect() also rounds to whole pixels.
        const auto place = [&](QRectF r) { return QRectF(QStyle::visualRect(direction, area, r.toRect())); };

        // The view paints its rows with one painter, so the font, pen, hint and layout direction
        // set here must be undone before the next row.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QSizeF badgeSize = SafetyBadge::sizeFor(item->safety, true);
        // QRect::center() works in whole pixels: for an area 27 high starting at 0 it gives 13,
        // and the added half reaches the true middle, 13.5.
        const QRectF badge(area.left(), area.center().y() - badgeSize.height() / 2 + 0.5, badgeSize.width(),
                           badgeSize.height());
        SafetyBadge::paint(*painter, place(badge), item->safety, true, scheme, direction);

        const QString size = formatBytes(item->sizeBytes);
        const qreal sizeWidth = QFontMetricsF(sizeFont()).horizontalAdvance(size) + 1;
        const QRectF sizeRect(area.right() - sizeWidth, area.top(), sizeWidth, area.height());
        painter->setFont(sizeFont());
        painter->setPen(Theme::textSecondary().resolve(scheme));
        painter->drawText(place(sizeRect), Qt::AlignVCenter | Qt::AlignHCenter, size);

        const qreal textLeft = badge.right() + 8;
        // The text gets what the badge and the size leave over, with 8 pixels of air on both
        // sides. In a very narrow row that could go below zero, hence the floor.
        const qreal textWidth = std::max<qreal>(0, sizeRect.left() - 8 - textLeft);
        const QFontMetricsF nameMetrics(nameFont());
        const QFontMetricsF pathMetrics(pathFont());
        const qreal blockHeight = nameMetrics.height() + 1 + pathMetrics.height();
        const qreal top = area.center().y() - blockHeight / 2 + 0.5;
        // AlignAbsolute stops Qt from swapping left and right by the painter's layout direction,
        // which is changed below for the name and the path. The side is therefore chosen here from
        // the layout's own direction.
        const Qt::Alignment leading = Qt::AlignVCenter | Qt::AlignAbsolute |
                                      (direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
        painter->setFont(nameFont());
        painter->setPen(Theme::textPrimary().resolve(scheme));
        // A name reads in its own direction (so its ellipsis stays at its end); only its place
        // follows the layout.
        painter->setLayoutDirection(Qt::LayoutDirectionAuto);
        painter->drawText(place(QRectF(textLeft, top, textWidth, nameMetrics.height())), leading,
                          nameMetrics.elidedText(CleanableItemModel::shownName(*item), Qt::ElideRight, textWidth));
        painter->setFont(pathFont());
        painter->setPen(Theme::textSecondary().resolve(scheme));
        painter->setLayoutDirection(Qt::LeftToRight);
        painter->drawText(place(QRectF(textLeft, top + nameMetrics.height() + 1, textWidth, pathMetrics.height())),
                          leading, pathMetrics.elidedText(safeDisplayPath(item->url), Qt::ElideMiddle, textWidth));
        painter->restore();
    }
};

} // namespace

// The summary is computed from m_items, not from the parameter, which has been moved from by then;
// m_items must stay declared before m_summary. The mode is stored as given and only constrained in
// showEvent().
ConfirmCleanSheet::ConfirmCleanSheet(std::vector<CleanableItem> items, RemovalMode mode, bool allowPermanent,
                                     bool forcePermanent, std::function<void()> onConfirm,
                                     std::function<void()> onCancel, QWidget* parent)
    : Sheet(std::move(onCancel), parent)
    , m_items(std::move(items))
    , m_logic(allowPermanent, forcePermanent)
    , m_summary(ConfirmSheetLogic::summarize(m_items))
    , m_mode(mode)
    , m_onConfirm(std::move(onConfirm))
{
    setFixedWidth(kWidth);
    setAutoFillBackground(true);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);

    // Header: the mode's symbol beside the title and the summary.
    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    m_icon = new SymbolView(u"trash.fill"_sym, Theme::accent(), 30);
    header->addWidget(m_icon);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(new ThemedLabel(localized(QStringLiteral("comp.confirm.title")), Theme::font(17, QFont::Bold),
                                      Theme::textPrimary()));
    setHeading(localized(QStringLiteral("comp.confirm.title")));
    auto* summary = new ThemedLabel(summaryText(), Theme::fontCallout(), Theme::textSecondary());
    titles->addWidget(summary);
    header->addLayout(titles, 1);
    column->addLayout(header);

    // Mode: a fixed label when the removal is always permanent, else the picker.
    auto* modeColumn = new QVBoxLayout;
    modeColumn->setSpacing(8);
    // On this branch m_picker stays null, which refresh() checks for.
    if (forcePermanent) {
        auto* forced = new QHBoxLayout;
        forced->setSpacing(6);
        forced->addWidget(new SymbolView(u"trash.slash.fill"_sym, Theme::danger(), 16));
        forced->addWidget(new ThemedLabel(localized(QStringLiteral("removal.perm.title")), Theme::fontBodyMedium(),
                                          Theme::danger()));
        forced->addStretch(1);
        modeColumn->addLayout(forced);
    } else {
        // The segments follow the order of offeredModes(), so a segment's index is also the index
        // of its mode. The handler below and refresh() both rely on that.
        QStringList titles;
        for (RemovalMode offered : m_logic.offeredModes())
            titles << localized(titleKey(offered));
        m_picker = new SegmentedControl(titles);
        m_picker->setAccessibleName(localized(QStringLiteral("comp.confirm.removalMode")));
        if (titles.size() == 1)
            m_picker->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        modeColumn->addWidget(m_picker, 0, Qt::AlignLeading);
        connect(m_picker, &SegmentedControl::currentChanged, this, [this](int index) {
            const std::vector<RemovalMode> offered = m_logic.offeredModes();
            // An index outside the offered modes, such as -1 for no segment, is ignored.
            if (index >= 0 && index < int(offered.size()))
                changeMode(offered[std::size_t(index)]);
        });
    }
    m_explanation = new ThemedLabel(QString(), Theme::fontCallout(), Theme::textSecondary());
    m_explanation->setWordWrap(true);
    modeColumn->addWidget(m_explanation);
    column->addLayout(modeColumn);

    // At most one banner: risky outweighs caution.
    switch (m_summary.highestSafety) {
    // m_banner stays null here, so safetyBanner() returns null for a sheet with nothing to warn
    // about.
    case SafetyLevel::safe:
        break;
    case SafetyLevel::caution:
        m_banner = new InfoBanner(InfoBanner::Kind::warning, localized(QStringLiteral("comp.confirm.cautionBanner")));
        break;
    case SafetyLevel::risky:
        m_banner = new InfoBanner(InfoBanner::Kind::danger, localized(QStringLiteral("comp.confirm.riskyBanner")));
        break;
    }
    if (m_banner)
        column->addWidget(m_banner);

    // The items, every one of them, in a fixed-height box; only visible rows are painted.
    auto* listColumn = new QVBoxLayout;
    listColumn->setSpacing(4);
    listColumn->addWidget(new ThemedLabel(localized(QStringLiteral("comp.confirm.itemsToDelete")),
                                          Theme::font(12, QFont::DemiBold), Theme::textPrimary()));
    auto* box = new FaintBox;
    box->setFixedHeight(kListHeight);
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(0, 4, 0, 4);
    m_model = new CleanableItemModel(m_items, this);
    m_model->setTickable(false);
    m_list = new CheckListView;
    m_list->setAccessibleName(localized(QStringLiteral("comp.confirm.itemsToDelete")));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new ConfirmItemDelegate(m_list));
    // The view measures one row and reuses its size for the others, which keeps a long list quick
    // to lay out. It holds only while ConfirmItemDelegate::sizeHint() ignores its index.
    m_list->setUniformItemSizes(true);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    // Keeps the list out of the Tab order, so the keyboard moves between the controls that change
    // or end the sheet.
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A bar that is always there keeps the row width the same for few items and for many.
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_list->setAutoFillBackground(false);
    m_list->viewport()->setAutoFillBackground(false);
    boxLayout->addWidget(m_list);
    listColumn->addWidget(box);
    column->addLayout(listColumn);

    auto* acknowledge = new CheckBox(localized(QStringLiteral("comp.confirm.acknowledge")));
    acknowledge->setFont(Theme::fontCallout());
    // A whole sentence, longer in some languages than the sheet is wide.
    acknowledge->setWordWrap(true);
    m_acknowledge = acknowledge;
    // Ticking the box arrives at setAcknowledged() through this signal, and so does a tick changed
    // from code.
    connect(m_acknowledge, &QCheckBox::toggled, this, &ConfirmCleanSheet::setAcknowledged);
    column->addWidget(m_acknowledge);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addStretch(1);
    m_cancel = new SoftCapsuleButton(localized(QStringLiteral("common.cancel")));
    connect(m_cancel, &QAbstractButton::clicked, this, &ConfirmCleanSheet::reject);
    buttons->addWidget(m_cancel);
    m_confirm = new PrimaryGradientButton(QString());
    // The rule is asked again at the click rather than trusting the button's enabled state. The
    // sheet stays open afterwards; ending it is up to the callback's owner.
    connect(m_confirm, &QAbstractButton::clicked, this, [this] {
        if (canConfirm() && m_onConfirm)
            m_onConfirm();
    });
    buttons->addWidget(m_confirm);
    setDefaultButton(m_confirm);
    column->addLayout(buttons);
    // The pair stands at one height: the secondary capsule takes the primary's.
    m_cancel->setMinimumCapsuleHeight(m_confirm->sizeHint().height());

    // Must come after the widgets are made: refresh() uses the icon, explanation, checkbox and
    // button without null checks.
    refresh();
}

ConfirmCleanSheet::~ConfirmCleanSheet() = default;

QAbstractButton* ConfirmCleanSheet::confirmButton() const
{
    return m_confirm;
}

QString ConfirmCleanSheet::summaryText() const
{
    return localizedFormat(QStringLiteral("comp.confirm.summary"), {m_summary.count, formatBytes(m_summary.totalBytes)});
}

QString ConfirmCleanSheet::headerSymbol() const
{
    return m_mode == RemovalMode::permanentDelete ? u"trash.slash.fill"_sym : u"trash.fill"_sym;
}

bool ConfirmCleanSheet::canConfirm() const
{
    return m_logic.canConfirm(!m_items.empty(), m_mode, m_acknowledged);
}

// Takes the same path as the picker, so modeChanged is emitted for the caller's own change too.
// The mode is not constrained here; canConfirm() refuses one that is not allowed.
void ConfirmCleanSheet::setMode(RemovalMode mode)
{
    changeMode(mode);
}

void ConfirmCleanSheet::changeMode(RemovalMode mode)
{
    // Setting the current mode again does nothing, so a caller that answers modeChanged with
    // setMode() does not start a loop.
    if (mode == m_mode)
        return;
    const RemovalMode old = m_mode;
    // The new mode must be stored before setAcknowledged(), which decides through canConfirm()
    // whether the button is enabled.
    m_mode = mode;
    setAcknowledged(ConfirmSheetLogic::acknowledgementAfterChange(m_acknowledged, old, mode));
    refresh();
    // Emitted last, so a listener that reads the sheet sees the new mode, acknowledgement and
    // button together.
    emit modeChanged(mode);
}

void ConfirmCleanSheet::setAcknowledged(bool acknowledged)
{
    m_acknowledged = acknowledged;
    // setChecked() emits toggled and re-enters this method. The value is stored first, so the
    // inner call finds the box and the member equal and goes no further.
    if (m_acknowledge->isChecked() != acknowledged)
        m_acknowledge->setChecked(acknowledged);
    m_confirm->setEnabled(canConfirm());
}

void ConfirmCleanSheet::refresh()
{
    const bool permanent = m_mode == RemovalMode::permanentDelete;
    m_icon->setSymbol(headerSymbol());
    m_icon->setColor(permanent ? Theme::danger() : Theme::accent());
    if (m_picker) {
        const std::vector<RemovalMode> offered = m_logic.offeredModes();
        const auto at = std::find(offered.begin(), offered.end(), m_mode);
        // A mode the picker does not offer (before the sheet is shown) leaves it on Trash.
        const QSignalBlocker quiet(m_picker);
        // Index 0 is Trash in each list that offeredModes() gives when there is a picker. The
        // signals are blocked because this move must not come back through currentChanged as a
        // choice by the user.
        m_picker->setCurrentIndex(at == offered.end() ? 0 : int(at - offered.begin()));
    }
    m_explanation->setText(explanation(m_mode));
    // A hidden checkbox takes no room in the column, so the sheet's height changes with the mode
    // and refit() has to follow.
    m_acknowledge->setVisible(permanent);
    m_confirm->setText(localized(permanent ? QStringLiteral("comp.confirm.permanentDelete")
                                           : QStringLiteral("common.moveToTrash")));
    m_confirm->setTint(permanent ? std::optional<ThemeColor>(Theme::danger()) : std::nullopt);
    m_confirm->setAccessibleDescription(permanent ? localized(QStringLiteral("removal.perm.explain")) : QString());
    m_confirm->setEnabled(canConfirm());
    m_confirm->updateGeometry();
    refit();
}

void ConfirmCleanSheet::refit()
{
    // Activating the layout first brings its cached sizes up to date with the new texts and
    // visibility. The wrapped labels make the height depend on the width, so it is asked for at
    // kWidth.
    if (QLayout* column = layout()) {
        column->activate();
        setFixedHeight(column->hasHeightForWidth() ? column->totalHeightForWidth(kWidth) : column->totalSizeHint().height());
    }
}

void ConfirmCleanSheet::showEvent(QShowEvent* event)
{
    // The allowed mode first, so the focus starts on Confirm only when it can be pressed.
    changeMode(m_logic.constrainedMode(m_mode));
    Sheet::showEvent(event);
    // changeMode() returns early when the mode was already allowed, so the height is measured here
    // in either case.
    refit();
}
