/*
 * Measures and places items through one routine, arrange(), so the height reported for a width and
 * the rows really laid out cannot drift apart. heightForWidth() runs it without moving anything;
 * setGeometry() runs it to place the items and then records their hints. invalidate() consults
 * that record to decide whether a change has to reach the surrounding layouts.
 */
#include "ui/AdaptiveGridLayout.h"

#include <QStyle>
#include <QWidget>

#include <algorithm>

AdaptiveGridLayout::AdaptiveGridLayout(int minimumColumnWidth, int columnSpacing, int rowSpacing, QWidget* parent)
    : QLayout(parent)
    , m_minimumColumnWidth(std::max(minimumColumnWidth, 1))
    , m_columnSpacing(std::max(columnSpacing, 0))
    , m_rowSpacing(std::max(rowSpacing, 0))
{
    setContentsMargins(0, 0, 0, 0);
}

AdaptiveGridLayout::~AdaptiveGridLayout()
{
    // The layout owns its items. Deleting the item of a widget leaves the widget itself to its
    // parent.
    for (QLayoutItem* item : m_items)
        delete item;
}

int AdaptiveGridLayout::columnCount(int width, int minimumColumnWidth, int columnSpacing)
{
    const int column = std::max(minimumColumnWidth, 1) + std::max(columnSpacing, 0);
    // Each column counts with one gap, and the width gets one extra gap because the last column
    // has none after it. With a minimum of 200 and a gap of 10, 620 gives 630 / 210 = 3 columns,
    // while 619 gives 2.
    return std::max((width + std::max(columnSpacing, 0)) / column, 1);
}

void AdaptiveGridLayout::addItem(QLayoutItem* item)
{
    m_items.push_back(item);
    invalidate();
}

int AdaptiveGridLayout::count() const
{
    return int(m_items.size());
}

QLayoutItem* AdaptiveGridLayout::itemAt(int index) const
{
    // Qt walks a layout by raising the index until it gets null, so an index past the end must be
    // answered this way.
    return index >= 0 && index < count() ? m_items[std::size_t(index)] : nullptr;
}

QLayoutItem* AdaptiveGridLayout::takeAt(int index)
{
    if (index < 0 || index >= count())
        return nullptr;
    // The item leaves the list undeleted; from here on it belongs to the caller.
    QLayoutItem* item = m_items[std::size_t(index)];
    m_items.erase(m_items.begin() + index);
    invalidate();
    return item;
}

int AdaptiveGridLayout::heightForWidth(int width) const
{
    const QMargins m = contentsMargins();
    return arrange(QRect(0, 0, width - m.left() - m.right(), 0), false) + m.top() + m.bottom();
}

QSize AdaptiveGridLayout::sizeHint() const
{
    // Ideally every item in one row at its preferred width, but never narrower than a column.
    int width = 0;
    for (const QLayoutItem* item : m_items)
        width += std::max(item->sizeHint().width(), m_minimumColumnWidth);
    width += m_columnSpacing * std::max(count() - 1, 0);
    const QMargins m = contentsMargins();
    width = std::max(width, m_minimumColumnWidth) + m.left() + m.right();
    return QSize(width, heightForWidth(width));
}

QSize AdaptiveGridLayout::minimumSize() const
{
    // One column wide and one item tall: the height the width really needs comes from
    // heightForWidth. All items stacked in one column would hold a wide page taller than its
    // rows.
    int height = 0;
    for (QLayoutItem* item : m_items) {
        if (item->isEmpty())
            continue;
        height = std::max(height, item->hasHeightForWidth() ? item->heightForWidth(m_minimumColumnWidth)
                                                            : item->minimumSize().height());
    }
    const QMargins m = contentsMargins();
    return QSize(m_minimumColumnWidth + m.left() + m.right(), height + m.top() + m.bottom());
}

void AdaptiveGridLayout::setGeometry(const QRect& rect)
{
    // Must come first: it stores the rectangle that contentsRect() reads on the next line.
    QLayout::setGeometry(rect);
    arrange(contentsRect(), true);
    m_hints.remember(*this);
}

void AdaptiveGridLayout::invalidate()
{
    // Returning here keeps the call from QLayout, so the layouts around this one are not asked to
    // lay out again.
    if (m_hints.unchanged(*this))
        return;
    m_hints.forget();
    QLayout::invalidate();
}

int AdaptiveGridLayout::arrange(const QRect& rect, bool apply) const
{
    // Empty items, such as hidden widgets, take no cell: the ones after them move up.
    std::vector<QLayoutItem*> shown;
    for (QLayoutItem* item : m_items)
        if (!item->isEmpty())
            shown.push_back(item);
    if (shown.empty())
        return 0;

    const int columns = columnCount(rect.width(), m_minimumColumnWidth, m_columnSpacing);
    // Division rounds down: a width of 502 with three columns and gaps of 10 gives 482 / 3 = 160,
    // and the 2 left over stay unused at the trailing edge. The floor of 1 covers widths too small
    // for any cell.
    const int cellWidth = std::max((rect.width() - m_columnSpacing * (columns - 1)) / columns, 1);
    const Qt::LayoutDirection direction = parentWidget() ? parentWidget()->layoutDirection() : Qt::LeftToRight;
    int y = rect.top();
    for (std::size_t first = 0; first < shown.size(); first += std::size_t(columns)) {
        const std::size_t end = std::min(first + std::size_t(columns), shown.size());
        // The row is measured in full before any of it is placed, since each cell needs the height
        // of the tallest item.
        int rowHeight = 0;
        for (std::size_t i = first; i < end; ++i) {
            QLayoutItem* item = shown[i];
            const int height = item->hasHeightForWidth() ? item->heightForWidth(cellWidth) : item->sizeHint().height();
            rowHeight = std::max(rowHeight, height);
        }
        if (apply) {
            for (std::size_t i = first; i < end; ++i) {
                const int column = int(i - first);
                const QRect cell(rect.left() + column * (cellWidth + m_columnSpacing), y, cellWidth, rowHeight);
                // Cells are computed left to right and mirrored for right-to-left windows: in a
                // width of 500, a first cell 160 wide moves from 0 to 340.
                shown[i]->setGeometry(QStyle::visualRect(direction, rect, cell));
            }
        }
        y += rowHeight + m_rowSpacing;
    }
    // The loop adds a gap after the last row too, taken back here: two rows of 40 with a gap of 10
    // give 100 - 10 = 90.
    return y - m_rowSpacing - rect.top();
}
