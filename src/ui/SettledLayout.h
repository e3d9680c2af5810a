#pragma once

#include <QBoxLayout>
#include <QLayout>
#include <QMargins>
#include <QSize>

#include <type_traits>
#include <vector>

// What a layout's items asked for when it last placed them. A figure that changes inside a card
// makes the card's own layout run and the card tell its parent layout that its size may have
// changed; left alone, that reaches the top of the page and measures every label on it again,
// each second of a live screen. A layout that compares what its items ask for now with what they
// asked for then can let such a change stop at the card.
class LayoutHints {
public:
    // Notes what `layout` and its items ask for now, each item at the width it was given.
    void remember(const QLayout& layout);
    // True when `layout` and its items ask for exactly what they did when last noted.
    bool unchanged(const QLayout& layout) const;
    void forget() { m_known = false; }

private:
    struct Item {
        const void* identity = nullptr;
        bool empty = true;
        QSize hint;   // its width only where it places the item
        QSize minimum;
        QSize maximum;
        int heightAtWidth = -1;
        int alignment = 0;
        int expanding = 0;
    };
    std::vector<Item> read(const QLayout& layout) const;

    bool m_known = false;
    std::vector<Item> m_items;
    QMargins m_margins;
    int m_spacing = 0;
    int m_direction = -1;
    std::vector<int> m_stretches;
};

// `Base` (a QLayout) that passes an invalidation on only when something it lays out asks for a
// different size, shows or hides, comes or goes, or when its own margins, spacing, direction or
// stretches changed. A change inside an item that leaves the item's size alone is the item's own
// business: its own layout places its children again.
//
// An item that fills the width of a column or cell is placed whatever its preferred width, so
// that width is compared only where it places the item: along a row, or for an item aligned
// within its cell. The layout's own preferred width may then lag behind its items'; nothing
// places a page by it once the page is shown.
template <typename Base>
class Settled : public Base {
    static_assert(std::is_base_of_v<QLayout, Base>);

public:
    using Base::Base;

    void setGeometry(const QRect& rect) override
    {
        Base::setGeometry(rect);
        m_hints.remember(*this);
    }

    void invalidate() override
    {
        if (m_hints.unchanged(*this))
            return;
        m_hints.forget();
        Base::invalidate();
    }

private:
    LayoutHints m_hints;
};

using SettledVBoxLayout = Settled<QVBoxLayout>;
