/*
 * Takes a snapshot of what a layout's items ask for and later tells whether any of it differs.
 * `remember` stores the snapshot and `unchanged` compares it with a fresh one; both use `read`, so
 * the same values are left out on both sides. Before the first `remember`, `unchanged` returns
 * false.
 */
#include "ui/SettledLayout.h"

#include <QWidget>

std::vector<LayoutHints::Item> LayoutHints::read(const QLayout& layout) const
{
    const auto* box = qobject_cast<const QBoxLayout*>(&layout);
    const bool alongRow = box && (box->direction() == QBoxLayout::LeftToRight || box->direction() == QBoxLayout::RightToLeft);
    std::vector<Item> items;
    items.reserve(std::size_t(std::max(0, layout.count())));
    for (int i = 0; i < layout.count(); ++i) {
        QLayoutItem* item = layout.itemAt(i);
        Item entry;
        // The address serves only for comparison and is not followed.
        entry.identity = item->widget() ? static_cast<const void*>(item->widget()) : static_cast<const void*>(item);
        entry.empty = item->isEmpty();
        // A hidden widget's entry keeps its defaults here, so a new hint on it does not count as a
        // change until it shows.
        if (!entry.empty) {
            entry.alignment = int(item->alignment());
            entry.hint = item->sizeHint();
            // Outside a row, an item without horizontal alignment fills the width, so a preferred
            // width going from 80 to 120 is ignored.
            if (!alongRow && !(item->alignment() & Qt::AlignHorizontal_Mask))
                entry.hint.setWidth(0);
            entry.minimum = item->minimumSize();
            entry.maximum = item->maximumSize();
            // Cached by the item for the widths it was asked about.
            if (item->hasHeightForWidth())
                entry.heightAtWidth = item->heightForWidth(item->geometry().width());
            entry.expanding = int(item->expandingDirections());
        }
        items.push_back(entry);
    }
    return items;
}

void LayoutHints::remember(const QLayout& layout)
{
    m_items = read(layout);
    m_margins = layout.contentsMargins();
    m_spacing = layout.spacing();
    // Matches no box direction, so it marks a layout that is not a box.
    m_direction = -1;
    m_stretches.clear();
    if (const auto* box = qobject_cast<const QBoxLayout*>(&layout)) {
        m_direction = int(box->direction());
        for (int i = 0; i < box->count(); ++i)
            m_stretches.push_back(box->stretch(i));
    }
    m_known = true;
}

bool LayoutHints::unchanged(const QLayout& layout) const
{
    if (!m_known || layout.contentsMargins() != m_margins || layout.spacing() != m_spacing)
        return false;
    if (const auto* box = qobject_cast<const QBoxLayout*>(&layout)) {
        // Comparing the counts first keeps the index into `m_stretches` in range.
        if (int(box->direction()) != m_direction || box->count() != int(m_stretches.size()))
            return false;
        for (int i = 0; i < box->count(); ++i)
            if (box->stretch(i) != m_stretches[std::size_t(i)])
                return false;
    }
    // Left until last, since it asks every item for its sizes.
    const std::vector<Item> now = read(layout);
    if (now.size() != m_items.size())
        return false;
    for (std::size_t i = 0; i < now.size(); ++i) {
        const Item& a = now[i];
        const Item& b = m_items[i];
        if (a.identity != b.identity || a.empty != b.empty || a.hint != b.hint || a.minimum != b.minimum
            || a.maximum != b.maximum || a.heightAtWidth != b.heightAtWidth || a.alignment != b.alignment
            || a.expanding != b.expanding)
            return false;
    }
    return true;
}
