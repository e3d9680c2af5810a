/*
 * Shows the items of one scanned category with tick boxes, the space the ticked ones would free,
 * and buttons to close or clean. Ticks go through CleanableItemModel, whose selectionChanged
 * signal runs refresh(); that recomputes the count, the byte total and the button state from
 * m_result, so no running totals are kept. ReviewRow draws and measures the list rows with the
 * sheet's side margin. Cleaning itself is left to the callback given to the constructor.
 */
#include "ui/CategoryReviewSheet.h"

#include "common/Formatters.h"
#include "common/Localized.h"
#include "models/CleanCategoryID.h"
#include "ui/CheckBox.h"
#include "ui/CheckListView.h"
#include "ui/CleanableItemModel.h"
#include "ui/CleanableItemRow.h"
#include "ui/Divider.h"
#include "ui/EmptyStateView.h"
#include "ui/IconTile.h"
#include "ui/PrimaryGradientButton.h"
#include "ui/RevealService.h"
#include "ui/RiskBadge.h"
#include "ui/Symbols.h"
#include "ui/Theme.h"
#include "ui/ThemedLabel.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QListView>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace {

constexpr int kSide = 24;

// Counts ticked items whatever their size, unlike freedBytes(), which skips sizes of zero or less.
std::size_t selectedCount(const CategoryScanResult& result)
{
    return std::size_t(std::count_if(result.items.begin(), result.items.end(),
                                     [](const CleanableItem& item) { return item.isSelected; }));
}

// The item row inset by the sheet's side padding, with a faint divider under every row.
class ReviewRow : public CleanableItemRow {
public:
    using CleanableItemRow::CleanableItemRow;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const auto* item = index.data(CleanableItemModel::ItemRole).value<const CleanableItem*>();
        const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
        // The viewport's width is preferred because it leaves out the scroll bar; without a view
        // the option's rectangle has to do.
        const int width = view ? view->viewport()->width() : option.rect.width();
        if (!item)
            return QSize(width, 0);
        // Must agree with inset(): the text is measured 48 narrower than the row, and the extra 1
        // is the divider's line. A 640 wide viewport measures the item at 592.
        return QSize(width, int(heightFor(*item, width - 2 * kSide)) + 1);
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        CleanableItemRow::paint(painter, inset(option), index);
        // The bottom pixel row, which inset() keeps clear of the item.
        QRect line(option.rect.left(), option.rect.bottom(), option.rect.width(), 1);
        // The divider starts in line with the item on the reading side and runs to the edge on the
        // other, so right to left trims its right end.
        if (option.direction == Qt::RightToLeft)
            line.setRight(line.right() - kSide);
        else
            line.setLeft(line.left() + kSide);
        const ColorScheme scheme = option.widget ? schemeOf(*option.widget) : ColorScheme::light;
        painter->fillRect(line, Theme::stroke().resolve(scheme, 0.4));
    }
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override
    {
        // The base class gets the same inset rectangle as in paint(); with the full one, clicks
        // would be matched against positions 24 away from what is drawn.
        return CleanableItemRow::editorEvent(event, model, inset(option), index);
    }
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override
    {
        return CleanableItemRow::helpEvent(event, view, inset(option), index);
    }

private:
    static QStyleOptionViewItem inset(const QStyleOptionViewItem& option)
    {
        QStyleOptionViewItem inner = option;
        // A row of 640 by 49 becomes an item of 592 by 48, starting 24 in, with the last pixel row
        // left for the divider.
        inner.rect = option.rect.adjusted(kSide, 0, -kSide, -1);
        return inner;
    }
};

} // namespace

CategoryReviewSheet::CategoryReviewSheet(CategoryScanResult& result, std::function<void()> onClean,
                                         std::function<void()> onClose, QWidget* parent)
    : CategoryReviewSheet(result, std::move(onClean), std::move(onClose), RevealService::desktop(), parent)
{
}

CategoryReviewSheet::CategoryReviewSheet(CategoryScanResult& result, std::function<void()> onClean,
                                         std::function<void()> onClose, RevealService& reveal, QWidget* parent)
    : Sheet(std::move(onClose), parent)
    , m_result(result)
    , m_onClean(std::move(onClean))
{
    setFixedSize(640, 560);
    setAutoFillBackground(true);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    const CleanCategory& category = m_result.category;
    auto* header = new QHBoxLayout;
    header->setContentsMargins(kSide, kSide, kSide, kSide);
    header->setSpacing(12);
    header->addWidget(new IconTile(category.systemImage, Theme::tint(category.group), 40));
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto* title = new ThemedLabel(localized(titleKey(category.id)), Theme::fontTitle(),
                                  Theme::textPrimary());
    auto* subtitle = new ThemedLabel(localized(subtitleKey(category.id)),
                                     Theme::fontCallout(), Theme::textSecondary());
    subtitle->setWordWrap(true);
    titles->addWidget(title);
    titles->addWidget(subtitle);
    setHeading(title->text());
    header->addLayout(titles, 1);
    header->addWidget(new RiskBadge(category.defaultSafety));
    column->addLayout(header);
    column->addWidget(new Divider);

    // Created for an empty result too, since the selectionChanged connection below is made in both
    // cases.
    m_model = new CleanableItemModel(m_result.items, this);
    // An empty result gets a placeholder and no select-all box, count or list, which is why
    // refresh() tests the box and the count before using them.
    if (m_result.items.empty()) {
        auto* emptyArea = new QVBoxLayout;
        emptyArea->setContentsMargins(0, 8, 0, 8);
        m_empty = new EmptyStateView(u"checkmark.circle"_sym, localized(QStringLiteral("comp.review.empty")));
        m_empty->setFixedHeight(280);
        emptyArea->addWidget(m_empty);
        emptyArea->addStretch(1);
        column->addLayout(emptyArea, 1);
    } else {
        // Select-all stays above the list, so it is at hand however far the list scrolls.
        auto* selectRow = new QHBoxLayout;
        selectRow->setContentsMargins(kSide, 8, kSide, 8);
        m_selectAll = new CheckBox(localized(QStringLiteral("common.selectAll")));
        m_selectAll->setFont(Theme::fontCallout());
        selectRow->addWidget(m_selectAll);
        selectRow->addStretch(1);
        m_count = new ThemedLabel(QString(), Theme::fontCallout(), Theme::textSecondary());
        selectRow->addWidget(m_count);
        column->addLayout(selectRow);
        // The user's tick sets every item to it; a partial selection shows the box unticked.
        connect(m_selectAll, &QCheckBox::clicked, this, [this](bool checked) { m_model->setAllSelected(checked); });

        m_list = new CheckListView;
        m_list->setAccessibleName(localized(titleKey(category.id)));
        m_list->setModel(m_model);
        // A view does not take ownership of its delegate, so the list is made the parent to have
        // it deleted along with the list.
        auto* rows = new ReviewRow(reveal, m_list);
        m_list->setItemDelegate(rows);
        rows->handleKeysOf(*m_list);
        // A tick is the item's own isSelected flag, so the view's separate row selection is
        // switched off.
        m_list->setSelectionMode(QAbstractItemView::NoSelection);
        m_list->setFrameShape(QFrame::NoFrame);
        m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        // Without tracking, the list would get mouse moves only while a button is held down.
        m_list->setMouseTracking(true);
        m_list->setAutoFillBackground(false);
        m_list->viewport()->setAutoFillBackground(false);
        // Row heights depend on the viewport's width, so rows have to be laid out again when that
        // width changes, for example when the scroll bar appears.
        m_list->setResizeMode(QListView::Adjust);
        column->addWidget(m_list, 1);
    }
    connect(m_model, &CleanableItemModel::selectionChanged, this, &CategoryReviewSheet::refresh);
    column->addWidget(new Divider);

    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(kSide, kSide, kSide, kSide);
    footer->setSpacing(10);
    auto* freedColumn = new QVBoxLayout;
    freedColumn->setSpacing(1);
    QFont headline = Theme::fontHeadline();
    m_freed = new ThemedLabel(QString(), headline, Theme::textPrimary());
    freedColumn->addWidget(m_freed);
    freedColumn->addWidget(
        new ThemedLabel(localized(QStringLiteral("comp.review.freedCaption")), Theme::fontCaption(), Theme::textSecondary()));
    footer->addLayout(freedColumn);
    footer->addStretch(1);
    m_close = new SoftCapsuleButton(localized(QStringLiteral("common.close")));
    connect(m_close, &QAbstractButton::clicked, this, &CategoryReviewSheet::reject);
    footer->addWidget(m_close);
    m_clean = new PrimaryGradientButton(localized(QStringLiteral("common.clean")), u"trash"_sym);
    connect(m_clean, &QAbstractButton::clicked, this, [this] {
        // The count is checked again at the click, and an empty callback is skipped because
        // calling an empty std::function throws.
        if (selectedCount(m_result) > 0 && m_onClean)
            m_onClean();
    });
    footer->addWidget(m_clean);
    // Needs both buttons to exist, as the close button takes its minimum height from the clean
    // button's size hint.
    m_close->setMinimumCapsuleHeight(m_clean->sizeHint().height());
    column->addLayout(footer);

    // Comes last because it uses the footer's widgets; it fills the labels created blank above and
    // sets the clean button's first state.
    refresh();
}

QAbstractButton* CategoryReviewSheet::cleanButton() const
{
    return m_clean;
}

QString CategoryReviewSheet::countText() const
{
    const auto selected = qint64(selectedCount(m_result));
    return localizedFormat(QStringLiteral("comp.review.selectedCount"), {selected, qint64(m_result.items.size())});
}

qint64 CategoryReviewSheet::freedBytes(const CategoryScanResult& result)
{
    // The sum stops at the largest qint64 instead of overflowing. Comparing with kMax - sum cannot
    // overflow itself, as sum stays between 0 and kMax: at kMax - 10, an item of 25 exceeds the
    // remaining 10 and the result is kMax.
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    qint64 sum = 0;
    for (const CleanableItem& item : result.items)
        if (item.isSelected && item.sizeBytes > 0)
            sum = item.sizeBytes > kMax - sum ? kMax : sum + item.sizeBytes;
    return sum;
}

QString CategoryReviewSheet::freedText() const
{
    return formatBytes(freedBytes(m_result));
}

void CategoryReviewSheet::refresh()
{
    // setChecked() does not emit clicked, the signal the box is connected through, so updating it
    // here does not set the items again.
    if (m_selectAll)
        m_selectAll->setChecked(m_result.allSelected());
    if (m_count)
        m_count->setText(countText());
    m_freed->setText(freedText());
    // Depends on the number of ticked items, not on bytes: a single ticked item of size 0 leaves
    // the button enabled while the total adds up to 0.
    m_clean->setEnabled(selectedCount(m_result) > 0);
}

