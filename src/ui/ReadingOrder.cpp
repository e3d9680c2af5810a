#include "ui/ReadingOrder.h"

#include "ui/KeyboardAccess.h"

#include <QWidget>

#include <algorithm>
#include <vector>

namespace ReadingOrder {

namespace {

bool isStop(const QWidget* widget, const QWidget* root)
{
    return (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !widget->focusProxy() && widget->isEnabled()
        && widget->isVisibleTo(root);
}

struct Placed {
    QRect box;
    QList<QWidget*> stops;   // the child's own stop first, then those inside it
};

// Siblings that share a band of height stand in one row: one that overlaps the row by more than
// half of the lower of the two heights joins it. So a tall card with two smaller ones stacked
// beside it reads as one row, while a line below a row starts the next.
std::vector<std::vector<Placed>> rowsOf(std::vector<Placed> placed)
{
    std::stable_sort(placed.begin(), placed.end(),
                     [](const Placed& a, const Placed& b) { return a.box.top() < b.box.top(); });
    std::vector<std::vector<Placed>> rows;
    int rowTop = 0;
    int rowBottom = 0;
    for (Placed& item : placed) {
        const int top = item.box.top();
        const int bottom = top + item.box.height();
        const int overlap = std::min(bottom, rowBottom) - top;
        const int lower = std::min(item.box.height(), rowBottom - rowTop);
        if (!rows.empty() && overlap > 0 && 2 * overlap > lower) {
            rowBottom = std::max(rowBottom, bottom);
            rows.back().push_back(std::move(item));
            continue;
        }
        rowTop = top;
        rowBottom = bottom;
        rows.push_back({std::move(item)});
    }
    return rows;
}

QList<QWidget*> stopsInside(const QWidget* container, const QWidget* root)
{
    std::vector<Placed> placed;
    for (QObject* object : container->children()) {
        auto* child = qobject_cast<QWidget*>(object);
        if (!child || child->isWindow() || child->isHidden())
            continue;
        Placed item{child->geometry(), {}};
        if (isStop(child, root))
            item.stops << child;
        item.stops << stopsInside(child, root);
        if (!item.stops.isEmpty())
            placed.push_back(std::move(item));
    }
    const bool rtl = container->layoutDirection() == Qt::RightToLeft;
    QList<QWidget*> ordered;
    for (std::vector<Placed>& row : rowsOf(std::move(placed))) {
        std::stable_sort(row.begin(), row.end(), [rtl](const Placed& a, const Placed& b) {
            if (rtl ? a.box.right() != b.box.right() : a.box.left() != b.box.left())
                return rtl ? a.box.right() > b.box.right() : a.box.left() < b.box.left();
            return a.box.top() < b.box.top();
        });
        for (const Placed& item : row)
            ordered << item.stops;
    }
    return ordered;
}

} // namespace

QList<QWidget*> stops(QWidget* root)
{
    return root ? stopsInside(root, root) : QList<QWidget*>();
}

QWidget* next(QWidget* root, QWidget* from, bool forward)
{
    const QList<QWidget*> order = stops(root);
    if (order.isEmpty())
        return nullptr;
    // A widget that holds the focus without being a stop itself (the field inside a box) counts
    // as the stop it lies in.
    qsizetype at = -1;
    for (QWidget* widget = from; widget && at < 0 && widget != root; widget = widget->parentWidget())
        at = order.indexOf(widget);
    const qsizetype count = order.size();
    if (at < 0 && from && from != root) {
        // A container holding the focus while a control inside it works: Tab goes on from where
        // its stops begin, Shift+Tab from just before them.
        const auto first =
            std::find_if(order.begin(), order.end(), [from](QWidget* stop) { return from->isAncestorOf(stop); });
        if (first == order.end())
            return nullptr;
        at = first - order.begin();
        return forward ? order[at] : order[(at + count - 1) % count];
    }
    if (at < 0)
        return nullptr;
    return order[(at + (forward ? 1 : count - 1)) % count];
}

void focus(QWidget* to, bool forward)
{
    to->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    // The keyboard's place is always in sight, however the page was scrolled before.
    KeyboardAccess::scrollIntoSight(*to);
}

} // namespace ReadingOrder
