/*
 * Draws, measures and handles input for rows that stack a shared kit row, a line with an optional
 * badge and the last access time, and a pixel for a divider. The delegate hands the base class an
 * option cut down to the kit row's height for painting, clicks and tooltips, so all three work on
 * the same geometry. The list has no scrolling of its own: it sums the delegate's row heights,
 * fixes its height to the total and leaves scrolling to an enclosing scroll area.
 */
#include "screens/largefiles/LargeFileRow.h"

#include "common/Formatters.h"
#include "common/Localized.h"
#include "ui/CleanableItemModel.h"
#include "ui/ColorScheme.h"
#include "ui/Theme.h"

#include <QAbstractItemView>
#include <QFontMetricsF>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>

#include <algorithm>
#include <cmath>

namespace {

constexpr qreal kLineGap = 2;
constexpr qreal kBadgePadH = 6;
constexpr qreal kBadgePadV = 2;

QFont badgeFont()
{
    QFont font = Theme::fontCaption();
    font.setWeight(QFont::DemiBold);
    return font;
}

// The badge's height counts even for rows without one, so a row's height doesn't depend on the
// file's size and the height cache can leave size out of its key.
qreal lineHeight()
{
    return std::max(QFontMetricsF(badgeFont()).height() + 2 * kBadgePadV, QFontMetricsF(Theme::fontCaption()).height());
}

// Null when the index is invalid or the role holds no such pointer; callers check for it.
const CleanableItem* itemOf(const QModelIndex& index)
{
    return index.data(CleanableItemModel::ItemRole).value<const CleanableItem*>();
}

// Measures against the viewport, as fitToRows() does, because the option's rect need not hold the
// row's final width while sizes are being asked for.
int rowWidth(const QStyleOptionViewItem& option)
{
    if (const auto* view = qobject_cast<const QAbstractItemView*>(option.widget))
        return view->viewport()->width();
    return option.rect.width();
}

// The kit row's part of the whole row.
QStyleOptionViewItem itemPart(const QStyleOptionViewItem& option, const CleanableItem& item)
{
    QStyleOptionViewItem inner = option;
    inner.rect.setHeight(int(CleanableItemRow::heightFor(item, option.rect.width())));
    return inner;
}

} // namespace

QString LargeFileRow::accessedText(const CleanableItem& item, const QDateTime& now)
{
    return localizedFormat(QStringLiteral("large.accessed"), {formatRelativeDate(item.accessedDate, now)});
}

int LargeFileRow::heightFor(const CleanableItem& item, int width)
{
    // The kit row, the badge line with 2 px above and below it, and a pixel for the divider.
    return int(std::ceil(CleanableItemRow::heightFor(item, width) + lineHeight() + 2 * kLineGap)) + 1;
}

// Caches heights for one width at a time. Items with equal safety and detail share an entry, so
// any other field that comes to affect the height must join the key.
int LargeFileRow::rowHeight(const CleanableItem& item, int width) const
{
    if (width != m_heightsWidth) {
        m_heights.clear();
        m_heightsWidth = width;
    }
    QString key = QString::number(int(item.safety));
    // The separator keeps a missing detail apart from an empty one.
    if (item.detail)
        key += QChar(u'\x1f') + *item.detail;
    const auto found = m_heights.constFind(key);
    if (found != m_heights.constEnd())
        return *found;
    const int height = heightFor(item, width);
    m_heights.insert(key, height);
    return height;
}

QSize LargeFileRow::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const CleanableItem* item = itemOf(index);
    const int width = rowWidth(option);
    return QSize(width, item ? rowHeight(*item, width) : 0);
}

void LargeFileRow::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const CleanableItem* item = itemOf(index);
    if (!item)
        return;
    const QStyleOptionViewItem top = itemPart(option, *item);
    CleanableItemRow::paint(painter, top, index);

    const ColorScheme scheme = option.widget ? schemeOf(*option.widget) : ColorScheme::light;
    const bool rtl = option.direction == Qt::RightToLeft;
    const QRectF row(option.rect);
    // QRect::bottom() is the last pixel inside the rect, hence the 1: a kit row at 0 with height
    // 44 ends at 43, and this line starts at 46.
    const qreal lineTop = top.rect.bottom() + 1 + kLineGap;
    const qreal height = lineHeight();
    // Laid out from the leading edge of the name above it; placed mirrored for right-to-left.
    const CleanableItemRow::Geometry g = CleanableItemRow::geometry(QRectF(top.rect), *item, option.direction);
    // Distance from the row's leading edge. In a row from 0 to 400, a name at 40–300, or at
    // 100–360 right-to-left, gives 40 both ways; a 50 px badge then lands at 40 or at 310, and x
    // moves on to 98.
    qreal x = rtl ? row.right() - g.name.right() : g.name.left() - row.left();
    const auto place = [&](qreal width) {
        const qreal left = rtl ? row.right() - x - width : row.left() + x;
        x += width + 8;
        return QRectF(left, lineTop, width, height);
    };

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (showsBigBadge(item->sizeBytes)) {
        const QString text = localized(QStringLiteral("large.bigBadge"));
        const QFontMetricsF metrics(badgeFont());
        const QRectF badge = place(metrics.horizontalAdvance(text) + 2 * kBadgePadH);
        // Centred, since the line is taller than the capsule when the caption font needs more
        // height.
        const QRectF capsule(badge.left(), badge.center().y() - (metrics.height() + 2 * kBadgePadV) / 2, badge.width(),
                             metrics.height() + 2 * kBadgePadV);
        painter->setPen(Qt::NoPen);
        painter->setBrush(Theme::danger().resolve(scheme, 0.15));
        painter->drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
        painter->setFont(badgeFont());
        painter->setPen(Theme::danger().resolve(scheme));
        painter->drawText(capsule, Qt::AlignCenter, text);
    }
    const QFont caption = Theme::fontCaption();
    const QFontMetricsF captionMetrics(caption);
    // What the badge left over; clamped because a narrow row can leave less than nothing.
    const qreal room = std::max<qreal>(0, row.width() - x);
    const QString accessed =
        captionMetrics.elidedText(accessedText(*item, QDateTime::currentDateTime()), Qt::ElideRight, room);
    const QRectF text = place(std::min(room, captionMetrics.horizontalAdvance(accessed) + 1));
    painter->setFont(caption);
    painter->setPen(Theme::textSecondary().resolve(scheme));
    // The side is already picked for the direction, and AlignAbsolute stops Qt from mirroring it a
    // second time.
    painter->drawText(text, Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter, accessed);

    if (index.row() + 1 < index.model()->rowCount())
        painter->fillRect(QRectF(row.left(), row.bottom(), row.width(), 1), Theme::stroke().resolve(scheme, 0.4));
    painter->restore();
}

bool LargeFileRow::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                               const QModelIndex& index)
{
    const CleanableItem* item = itemOf(index);
    if (!item)
        return false;
    // The cut-down rect makes the base look for its controls where paint() put them.
    return CleanableItemRow::editorEvent(event, model, itemPart(option, *item), index);
}

bool LargeFileRow::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                             const QModelIndex& index)
{
    const CleanableItem* item = itemOf(index);
    if (!item)
        return CleanableItemRow::helpEvent(event, view, option, index);
    return CleanableItemRow::helpEvent(event, view, itemPart(option, *item), index);
}

// ---- the list ----

LargeFileList::LargeFileList(QWidget* parent) : CheckListView(parent)
{
    setSelectionMode(QAbstractItemView::NoSelection);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setMouseTracking(true);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    setResizeMode(QListView::Adjust);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Rows without an item add nothing, matching sizeHint(). resizeEvent() refits only for a new
// width, so after the rows change the height stays as it was until this runs again.
void LargeFileList::fitToRows()
{
    // Recorded before setFixedHeight(), whose own resize event then finds the width unchanged and
    // does not refit again.
    m_fittedWidth = width();
    int total = 0;
    const auto* delegate = qobject_cast<const LargeFileRow*>(itemDelegate());
    if (QAbstractItemModel* rows = model(); rows && delegate) {
        const int count = rows->rowCount();
        for (int row = 0; row < count; ++row) {
            const auto* item = rows->index(row, 0).data(CleanableItemModel::ItemRole).value<const CleanableItem*>();
            if (item)
                total += delegate->rowHeight(*item, viewport()->width());
        }
    }
    setFixedHeight(total);
}

void LargeFileList::resizeEvent(QResizeEvent* event)
{
    CheckListView::resizeEvent(event);
    if (event->size().width() != m_fittedWidth)
        fitToRows();
}

// Keeps the current row in view by moving the nearest enclosing scroll area, as the list itself is
// full height. Without focus the page stays put, so a change of current row made by code doesn't
// make it jump.
void LargeFileList::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    CheckListView::currentChanged(current, previous);
    if (!current.isValid() || !hasFocus())
        return;
    for (QWidget* ancestor = parentWidget(); ancestor; ancestor = ancestor->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(ancestor); area && area->widget()) {
            const QRect row = visualRect(current);
            const QPoint centre = viewport()->mapTo(area->widget(), row.center());
            // The margin is measured from the row's centre: a 66 px row gets 33 + 8 = 41, which
            // shows the whole row and 8 px beyond each edge.
            area->ensureVisible(centre.x(), centre.y(), 0, row.height() / 2 + 8);
            return;
        }
}
